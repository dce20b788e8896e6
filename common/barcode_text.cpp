// Barcode texts: year letters and the two barcode layouts.
#include "barcode_text.h"

#include "text_width.h"

#include <stdexcept>

namespace mes {
namespace {

// 24 letters, no I and no O (they read as 1 and 0 on a label).
constexpr char kYearLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kYearLetterCount = sizeof kYearLetters - 1;
constexpr int kFirstLetterYear = 2006;

constexpr int kMaterialCodeWidth = 12;
constexpr int kMaterialSerialDigits = 5;
constexpr int kProductPrefixWidth = 2;
constexpr int kProductNoWidth = 5;
constexpr int kDayOfYearWidth = 3;
constexpr int kProductSerialDigits = 4;

void requireValid(const QDate& date) {
    if (!date.isValid()) throw std::invalid_argument("barcode date is not a valid date");
}

}  // namespace

QChar yearLetter(int year) {
    // Floor modulo: years before the first letter year wrap backwards too.
    int index = (year - kFirstLetterYear) % kYearLetterCount;
    if (index < 0) index += kYearLetterCount;
    return QChar::fromLatin1(kYearLetters[index]);
}

QString codeSerial(qint64 serial, int digits) {
    return fixWidth(QString::number(serial), digits);
}

QString materialBarcode(const QString& code, const QDate& date, qint64 serial) {
    requireValid(date);
    return fixWidth(code.mid(2), kMaterialCodeWidth) + yearLetter(date.year())
         + QString::number(date.month(), 16).toUpper()
         + codeSerial(serial, kMaterialSerialDigits);
}

QString productBarcode(const QString& prefix, const QString& productNo, const QDate& date,
                       qint64 serial, std::optional<QDate> yearLetterDate) {
    requireValid(date);
    const QDate letterDate = yearLetterDate.value_or(date);
    requireValid(letterDate);
    return fixWidth(prefix, kProductPrefixWidth) + fixWidth(productNo, kProductNoWidth)
         + yearLetter(letterDate.year())
         + fixWidth(QString::number(date.dayOfYear()), kDayOfYearWidth)
         + codeSerial(serial, kProductSerialDigits);
}

}  // namespace mes

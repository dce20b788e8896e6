// Barcode makers over the register's id sequence.
#include "barcode_maker.h"

#include "barcode_text.h"
#include "ids.h"

#include <stdexcept>

namespace mes {
namespace {

const QString kRegister = QStringLiteral("tabCrtCode");

void requireValid(const QDate& date) {
    if (!date.isValid()) throw std::invalid_argument("barcode date is not a valid date");
}

}  // namespace

QString nextCodeSerial5(db::Database& db) {
    return codeSerial(db::reserveId(db, kRegister), 5);
}

QString nextCodeSerial4(db::Database& db) {
    return codeSerial(db::reserveId(db, kRegister), 4);
}

QString makeMaterialBarcode(db::Database& db, const QString& code, const QDate& date) {
    requireValid(date);
    return materialBarcode(code, date, db::reserveId(db, kRegister));
}

QString makeProductBarcode(db::Database& db, const QString& prefix, const QString& productNo,
                           const QDate& date, std::optional<QDate> yearLetterDate) {
    requireValid(date);
    if (yearLetterDate) requireValid(*yearLetterDate);
    return productBarcode(prefix, productNo, date, db::reserveId(db, kRegister), yearLetterDate);
}

}  // namespace mes

// Barcode makers over the register's id sequence.
#include "barcode_maker.h"

#include "barcode_text.h"
#include "dialect.h"
#include "ids.h"
#include "sql.h"
#include "transaction.h"

#include <QSet>

#include <functional>

#include <stdexcept>

namespace mes {
namespace {

const QString kRegister = QStringLiteral("tabCrtCode");

void requireValid(const QDate& date) {
    if (!date.isValid()) throw std::invalid_argument("barcode date is not a valid date");
}

bool isRegistered(db::Database& db, const QString& code) {
    return db::scalar(db, QStringLiteral("SELECT 1 FROM tabCrtCode WHERE TmpCode = :c"), {{":c", code}}).isValid();
}

// A serial whose code (CODEOF) is not registered yet. The serial is DIGITS
// digits of the register's sequence, so after 10^DIGITS codes it wraps and
// may meet codes registered a round before: then the sequence moves on to
// the next serial whose code is free, never back onto a used one.
qint64 freeSerial(db::Database& db, int digits, const std::function<QString(qint64)>& codeOf) {
    return db::inTransaction(db, [&]() -> qint64 {
        const qint64 first = db::reserveId(db, kRegister);
        const QString code = codeOf(first);
        if (!isRegistered(db, code)) return first;
        // The registered serials of this code's prefix, read at once.
        const QString prefix = code.left(code.size() - digits);
        const db::ResultSet rs = db::query(db, QStringLiteral("SELECT TmpCode FROM tabCrtCode WHERE TmpCode LIKE :p ESCAPE '\\'"),
                                           {{":p", db::Dialect::escapeLike(prefix) + QLatin1Char('%')}});
        QSet<QString> used;
        for (int i = 0; i < rs.size(); ++i) {
            const QString c = rs.text(i, 0);
            if (c.size() == code.size() && c.startsWith(prefix)) used.insert(c.right(digits));
        }
        qint64 modulus = 1;
        for (int i = 0; i < digits; ++i) modulus *= 10;
        for (qint64 step = 1; step < modulus; ++step) {
            const qint64 serial = first + step;
            if (used.contains(codeSerial(serial, digits))) continue;
            db::advanceId(db, kRegister, serial);
            return serial;
        }
        throw SerialsExhausted(prefix, digits);
    });
}

}  // namespace

SerialsExhausted::SerialsExhausted(const QString& prefix, int digits)
    : std::runtime_error(QStringLiteral("前缀为 %1 的条码已用完全部 %2 位流水号，无法再生成新条码；"
                                        "请换一个前缀（日期、客户或产品）后再生成。")
                             .arg(prefix).arg(digits).toStdString()) {}

QString nextCodeSerial5(db::Database& db) {
    return codeSerial(db::reserveId(db, kRegister), 5);
}

QString nextCodeSerial4(db::Database& db) {
    return codeSerial(db::reserveId(db, kRegister), 4);
}

QString makeMaterialBarcode(db::Database& db, const QString& code, const QDate& date) {
    requireValid(date);
    const auto codeOf = [&](qint64 serial) { return materialBarcode(code, date, serial); };
    return codeOf(freeSerial(db, 5, codeOf));
}

QString makeProductBarcode(db::Database& db, const QString& prefix, const QString& productNo,
                           const QDate& date, std::optional<QDate> yearLetterDate) {
    requireValid(date);
    if (yearLetterDate) requireValid(*yearLetterDate);
    const auto codeOf = [&](qint64 serial) { return productBarcode(prefix, productNo, date, serial, yearLetterDate); };
    return codeOf(freeSerial(db, 4, codeOf));
}

}  // namespace mes

// The barcode makers: barcode texts (barcode_text.h) ending in a serial
// that the barcode register hands out. A serial is reserved atomically from
// the register's id sequence (one more than both the last one reserved and
// the largest registered id), so two PCs making barcodes at the same moment
// never get the same serial, registered or not.
#pragma once

#include "database.h"

#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>

namespace mes {

// Every serial of a code's width is registered under its prefix: no code
// can be made there. The text says so in words for the window.
class SerialsExhausted : public std::runtime_error {
public:
    SerialsExhausted(const QString& prefix, int digits);
};

// The next serial of the barcode register as 5 or 4 digits (its last
// digits). An empty register gives "00001" / "0001". Throws db::DbError.
QString nextCodeSerial5(db::Database& db);
QString nextCodeSerial4(db::Database& db);

// materialBarcode() of CODE and DATE with a fresh serial: 19 characters.
// A serial whose code is registered already (the serial wrapped) is passed
// over. Throws std::invalid_argument for an invalid DATE (no serial is
// taken), SerialsExhausted when every serial of the code is registered,
// db::DbError when no serial can be reserved.
QString makeMaterialBarcode(db::Database& db, const QString& code, const QDate& date);

// productBarcode() of PREFIX, PRODUCT_NO and DATE with a fresh serial: 15
// characters. The workstations pass today as YEAR_LETTER_DATE. Throws as
// makeMaterialBarcode().
QString makeProductBarcode(db::Database& db, const QString& prefix, const QString& productNo,
                           const QDate& date,
                           std::optional<QDate> yearLetterDate = std::nullopt);

}  // namespace mes

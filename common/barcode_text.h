// The texts of the two barcodes the system makes: raw-material batch
// barcodes (19 characters) and product barcodes (15 characters). The serial
// at their end comes from the barcode register (barcode_maker.h).
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace mes {

// The year letter: A for 2006, B for 2007, ... Z for 2029, then A again;
// I and O are never used. Every year has one (2005 gives Z).
QChar yearLetter(int year);

// SERIAL as DIGITS digits: its last DIGITS digits, or zero-padded.
QString codeSerial(qint64 serial, int digits);

// Material batch barcode: CODE without its first two characters in 12
// places, the year letter, the month as one hexadecimal digit (1..9, A, B,
// C) and the serial in 5 digits. Throws std::invalid_argument for an
// invalid DATE.
QString materialBarcode(const QString& code, const QDate& date, qint64 serial);

// Product barcode: PREFIX in 2 places, PRODUCT_NO in 5, the year letter,
// the day of the year in 3 digits and the serial in 4 digits. The year
// letter comes from YEAR_LETTER_DATE when given (the workstations take it
// from the PC's date), else from DATE. Throws std::invalid_argument for an
// invalid date.
QString productBarcode(const QString& prefix, const QString& productNo, const QDate& date,
                       qint64 serial, std::optional<QDate> yearLetterDate = std::nullopt);

}  // namespace mes

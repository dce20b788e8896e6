// Number texts: input checks for whole and decimal numbers, amounts typed
// with a currency sign or thousands commas, and amounts written in Chinese
// capital numerals for printed bills.
#pragma once

#include <QString>

#include <optional>

namespace mes {

// TEXT without its first "￥" and, when DROP_COMMAS is set, without any comma.
QString cleanMoneyText(const QString& text, bool dropCommas);

// True when the whole of TEXT is a 32-bit whole number: leading blanks, then
// an optional sign, then decimal digits, nothing after them. With
// NON_NEGATIVE the number must not be below 0. An empty text is no number.
bool isIntText(const QString& text, bool nonNegative);

// The same for a decimal number: digits with an optional decimal point and
// an optional exponent ("1.5", ".5", "2.", "1e-3"). A number too large for a
// double is no number.
bool isNumText(const QString& text, bool nonNegative);

// The one reader of a price, quantity or amount held as text: TEXT without
// surrounding blanks (and, with DROP_COMMAS, without thousands commas) must
// be what isNumText accepts. "nan", "inf", hexadecimal and a number too large
// for a double give no value, so no such value ever reaches a sum or a row.
std::optional<double> parseNumber(const QString& text, bool dropCommas = false);

// A number for a column NUMERIC(INT_DIGITS + SCALE, SCALE), read exactly (no
// double on the way): the text of isNumText, exponent allowed, whose value
// has at most INT_DIGITS digits before the point and SCALE after it. The
// value comes back as plain decimal text ("-12.5", "0"); no value when the
// text is no number or the column cannot keep it unchanged.
std::optional<QString> decimalForColumn(const QString& text, int intDigits, int scale);

// A whole number from MIN to MAX given as number text ("2", "2.0", "2e1");
// no value for a fraction ("2.5"), a value out of range or no number.
std::optional<qint64> wholeNumber(const QString& text, qint64 min, qint64 max);

// The amount in capital numerals, every position of its 16-character field
// with its unit, zeros included, ending in "整": 12.30 gives
// "壹拾贰元叁角零分整". The amount is rounded to fen, a half fen away from
// zero. Amounts below 0 or of 10^13 and more (outside the field) and
// non-finite values give an empty text.
QString moneyToCapitals(double amount);

}  // namespace mes

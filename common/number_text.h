// Number texts: input checks for whole and decimal numbers, amounts typed
// with a currency sign or thousands commas, and amounts written in Chinese
// capital numerals for printed bills.
#pragma once

#include <QString>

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

// The amount in capital numerals, every position of its 16-character field
// with its unit, zeros included, ending in "整": 12.30 gives
// "壹拾贰元叁角零分整". The amount is rounded to fen, a half fen away from
// zero. Amounts below 0 or of 10^13 and more (outside the field) and
// non-finite values give an empty text.
QString moneyToCapitals(double amount);

}  // namespace mes

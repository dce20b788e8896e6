// Texts that the instruments and the scanners send, turned into values.
// Every parser ends on any input and says "no value" instead of failing.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mes::station {

// The command texts a scan box acts on: "0001", "Save", "Clear" (exact
// letter case; "Exit" is not among them).
bool IsCommandCode(const QString& text);

// A number out of a loose instrument text: while the text does not parse,
// the character where parsing stops is removed and parsing starts again
// ("+ 12.50 g" gives 12.5). No value when no digit is left.
std::optional<double> ParseLooseNumber(const QString& text);

// Blank-separated hexadecimal items up to (not including) the first "0D",
// as characters. No value when an item is not hexadecimal.
std::optional<QString> HexTextToChars(const QString& text);

// A resistance meter reply: the part after the first "+", a number and a
// unit; "O" ohms, "KO" times 1000, "MO" divided by 1000 (units compared
// after upper-casing). No value without a number or a unit, or with a unit
// the meter does not send.
std::optional<double> ParseResistance(const QString& reply);

// Each byte as two upper-case hexadecimal digits, separated by blanks.
QString HexDump(const QByteArray& bytes);

}  // namespace mes::station

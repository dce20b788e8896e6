// The rows an import refuses, told to the user: a bad cell is quoted by its
// first few dozen characters only, and the list shown is bounded, so a
// workbook of long cells or many bad rows gives a message a person can read
// (and the program can hold).
#pragma once

#include <QString>
#include <QStringList>

namespace mes::dbtab {

// The most characters of a cell that a reason quotes.
constexpr int kQuotedCellChars = 32;
// The most refused rows a message lists, and the most characters of each.
constexpr int kListedRefusals = 20;
constexpr int kRefusalLineChars = 200;

// TEXT as a reason quotes it: whole when short, otherwise its first
// kQuotedCellChars characters, "…" and how long it is.
QString quotedCell(const QString& text);

// REFUSED as the lines of a message: at most kListedRefusals lines of at
// most kRefusalLineChars characters each, then how many more rows there
// were. Empty when REFUSED is.
QString refusalLines(const QStringList& refused);

}  // namespace mes::dbtab

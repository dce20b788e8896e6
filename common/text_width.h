// Texts fitted to a fixed width, as barcodes, bill numbers and printed
// columns need them. Widths count GBK bytes: a Chinese character is two wide.
// A character is never split: where a cut would fall inside one, the whole
// character goes and the pad character fills its place, so the result is
// always exactly the width asked.
#pragma once

#include <QString>

#include <QList>

namespace mes {

// The GBK width of each character (code point) of TEXT: 1 for ASCII and for
// a character GBK lacks (it goes out as '?'), 2 for a double-byte one.
QList<int> gbkCharWidths(const QString& text);

// Keeps the last WIDTH bytes of TEXT, or pads TEXT on the left with "0" to
// WIDTH bytes. A width of 0 or less gives an empty text.
QString fixWidth(const QString& text, int width);

// Same as fixWidth(); the name bill and record numbers use.
QString zeroPad(const QString& text, int width);

// Keeps the first WIDTH bytes of TEXT, or pads TEXT on the left with blanks
// to WIDTH bytes. A width of 0 or less gives an empty text.
QString spacePad(const QString& text, int width);

// TEXT COUNT times; empty for a count of 0 or less.
QString repeatText(const QString& text, int count);

}  // namespace mes

// A reader of PCX pictures (ZSoft, run-length coded), which Qt cannot read:
// 1 bit (one or four planes), 4 bit, 8 bit with or without its 256-colour
// palette, and 24 bit as three planes.
#pragma once

#include <QImage>

#include <string_view>

namespace zvtec {

// True when BYTES start like a PCX file (maker 10, coding 1).
bool looksLikePcx(std::string_view bytes);

// The picture, or a null image when the file is not a PCX this reader
// knows, is cut short, claims a size beyond 16384 x 16384 or more pixels
// than its bytes can code. The image is as compact as the file: one bit per
// pixel (Mono), a palette index (Indexed8) or three colour bytes (RGB888).
// Time and memory grow with the picture's bytes, never more.
QImage readPcx(std::string_view bytes);

}  // namespace zvtec

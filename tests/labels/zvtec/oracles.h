// Independent encoders and decoders used as test oracles: libzint's element
// runs and zxing-cpp's decoder over a one-bit picture.
#pragma once

#include "encoder/bit_matrix.h"

#include <optional>
#include <string>
#include <vector>

namespace oracle {

// Module runs of zint's first symbol row, bar first; nothing if zint refuses.
std::optional<std::vector<int>> zintRuns(int zintSymbology, const std::string& data, int option2 = 0);

// Decodes M (true = black) with a quiet zone of QUIET pixels added; the raw
// content bytes, or nothing when no symbol of FORMAT is read.
enum class Format { Code128, Pdf417, Code39, Code93, Codabar, Itf, Ean13, Ean8, UpcA, UpcE };
std::optional<std::string> zxingDecode(const zvtec::BitMatrix& m, Format format, int quiet);

} // namespace oracle

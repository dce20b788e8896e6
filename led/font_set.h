// The font-set transfer: a 12-byte header and the font file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumacast_errors.h"

namespace lumacast {

// Reads `path` (it must start EE 00 and fit one receive buffer with its
// header) and builds the transfer; Ok or the reason it cannot.
LedError fontSetTransfer(const std::string& path, std::vector<uint8_t>& out);

}  // namespace lumacast

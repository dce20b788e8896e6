// The process-wide program behind the builder exports.
#pragma once

#include <cstdint>
#include <vector>

namespace lumacast {

// A copy of the current program stream; false when none was ever built.
bool programSnapshot(std::vector<uint8_t>& out);

}  // namespace lumacast

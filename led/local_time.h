// The PC's local date and time as the controller's clock command carries it.
#pragma once

#include "lumacast.h"

namespace lumacast {

LedSystemTime localSystemTime();

}  // namespace lumacast

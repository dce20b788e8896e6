// Local time from the system clock.
#include "local_time.h"

#include <ctime>

namespace lumacast {

// Reads the real-time clock once, so the seconds and milliseconds belong to the same instant, then
// converts it to local time.
LedSystemTime localSystemTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    LedSystemTime s{};
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    s.year = static_cast<uint16_t>(t.tm_year + 1900);
    s.month = static_cast<uint16_t>(t.tm_mon + 1);
    s.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    s.day = static_cast<uint16_t>(t.tm_mday);
    s.hour = static_cast<uint16_t>(t.tm_hour);
    s.minute = static_cast<uint16_t>(t.tm_min);
    s.second = static_cast<uint16_t>(t.tm_sec);
    s.milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return s;
}

}  // namespace lumacast

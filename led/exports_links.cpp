// Link exports: argument checks, then the link manager.
#include "lumacast_errors.h"
#include "link_manager.h"
#include "local_time.h"
#include "lumacast.h"

using namespace lumacast;

namespace {

// No exception leaves the library (allocation failures in a queue).
template <class F>
void guarded(F&& body) {
    try {
        body();
    } catch (...) {
        // Whatever was thrown is recorded as this one code. The exports using this helper return
        // nothing, so the last error is their only sign of it.
        setLastError(LedError::OutOfMemory);
    }
}

void command(int32_t link, int32_t address, const char* ip, int32_t port, uint16_t code, int32_t value = 0) {
    // The address is cut to its low 8 bits, so only 0..255 arrives unchanged. Commands that carry
    // no value send the default 0.
    guarded([&] { linkManager().queueCommand(link, code, static_cast<uint8_t>(address), value, ip, port); });
}

}  // namespace

extern "C" {

LUMACAST_EXPORT void LED_SetNotifyHandler(LedNotifyHandler handler, void* user) {
    linkManager().setHandler(handler, user);
}

LUMACAST_EXPORT int32_t LED_Open(const LedLink* link, int32_t notify, int32_t window, int32_t message) {
    // This has its own handler instead of guarded because it must also return a value, and -1
    // marks the failure.
    try {
        return linkManager().openLink(link, notify, window, message);
    } catch (...) {
        // Out of memory or out of threads.
        setLastError(LedError::OutOfMemory);
        return -1;
    }
}

LUMACAST_EXPORT void LED_Close(int32_t link) {
    guarded([&] { linkManager().closeLink(link); });
}

LUMACAST_EXPORT void LED_Query(int32_t link, int32_t address, const char* ip, int32_t port) {
    command(link, address, ip, port, kCmdQuery);
}

LUMACAST_EXPORT void LED_AdjustTime(int32_t link, int32_t address, const char* ip, int32_t port) {
    guarded([&] {
        // The clock is read when the call is made, before queueing. command has no parameter for a
        // time, so the manager is called directly; now is a local, and its address is good only
        // until this body ends.
        const LedSystemTime now = localSystemTime();
        linkManager().queueCommand(link, kCmdSetClock, static_cast<uint8_t>(address), 0, ip, port, &now);
    });
}

LUMACAST_EXPORT void LED_GetPower(int32_t link, int32_t address, const char* ip, int32_t port) {
    // Nothing comes back through this void call; it only queues the request.
    command(link, address, ip, port, kCmdGetPower);
}

LUMACAST_EXPORT void LED_SetPower(int32_t link, int32_t address, const char* ip, int32_t port, int32_t value) {
    command(link, address, ip, port, kCmdSetPower, value);
}

LUMACAST_EXPORT void LED_GetBrightness(int32_t link, int32_t address, const char* ip, int32_t port) {
    command(link, address, ip, port, kCmdGetBrightness);
}

LUMACAST_EXPORT void LED_SetBrightness(int32_t link, int32_t address, const char* ip, int32_t port, int32_t value) {
    // The value is passed on as given, with no range check at this level.
    command(link, address, ip, port, kCmdSetBrightness, value);
}

}  // extern "C"

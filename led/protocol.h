// Named constants of the controller protocol: frame bytes, packet kinds,
// header offsets, block transfer sizes and the default timing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumacast {

// Frame bytes. Inside a frame 0x55, 0xAA and 0xBB travel as 0xBB, byte + 1.
inline constexpr uint8_t kFrameStart = 0x55;
inline constexpr uint8_t kFrameEnd = 0xAA;
inline constexpr uint8_t kFrameEscape = 0xBB;
// A decoded frame (body and CRC) never holds more; it is also the largest
// frame the assembler keeps and the receive buffer of one read.
inline constexpr size_t kMaxDecoded = 1046;
inline constexpr size_t kMaxFrame = 1046;
inline constexpr size_t kCrcSize = 2;

// Packet body: u16 kind, u8 source, u8 destination, i32 block or value.
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kOffKind = 0;
inline constexpr size_t kOffSource = 2;
inline constexpr size_t kOffDest = 3;
inline constexpr size_t kOffValue = 4;
// Answer: the header, then u16 kind answered, u16 result; optional data.
inline constexpr size_t kAnswerHeaderSize = 12;
inline constexpr size_t kOffAnsweredKind = 8;
inline constexpr size_t kOffResult = 10;
inline constexpr uint16_t kRefused = 0;
inline constexpr uint16_t kAccepted = 1;

inline constexpr uint8_t kLibraryId = 0;

enum PacketKind : uint16_t {
    kKindStart = 0,
    kKindEnd = 1,
    kKindData = 2,
    kKindAnswer = 3,
    kCmdQuery = 4,
    kKindOverflow = 5,  // answered-kind of a refusal when a transfer would overrun the buffer
    kCmdSetClock = 6,
    kKindPeerInfo = 7,
    kCmdGetPower = 9,
    kCmdSetPower = 10,
    kCmdGetBrightness = 11,
    kCmdSetBrightness = 12,
    kKindNote = 100,
};
// Requests a peer may send us; each is accepted (kind 7 with a data block).
inline constexpr uint16_t kPeerRequestFirst = 6;
inline constexpr uint16_t kPeerRequestLast = 12;
inline constexpr size_t kPeerInfoSize = 108;
inline constexpr uint16_t kPeerInfoValues[3] = {512, 256, 2};

// Block transfer.
inline constexpr size_t kBlockSize = 512;
inline constexpr int kBatchBlocks = 4;
inline constexpr int kWindowBlocks = 32;
inline constexpr size_t kReceiveBufferSize = 8388608;
inline constexpr size_t kSystemTimeSize = 16;

// Link table.
inline constexpr int kMaxLinks = 256;
inline constexpr int32_t kLinkSerial = 0;
inline constexpr int32_t kLinkUdp = 1;

// Notification codes.
enum NotifyCode : int32_t {
    kNotifyReceived = 1,
    kNotifySent = 2,
    kNotifyAnswer = 3,
    kNotifyNoAnswer = 4,
    kNotifyNote = 5,
    kNotifySendProgress = 7,
    kNotifyReceiveProgress = 8,
    // The line went away (a serial device unplugged): the link's port is
    // closed and its worker has ended; opening the link again reopens it.
    kNotifyLinkLost = 9,
};

// Default timing in milliseconds.
struct LinkTiming {
    int64_t retryMs = 1800;
    int maxRetries = 8;
    int64_t commandMs = 1800;
    int64_t stallMs = 20000;
};

}  // namespace lumacast

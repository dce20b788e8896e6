/* Lumacast: LED display controllers over UDP or a serial line, and the
 * display programs sent to them.
 *
 * Contents:
 *   records   LedLink (48 bytes), LedNotify (96 bytes), LedRect, LedSystemTime, LedImage
 *   links     LED_Open, LED_Close, LED_SetNotifyHandler
 *   commands  LED_Query, LED_AdjustTime, LED_GetPower, LED_SetPower,
 *             LED_GetBrightness, LED_SetBrightness, LED_SendToScreen, LED_DownLoadFontSet
 *   programs  MakeRoot, AddLeaf, AddWindow, AddText, AddString, AddDateTime,
 *             AddCountUp, AddCountDown, AddMovie
 *
 * Texts are zero-terminated GBK. Every record is little-endian with fixed
 * offsets. Commands and transfers are only queued: answers, completion and
 * failures arrive as notifications on the link's worker thread.
 */
#ifndef LUMACAST_H
#define LUMACAST_H

#include <stdint.h>

#if defined(LUMACAST_BUILD)
#define LUMACAST_EXPORT __attribute__((visibility("default")))
#else
#define LUMACAST_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Link record. The caller fills type..reserved; the library keeps its own
 * copy, fills the rest in that copy and never writes into the caller's. */
typedef struct LedLink {
    int32_t type;        /* +0  0 serial, 1 UDP */
    int32_t baud;        /* +4  1 14400, 2 19200, 3 38400, 4 57600, 5 115200, else 9600 */
    int32_t com;         /* +8  COM number; the device path comes from LUMACAST_COM<n>, else /dev/ttyS<n-1> */
    int32_t handshake;   /* +12 1: RTS/CTS and DTR on */
    uint16_t udpPort;    /* +16 local UDP port to bind */
    uint16_t udpPortHigh;/* +18 compared with +16 as one 32-bit word; 0 */
    int32_t reserved;    /* +20 */
    uint32_t buffer;     /* +24 always 0: a pointer does not fit this slot on 64-bit systems */
    int32_t bufferSize;  /* +28 8388608 */
    int32_t notify;      /* +32 0: no notifications */
    int32_t window;      /* +36 receiver id, handed to the notification handler */
    int32_t message;     /* +40 message number, handed to the notification handler */
    int32_t index;       /* +44 link index */
} LedLink;

/* Notification record, cleared before it is filled. */
typedef struct LedNotify {
    int32_t code;        /* +0  1 received, 2 sent, 3 answer, 4 no answer, 5 note, 7/8 progress,
                            9 line lost (serial device gone: port closed, LED_Open reopens it) */
    int32_t command;     /* +4  code 3: command answered */
    int32_t result;      /* +8  code 3: result word; 5: the note's value; 7, 8: bytes done */
    int32_t value;       /* +12 code 3: the answer's value */
    int32_t id;          /* +16 peer or controller id */
    int32_t length;      /* +20 1: bytes received; 3: answer data length; 7: transfer length; 8: announced length */
    uint32_t data;       /* +24 always 0: the data travels as the handler's `data` argument */
    LedLink link;        /* +28 copy of the link record */
    char ip[16];         /* +76 peer or controller address, dotted (codes 1 to 5) */
    int32_t port;        /* +92 its port (codes 1 to 5) */
} LedNotify;

typedef struct LedRect {
    int32_t left, top, right, bottom;
} LedRect;

typedef struct LedSystemTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
} LedSystemTime;

/* A 24-bit picture, blue, green, red bytes per pixel, rows `stride` bytes apart. */
typedef struct LedImage {
    int32_t width, height, stride;
    const uint8_t* bgr;
} LedImage;

/* Called on the link's worker thread. `rec` and `data` are valid only during
 * the call: copy what is kept. `data` is the received transfer (code 1), the
 * answer's data (code 3), the unanswered command (code 4), or null. The
 * handler must not block on the thread that calls LED_Close; LED_Open and
 * LED_Close called from inside a handler are refused. */
typedef void (*LedNotifyHandler)(int32_t window, int32_t message, const LedNotify* rec,
                                 const void* data, void* user);

/* Registers the handler (null: none) for every link. A notification already
 * being delivered when it returns still finishes with the previous handler. */
LUMACAST_EXPORT void LED_SetNotifyHandler(LedNotifyHandler handler, void* user);

/* Opens or reopens a link; returns its index or -1. A link whose line was
 * lost (code 9) opens its port afresh. */
LUMACAST_EXPORT int32_t LED_Open(const LedLink* link, int32_t notify, int32_t window, int32_t message);
/* Stops the link's worker, waiting for it, and forgets the link. */
LUMACAST_EXPORT void LED_Close(int32_t link);

/* Commands and LED_SendToScreen on a UDP link whose IP text is no dotted
 * IPv4 address ("localhost", a trailing blank) send nothing: the link reports
 * the item as unanswered (code 4, with the text as given, cut to 15 bytes). */
LUMACAST_EXPORT void LED_Query(int32_t link, int32_t address, const char* ip, int32_t port);
LUMACAST_EXPORT void LED_AdjustTime(int32_t link, int32_t address, const char* ip, int32_t port);
LUMACAST_EXPORT void LED_GetPower(int32_t link, int32_t address, const char* ip, int32_t port);
LUMACAST_EXPORT void LED_SetPower(int32_t link, int32_t address, const char* ip, int32_t port, int32_t value);
LUMACAST_EXPORT void LED_GetBrightness(int32_t link, int32_t address, const char* ip, int32_t port);
LUMACAST_EXPORT void LED_SetBrightness(int32_t link, int32_t address, const char* ip, int32_t port, int32_t value);
/* Queues a copy of the current program; nothing when none was ever built. */
LUMACAST_EXPORT void LED_SendToScreen(int32_t link, int32_t address, const char* ip, int32_t port);
/* Queues the font file (it starts EE 00, at most 8 MB); 1 when queued, -1
 * otherwise (a refused IP text included, with no notification). */
LUMACAST_EXPORT int32_t LED_DownLoadFontSet(int32_t link, int32_t address, const char* ip, int32_t port,
                                            const char* file);

/* Program builder: 1 on success, 0 otherwise (the program unchanged). */
LUMACAST_EXPORT int32_t MakeRoot(int32_t type, int32_t mode);
LUMACAST_EXPORT int32_t AddLeaf(int32_t pageParam);
/* Copies width x height pixels at 0,0 of `image` (black beyond it). */
LUMACAST_EXPORT int32_t AddWindow(const LedImage* image, int32_t width, int32_t height, const LedRect* rect,
                                  int32_t p5, int32_t p6, int32_t p7);
/* The text's picture is capped as pictures are: at most 65535 pixels across
 * and 16 M pixels in all; a larger one adds nothing (0). */
LUMACAST_EXPORT int32_t AddText(const char* text, const LedRect* rect, int32_t p3, int32_t p4, int32_t p5,
                                const char* font, int32_t size, uint32_t colorref);
LUMACAST_EXPORT int32_t AddString(const char* text, const LedRect* rect, int32_t p3, int32_t p4, int32_t p5,
                                  int32_t p6, int32_t p7);
LUMACAST_EXPORT int32_t AddDateTime(const LedRect* rect, int32_t p2, const char* font, int32_t size,
                                    uint32_t colorref, int32_t format);
LUMACAST_EXPORT int32_t AddCountUp(const LedRect* rect, int32_t p2, const char* font, int32_t size,
                                   uint32_t colorref, int32_t p6, const LedSystemTime* reference);
LUMACAST_EXPORT int32_t AddCountDown(const LedRect* rect, int32_t p2, const char* font, int32_t size,
                                     uint32_t colorref, int32_t p6, const LedSystemTime* reference);
/* Uncompressed (24-bit) and MJPEG AVI files; 1 in colour modes 3 and 4 when an item was added. */
LUMACAST_EXPORT int32_t AddMovie(const char* file, const LedRect* rect, uint8_t fit);

#ifdef __cplusplus
}
#endif

#endif /* LUMACAST_H */

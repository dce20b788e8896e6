/* Tagpress: TEC B-452 printer commands written straight to a port, a device
 * node or a file, without a spooler and without a label file.
 *
 * Use: Tec452Init, then any number of Tec452Char, Tec452Hz and Tec452Bar,
 * then Tec452Setup (the issue command), then Tec452Close. One connection per
 * process; the functions must not run at the same time.
 *
 * Results: 1 on success, 0 after a message. Messages go to the reporter set
 * with TagpressSetReporter, or to standard error, captioned "TEC Co.".
 * Numbers are checked against their fixed-width fields (all 0 or more and no
 * wider than the field); texts must not hold CR, LF, "{" or "|}", which would
 * end the printer command and start another. A refused call writes nothing.
 * Texts are bytes in the printer's code page (GB2312 for Tec452Hz) and are
 * copied; the caller keeps its own.
 */
#ifndef TAGPRESS_H
#define TAGPRESS_H

#if defined(TAGPRESS_BUILDING)
#define TAGPRESS_EXPORT __attribute__((visibility("default")))
#else
#define TAGPRESS_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Message numbers, carried in TagpressReport.code. Texts in tagpress_errors.cpp. */
enum TagpressCode {
    TAGPRESS_OK = 0,
    TAGPRESS_E_NO_MEMORY = 1,
    TAGPRESS_E_PORT_OPEN = 2,
    TAGPRESS_E_WRITE = 3,
    TAGPRESS_E_BARCODE_TOO_LONG = 4,
    TAGPRESS_E_FONT_OPEN = 5,
    TAGPRESS_E_GLYPH_HEADER = 6,
    TAGPRESS_E_FONT_SEEK = 7,
    TAGPRESS_E_GLYPH_DATA = 8,
    TAGPRESS_E_GLYPH_END = 9,
    TAGPRESS_E_NOT_OPEN = 10,
    TAGPRESS_E_BAD_ARGUMENT = 11,
    TAGPRESS_E_FORBIDDEN_TEXT = 12,
    TAGPRESS_E_NOT_IN_FONT = 13,
    TAGPRESS_E_TOO_MANY_CHARS = 14
};

/* One message. Valid only during the reporter call. */
typedef struct TagpressReport {
    int code;            /* a TagpressCode */
    const char* caption; /* "TEC Co." */
    const char* message; /* UTF-8 */
    const char* detail;  /* the system's reason, or "" */
} TagpressReport;

typedef void (*TagpressReporter)(const TagpressReport* report, void* context);

/* Opens `port` (a device path or an existing file; a terminal is put in raw
 * mode at its current speed) and writes "{D<pitch>,<width>,<length>|}" and
 * "{C|}", lengths in 0.1 mm, 0..9999. An open connection is closed first.
 * Numbers out of range or no port -> BAD_ARGUMENT (and no port is open);
 * PORT_OPEN; WRITE (the port then stays open). */
TAGPRESS_EXPORT int Tec452Init(int pitch, int width, int length, const char* port);

/* Writes "{PCnnn;x,y,h,v,font,num2,text|}" and "{RCnnn;data|}" where nnn is
 * the length of `data` (0..999). x, y 0..9999; hmag, vmag 0..9; num2 0..99;
 * each command at most 1023 bytes.
 * Errors: NOT_OPEN, BAD_ARGUMENT, FORBIDDEN_TEXT, WRITE. */
TAGPRESS_EXPORT int Tec452Char(int x, int y, int hmag, int vmag, const char* font, int num2,
                               const char* text, const char* data);

/* Writes one graphic command per two-byte GB2312 character of `gb2312` (at
 * most 10; a trailing odd byte is ignored) with its d x d glyph from
 * `fontFile`, moving x on by 50 per character. d 1..90, mode 0..9, every x
 * and y 0..9999. Characters must lie in rows 0xB0..0xF7, columns 0xA1..0xFE.
 * Errors: NOT_OPEN, BAD_ARGUMENT, TOO_MANY_CHARS, NOT_IN_FONT, FONT_OPEN,
 * GLYPH_HEADER, FONT_SEEK, GLYPH_DATA (also a glyph past the file's end),
 * GLYPH_END. */
TAGPRESS_EXPORT int Tec452Hz(int x, int y, int mode, const char* gb2312, int d,
                             const char* fontFile);

/* Writes "{XB01;x,y,type,digit,module,rotation,height,+0000000000,000,1,00|}"
 * and "{RB01;data|}". data at most 32 bytes; x, y, height 0..9999; digit and
 * rotation 0..9; module 0..99.
 * Errors: NOT_OPEN, BARCODE_TOO_LONG, BAD_ARGUMENT, FORBIDDEN_TEXT, WRITE. */
TAGPRESS_EXPORT int Tec452Bar(int x, int y, const char* type, int digit, int module,
                              int rotation, int height, const char* data);

/* Writes "{XS;I,<labels>,<cut><sensor><issueMode><speed><ribbon><direction><status>|}".
 * labels 0..9999, cut 0..999, the other numbers 0..9.
 * Errors: NOT_OPEN, BAD_ARGUMENT, FORBIDDEN_TEXT, WRITE. */
TAGPRESS_EXPORT int Tec452Setup(int labels, int cut, int sensor, const char* issueMode,
                                int speed, int ribbon, int direction, int status);

/* Closes the connection; harmless when none is open. */
TAGPRESS_EXPORT void Tec452Close(void);

/* Routes messages to `reporter` (called on the failing call's thread with
 * `context`); NULL restores standard error. A Qt program installs the
 * message-box reporter of tagpress_qt_reporter.h. */
TAGPRESS_EXPORT void TagpressSetReporter(TagpressReporter reporter, void* context);

#ifdef __cplusplus
}
#endif

#endif /* TAGPRESS_H */

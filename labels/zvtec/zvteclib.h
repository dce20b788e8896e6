/* ZvTecLib: label format files, field values and TEC label printing.
 *
 * Every function returns a 32-bit int; texts are zero-terminated GBK byte
 * strings that the library copies and never keeps. Every function except
 * TEC_GetLastError first sets the last error code to 0:
 *   0 success, 1 format file unreadable, 2 argument out of range, null, empty
 *   or holding a line break, 4 printer could not be opened or job not started,
 *   5 the printer did not take the whole job, 6 an object of the label could
 *   not be made, so nothing was sent (a value with fewer fields than its
 *   kind, data referring to a field never set, data that would end a printer
 *   command, a text or picture that gave no bitmap, an unknown printer font,
 *   a graphic too large); print and feed still return 1.
 * TEC_GetLastErrorText says what such a failure met.
 * Each ZV_ name forwards to the TEC_ name of the same suffix. ELF has no
 * export ordinals; the names are the interface. A text cannot hold a comma
 * that survives a reload: every comma of an object value splits a field.
 * Calls are serialised by one process-wide lock.
 */
#ifndef ZVTECLIB_H
#define ZVTECLIB_H

#define ZVTEC_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Loads a format file: 1, or 0 with error 1 (document left empty). */
ZVTEC_EXPORT int TEC_LoadFormatFile(const char* fileName);
/* Names the document and writes it; 1 always (an unwritable file is not reported). */
ZVTEC_EXPORT int TEC_SaveFormatFile(const char* fileName);
/* Settings: 1, or 0 with error 2 when out of range (nothing changes). */
ZVTEC_EXPORT int TEC_SetPrinterName(const char* name);            /* not null, not empty */
ZVTEC_EXPORT int TEC_SetLabelSize(int width, int height, int gap); /* 0..2100, 0..2100, 0..210 */
ZVTEC_EXPORT int TEC_SetMode(int mode);                            /* 0..1 */
ZVTEC_EXPORT int TEC_SetDensity(int density);                      /* -10..10 */
ZVTEC_EXPORT int TEC_SetSpeed(int speed);                          /* 1..10 */
ZVTEC_EXPORT int TEC_SetResolution(int dpi);                       /* 75..2400 */
ZVTEC_EXPORT int TEC_SetOffset(int x, int y);                      /* both 0..1000000 */
ZVTEC_EXPORT int TEC_SetLabelBox(int on);                          /* 0..1 */
ZVTEC_EXPORT int TEC_SetLabelGrid(int on);                         /* 0..1 */
ZVTEC_EXPORT int TEC_SetDirection(int direction);                  /* 0..1 */
ZVTEC_EXPORT int TEC_SetCutMode(int cutMode);                      /* 0..2 */
ZVTEC_EXPORT int TEC_SetPeelMode(int peelMode);                    /* 0..1 */
ZVTEC_EXPORT int TEC_SetSensorType(int sensorType);                /* 0..2 */
ZVTEC_EXPORT int TEC_SetVersion(int version);                      /* 1..2 */
/* Object setters: index 1..1000, or 0 / -1 for the first free number;
 * 0 with error 2 for another index or a text holding a line break. */
ZVTEC_EXPORT int TEC_SetColorTable(int index, int red, int green, int blue);
/* Field 1..1000 := copy of text (null gives an empty field); else 0, error 2. */
ZVTEC_EXPORT int TEC_SetFieldValue(int field, const char* text);
ZVTEC_EXPORT int TEC_SetBarcodeFormat(int index, int x, int y, int symbology, int narrow, int wide,
                                      int height, int reserved, int rotation, const char* data);
ZVTEC_EXPORT int TEC_SetBarcode2DFormat(int index, int x, int y, int kind, int moduleSize,
                                        int reserved1, int rowHeight, int rows, int columns,
                                        int errorLevel, int reserved2, int rotation, const char* data);
ZVTEC_EXPORT int TEC_SetStringFormat(int index, int x, int y, const char* faceName, int height,
                                     int width, int style, int rotation, const char* data);
ZVTEC_EXPORT int TEC_SetPictureFormat(int index, int x, int y, int width, int height, int rotation,
                                      const char* fileName);
ZVTEC_EXPORT int TEC_SetLineFormat(int index, int x1, int y1, int x2, int y2, int kind, int width,
                                   int radius);
ZVTEC_EXPORT int TEC_SetTextFormat(int index, int x, int y, const char* fontLetter, int vertical,
                                   int horizontal, int reserved, int rotation, const char* data);
/* Print and feed: 1 always; error 4 when the printer cannot be opened, 5
 * when it did not take the whole job, 6 when an object could not be made
 * (nothing sent). Preview: 1 always; shows nothing in a program without a
 * QApplication. */
ZVTEC_EXPORT int TEC_PrintLabel(int copies);
ZVTEC_EXPORT int TEC_PreviewLabel(void);
ZVTEC_EXPORT int TEC_FeedLabel(void);
/* The last error code; does not reset it. */
ZVTEC_EXPORT int TEC_GetLastError(void);
/* The text of the last error in GBK, empty when it has none: for print and
 * feed the printer's reason, or each object that could not be made, named
 * with its line in the format file. Copies at most size - 1 bytes and a zero
 * into buffer, never half a character; returns the whole text's length in
 * bytes (buffer null or size 0 ask for the length alone, a negative size is
 * 0 with nothing copied). Does not reset the last error. */
ZVTEC_EXPORT int TEC_GetLastErrorText(char* buffer, int size);

ZVTEC_EXPORT int ZV_LoadFormatFile(const char* fileName);
ZVTEC_EXPORT int ZV_SaveFormatFile(const char* fileName);
ZVTEC_EXPORT int ZV_SetPrinterName(const char* name);
ZVTEC_EXPORT int ZV_SetLabelSize(int width, int height, int gap);
ZVTEC_EXPORT int ZV_SetMode(int mode);
ZVTEC_EXPORT int ZV_SetDensity(int density);
ZVTEC_EXPORT int ZV_SetSpeed(int speed);
ZVTEC_EXPORT int ZV_SetResolution(int dpi);
ZVTEC_EXPORT int ZV_SetOffset(int x, int y);
ZVTEC_EXPORT int ZV_SetLabelBox(int on);
ZVTEC_EXPORT int ZV_SetLabelGrid(int on);
ZVTEC_EXPORT int ZV_SetDirection(int direction);
ZVTEC_EXPORT int ZV_SetCutMode(int cutMode);
ZVTEC_EXPORT int ZV_SetPeelMode(int peelMode);
ZVTEC_EXPORT int ZV_SetSensorType(int sensorType);
ZVTEC_EXPORT int ZV_SetVersion(int version);
ZVTEC_EXPORT int ZV_SetColorTable(int index, int red, int green, int blue);
ZVTEC_EXPORT int ZV_SetFieldValue(int field, const char* text);
ZVTEC_EXPORT int ZV_SetBarcodeFormat(int index, int x, int y, int symbology, int narrow, int wide,
                                     int height, int reserved, int rotation, const char* data);
ZVTEC_EXPORT int ZV_SetBarcode2DFormat(int index, int x, int y, int kind, int moduleSize,
                                       int reserved1, int rowHeight, int rows, int columns,
                                       int errorLevel, int reserved2, int rotation, const char* data);
ZVTEC_EXPORT int ZV_SetStringFormat(int index, int x, int y, const char* faceName, int height,
                                    int width, int style, int rotation, const char* data);
ZVTEC_EXPORT int ZV_SetPictureFormat(int index, int x, int y, int width, int height, int rotation,
                                     const char* fileName);
ZVTEC_EXPORT int ZV_SetLineFormat(int index, int x1, int y1, int x2, int y2, int kind, int width,
                                  int radius);
ZVTEC_EXPORT int ZV_SetTextFormat(int index, int x, int y, const char* fontLetter, int vertical,
                                  int horizontal, int reserved, int rotation, const char* data);
ZVTEC_EXPORT int ZV_PrintLabel(int copies);
ZVTEC_EXPORT int ZV_PreviewLabel(void);
ZVTEC_EXPORT int ZV_FeedLabel(void);
ZVTEC_EXPORT int ZV_GetLastError(void);
ZVTEC_EXPORT int ZV_GetLastErrorText(char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif /* ZVTECLIB_H */

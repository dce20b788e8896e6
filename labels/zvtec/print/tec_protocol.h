// The TEC printer command language as this library speaks it: command
// pieces, field widths and limits, in one place so that no send path holds a
// bare literal. Every command is followed by CR LF and sent as one write.
#pragma once

namespace zvtec::tec {

inline constexpr char kLineEnd[] = "\r\n";
inline constexpr char kCommandEnd[] = "|}";
inline constexpr char kCommandStart = '{';

inline constexpr char kLabelSize[] = "{D";           // pitch, width, height
inline constexpr char kPositionAdjust[] = "{AX;";    // feed, cut position, backfeed
inline constexpr char kDensityAdjust[] = "{AY;";     // density, print mode
inline constexpr char kClear[] = "{C|}";
inline constexpr char kLine[] = "{LC;";
inline constexpr char kBarcode[] = "{XB";
inline constexpr char kPrinterFontText[] = "{PC";
inline constexpr char kGraphic[] = "{SG;";
inline constexpr char kIssue[] = "{XS;I,";

// After the issue command, as two lines of their own.
inline constexpr char kPageEnd[] = "TEC BARCODE PRINTER PAGE END";
inline constexpr char kJobEnd[] = "TEC BARCODE PRINTER JOB END";

// The spooled document's name.
inline constexpr char kJobTitle[] = "TEC B-452";

// Graphic command: type 3 is the row-compressed ("TOPIX") form; its four-digit
// field after the width names the resolution the data was made for (0300),
// it is not the graphic's height.
inline constexpr char kGraphicResolutionField[] = "0300";
inline constexpr char kGraphicMode = '3';
inline constexpr int kGraphicLengthMax = 0xFFFF;  // two length bytes
inline constexpr int kGraphicSideMax = 9999;      // dots, the four-digit width field

// QR Code through the barcode command: type T, model 2, automatic input.
inline constexpr char kQrType[] = "T";
inline constexpr char kQrInputMode[] = "A";
inline constexpr char kQrModel[] = "M2=";
inline constexpr int kQrDataMax = 2000;

inline constexpr char kPrinterFontData[] = "B=";

// Number ranges of the commands.
inline constexpr int kCounterLimit = 32;      // barcode and text numbers 00..31
inline constexpr int kPositionLimit = 500;    // {AX fine adjustments, 0.1 mm
inline constexpr int kBackfeedLimit = 99;
inline constexpr int kDensityLimit = 10;
inline constexpr int kCutIntervalMax = 100;
inline constexpr int kCopiesMin = 1;
inline constexpr int kCopiesMax = 9999;
inline constexpr int kMagnificationMax = 9;

inline constexpr int kGridStep = 100;         // 10 mm in 0.1 mm

}  // namespace zvtec::tec

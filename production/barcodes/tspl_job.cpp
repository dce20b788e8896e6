// TSPL commands of the TSC label.
#include "tspl_job.h"

#include "gbk.h"

#include <algorithm>

namespace mes::production {
namespace {

// TSPL commands and their fixed pieces (TSC TSPL/TSPL2 programming manual).
constexpr char kEol[] = "\r\n";
constexpr char kSize[] = "SIZE ";        // width mm,height mm
constexpr char kGap[] = "GAP ";          // gap mm,offset
constexpr char kSpeed[] = "SPEED ";      // inches per second
constexpr char kDensity[] = "DENSITY ";  // 0..15
constexpr char kOffset[] = "OFFSET ";    // tear-off offset
constexpr char kClear[] = "CLS";         // empties the image buffer
constexpr char kText[] = "TEXT ";        // x,y,"font",rotation,x-mul,y-mul,"text"
constexpr char kBarcode[] = "BARCODE ";  // x,y,"type",height,readable,rotation,narrow,wide,"data"
constexpr char kCode128[] = "\"128\"";
constexpr char kPrint[] = "PRINT 1,";     // one set of labels, copies of each
constexpr char kMm[] = " mm";
constexpr char kUnrotatedUnscaled[] = ",0,1,1,";
constexpr int kMaxCopies = 9999;

QByteArray num(int v) { return QByteArray::number(v); }

}  // namespace

QByteArray tsplString(const QString& text) {
    QString flat = text;
    // CR LF ends a TSPL command, so a line break left in a text would cut the command in two. "A"
    // CR LF "B" becomes A and B with two blanks between.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray bytes = toGbk(flat);
    // Replacing after the conversion cannot split a Chinese character: the second byte of a GBK
    // pair is 0x40 or higher, while a double quote is 0x22.
    bytes.replace("\"", "\\[\"]");
    return bytes;
}

QByteArray tsplLabelJob(const QString& text, const QString& code, int copies, const TsplLabel& l) {
    const QByteArray font = tsplString(l.font);
    const QByteArray c = tsplString(code);
    QByteArray job;
    // The default layout gives "SIZE 40 mm,30 mm".
    job += kSize + num(l.widthMm) + kMm + ',' + num(l.heightMm) + kMm + kEol;
    job += kGap + num(l.gapMm) + kMm + ",0" + kEol;
    job += kSpeed + num(l.speed) + kEol;
    job += kDensity + num(l.density) + kEol;
    job += kOffset + num(l.offsetMm) + kMm + kEol;
    // The buffer is emptied before the first TEXT, so nothing drawn earlier shows on this label.
    // The QByteArray is needed because two plain char arrays cannot be added.
    job += QByteArray(kClear) + kEol;
    job += kText + num(l.textX) + ',' + num(l.textY) + ",\"" + font + '"' + kUnrotatedUnscaled + '"' +
           tsplString(text) + '"' + kEol;
    job += kText + num(l.codeTextX) + ',' + num(l.codeTextY) + ",\"" + font + '"' + kUnrotatedUnscaled + '"' +
           c + '"' + kEol;
    // The first 0 turns off the symbol's own readable text, as the TEXT command above already
    // prints the code. By default the bars reach from 70 to 150 dots, which leaves 10 dots before
    // that text at 160.
    job += kBarcode + num(l.barX) + ',' + num(l.barY) + ',' + kCode128 + ',' + num(l.barHeight) + ",0,0," +
           num(l.narrow) + ',' + num(l.wide) + ",\"" + c + '"' + kEol;
    // A count of 0 or less still prints one label, and 12000 prints 9999.
    job += kPrint + num(std::clamp(copies, 1, kMaxCopies)) + kEol;
    return job;
}

}  // namespace mes::production

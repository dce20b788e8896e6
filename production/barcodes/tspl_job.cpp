// TSPL commands of the TSC label.
#include "tspl_job.h"

#include "gbk.h"

#include <algorithm>

namespace mes::production {
namespace {

constexpr char kEol[] = "\r\n";
constexpr int kMaxCopies = 9999;

QByteArray num(int v) { return QByteArray::number(v); }

}  // namespace

QByteArray tsplString(const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray bytes = toGbk(flat);
    bytes.replace("\"", "\\[\"]");
    return bytes;
}

QByteArray tsplLabelJob(const QString& text, const QString& code, int copies, const TsplLabel& l) {
    const QByteArray font = tsplString(l.font);
    const QByteArray c = tsplString(code);
    QByteArray job;
    job += "SIZE " + num(l.widthMm) + " mm," + num(l.heightMm) + " mm" + kEol;
    job += "GAP " + num(l.gapMm) + " mm,0" + kEol;
    job += "SPEED " + num(l.speed) + kEol;
    job += "DENSITY " + num(l.density) + kEol;
    job += "OFFSET " + num(l.offsetMm) + " mm" + kEol;
    job += QByteArray("CLS") + kEol;
    job += "TEXT " + num(l.textX) + ',' + num(l.textY) + ",\"" + font + "\",0,1,1,\"" +
           tsplString(text) + '"' + kEol;
    job += "TEXT " + num(l.codeTextX) + ',' + num(l.codeTextY) + ",\"" + font + "\",0,1,1,\"" + c +
           '"' + kEol;
    job += "BARCODE " + num(l.barX) + ',' + num(l.barY) + ",\"128\"," + num(l.barHeight) + ",0,0," +
           num(l.narrow) + ',' + num(l.wide) + ",\"" + c + '"' + kEol;
    job += "PRINT 1," + num(std::clamp(copies, 1, kMaxCopies)) + kEol;
    return job;
}

}  // namespace mes::production

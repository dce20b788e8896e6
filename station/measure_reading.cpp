/*
 * Turns raw instrument bytes into judged readings. A block is reduced to its single line, parsed
 * by the rules of the station's kind and handed to ReadingInterpreter, which decides whether the
 * block counts, whether its value is new or confirmed, and whether it lies within the limits.
 * Limits are integers in ten-thousandths and must be set before a value is judged, because the
 * verdict is kept from that moment. stored_ holds the last value taken, judged_ is filled only
 * while that value stands judged, and each outcome goes back as a ReadingStep.
 */
#include "measure_reading.h"

#include "reading_parsers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mes::station {
namespace {

constexpr int kEveryNth = 3;  // weight and height stations use every third block

// char may be signed; without the cast, bytes from 0x80 up would be negative and count as control
// bytes.
bool isCtl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// A plain decimal: digits with at most one point, a digit at least.
std::optional<double> plainDecimal(const QByteArray& text) {
    int digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

LineReading valueOf(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return {};
    return {LineReading::Verdict::Value, *v};
}

}  // namespace

std::optional<MeasureKind> measureKindOf(int stationFunction) {
    switch (stationFunction) {
    case 4: return MeasureKind::Weight;
    case 5: return MeasureKind::Height;
    case 6: return MeasureKind::HeightMinus;
    case 7: return MeasureKind::Resistance;
    case 8: return MeasureKind::TwoStepResistance;
    default: return std::nullopt;
    }
}

bool isResistanceKind(MeasureKind kind) {
    return kind == MeasureKind::Resistance || kind == MeasureKind::TwoStepResistance;
}

QString unitOf(MeasureKind kind) {
    switch (kind) {
    case MeasureKind::Weight: return QStringLiteral("g");
    case MeasureKind::Height:
    case MeasureKind::HeightMinus: return QStringLiteral("mm");
    default: return QStringLiteral("Ω");
    }
}

QByteArray trimCtl(const QByteArray& bytes) {
    qsizetype from = 0, to = bytes.size();
    while (from < to && isCtl(bytes[from])) ++from;
    while (to > from && isCtl(bytes[to - 1])) --to;
    return bytes.mid(from, to - from);
}

BlockLine readingLine(const QByteArray& block) {
    BlockLine out;
    qsizetype start = 0;
    // i runs one past the last byte so that the end of the block closes the last piece too.
    // "+1.5\r\n" leaves one non-empty piece, hence One; "+1.5\r+1.6" gives Several and no line.
    for (qsizetype i = 0; i <= block.size(); ++i) {
        if (i < block.size() && block[i] != '\r' && block[i] != '\n') continue;
        const QByteArray piece = trimCtl(block.mid(start, i - start));
        start = i + 1;
        if (piece.isEmpty()) continue;
        if (out.status != BlockLine::Status::None) {
            out.status = BlockLine::Status::Several;
            out.line.clear();
            return out;
        }
        out.status = BlockLine::Status::One;
        out.line = piece;
    }
    return out;
}

LineReading parseWeightLine(const QByteArray& line) {
    const QByteArray t = trimCtl(line);
    if (!t.startsWith('+')) return {};
    return valueOf(ParseLooseNumber(QString::fromLatin1(t)));
}

LineReading parseHeightLine(const QByteArray& line, char sign) {
    const QByteArray t = trimCtl(line);
    if (t.isEmpty()) return {};
    if (t[0] != sign) {
        // A reading of the other direction is not for this station; junk is.
        if ((t[0] == '+' || t[0] == '-') && plainDecimal(trimCtl(t.mid(1)))) return {LineReading::Verdict::OtherSign, 0};
        return {};
    }
    // The sign only selects the gauge and is left out of the value: "-12.34" with SIGN '-' reads
    // as 12.34, so the limits are compared with the magnitude.
    return valueOf(plainDecimal(trimCtl(t.mid(1))));
}

LineReading parseResistanceLine(const QByteArray& line) {
    return valueOf(ParseResistance(QString::fromLatin1(trimCtl(line))));
}

LineReading parseBlock(MeasureKind kind, const QByteArray& block) {
    const BlockLine l = readingLine(block);
    if (l.status != BlockLine::Status::One) return {};
    switch (kind) {
    case MeasureKind::Weight: return parseWeightLine(l.line);
    case MeasureKind::Height: return parseHeightLine(l.line, '+');
    case MeasureKind::HeightMinus: return parseHeightLine(l.line, '-');
    default: return parseResistanceLine(l.line);
    }
}

int compareTenThousandths(double v, qint64 limit) {
    if (std::isnan(v)) return 1;
    // Beyond the digits any limit can hold, a double compares soundly.
    if (std::fabs(v) >= 1e14) return v * 1e4 < static_cast<double>(limit) ? -1 : 1;
    char buf[512];
    // Without a precision, to_chars writes the shortest digits that read back as v. Since |v| is
    // below 1e14 here, whole stays below 1e18 and fits a qint64.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) return v * 1e4 < static_cast<double>(limit) ? -1 : 1;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    // |v| x 10000 = whole + fraction, fraction in [0, 1) and known only as zero or not.
    qint64 whole = 0;
    while (p < res.ptr && *p != '.') whole = whole * 10 + (*p++ - '0');
    if (p < res.ptr) ++p;  // the point
    // Takes four decimals, padding with zeros: "2.5" gives 25000. "2.50004" gives 25000 as well,
    // but its last 4 is left over and sets fraction, so it compares above a limit of 25000.
    for (int i = 0; i < 4; ++i) whole = whole * 10 + (p < res.ptr ? *p++ - '0' : 0);
    bool fraction = false;
    for (; p < res.ptr; ++p) fraction |= *p != '0';
    // Compare whole + fraction with L.
    const auto cmp = [&](qint64 l) { return whole < l ? -1 : whole > l ? 1 : fraction ? 1 : 0; };
    // For a negative v the magnitudes are compared and the result is turned round: -2.50004 has a
    // larger magnitude than the limit -25000, so it lies below it.
    return negative ? -cmp(-limit) : cmp(limit);
}

bool withinLimits(double v, qint64 minLimit, qint64 maxLimit) {
    if (!std::isfinite(v)) return false;
    return compareTenThousandths(v, minLimit) >= 0 && compareTenThousandths(v, maxLimit) <= 0;
}

QString limitText(qint64 t) {
    const bool negative = t < 0;
    // Negated as unsigned, so that even the lowest qint64 has a magnitude. -15000 gives 1 and
    // "5000", cut to "5", hence "-1.5"; 10000 loses all its decimals and gets no point.
    const quint64 m = negative ? 0 - static_cast<quint64>(t) : static_cast<quint64>(t);
    QString s = QString::number(m / 10000);
    QString frac = QStringLiteral("%1").arg(m % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!frac.isEmpty()) s += QLatin1Char('.') + frac;
    return negative && m != 0 ? QLatin1Char('-') + s : s;
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as "0.3".
QString readingText(double v) { return QString::number(v, 'g', 15); }

std::optional<double> parseTypedValue(const QString& text) {
    QByteArray t = text.trimmed().toLatin1();
    bool negative = false;
    if (t.startsWith('-') || t.startsWith('+')) {
        negative = t[0] == '-';
        t = t.mid(1);
    }
    // The sign is already off, so a second sign or a blank after the first, as in "- 5", is
    // refused here.
    const std::optional<double> v = plainDecimal(t);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
}

ReadingInterpreter::ReadingInterpreter(MeasureKind kind) : kind_(kind) {}

void ReadingInterpreter::setLimits(qint64 minLimit, qint64 maxLimit) {
    min_ = minLimit;
    max_ = maxLimit;
}

void ReadingInterpreter::restart() {
    // With stored_ empty, the next value counts as changed. awaiting_ is left alone, so a poll
    // already sent still gets its reply taken.
    stored_.reset();
    judged_.reset();
    judgedIn_ = false;
    byHand_ = false;
}

ReadingStep ReadingInterpreter::judge(double v, bool byHand) {
    // A value outside the limits counts as judged too; inLimits tells the two apart.
    judged_ = v;
    judgedIn_ = withinLimits(v, min_, max_);
    byHand_ = byHand;
    ReadingStep s;
    s.judged = true;
    s.inLimits = judgedIn_;
    s.shown = readingText(v) + unitOf(kind_);
    return s;
}

ReadingStep ReadingInterpreter::onBlock(const QByteArray& block, bool hasBarcode) {
    if (!hasBarcode) return {};
    switch (kind_) {
    case MeasureKind::Weight:
    case MeasureKind::Height:
    case MeasureKind::HeightMinus:
        // Two blocks are dropped unparsed and the third is used; the count starts over whatever
        // that third block holds.
        if (++counter_ < kEveryNth) return {};
        counter_ = 0;
        break;
    case MeasureKind::Resistance:
        if (!awaiting_) return {};  // a reply nobody asked for
        awaiting_ = false;
        break;
    case MeasureKind::TwoStepResistance:
        break;
    }
    const LineReading r = parseBlock(kind_, block);
    if (r.verdict == LineReading::Verdict::OtherSign) return {};
    // stored_ and judged_ stay as they are, so a garbled block neither confirms nor withdraws a
    // reading.
    if (r.verdict == LineReading::Verdict::Malformed) {
        ReadingStep s;
        s.toggleYellow = true;
        return s;
    }
    // Exact comparison is enough, because the same text parses to the same double.
    const bool changed = !stored_ || *stored_ != r.value;
    if (kind_ == MeasureKind::Weight) {
        if (!changed) return {};
        stored_ = r.value;
        return judge(r.value, false);
    }
    // With counted height readings 12.30, 12.31, 12.31, the first two are each stored unjudged and
    // the third is judged.
    if (changed) {
        stored_ = r.value;
        judged_.reset();
        byHand_ = false;
        ReadingStep s;
        s.toggleYellow = true;
        s.unjudged = true;
        // The box shows the reading a save would judge, not the withdrawn one.
        s.shown = readingText(r.value) + unitOf(kind_);
        return s;
    }
    return judge(r.value, false);
}

ReadingStep ReadingInterpreter::typed(const QString& text) {
    const std::optional<double> v = parseTypedValue(text);
    if (!v) {
        ReadingStep s;
        s.toggleYellow = true;
        return s;
    }
    // Stored like a reading, so a block with the same value counts as unchanged: the weight kind
    // ignores it, the others judge it again and drop the by-hand mark.
    stored_ = *v;
    return judge(*v, true);
}

}  // namespace mes::station

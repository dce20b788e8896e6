// Number checks and amounts in capital numerals.
#include "number_text.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace mes {
namespace {

// One unit per position of the 16-character amount field "############0.00".
constexpr const char16_t* kMoneyUnits[16] = {
    u"万", u"仟", u"佰", u"拾", u"亿", u"仟", u"佰", u"拾",
    u"万", u"仟", u"佰", u"拾", u"元", u"",   u"角", u"分",
};
constexpr const char16_t* kCapitalDigits[10] = {
    u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖",
};
constexpr int kMoneyField = 16;
// Ten to the thirteenth yuan, in fen: the first amount the field cannot hold.
constexpr std::uint64_t kMoneyLimitFen = 1'000'000'000'000'000ULL;

constexpr char16_t kFullwidthYen = u'\uFFE5';  // GBK A3 A4

// Skips leading blanks and an optional sign; returns the index of what
// follows, and whether the sign was a minus.
qsizetype skipBlanksAndSign(const QString& t, bool* negative) {
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    *negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        *negative = t[i] == u'-';
        ++i;
    }
    return i;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Amount in fen, rounded half away from zero on the exact binary value of
// AMOUNT (which must be finite and not negative). Saturates at the limit.
std::uint64_t roundToFen(double amount) {
    if (amount >= static_cast<double>(kMoneyLimitFen) / 100.0) return kMoneyLimitFen;
    int exp = 0;
    const double mant = std::frexp(amount, &exp);  // amount = mant * 2^exp, 0.5 <= mant < 1
    if (mant == 0.0) return 0;
    // amount = m * 2^e with a 53-bit whole m; m * 1000 < 2^63 fits.
    const auto m = static_cast<std::uint64_t>(std::ldexp(mant, 53));
    const int e = exp - 53;
    // Below 10^13 the exponent is always negative (m has its top bit set).
    if (e >= 0) return kMoneyLimitFen;
    // floor(amount * 1000), exact.
    const std::uint64_t milli = -e >= 64 ? 0 : (m * 1000) >> (-e);
    // A third decimal of 5 or more rounds up: the exact value is then at or
    // above the half fen.
    return milli / 10 + (milli % 10 >= 5 ? 1 : 0);
}

}  // namespace

QString cleanMoneyText(const QString& text, bool dropCommas) {
    QString t = text;
    const qsizetype yen = t.indexOf(QChar(kFullwidthYen));
    if (yen >= 0) t.remove(yen, 1);
    if (dropCommas) t.remove(u',');
    return t;
}

bool isIntText(const QString& text, bool nonNegative) {
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    if (i >= text.size()) return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i])) return false;
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    return !(nonNegative && value < 0);
}

bool isNumText(const QString& text, bool nonNegative) {
    bool negative = false;
    const qsizetype start = skipBlanksAndSign(text, &negative);
    qsizetype i = start;
    int digits = 0;
    while (i < text.size() && isAsciiDigit(text[i])) { ++i; ++digits; }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i])) { ++i; ++digits; }
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
        int expDigits = 0;
        while (i < text.size() && isAsciiDigit(text[i])) { ++i; ++expDigits; }
        if (expDigits == 0) return false;
    }
    if (i != text.size()) return false;
    // The form is checked; strtod only tells whether the value fits a double.
    const QByteArray ascii = text.mid(start).toLatin1();
    const double value = std::strtod(ascii.constData(), nullptr);
    if (!std::isfinite(value)) return false;
    return !(nonNegative && negative && value != 0.0);
}

std::optional<double> parseNumber(const QString& text, bool dropCommas) {
    QString t = text.trimmed();
    if (dropCommas) t.remove(u',');
    if (!isNumText(t, false)) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<QString> decimalForColumn(const QString& text, int intDigits, int scale) {
    const QString t = text.trimmed();
    if (!isNumText(t, false)) return std::nullopt;
    // The digits without the point, where the point stood, the exponent.
    bool negative = false;
    qsizetype i = skipBlanksAndSign(t, &negative);
    QString digits;
    qsizetype point = -1;
    for (; i < t.size() && (isAsciiDigit(t[i]) || t[i] == u'.'); ++i) {
        if (t[i] == u'.') point = digits.size();
        else digits += t[i];
    }
    if (point < 0) point = digits.size();
    if (i < t.size()) {  // isNumText has checked the exponent's form
        bool ok = false;
        const qint64 exp = t.mid(i + 1).toLongLong(&ok);
        // Beyond any column: a longer exponent cannot give a kept value
        // other than 0, which the digits then say.
        if (!ok || exp > 1000 || exp < -1000) {
            if (digits.count(u'0') != digits.size()) return std::nullopt;
            return QStringLiteral("0");
        }
        point += exp;
    }
    // Pad so that the point falls within the digits.
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (point > digits.size()) digits.append(QString(point - digits.size(), u'0'));
    QString whole = digits.left(point);
    QString fraction = digits.mid(point);
    while (!whole.isEmpty() && whole.front() == u'0') whole.remove(0, 1);
    while (!fraction.isEmpty() && fraction.back() == u'0') fraction.chop(1);
    if (whole.size() > intDigits || fraction.size() > scale) return std::nullopt;
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString out = whole;
    if (!fraction.isEmpty()) out += u'.' + fraction;
    if (negative && out != QStringLiteral("0")) out.prepend(u'-');
    return out;
}

std::optional<qint64> wholeNumber(const QString& text, qint64 min, qint64 max) {
    const std::optional<QString> d = decimalForColumn(text, 18, 0);
    if (!d) return std::nullopt;
    bool ok = false;
    const qint64 v = d->toLongLong(&ok);
    if (!ok || v < min || v > max) return std::nullopt;
    return v;
}

QString moneyToCapitals(double amount) {
    if (!std::isfinite(amount)) return {};
    const bool negative = std::signbit(amount);
    const std::uint64_t fen = roundToFen(std::fabs(amount));
    if (fen >= kMoneyLimitFen) return {};
    if (negative && fen != 0) return {};

    // The field as the amount formatted "%16.2f": blanks, digits, a point.
    const QString digits = QString::number(fen / 100) + u'.'
                         + QStringLiteral("%1").arg(fen % 100, 2, 10, QChar(u'0'));
    const QString field = QString(kMoneyField - digits.size(), u' ') + digits;

    QString out;
    for (int pos = 0; pos < kMoneyField; ++pos) {
        const QChar c = field[pos];
        if (c == u' ' || c == u'.') continue;
        out += QString::fromUtf16(kCapitalDigits[c.unicode() - u'0']);
        out += QString::fromUtf16(kMoneyUnits[pos]);
    }
    out += u"整";
    return out;
}

}  // namespace mes

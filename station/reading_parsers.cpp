#include "reading_parsers.h"

#include "station_types.h"

#include <QStringList>

namespace mes::station {
namespace {

// Where a decimal number in TEXT stops being one: the index of the first
// character that does not fit, TEXT's length when the whole text is a
// number, or -1 when it ends too early ("+", "1e"). Grammar: sign, digits,
// point, digits (one digit at least), exponent with sign and digits.
int numberStop(const QString& t) {
    int i = 0;
    const int n = static_cast<int>(t.size());
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) ++i, ++digits;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) ++i, ++digits;
    }
    if (digits == 0) return i < n ? i : -1;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        int exp = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) ++i, ++exp;
        if (exp == 0) return i < n ? i : -1;
    }
    return i;
}

bool hasDigit(const QString& t) {
    for (QChar c : t)
        if (c.isDigit() && c.unicode() < 128) return true;
    return false;
}

}  // namespace

qint64 fixed4(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return 0;
    return static_cast<qint64>(v * 10000.0 + (v < 0 ? -0.5 : 0.5));
}

bool IsCommandCode(const QString& text) {
    return text == QLatin1String("0001") || text == QLatin1String("Save") || text == QLatin1String("Clear");
}

std::optional<double> ParseLooseNumber(const QString& text) {
    QString t = text;
    // Each round removes one character, so the loop ends.
    while (hasDigit(t)) {
        const int stop = numberStop(t);
        if (stop == t.size()) return t.toDouble();
        t.remove(stop < 0 ? t.size() - 1 : stop, 1);
    }
    return std::nullopt;
}

std::optional<QString> HexTextToChars(const QString& text) {
    QString out;
    const QStringList items = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        if (item.compare(QLatin1String("0D"), Qt::CaseInsensitive) == 0) break;
        bool ok = false;
        const uint code = item.toUInt(&ok, 16);
        if (!ok || code > 0x10FFFF) return std::nullopt;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

std::optional<double> ParseResistance(const QString& reply) {
    QString t = reply.trimmed();
    const int plus = static_cast<int>(t.indexOf(QLatin1Char('+')));
    if (plus >= 0) t = t.mid(plus + 1).trimmed();
    const int stop = numberStop(t);
    if (stop <= 0 || stop >= t.size()) return std::nullopt;  // no number, or no unit after it
    bool ok = false;
    const double number = t.left(stop).toDouble(&ok);
    if (!ok) return std::nullopt;
    const QString unit = t.mid(stop).trimmed().toUpper();
    if (unit == QLatin1String("O")) return number;
    if (unit == QLatin1String("KO")) return number * 1000.0;
    if (unit == QLatin1String("MO")) return number / 1000.0;
    return std::nullopt;
}

QString HexDump(const QByteArray& bytes) {
    QStringList items;
    for (char c : bytes)
        items << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    return items.join(QLatin1Char(' '));
}

}  // namespace mes::station

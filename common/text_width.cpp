// Fixed-width texts measured in GBK bytes.
#include "text_width.h"

#include "gbk.h"

#include <QByteArray>

namespace mes {

QList<int> gbkCharWidths(const QString& text) {
    // toGbk() writes each character as one or two bytes ('?' for one it
    // lacks), and a two-byte character starts with a lead byte above 0x80:
    // one conversion tells every width.
    const QByteArray bytes = toGbk(text);
    const qsizetype chars = text.toUcs4().size();
    QList<int> widths;
    widths.reserve(chars);
    for (qsizetype i = 0; i < bytes.size() && widths.size() < chars;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int w = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        widths.append(w);
        i += w;
    }
    while (widths.size() < chars) widths.append(1);  // never short, whatever iconv did
    return widths;
}

QString fixWidth(const QString& text, int width) {
    if (width <= 0) return {};
    const QList<uint> chars = text.toUcs4();
    const QList<int> widths = gbkCharWidths(text);
    qsizetype first = chars.size();
    int used = 0;
    // Take whole characters from the end while they fit.
    while (first > 0) {
        const int w = widths[first - 1];
        if (used + w > width) break;
        used += w;
        --first;
    }
    QString tail = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + first,
                                     chars.size() - first);
    return repeatText(QStringLiteral("0"), width - used) + tail;
}

QString zeroPad(const QString& text, int width) {
    return fixWidth(text, width);
}

QString spacePad(const QString& text, int width) {
    if (width <= 0) return {};
    const QList<uint> chars = text.toUcs4();
    const QList<int> widths = gbkCharWidths(text);
    qsizetype count = 0;
    int used = 0;
    // Take whole characters from the start while they fit.
    while (count < chars.size()) {
        const int w = widths[count];
        if (used + w > width) break;
        used += w;
        ++count;
    }
    QString head = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), count);
    return repeatText(QStringLiteral(" "), width - used) + head;
}

QString repeatText(const QString& text, int count) {
    if (count <= 0) return {};
    return text.repeated(count);
}

}  // namespace mes

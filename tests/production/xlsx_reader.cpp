/*
 * Reads the shared strings and the first worksheet out of the zip archive, closes it, and then
 * parses the two in that order, because a cell may hold just an index into the shared strings.
 */
#include "xlsx_reader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

namespace mes::test {

namespace {
// Returns one archive member unpacked, or an empty array if it is absent or cannot be read. The
// buffer is sized from the member's uncompressed size and then cut to the bytes really read.
QByteArray entry(zip_t* z, const char* name) {
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return {};
    QByteArray out(qsizetype(st.size), '\0');
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    if (n < 0) return {};
    out.resize(qsizetype(n));
    return out;
}

// Counts the letters in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28 and so index 27. A
// reference without letters gives -1.
int columnIndex(const QString& ref) {
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter()) break;
        c = c * 26 + (ch.toLatin1() - 'A' + 1);
    }
    return c - 1;
}
}  // namespace

QList<QStringList> readXlsxSheet(const QString& path) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    const QByteArray shared = entry(z, "xl/sharedStrings.xml");
    const QByteArray sheet = entry(z, "xl/worksheets/sheet1.xml");
    zip_close(z);

    QStringList strings;
    QXmlStreamReader sr(shared);
    QString current;
    bool inSi = false;
    while (!sr.atEnd()) {
        sr.readNext();
        if (sr.isStartElement() && sr.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (sr.isStartElement() && sr.name() == QLatin1String("t") && inSi) {
            // Formatted text is split over several t elements in one si, so the parts are joined.
            current += sr.readElementText();
        } else if (sr.isEndElement() && sr.name() == QLatin1String("si")) {
            strings << current;
            inSi = false;
        }
    }

    QList<QStringList> rows;
    QXmlStreamReader xr(sheet);
    QString type;
    int col = -1;
    while (!xr.atEnd()) {
        xr.readNext();
        if (xr.isStartElement() && xr.name() == QLatin1String("row")) {
            rows << QStringList();
        } else if (xr.isStartElement() && xr.name() == QLatin1String("c")) {
            type = xr.attributes().value(QLatin1String("t")).toString();
            col = columnIndex(xr.attributes().value(QLatin1String("r")).toString());
        } else if (xr.isStartElement() && xr.name() == QLatin1String("v") && !rows.isEmpty()) {
            QString v = xr.readElementText();
            // An index outside the table gives an empty text.
            if (type == QLatin1String("s")) v = strings.value(v.toInt());
            // Cells the file leaves out are filled in: with A and C present, C has index 2 and one
            // empty text goes between them.
            QStringList& row = rows.last();
            while (row.size() < col) row << QString();
            row << v;
        }
    }
    return rows;
}

}  // namespace mes::test

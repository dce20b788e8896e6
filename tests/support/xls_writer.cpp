/*
 * Builds an .xls file in memory and writes it to disk in one go. Cell rows become BIFF8 records,
 * the records become one workbook stream, and that stream is wrapped in a compound file with its
 * sector table and directory. writeXls and writeXlsBook both end in writeXlsStream, which can also
 * take a ready-made stream. The text list is gathered from all sheets before any sheet is encoded,
 * because text cells store only an index into it.
 */
#include "xls_writer.h"

#include <QFile>
#include <QtEndian>

namespace mes::test {

namespace {

void u16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void u32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
// The length field has 16 bits and a body is never split over several records, so each body, the
// shared string table included, has to stay below 65,536 bytes.
void record(QByteArray& out, quint16 type, const QByteArray& body) {
    u16(out, type);
    u16(out, quint16(body.size()));
    out += body;
}
QByteArray bof(quint16 kind) {
    QByteArray b;
    u16(b, 0x0600);
    u16(b, kind);
    u16(b, 0x0DBB);
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x0006);
    return b;
}
// A BIFF8 unicode string body: flags 1 (UTF-16) and the characters.
QByteArray utf16(const QString& s) {
    // The character count is left to the caller because its width differs: two bytes in the string
    // table, one byte in a sheet's name record.
    QByteArray b;
    b.append(char(1));
    for (QChar c : s) u16(b, c.unicode());
    return b;
}

QByteArray sheetStream(const QList<QVariantList>& rows, const QStringList& sst, quint32 statedRows,
                       quint16 statedColumns) {
    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    int cols = 0;
    for (const QVariantList& r : rows) cols = std::max(cols, int(r.size()));
    QByteArray dim;
    u32(dim, 0);
    // A stated size of 0 falls back to the real one, so a test can state a false size but cannot
    // state zero rows.
    u32(dim, statedRows ? statedRows : quint32(rows.size()));
    u16(dim, 0);
    u16(dim, statedColumns ? statedColumns : quint16(cols));
    u16(dim, 0);
    record(sheet, 0x0200, dim);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // A skipped cell still uses up its column number, so the cells after it keep their
            // place and the row has a gap.
            if (!v.isValid()) continue;
            QByteArray cell;
            u16(cell, quint16(r));
            u16(cell, quint16(c));
            u16(cell, 0);
            if (v.typeId() == QMetaType::QString) {
                // The lookup relies on workbookStream having collected texts with the same type
                // test; a text missing from the list would give -1, written as 0xFFFFFFFF.
                u32(cell, quint32(sst.indexOf(v.toString())));
                record(sheet, 0x00FD, cell);
            } else {
                const double d = v.toDouble();
                char raw[8];
                qToLittleEndian(d, raw);
                cell.append(raw, 8);
                record(sheet, 0x0203, cell);
            }
        }
    record(sheet, 0x000A, {});
    return sheet;
}

QByteArray workbookStream(const QList<XlsSheet>& sheets, quint32 statedStrings) {
    QStringList sst;
    for (const XlsSheet& s : sheets)
        for (const QVariantList& r : s.rows)
            for (const QVariant& v : r)
                if (v.typeId() == QMetaType::QString && !sst.contains(v.toString())) sst << v.toString();
    QList<QByteArray> bodies;
    for (const XlsSheet& s : sheets) bodies << sheetStream(s.rows, sst, s.statedRows, s.statedColumns);

    QByteArray sstBody;
    u32(sstBody, quint32(sst.size()));
    u32(sstBody, statedStrings ? statedStrings : quint32(sst.size()));
    for (const QString& s : sst) {
        u16(sstBody, quint16(s.size()));
        sstBody += utf16(s);
    }
    // Each sheet's record holds the absolute offset of its body, which depends on the length of
    // this very block. The offset field has a fixed width, so a first pass with 0 measures the
    // block and a second fills in real values: with a head of 300 bytes and a first body of 200,
    // the sheets start at 300 and 500.
    auto globals = [&](quint32 firstSheet) {
        QByteArray g;
        record(g, 0x0809, bof(0x0005));
        QByteArray cp;
        u16(cp, 1200);
        record(g, 0x0042, cp);
        quint32 offset = firstSheet;
        for (int i = 0; i < bodies.size(); ++i) {
            const QString sheetName = QStringLiteral("Sheet%1").arg(i + 1);
            QByteArray bs;
            u32(bs, offset);
            u16(bs, 0);
            bs.append(char(sheetName.size()));
            bs += utf16(sheetName);
            record(g, 0x0085, bs);
            offset += quint32(bodies[i].size());
        }
        record(g, 0x00FC, sstBody);
        record(g, 0x000A, {});
        return g;
    };
    const QByteArray head = globals(0);
    QByteArray stream = globals(quint32(head.size()));
    for (const QByteArray& body : bodies) stream += body;
    return stream;
}

// An entry must come to exactly 128 bytes, four to a directory sector. The name field takes 64
// bytes including the terminator, so a name may have at most 31 characters.
QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e;
    for (QChar c : name) u16(e, c.unicode());
    e.append(QByteArray(64 - e.size(), '\0'));
    u16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    e.append(char(type));
    e.append(char(1));
    u32(e, 0xFFFFFFFF);
    u32(e, 0xFFFFFFFF);
    u32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    u32(e, start);
    u32(e, size);
    u32(e, 0);
    return e;
}

}  // namespace

bool writeXls(const QString& path, const QList<QVariantList>& rows) { return writeXlsBook(path, {XlsSheet{rows}}); }

bool writeXlsBook(const QString& path, const QList<XlsSheet>& sheets, bool mini, quint32 statedStrings) {
    return writeXlsStream(path, workbookStream(sheets, statedStrings), mini);
}

bool writeXlsStream(const QString& path, QByteArray stream, bool mini) {
    // Taken before padding, since the mini entry states the true length.
    const quint32 bookBytes = quint32(stream.size());
    mini = mini && bookBytes < 4096;
    if (mini) {
        // The mini stream: 64-byte sectors inside the root entry's own stream.
        stream.append(QByteArray((64 - stream.size() % 64) % 64, '\0'));
    } else {
        // Zeros after the last record read as the end; past 4096 bytes the
        // stream lives in ordinary sectors, so no mini stream is needed.
        const int size = std::max<int>(4608, (stream.size() + 511) / 512 * 512);
        stream.append(QByteArray(size - stream.size(), '\0'));
    }
    // Counted before the padding to 512, so only sectors in use enter the mini table. A mini
    // stream of 1,000 bytes grows to 1,024: 16 mini sectors in 2 ordinary ones, which puts the
    // mini table in sector 3 and the directory in sector 4.
    const quint32 miniSectors = mini ? quint32(stream.size() / 64) : 0;
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 bookSectors = quint32(stream.size() / 512);
    const quint32 miniFatSector = 1 + bookSectors;
    const quint32 dirSector = miniFatSector + (mini ? 1 : 0);
    // The single table has 128 entries, so the directory may be sector 127 at most. An oversized
    // book returns false before the file is opened, leaving an existing one untouched.
    if (dirSector >= 128 || miniSectors > 128) return false;  // one sector table, one mini table

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9);
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0);
    u32(header, 1);  // one FAT sector
    u32(header, dirSector);
    u32(header, 0);
    // Must match the limit tested above: readers look for streams shorter than this in the mini
    // stream.
    u32(header, 4096);
    u32(header, mini ? miniFatSector : 0xFFFFFFFE);
    u32(header, mini ? 1 : 0);
    u32(header, 0xFFFFFFFE);
    u32(header, 0);
    u32(header, 0);  // the FAT is sector 0
    while (header.size() < 512) u32(header, 0xFFFFFFFF);

    QByteArray fat;
    u32(fat, 0xFFFFFFFD);
    // Each entry names the next sector of the stream and the last holds the end mark. Entries are
    // found by position, so they must be appended in sector order.
    for (quint32 s = 1; s <= bookSectors; ++s) u32(fat, s == bookSectors ? 0xFFFFFFFE : s + 1);
    if (mini) u32(fat, 0xFFFFFFFE);  // the mini table
    u32(fat, 0xFFFFFFFE);  // the directory
    while (fat.size() < 512) u32(fat, 0xFFFFFFFF);

    QByteArray miniFat;
    if (mini) {
        for (quint32 s = 0; s < miniSectors; ++s) u32(miniFat, s + 1 == miniSectors ? 0xFFFFFFFE : s + 1);
        while (miniFat.size() < 512) u32(miniFat, 0xFFFFFFFF);
    }

    QByteArray dir =
        dirEntry(QStringLiteral("Root Entry"), 5, 1, mini ? 1 : 0xFFFFFFFE, mini ? miniSectors * 64 : 0) +
        dirEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, mini ? 0 : 1, mini ? bookBytes : quint32(stream.size())) +
        dirEntry({}, 0, 0xFFFFFFFF, 0, 0) + dirEntry({}, 0, 0xFFFFFFFF, 0, 0);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // This order is what the sector numbers above assume: the table is sector 0, right after the
    // 512-byte header, and the stream starts at sector 1. Without a mini stream miniFat is empty
    // and the directory follows directly.
    const QByteArray all = header + fat + stream + miniFat + dir;
    return f.write(all) == all.size();
}

}  // namespace mes::test

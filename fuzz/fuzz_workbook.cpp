// Fuzzes the workbook reader of the imports, .xlsx and .xls. An input that
// starts like a zip ("PK") or a compound file (an .xls) is read as the file
// it is. One that starts with "BIFF\n" is an .xls workbook stream (its BIFF
// records), packed into a well-formed compound file first, so the mutations
// reach the sheet sizes check and the .xls library rather than stopping at
// the sector tables. Any other input is a sheet's XML, optionally followed
// by "\n--sst--\n" and the shared strings' XML, packed into a well-formed
// .xlsx first, so the mutations reach the sheet reader rather than stopping
// at the zip's checksums. Whatever the input, the reader keeps the format's
// bounds, and a refused sheet gives no rows. The .xls library runs in a
// child process of the reader: its own faults end the child, not this run,
// and what is fuzzed here is our code, the child's frames included. The
// child's address space is bounded at 1 GiB, below libFuzzer's malloc limit
// (-rss_limit_mb, 2,048 by default: keep it above 1,024), so a large
// allocation in the child fails there and never reaches libFuzzer's
// out-of-memory report, which the child would otherwise write as an input.
#include "workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <zip.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray kBook =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray kRels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

bool writeXlsx(const QString& path, const QByteArray& sheet, const QByteArray& strings) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    const std::pair<const char*, const QByteArray*> parts[] = {{"xl/workbook.xml", &kBook},
                                                               {"xl/_rels/workbook.xml.rels", &kRels},
                                                               {"xl/worksheets/sheet1.xml", &sheet},
                                                               {"xl/sharedStrings.xml", &strings}};
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0);
        if (!src || zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_get_num_entries(z, 0) - 1, ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}

void le16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void le32(QByteArray& b, quint32 v) {
    le16(b, quint16(v & 0xFFFF));
    le16(b, quint16(v >> 16));
}

// A compound file of 512-byte sectors holding STREAM as its "Workbook"
// stream in ordinary sectors (padded to 4,096 bytes, below which it would
// belong in the mini stream): sector tables, then the stream, then the
// directory.
QByteArray compoundFile(QByteArray stream) {
    stream.append(QByteArray(std::max<qsizetype>(4096 - stream.size(), (512 - stream.size() % 512) % 512), '\0'));
    const quint32 data = quint32(stream.size() / 512);
    quint32 fats = 1;
    while (fats * 128 < fats + data + 1) ++fats;
    if (fats > 109) return {};
    const quint32 dir = fats + data;
    QByteArray out("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    for (quint16 v : {quint16(0x3E), quint16(3), quint16(0xFFFE), quint16(9), quint16(6)}) le16(out, v);
    out.append(QByteArray(6, '\0'));
    for (quint32 v : {0u, fats, dir, 0u, 4096u, 0xFFFFFFFEu, 0u, 0xFFFFFFFEu, 0u}) le32(out, v);
    for (quint32 i = 0; i < 109; ++i) le32(out, i < fats ? i : 0xFFFFFFFF);
    QByteArray fat;
    for (quint32 i = 0; i < fats; ++i) le32(fat, 0xFFFFFFFD);
    for (quint32 i = 0; i < data; ++i) le32(fat, i + 1 == data ? 0xFFFFFFFE : fats + i + 1);
    le32(fat, 0xFFFFFFFE);
    fat.append(QByteArray(fats * 512 - fat.size(), '\xFF'));
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name) le16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        le16(e, quint16((name.size() + 1) * 2));
        e.append(char(type)).append(char(1));
        for (quint32 v : {0xFFFFFFFFu, 0xFFFFFFFFu, child}) le32(e, v);
        e.append(QByteArray(36, '\0'));
        for (quint32 v : {start, size, 0u}) le32(e, v);
        return e;
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                           entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, fats, quint32(stream.size()));
    directory.append(QByteArray(512 - directory.size(), '\0'));
    return out + fat + stream + directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_workbook_%1.xlsx").arg(getpid()));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto writeFile = [&](const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    };
    if (input.startsWith("PK") || input.startsWith("\xD0\xCF\x11\xE0")) {
        writeFile(input);
    } else if (input.startsWith("BIFF\n")) {
        const QByteArray file = compoundFile(input.mid(5));
        if (file.isEmpty()) return 0;
        writeFile(file);
    } else {
        const qsizetype split = input.indexOf("\n--sst--\n");
        const QByteArray sheet = split < 0 ? input : input.left(split);
        const QByteArray strings = split < 0 ? QByteArray() : input.mid(split + 9);
        if (!writeXlsx(path, sheet, strings)) std::abort();
    }
    const mes::dbtab::Workbook wb = mes::dbtab::readWorkbook(path);
    if (!wb.error.isEmpty() && !wb.rows.isEmpty()) std::abort();
    if (wb.rows.size() > 1048576) std::abort();
    for (const QStringList& row : wb.rows) {
        if (row.size() > 16384) std::abort();
        for (const QString& cell : row)
            if (cell.size() > 32767) std::abort();
    }
    return 0;
}

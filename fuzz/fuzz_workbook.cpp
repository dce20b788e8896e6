// Fuzzes the workbook reader of the imports. An input that starts like a
// zip ("PK") is read as the file it is; any other input is a sheet's XML,
// optionally followed by "\n--sst--\n" and the shared strings' XML, packed
// into a well-formed .xlsx first, so the mutations reach the sheet reader
// rather than stopping at the zip's checksums. Whatever the input, the
// reader keeps the format's bounds, and a refused sheet gives no rows.
#include "workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_workbook_%1.xlsx").arg(getpid()));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (input.startsWith("PK")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size()) std::abort();
        f.close();
    } else {
        const qsizetype split = input.indexOf("\n--sst--\n");
        const QByteArray sheet = split < 0 ? input : input.left(split);
        const QByteArray strings = split < 0 ? QByteArray() : input.mid(split + 9);
        if (!writeXlsx(path, sheet, strings)) std::abort();
    }
    const mes::dbtab::Workbook wb = mes::dbtab::readWorkbook(path);
    if (!wb.error.isEmpty() && !wb.rows.isEmpty()) std::abort();
    if (wb.rows.size() > 1048576) std::abort();
    for (const QStringList& row : wb.rows)
        if (row.size() > 16384) std::abort();
    return 0;
}

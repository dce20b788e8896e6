// The workbook reader against sheets other programs write and hostile ones:
// cells without their optional position, phonetic runs, positions beyond the
// format's bounds, a sheet that unpacks to more than the reader keeps. Each
// is refused in words, never by running out of memory; through the supplier
// import the refusal takes the action's error path.
#include "dbtab_fixture.h"
#include "dbtab_window.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "import_refusals.h"
#include "peak_memory.h"
#include "sql.h"
#include "workbook.h"
#include "xls_reader.h"
#include "xls_writer.h"

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include <zip.h>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::dbtab;

namespace {

const QByteArray kBook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/></Relationships>";

QByteArray sheet(const QByteArray& sheetData) {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

// Writes an .xlsx of the given sheet and shared strings (none when empty).
bool writeParts(const QString& path, const QByteArray& sheetXml, const QByteArray& strings = {}) {
    int err = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    const QList<std::pair<const char*, const QByteArray*>> parts{
        {"xl/workbook.xml", &kBook}, {"xl/_rels/workbook.xml.rels", &kRels}, {"xl/worksheets/sheet1.xml", &sheetXml},
        {"xl/sharedStrings.xml", &strings}};
    for (const auto& [name, data] : parts) {
        if (data->isEmpty()) continue;
        zip_source_t* src = zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0);
        if (!src || zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

class WorkbookReader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Workbook read(const QByteArray& sheetXml, const QByteArray& strings = {}) {
        const QString path = dir.filePath(QStringLiteral("w.xlsx"));
        EXPECT_TRUE(writeParts(path, sheetXml, strings));
        return readWorkbook(path);
    }
};

// A shared string is its own text: rich-text runs join, phonetic runs
// (rPh) and their settings are readings, not text.
TEST_F(WorkbookReader, SharedStringsAreTheirOwnTextWithoutPhoneticRuns) {
    const QByteArray strings =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>东京电力</t><rPh sb=\"0\" eb=\"4\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
        "<si><r><t>北方</t></r><r><rPr><b/></rPr><t>电网</t></r><rPh sb=\"0\" eb=\"2\"><t>ホッポウ</t></rPh></si>"
        "</sst>";
    const Workbook wb = read(sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                   "<c r=\"C1\" t=\"inlineStr\"><is><t>大阪</t><rPh sb=\"0\" eb=\"2\"><t>オオサカ</t></rPh></is></c>"
                                   "</row>"),
                             strings);
    ASSERT_TRUE(wb.error.isEmpty()) << wb.error.toStdString();
    ASSERT_EQ(wb.rows.size(), 1);
    EXPECT_EQ(wb.rows[0], QStringList({QStringLiteral("东京电力"), QStringLiteral("北方电网"), QStringLiteral("大阪")}));
}

// Rows and cells written without their optional r follow the one before;
// those with r keep their place, the gaps between stay empty.
TEST_F(WorkbookReader, CellsWithoutAPositionFollowTheOneBefore) {
    const Workbook wb = read(sheet("<row><c t=\"inlineStr\"><is><t>名称</t></is></c><c><v>2</v></c></row>"
                                   "<row><c><v>3</v></c><c r=\"D2\"><v>4</v></c><c><v>5</v></c></row>"
                                   "<row r=\"4\"><c><v>6</v></c></row>"
                                   "<row><c r=\"B5\"><v>7</v></c></row>"));
    ASSERT_TRUE(wb.error.isEmpty()) << wb.error.toStdString();
    const QList<QStringList> expected{{QStringLiteral("名称"), QStringLiteral("2")},
                                      {QStringLiteral("3"), QString(), QString(), QStringLiteral("4"), QStringLiteral("5")},
                                      {},
                                      {QStringLiteral("6")},
                                      {QString(), QStringLiteral("7")}};
    EXPECT_EQ(wb.rows, expected);
}

QByteArray sst(const QList<QByteArray>& items) {
    QByteArray out = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QByteArray& item : items) out += "<si>" + item + "</si>";
    return out + "</sst>";
}

// Issue 46: a cell holds at most 32,767 characters, however it is written
// (shared, inline, rich-text runs, a value); one more is refused by its row
// and column. A shared string too long that no cell uses is no cell.
TEST_F(WorkbookReader, ACellPastTheFormatsLimitIsRefusedByRowAndColumn) {
    const QByteArray most(32767, 'a');
    const QByteArray tooMany(32768, 'b');
    const QByteArray strings = sst(
        {"<t>" + most + "</t>", "<t>" + tooMany + "</t>",
         "<r><t>" + QByteArray(20000, 'c') + "</t></r><r><t>" + QByteArray(12768, 'd') + "</t></r>", "<t>short</t>"});
    const QByteArray before = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row><row r=\"2\">";
    const struct {
        const char* name;
        QByteArray cell;   // in row 2
        qsizetype length;  // read: the cell's length; 0 refused in C2
    } rows[] = {
        {"shared at the limit", "<c r=\"C2\" t=\"s\"><v>0</v></c>", 32767},
        {"shared past it", "<c r=\"C2\" t=\"s\"><v>1</v></c>", 0},
        {"runs past it together", "<c r=\"C2\" t=\"s\"><v>2</v></c>", 0},
        {"inline at the limit", "<c r=\"C2\" t=\"inlineStr\"><is><t>" + most + "</t></is></c>", 32767},
        {"inline past it", "<c r=\"C2\" t=\"inlineStr\"><is><t>" + tooMany + "</t></is></c>", 0},
        {"a value past it", "<c r=\"C2\" t=\"str\"><v>" + tooMany + "</v></c>", 0},
        {"digits past it", "<c r=\"C2\"><v>" + QByteArray(32768, '7') + "</v></c>", 0},
        {"placed by order", "<c/><c/><c t=\"s\"><v>1</v></c>", 0},
    };
    for (const auto& r : rows) {
        const Workbook wb = read(sheet(before + r.cell + "</row>"), strings);
        if (r.length > 0) {
            ASSERT_TRUE(wb.error.isEmpty()) << r.name << ": " << wb.error.toStdString();
            ASSERT_EQ(wb.rows.size(), 2) << r.name;
            EXPECT_EQ(wb.rows[1].value(2).size(), r.length) << r.name;
            EXPECT_EQ(wb.rows[0].value(0), "short") << r.name;
        } else {
            EXPECT_TRUE(wb.rows.isEmpty()) << r.name;
            EXPECT_EQ(wb.error, QStringLiteral("第2行 C 列的单元格超过 32767 个字符")) << r.name;
        }
    }
}

// The file of the issue: one shared string of 30 MB (zipped to a few tens
// of KB) used in the first columns of many rows. Read, it is refused by the
// first cell that uses it, within a bound of memory, not gigabytes.
TEST_F(WorkbookReader, AHugeSharedStringInManyRowsIsRefusedWithinAMemoryBound) {
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>";
    for (int r = 2; r <= 41; ++r)
        rows += QStringLiteral(
                    "<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>1</v></c><c r=\"B%1\" t=\"s\"><v>0</v></c>"
                    "<c r=\"F%1\" t=\"s\"><v>0</v></c></row>")
                    .arg(r)
                    .toLatin1();
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    {
        QByteArray huge(30 << 20, 'x');
        ASSERT_TRUE(writeParts(path, sheet(rows), sst({"<t>" + huge + "</t>", "<t>名称</t>"})));
    }
    EXPECT_LT(QFileInfo(path).size(), 256 << 10);
    const qint64 before = test::residentBytes();
    ASSERT_TRUE(test::resetPeakMemory());
    const Workbook wb = readWorkbook(path);
    const qint64 taken = test::peakResidentBytes() - before;
    EXPECT_EQ(wb.error, QStringLiteral("第2行 B 列的单元格超过 32767 个字符"));
    EXPECT_TRUE(wb.rows.isEmpty());
    EXPECT_LT(taken, qint64(96) << 20) << "peak memory of the read: " << (taken >> 20) << " MB";
}

// Issue 46: an .xls of a few kilobytes stating twenty sheets of 65,536 ×
// 256 took 3.6 GB as the library opened it, before the size check. The
// stated sizes are read first: too many cells in a sheet, in all sheets
// together, shared strings stated by the million or more than the table
// holds (the library then reads past its buffer) are refused within a
// small bound of memory; workbooks within the bounds still read, the
// workbook stream in the mini stream or in ordinary sectors.
TEST_F(WorkbookReader, XlsSheetsStatingTooManyCellsAreRefusedBeforeTheLibraryOpensThem) {
    const QList<QVariantList> small{{"名称", "电话"}, {"甲", 1380}};
    const auto huge = [](int n) {
        QList<test::XlsSheet> out;
        for (int i = 0; i < n; ++i) out << test::XlsSheet{{{"x"}}, 65536, 256};
        return out;
    };
    const struct {
        const char* name;
        QList<test::XlsSheet> sheets;
        bool mini;
        quint32 strings;
        bool read;
    } books[] = {
        {"twenty huge sheets, mini stream", huge(20), true, 0, false},
        {"twenty huge sheets, ordinary sectors", huge(20), false, 0, false},
        {"the first sheet huge", {test::XlsSheet{small, 65536, 256}}, true, 0, false},
        {"a later sheet huge", {test::XlsSheet{small}, test::XlsSheet{{{"x"}}, 65536, 256}}, true, 0, false},
        {"three sheets that fit alone, not together",
         {test::XlsSheet{small, 65536, 30}, test::XlsSheet{{{"x"}}, 65536, 30}, test::XlsSheet{{{"x"}}, 65536, 30}},
         true,
         0,
         false},
        {"strings stated by the billion", {test::XlsSheet{small}}, true, 4000000000u, false},
        {"more strings stated than the table holds", {test::XlsSheet{small}}, true, 5, false},
        {"rows by the billion without columns", {test::XlsSheet{{}, 4000000000u, 0}}, true, 0, false},
        {"more columns than a sheet has", {test::XlsSheet{small, 2, 20000}}, true, 0, false},
        {"small, mini stream", {test::XlsSheet{small}}, true, 0, true},
        {"small, ordinary sectors", {test::XlsSheet{small}}, false, 0, true},
        {"a later sheet within the bounds",
         {test::XlsSheet{small}, test::XlsSheet{{{"x"}}, 65536, 30}},
         false,
         0,
         true},
    };
    for (const auto& b : books) {
        const QString path = dir.filePath(QStringLiteral("book.xls"));
        ASSERT_TRUE(test::writeXlsBook(path, b.sheets, b.mini, b.strings)) << b.name;
        EXPECT_LT(QFileInfo(path).size(), 16 << 10) << b.name;
        const qint64 before = test::residentBytes();
        ASSERT_TRUE(test::resetPeakMemory());
        const Workbook wb = readWorkbook(path);
        const qint64 taken = test::peakResidentBytes() - before;
        if (b.read) {
            EXPECT_TRUE(wb.error.isEmpty()) << b.name << ": " << wb.error.toStdString();
            ASSERT_GE(wb.rows.size(), 2) << b.name;
            EXPECT_EQ(wb.rows[1].value(0), "甲") << b.name;
            EXPECT_EQ(wb.rows[1].value(1), "1380") << b.name;
        } else {
            EXPECT_TRUE(wb.rows.isEmpty()) << b.name;
            EXPECT_TRUE(wb.error.startsWith(QStringLiteral("工作表太大")) ||
                        wb.error.endsWith(QStringLiteral("共享字符串表损坏")))
                << b.name << ": " << wb.error.toStdString();
            EXPECT_LT(taken, qint64(32) << 20) << b.name << ": peak memory " << (taken >> 20) << " MB";
        }
    }
}

// Seeds the fuzz target keeps for files the .xls library crashed on or
// read past its buffers with: BIFF records (.biff) packed into a compound
// file here, or whole files (.xls).
const char* const kXlsCrashSeeds[] = {
    "sheet_name_past_its_record.biff",  // a sheet's name running past its record: SEGV in the library's open
    "cell_record_cut_short.biff",       // a shared-string cell of one byte: SEGV in the library's open
    "strings_past_their_table.biff",    // heap overflow in the library's shared string table
    "columns_past_the_sheet.biff",      // a sheet stating more columns than a sheet has
    "directory_name_too_long.xls",      // stack overflow copying a directory entry's name
};

QString xlsFromSeed(const QTemporaryDir& dir, const QString& seed) {
    const QString from = QStringLiteral(MES_TEST_DATA_DIR "/fuzz/fuzz_workbook/") + seed;
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    const QString path = dir.filePath(seed + QStringLiteral(".xls"));
    if (bytes.startsWith("BIFF\n")) return test::writeXlsStream(path, bytes.mid(5)) ? path : QString();
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? path : QString();
}

// Issue 46: the .xls library has memory-safety faults of its own; a file
// that trips one is refused in words, and the reader, the process that
// asked, reads the next workbook as before.
TEST_F(WorkbookReader, XlsFilesTheLibraryCrashesOnAreRefusedInWords) {
    for (const char* seed : kXlsCrashSeeds) {
        SCOPED_TRACE(seed);
        const QString path = xlsFromSeed(dir, QString::fromLatin1(seed));
        ASSERT_FALSE(path.isEmpty());
        const Workbook wb = readWorkbook(path);
        EXPECT_TRUE(wb.rows.isEmpty());
        EXPECT_TRUE(wb.error.startsWith(QStringLiteral("不能打开工作簿")) ||
                    wb.error.startsWith(QStringLiteral("工作表太大")))
            << wb.error.toStdString();
    }
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    ASSERT_TRUE(test::writeXls(good, {{"名称", "电话"}, {"甲", 1380}}));
    const Workbook wb = readWorkbook(good);
    EXPECT_EQ(wb.error, QString());
    EXPECT_EQ(wb.rows, (QList<QStringList>{{"名称", "电话"}, {"甲", "1380"}}));
}

// Issue 46: whatever the .xls library does in its child process (waits for
// ever, spends processor time, takes memory, crashes, writes nonsense or
// floods the pipe), the read is refused in words, the child is ended by its
// bounds, and the next read is as before.
TEST_F(WorkbookReader, AnXlsChildThatMisbehavesIsStoppedAndRefused) {
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    ASSERT_TRUE(test::writeXls(good, {{"名称", "电话"}, {"甲", 1380}}));
    const auto limits = [](auto change) {
        platform::ChildLimits l = xlsChildLimits();
        change(l);
        return l;
    };
    constexpr qint64 kMemory = 256LL << 20;
    const QString failed = QStringLiteral("不能打开工作簿: 文件已损坏，读取时出错");
    const QString late = QStringLiteral("不能打开工作簿: 读取超时");
    const struct {
        const char* name;
        XlsChildFault fault;
        platform::ChildLimits limits;
        QString words;  // the refusal, or its start
        platform::ChildEnd end;
        int code;
    } cases[] = {
        {"waits for ever", XlsChildFault::Hang, limits([](auto& l) { l.waitMilliseconds = 300; }), late,
         platform::ChildEnd::TimedOut, SIGKILL},
        {"spins for ever", XlsChildFault::Spin, limits([](auto& l) { l.cpuSeconds = 1; }), late,
         platform::ChildEnd::Signalled, SIGXCPU},
        {"takes memory", XlsChildFault::EatMemory, limits([=](auto& l) { l.memoryBytes = kMemory; }), failed,
         platform::ChildEnd::Signalled, SIGSEGV},
        {"crashes", XlsChildFault::Crash, xlsChildLimits(), failed, platform::ChildEnd::Signalled, SIGSEGV},
        {"writes nonsense", XlsChildFault::BadFrame, xlsChildLimits(), failed, platform::ChildEnd::Stopped, SIGKILL},
        {"floods the pipe", XlsChildFault::Flood, xlsChildLimits(), QStringLiteral("工作表太大"),
         platform::ChildEnd::Stopped, SIGKILL},
    };
    struct Restore {
        ~Restore() { setXlsChildTrial(XlsChildFault::None, xlsChildLimits()); }
    } restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setXlsChildTrial(c.fault, c.limits);
        const qint64 resident = test::residentBytes();
        const Workbook wb = readWorkbook(good);
        EXPECT_TRUE(wb.rows.isEmpty());
        EXPECT_TRUE(wb.error.startsWith(c.words)) << wb.error.toStdString();
        const platform::ChildResult child = lastXlsChild();
        EXPECT_EQ(child.end, c.end);
        EXPECT_EQ(child.code, c.code);
        if (c.fault == XlsChildFault::EatMemory) {
            EXPECT_LT(child.peakResidentBytes - resident, kMemory + (32 << 20))
                << "the child's peak memory above the parent's: " << ((child.peakResidentBytes - resident) >> 20)
                << " MB";
        }
    }
    // Every child was reaped: none is left behind, not even as a zombie.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    setXlsChildTrial(XlsChildFault::None, xlsChildLimits());
    const Workbook wb = readWorkbook(good);
    EXPECT_EQ(wb.error, QString());
    EXPECT_EQ(wb.rows, (QList<QStringList>{{"名称", "电话"}, {"甲", "1380"}}));
    EXPECT_EQ(lastXlsChild().end, platform::ChildEnd::Exited);
}

struct BoundRow {
    const char* name;
    QByteArray sheetData;
    bool read;          // read, or refused in words
    const char* words;  // part of the refusal
};

// The format's bounds, each with its neighbour inside, and sheets that would
// take the memory of the program: refused with the reason, no rows.
TEST_F(WorkbookReader, PositionsBeyondTheFormatAndHugeSheetsAreRefusedInWords) {
    QByteArray wide;  // 130 rows reaching column XFD: more cells than kept
    for (int r = 1; r <= 130; ++r) wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    const BoundRow rows[] = {
        {"last row", "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>", true, ""},
        {"row past the last", "<row r=\"1048577\"><c><v>1</v></c></row>", false, "行号超出"},
        {"row of two thousand million", "<row r=\"2000000000\"><c><v>1</v></c></row>", false, "行号超出"},
        {"row zero", "<row r=\"0\"><c><v>1</v></c></row>", false, "行号超出"},
        {"row going back", "<row r=\"3\"/><row r=\"2\"/>", false, "倒序"},
        {"last column", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>", true, ""},
        {"column past the last", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", false, "列数"},
        {"six letters", "<row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>", false, "列数"},
        {"letters past an int", "<row r=\"1\"><c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1\"><v>1</v></c></row>", false, "列数"},
        {"no reference", "<row r=\"1\"><c r=\"12\"><v>1</v></c></row>", false, "单元格位置错误"},
        {"more cells than kept", wide, false, "工作表太大"},
    };
    for (const BoundRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Workbook wb = read(sheet(row.sheetData));
        if (row.read) {
            EXPECT_TRUE(wb.error.isEmpty()) << wb.error.toStdString();
            EXPECT_FALSE(wb.rows.isEmpty());
        } else {
            EXPECT_TRUE(wb.error.contains(QString::fromUtf8(row.words))) << wb.error.toStdString();
            EXPECT_TRUE(wb.rows.isEmpty());
        }
    }
    const Workbook last = read(sheet(rows[5].sheetData));
    ASSERT_EQ(last.rows.size(), 1);
    EXPECT_EQ(last.rows[0].size(), 16384);
}

// A small zip whose sheet unpacks to more than the reader keeps.
TEST_F(WorkbookReader, ASheetThatUnpacksTooLargeIsRefused) {
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    ASSERT_TRUE(writeParts(path, sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!--" + QByteArray(40 << 20, ' ') + "-->")));
    EXPECT_LT(QFileInfo(path).size(), 1 << 20);
    const Workbook wb = readWorkbook(path);
    EXPECT_TRUE(wb.error.contains(QStringLiteral("解压后"))) << wb.error.toStdString();
    EXPECT_TRUE(wb.rows.isEmpty());
    EXPECT_THROW(readWorkbookRows(path), std::runtime_error);
}

class WorkbookImportRefusal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        f.fill();
    }
    test::DbTabFixture f{GetParam()};
    QTemporaryDir dir;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
};

// The supplier import of a hostile sheet: the action's message and the
// reason, nothing imported.
TEST_P(WorkbookImportRefusal, AHostileSheetIsRefusedThroughTheActionsErrorPath) {
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    ASSERT_TRUE(writeParts(path, sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2000000000\"><c r=\"ZZZZZZ2000000000\"><v>1</v></c></row>")));
    const qint64 before = db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient")).toLongLong();
    TfrmDBTab w(f.context());
    w.LoadModule(8);
    capture.chooseFile(path);
    w.action(QStringLiteral("导入供应商资料"))->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last(), QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...\n行号超出工作表的行数: 2000000000"));
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient")).toLongLong(), before);
}

// Issue 46: the supplier import of the 30 MB shared string in 40 rows took
// gigabytes, quoting the whole cell in each row's reason. It is refused by
// the first cell, within a bound of memory. Cells within the limit but bad
// (32,767 characters in the type column of 300 rows) are quoted by their
// first characters, and the message lists 20 rows and counts the rest.
TEST_P(WorkbookImportRefusal, LongCellsAreRefusedOrQuotedShortWithinAMemoryBound) {
    const qint64 before = db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient")).toLongLong();
    TfrmDBTab w(f.context());
    w.LoadModule(8);
    const auto import = [&](const QString& path) {
        shown.clear();
        capture.chooseFile(path);
        const qint64 resident = test::residentBytes();
        EXPECT_TRUE(test::resetPeakMemory());
        w.action(QStringLiteral("导入供应商资料"))->trigger();
        return test::peakResidentBytes() - resident;
    };

    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>";
    for (int r = 2; r <= 41; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>0</v></c><c r=\"C%1\" t=\"s\"><v>0</v></c></row>")
                    .arg(r)
                    .toLatin1();
    const QString huge = dir.filePath(QStringLiteral("huge.xlsx"));
    ASSERT_TRUE(writeParts(huge, sheet(rows), sst({"<t>" + QByteArray(30 << 20, 'x') + "</t>", "<t>名称</t>"})));
    qint64 taken = import(huge);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last(),
              QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...\n第2行 A 列的单元格超过 32767 个字符"));
    EXPECT_LT(taken, qint64(128) << 20) << "peak memory of the import: " << (taken >> 20) << " MB";

    rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>";
    for (int r = 2; r <= 301; ++r)
        rows += QStringLiteral(
                    "<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>供应商%1</t></is></c>"
                    "<c r=\"C%1\" t=\"s\"><v>0</v></c></row>")
                    .arg(r)
                    .toUtf8();
    const QString wide = dir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(writeParts(wide, sheet(rows), sst({"<t>" + QByteArray(32767, 'y') + "</t>", "<t>名称</t>"})));
    taken = import(wide);
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown.last().split('\n');
    EXPECT_EQ(lines.first(), QStringLiteral("供应商数据导入 0 行，300 行未导入："));
    ASSERT_EQ(lines.size(), 1 + kListedRefusals + 1) << shown.last().left(2000).toStdString();
    EXPECT_EQ(lines[1],
              QStringLiteral("第2行: 类型「%1…（共 32767 个字符）」不是整数").arg(QString(kQuotedCellChars, 'y')));
    EXPECT_EQ(lines.last(), QStringLiteral("……另有 280 行未导入"));
    EXPECT_LT(shown.last().size(), 4000);
    EXPECT_LT(taken, qint64(128) << 20) << "peak memory of the import: " << (taken >> 20) << " MB";
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient")).toLongLong(), before);
}

// Issue 46: the supplier import of each .xls the library crashes on: the
// action's message with the reason, nothing imported, and the window (and
// the process holding it) imports a good workbook afterwards.
TEST_P(WorkbookImportRefusal, XlsFilesTheLibraryCrashesOnAreRefusedThroughTheActionsErrorPath) {
    const qint64 before = db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient")).toLongLong();
    TfrmDBTab w(f.context());
    w.LoadModule(8);
    for (const char* seed : kXlsCrashSeeds) {
        SCOPED_TRACE(seed);
        const QString path = xlsFromSeed(dir, QString::fromLatin1(seed));
        ASSERT_FALSE(path.isEmpty());
        shown.clear();
        capture.chooseFile(path);
        w.action(QStringLiteral("导入供应商资料"))->trigger();
        ASSERT_EQ(shown.size(), 1);
        const QStringList lines = shown.last().split('\n');
        ASSERT_EQ(lines.size(), 2) << shown.last().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装..."));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("不能打开工作簿")) ||
                    lines[1].startsWith(QStringLiteral("工作表太大")))
            << lines[1].toStdString();
        EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient")).toLongLong(), before);
    }
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    ASSERT_TRUE(test::writeXls(good, {{"名称", "编号"}, {"好供应商", "G46"}}));
    shown.clear();
    capture.chooseFile(good);
    w.action(QStringLiteral("导入供应商资料"))->trigger();
    EXPECT_EQ(
        db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientName = '好供应商'")).toLongLong(),
        1)
        << shown.join('\n').toStdString();
}

MES_INSTANTIATE_ENGINES(WorkbookImportRefusal);

}  // namespace

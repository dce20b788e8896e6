// The supplier import of the partner list, through the real window, from
// an .xlsx and an .xls workbook with good and bad rows, on every engine.
#include "dbtab_fixture.h"
#include "dbtab_store.h"
#include "dbtab_window.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "sql.h"
#include "workbook.h"
#include "xls_writer.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::dbtab;

namespace {

// The sheet of the tests: headings, four data rows (the fourth with a type
// that is no number), an empty first cell that ends the data, a row after it.
QList<QVariantList> supplierSheet() {
    // 丁 and 戊 share the number S01, so both need another one when S01 is already taken. 己 is the
    // fifth row of the sheet, which is the row its refusal names. The rows differ in length, so a
    // reader has to allow for cells that are not there. A change here shifts the counts, numbers
    // and texts expected by the four tests below.
    return {
        {QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("类型"), QStringLiteral("额度"), QStringLiteral("折扣"),
         QStringLiteral("代表"), QStringLiteral("电话")},
        {QStringLiteral("丙供应商"), QVariant(), 1, 5, QVariant(), QStringLiteral("王五"), 13800138000.0},
        {QStringLiteral("丁供应商"), QStringLiteral("S01"), 0, 0, 0, QStringLiteral("赵六"), QStringLiteral("0571-1")},
        {QStringLiteral("戊供应商"), QStringLiteral("S01"), QVariant(), QVariant(), QVariant(), QVariant(), 12.0},
        {QStringLiteral("己供应商"), QStringLiteral("X9"), QStringLiteral("甲类"), 0, 0},
        {QVariant(), QStringLiteral("X10")},
        {QStringLiteral("庚供应商"), QStringLiteral("X11")},
    };
}

// An invalid value writes no cell at all, and numbers stay numeric cells, so the reader has to
// turn 13800138000.0 into text itself.
bool writeXlsx(const QString& path, const QList<QVariantList>& rows) {
    // The file name goes out in the local encoding, while cell text below goes out as UTF-8, which
    // libxlsxwriter requires.
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (!v.isValid()) continue;
            if (v.typeId() == QMetaType::QString)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
        }
    // Closing is what writes the file and frees the workbook with its sheet, so the path is not
    // readable before this and wb and ws must not be used after it.
    return workbook_close(wb) == LXW_NO_ERROR;
}

TEST(DbTabWorkbook, NumbersReadAsExcelShowsThem) {
    EXPECT_EQ(numberText(12), QStringLiteral("12"));
    // Too large for a 32-bit int, and its eleven digits must come out in full, without an
    // exponent.
    EXPECT_EQ(numberText(13800138000.0), QStringLiteral("13800138000"));
    EXPECT_EQ(numberText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(numberText(-3), QStringLiteral("-3"));
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("s.xlsx"), QStringLiteral("s.xls")}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(name.endsWith(QLatin1String("x")) ? writeXlsx(path, supplierSheet()) : test::writeXls(path, supplierSheet()));
        const Workbook wb = readWorkbook(path);
        ASSERT_TRUE(wb.error.isEmpty()) << wb.error.toStdString();
        // Stops the test before rows[3] is indexed, since indexing a QList past its end is not
        // allowed.
        ASSERT_GE(wb.rows.size(), 5) << name.toStdString();
        EXPECT_EQ(wb.rows[1].value(0), QStringLiteral("丙供应商"));
        EXPECT_EQ(wb.rows[1].value(1), QString());
        EXPECT_EQ(wb.rows[1].value(2), QStringLiteral("1"));
        EXPECT_EQ(wb.rows[1].value(6), QStringLiteral("13800138000"));
        EXPECT_EQ(wb.rows[3].value(6), QStringLiteral("12"));
    }
    QFile junk(dir.filePath(QStringLiteral("junk.xls")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a workbook");
    // Closed first so that the buffered bytes are on disk when the reader opens the same path.
    junk.close();
    EXPECT_FALSE(readWorkbook(junk.fileName()).error.isEmpty());
}

TEST(DbTabWorkbook, SupplierRowsTakeOrdinalsAndFreeNumbersFromTheClock) {
    QList<QStringList> rows;
    for (const QVariantList& r : supplierSheet()) {
        QStringList cells;
        for (const QVariant& v : r) cells << (v.isValid() ? v.toString() : QString());
        rows << cells;
    }
    QSet<QString> taken{QStringLiteral("S01"), QStringLiteral("99999")};
    QStringList refused;
    qint64 ticks = 0;
    // The clock comes in as a function, so its value is fixed and its calls are counted. 1299999
    // ends in 99999, the first number tried. 丙 has no number and gets 0001; 丁 finds S01 and 99999
    // taken and wraps round to 00000; 戊 finds 00000 taken by 丁 and gets 00001.
    const QList<SupplierRow> out = mapSupplierRows(rows, taken, [&] { ++ticks; return qint64(1299999); }, &refused);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].no, QStringLiteral("0001"));
    EXPECT_EQ(out[0].typeId, 1);
    EXPECT_EQ(out[0].credit, QStringLiteral("5"));
    EXPECT_EQ(out[1].no, QStringLiteral("00000")) << "99999 is taken: counted on past it";
    EXPECT_EQ(out[2].no, QStringLiteral("00001"));
    // One reading for each of the two S01 rows; the row without a number takes its ordinal without
    // asking the clock.
    EXPECT_EQ(ticks, 2);
    // The row number counts the heading: 己 has index 4, so it is row 5. 庚, below the empty first
    // cell, is neither taken nor refused.
    EXPECT_EQ(refused, QStringList({QStringLiteral("第5行: 类型「甲类」不是整数")}));
}

class DbTabImport : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        f.fill();
        // With the clock at 1234567 a replacement number starts from 34567, so the tests can
        // compare exact numbers.
        capture.fixTick(1234567);
    }
    test::DbTabFixture f{GetParam()};
    QTemporaryDir dir;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    // Refers into capture, so it has to stay declared below it: members are built in order of
    // declaration.
    QStringList& shown = capture.texts;
};

TEST_P(DbTabImport, BothFormatsImportGoodRowsAndCountTheRefused) {
    for (const QString& name : {QStringLiteral("suppliers.xlsx"), QStringLiteral("suppliers.xls")}) {
        SCOPED_TRACE(name.toStdString());
        // The second format must start from the same table as the first. Rows left from the first
        // round would still hold 0001, 34567 and 34568, and the numbers expected below would
        // differ.
        db::exec(f.db(), QStringLiteral("DELETE FROM tabClient WHERE ClientName IN ('丙供应商', '丁供应商', '戊供应商')"));
        const QString path = dir.filePath(name);
        ASSERT_TRUE(name.endsWith(QLatin1String("x")) ? writeXlsx(path, supplierSheet()) : test::writeXls(path, supplierSheet()));
        TfrmDBTab w(f.context());
        w.LoadModule(8);
        // Has to come before the trigger, because the import asks for its file while the action
        // runs.
        capture.chooseFile(path);
        w.action(QStringLiteral("导入供应商资料"))->trigger();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QStringLiteral("供应商数据导入 3 行，1 行未导入：\n第5行: 类型「甲类」不是整数"));
        // Ordering by ID gives the rows as they were inserted, so 0, 1 and 2 are 丙, 丁 and 戊 as in
        // the sheet.
        const db::ResultSet rs = db::query(
            f.db(), QStringLiteral("SELECT ClientNO, ClientName, Phone, CSFlag FROM tabClient WHERE ClientName IN ('丙供应商', '丁供应商', '戊供应商') ORDER BY ID"));
        ASSERT_EQ(rs.size(), 3);
        EXPECT_EQ(rs.text(0, QStringLiteral("ClientNO")), QStringLiteral("0001"));
        EXPECT_EQ(rs.text(0, QStringLiteral("Phone")), QStringLiteral("13800138000"));
        // A partner in the filled database already has S01, so 丁 gets the last five digits of the
        // tick. 戊 finds 34567 in use by then and counts on to 34568.
        EXPECT_EQ(rs.text(1, QStringLiteral("ClientNO")), QStringLiteral("34567"));
        EXPECT_EQ(rs.text(2, QStringLiteral("ClientNO")), QStringLiteral("34568"));
        EXPECT_EQ(rs.integer(2, QStringLiteral("CSFlag")), 1);
        // The four partners of the filled database plus the three imported.
        EXPECT_EQ(w.grid()->model()->rowCount(), 7) << "the list shows the imported rows";
    }
    // A file that is no workbook says so and imports nothing.
    const QString junk = dir.filePath(QStringLiteral("junk.xls"));
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("plain text");
    j.close();
    TfrmDBTab w(f.context());
    w.LoadModule(8);
    capture.chooseFile(junk);
    w.action(QStringLiteral("导入供应商资料"))->trigger();
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...")));
}

// Issue 44: a sheet with no data rows was told "供应商数据成功导入！".
// Every ending says how many rows came in.
TEST_P(DbTabImport, TheImportSaysHowManyRowsItTook) {
    const QList<QVariantList> sheet = supplierSheet();
    // The success wording needs at least one row taken and none refused. With nothing taken the
    // counting form is used, even when nothing was refused. In the second case the empty cell of
    // sheet[5] ends the data, so 庚 in sheet[6] is not counted either way.
    const struct {
        const char* name;
        QList<QVariantList> rows;
        QString said;
    } cases[] = {
        {"headings only", {sheet[0]}, QStringLiteral("供应商数据导入 0 行，0 行未导入")},
        {"first data cell empty", {sheet[0], sheet[5], sheet[6]}, QStringLiteral("供应商数据导入 0 行，0 行未导入")},
        {"two good rows", {sheet[0], sheet[1], sheet[2]}, QStringLiteral("供应商数据成功导入！共 2 行。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(QString::fromUtf8(c.name)));
        ASSERT_TRUE(writeXlsx(path, c.rows));
        TfrmDBTab w(f.context());
        w.LoadModule(8);
        // Cleared after the list is loaded, so the size of 1 below counts the messages of the
        // import alone.
        capture.clear();
        capture.chooseFile(path);
        w.action(QStringLiteral("导入供应商资料"))->trigger();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.last(), c.said);
    }
}

MES_INSTANTIATE_ENGINES(DbTabImport);

}  // namespace

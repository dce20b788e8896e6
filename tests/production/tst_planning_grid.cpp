// The list grid: number formats and footers, filters kept across a reload,
// sorting on several columns, the .xlsx export read back, print to PDF and
// the report template.
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "report_template.h"
#include "sql.h"
#include "test_db.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::grid;

namespace {

// The tests start with the plain formatting calls and then drive a GridPanel filled from a literal
// SELECT, so no table has to exist. The panel keeps the loaded rows in its model, while the proxy
// holds the filter and the sort keys. Footers, export and print are checked against what the proxy
// shows, not against what was loaded. A panel needs its result, then its column specs, then
// applySpecs before a test reads it. The report template test at the end stands apart and works on
// text and maps.
struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(GridFormat, NumberPatterns) {
    // A comma in the pattern turns on thousands grouping, and the zeros after the point fix the
    // decimals. Rounding may carry into the whole part, as 99.999 becomes 100.00. The part after
    // the semicolon serves negative values and brings its own minus, so -1234.5 must not come out
    // with two signs.
    const FormatCase cases[] = {
        {",0.00", 1234567.5, "1,234,567.50"},
        {",0.00", 0, "0.00"},
        {"0.00", 1234.456, "1234.46"},
        {"0", 12.0, "12"},
        {",0.00;-,0.00", -1234.5, "-1,234.50"},  // the negative form's own sign
        {",0.00;-,0.00", 99.999, "100.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected)) << c.pattern;
}

TEST(GridFormat, Footers) {
    // The # marks where the number goes. A count footer keeps the text behind it, as in 共计为:12 项,
    // while a sum footer reads that text as the number pattern and prints neither it nor the space
    // before it.
    EXPECT_EQ(Footer::count(QStringLiteral("记录数为: #")).text(3), QStringLiteral("记录数为: 3"));
    EXPECT_EQ(Footer::count(QStringLiteral("共计为:# 项")).text(12), QStringLiteral("共计为:12 项"));
    EXPECT_EQ(Footer::sum(QStringLiteral("合计:# ,0.00;-,0.00")).text(2500), QStringLiteral("合计:2,500.00"));
    EXPECT_EQ(Footer::sum(QStringLiteral("合计:# ,0.00;-,0.00")).text(-3), QStringLiteral("合计:-3.00"));
}

class GridPanelTest : public ::testing::Test {
protected:
    test::TestDatabase tdb{"sqlite"};
    // Four rows in two groups, with the name A twice so that a second sort key has something to
    // decide. A non-zero variant adds a fifth row of group 甲 and stands for changed data on a
    // reload.
    db::ResultSet rows(int variant = 0) {
        QString sql = QStringLiteral(
            "SELECT 1 AS ID, 'A' AS 名称, 10 AS 数量, '甲' AS 组 UNION ALL "
            "SELECT 2, 'B', 5, '乙' UNION ALL SELECT 3, 'C', 7, '甲' UNION ALL SELECT 4, 'A', 1, '乙'");
        if (variant) sql += QStringLiteral(" UNION ALL SELECT 5, 'D', 100, '甲'");
        return db::query(tdb.db(), sql);
    }
    // Spelled with a small s, so GoogleTest does not run it by itself. Each test calls it on its
    // own panel, and a second call on the same panel acts as a reload.
    void setUp(GridPanel& g, int variant = 0) {
        g.setResult(rows(variant));
        g.spec(0).hidden = true;
        g.spec(1).footer = Footer::count(QStringLiteral("记录数为: #"));
        g.spec(2).footer = Footer::sum(QStringLiteral("合计:# ,0.00;-,0.00"));
        g.applySpecs();
    }
    // Walks the rows in proxy order and maps each back to its source row, so the list reflects
    // both the filter and the sort.
    QStringList shownColumn(const GridPanel& g, int column) {
        QStringList out;
        for (int r = 0; r < g.shownRows(); ++r) out << g.model()->shownText(g.proxy()->sourceRow(r), column);
        return out;
    }
};

TEST_F(GridPanelTest, FootersCountAndSumTheShownRows) {
    GridPanel g;
    setUp(g);
    EXPECT_TRUE(g.view()->isColumnHidden(0));
    EXPECT_EQ(g.footerText(1), QStringLiteral("记录数为: 4"));
    EXPECT_EQ(g.footerText(2), QStringLiteral("合计:23.00"));
    // Group 甲 leaves rows 1 and 3, so the count drops from 4 to 2 and the sum from 10+5+7+1 = 23
    // to 10+7 = 17, with no new call to applySpecs.
    g.proxy()->setValueFilter(QStringLiteral("组"), QStringLiteral("甲"));
    EXPECT_EQ(g.footerText(1), QStringLiteral("记录数为: 2"));
    EXPECT_EQ(g.footerText(2), QStringLiteral("合计:17.00"));
}

TEST_F(GridPanelTest, ValueFilterSurvivesReload) {
    GridPanel g;
    setUp(g);
    g.proxy()->setValueFilter(QStringLiteral("组"), QStringLiteral("甲"));
    setUp(g, 1);  // the reload brings a new row of the same group
    // The filter was set before the reload and not again, yet it also picks up row 5: IDs 1, 3 and
    // 5 give A, C, D.
    EXPECT_EQ(shownColumn(g, 1), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
}

TEST_F(GridPanelTest, SortsOnSeveralColumns) {
    GridPanel g;
    setUp(g);
    // With false the click starts a new sort on this column alone; with true it adds the column
    // behind the keys already there.
    g.proxy()->clickColumn(1, false);  // 名称 ascending
    g.proxy()->clickColumn(2, true);   // then 数量 ascending
    EXPECT_EQ(shownColumn(g, 2), (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("5"),
                                              QStringLiteral("7")}));
    // A repeated click on a column already among the keys turns its direction and keeps its place.
    // The two A rows swap to 10, 1, while B and C stay behind them.
    g.proxy()->clickColumn(2, true);  // 数量 now descending within 名称
    EXPECT_EQ(shownColumn(g, 2), (QStringList{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("5"),
                                              QStringLiteral("7")}));
    // Dropping the name key also puts 数量 back to ascending. Compared as text, 10 would come before
    // 5.
    g.proxy()->clickColumn(2, false);  // 数量 alone, numerically
    EXPECT_EQ(shownColumn(g, 2), (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("7"),
                                              QStringLiteral("10")}));
}

TEST_F(GridPanelTest, ExportWritesTheShownCellsAndReadsBack) {
    QTemporaryDir home;
    GridPanel g;
    setUp(g);
    g.setCaption(QStringLiteral("测试表"));
    // Sorted before the export, so the sheet has to follow the shown order: quantity 1 comes first
    // and 10 last, unlike the order of the SELECT.
    g.proxy()->clickColumn(2, false);
    const QString path = exportPath(home.path(), g.caption(), QDate(2026, 12, 17));
    EXPECT_EQ(path, QDir(home.path()).filePath(QStringLiteral("xls/测试表20261217.xlsx")));
    // An empty string means success, otherwise the text is the error. ASSERT stops here because
    // the read below needs the file.
    ASSERT_EQ(writeXlsx(g, path), QString());
    const QList<QStringList> sheet = test::readXlsxSheet(path);
    // One heading row and four data rows: the footers do not become a row of the sheet, and the
    // heading below lacks the hidden ID.
    ASSERT_EQ(sheet.size(), 5);
    EXPECT_EQ(sheet[0], (QStringList{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("组")}));
    EXPECT_EQ(sheet[1], (QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("乙")}));
    EXPECT_EQ(sheet[4], (QStringList{QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("甲")}));
}

TEST_F(GridPanelTest, ACaptionASheetCannotNameStillExports) {
    // Each of []:*?/\ once made the library refuse the sheet, and the export
    // wrote through the missing sheet; a caption longer than 31 characters too.
    QTemporaryDir home;
    // The quoted caption is here because Excel also refuses a sheet name that begins or ends with
    // an apostrophe. The last one is a single character repeated 40 times.
    for (const QString& caption : {QStringLiteral("报表[1]"), QStringLiteral("A:B"), QStringLiteral("星*号?"),
                                   QStringLiteral("入/出\\库"), QStringLiteral("'引号'"),
                                   QString(40, QChar(0x6570))}) {
        GridPanel g;
        setUp(g);
        g.setCaption(caption);
        const QString path = exportPath(home.path(), caption, QDate(2026, 12, 17));
        // The caption stays a file name inside xls/.
        EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("xls")) << caption.toStdString();
        ASSERT_EQ(writeXlsx(g, path), QString()) << caption.toStdString();
        EXPECT_EQ(test::readXlsxSheet(path).size(), 5) << caption.toStdString();
    }
    // A file that cannot be made is an error, not a crash.
    GridPanel g;
    setUp(g);
    EXPECT_FALSE(writeXlsx(g, home.filePath(QStringLiteral("no/such/dir/x.xlsx"))).isEmpty());
}

TEST_F(GridPanelTest, PrintsToPdf) {
    QTemporaryDir dir;
    GridPanel g;
    setUp(g);
    const QString html = gridHtml(g, QStringLiteral("标题"));
    EXPECT_TRUE(html.contains(QStringLiteral("合计:23.00")));
    EXPECT_FALSE(html.contains(QStringLiteral("<th>ID</th>")));  // the hidden key stays out
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    ASSERT_TRUE(printGridToPdf(g, QStringLiteral("标题"), pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes %PDF, so this shows that a real document was written and
    // not just an empty file.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

TEST(ReportTemplate, VariablesAndOneRepeatedBand) {
    ReportTemplate t;
    // {{billman}} must find BillMan, so names match whatever their case. Values are escaped for
    // HTML, a name without a value leaves nothing behind, and the band between the detail marks is
    // repeated per record while the marks themselves vanish.
    t.setText(QStringLiteral("<p>{{MyDate}} {{billman}}</p><!--detail--><tr><td>{{DuctNo}}</td><td>{{num}}</td></tr>"
                             "<!--/detail--><p>{{Missing}}end</p>"));
    ReportData d;
    d.variables[QStringLiteral("MyDate")] = QStringLiteral("12月17日");
    d.variables[QStringLiteral("BillMan")] = QStringLiteral("<Admin>");
    d.records << QMap<QString, QString>{{QStringLiteral("DuctNo"), QStringLiteral("P1")}, {QStringLiteral("num"), QStringLiteral("5")}}
              << QMap<QString, QString>{{QStringLiteral("DuctNo"), QStringLiteral("P2")}, {QStringLiteral("num"), QStringLiteral("7")}};
    EXPECT_EQ(t.render(d), QStringLiteral("<p>12月17日 &lt;Admin&gt;</p><tr><td>P1</td><td>5</td></tr>"
                                          "<tr><td>P2</td><td>7</td></tr><p>end</p>"));
}

}  // namespace

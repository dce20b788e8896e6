// The client register on both engines: the list of a category, the delete
// that keeps the defaults and refuses clients in use, the category delete,
// the workbook import (.xlsx and .xls) and the window over them.
#include "category_store.h"
#include "category_pane.h"
#include "category_tree.h"
#include "client_store.h"
#include "client_window.h"
#include "dialog_capture.h"
#include "grid_panel.h"
#include "register_parts.h"
#include "sql.h"
#include "test_db.h"
#include "window_context_builder.h"
#include "workbook.h"
#include "workbook_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

using namespace mes;
using namespace mes::registers;

namespace {

// Sets up a tree of three categories, 总分类 over 华东 over 杭州, and five partners. Clients are 2, 10
// and 11, suppliers 1 and 12. Client 10 is in 华东; client 11 shares 杭州 with supplier 12, so a list
// that forgot the CSFlag would show one row too many.
class Clients : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    db::Database& db = t.db();
    // Answers questions with Yes, so that a confirmation does not stop a test, and keeps the texts
    // for checking.
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    QTemporaryDir dir;
    qint64 root = 0, east = 0, city = 0;

    void SetUp() override {
        // Parents come first, since each child needs its parent's ID; the top category is given
        // parent 0.
        root = addCategory(db, clientCategories(), 0, "总分类");
        east = addCategory(db, clientCategories(), root, "华东");
        city = addCategory(db, clientCategories(), east, "杭州");
        // These two are the defaults that a delete has to leave. They are inserted without a
        // category.
        db::exec(db, "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                     "(1, '0001', '默认供应商', 1), (2, '0002', '默认客户', 0)");
        // Client 11 has no credit limit at all (NULL), which the list and the total must cope
        // with.
        db::exec(db, "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, classID, CreditDegree) VALUES "
                     "(10, 'C10', '东方电力', 0, :e, 5000), (11, 'C11', '西湖电子', 0, :c, NULL), "
                     "(12, 'S12', '某供应商', 1, :c, 0)",
                 {{":e", east}, {":c", city}});
    }
    // The temporary folder serves as the program's folder, so files a window writes there vanish
    // with the test.
    WindowContext context() {
        return test::windowContext(db, dir.path(), {}, {}, test::allRights());
    }
    qint64 count(const QString& sql) { return db::scalar(db, sql).toLongLong(); }
};

TEST_P(Clients, ListsClientsOfACategoryOrAll) {
    // With the last argument true the category does not narrow the list: client 2, inserted
    // without one, is among the three.
    const db::ResultSet all = listClients(db, root, true);
    EXPECT_EQ(all.size(), 3);  // the suppliers are not clients
    // With false only the category itself counts, which leaves client 11; supplier 12 in the same
    // category is left out.
    const db::ResultSet inCity = listClients(db, city, false);
    ASSERT_EQ(inCity.size(), 1);
    EXPECT_EQ(inCity.text(0, "客户名称"), "西湖电子");
    EXPECT_EQ(inCity.text(0, "类型"), "杭州");
    // The NULL credit limit reads as 0.
    EXPECT_DOUBLE_EQ(inCity.number(0, "信誉额度"), 0);
}

TEST_P(Clients, DeleteKeepsTheDefaultsAndRefusesClientsInUse) {
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag, ClientNo) VALUES ('B1', 1, 1, 11)");
    // One client in use stops the whole delete: 11 has a registered barcode, so 10 stays as well
    // although nothing uses it.
    ClientDelete d = deleteClients(db, {2, 10, 11});
    EXPECT_EQ(d.deleted, 0);
    EXPECT_TRUE(d.refusal.contains("C11 西湖电子（条码登记）")) << d.refusal.toStdString();
    d = deleteClients(db, {2, 10, 12});
    EXPECT_EQ(d.deleted, 1);  // 2 stays, 12 is a supplier
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient WHERE ID IN (2, 12)"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient WHERE ID = 10"), 0);
}

TEST_P(Clients, CategoryDeleteTakesSubCategoriesOnlyWhenEmpty) {
    // The top category is refused with words of its own, whatever it holds.
    EXPECT_EQ(deleteCategory(db, clientCategories(), root), "总分类不能删除！");
    EXPECT_TRUE(deleteCategory(db, clientCategories(), east).contains("不能删除"));
    // Moves supplier 12 along with the clients, because any partner left in 杭州 would keep 华东 from
    // being deleted.
    moveToCategory(db, clientCategories(), {10, 11, 12}, root);
    EXPECT_EQ(deleteCategory(db, clientCategories(), east), "");
    // 杭州 went together with its parent, so of three categories only the top one is left; the next
    // check shows that no partner was lost.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCltType"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient"), 5);
}

TEST_P(Clients, WorkbookImportOfGoodAndBadRows) {
    // The heading is row 1, so the first client is row 2. That row has seven cells under five
    // headings, and its phone is a number, which must be stored as plain digits. The later rows
    // are short, and their absent cells count as empty.
    QList<QVariantList> rows{{"客户名称", "客户编号", "信誉等级", "信誉额度", "折扣"},
                             {"北方电网", "C10", 3, 20000, 0.95, "赵六", 13800138000.0},  // number taken
                             {"错行", "X1", "高", 1, 1},                                   // grade no number
                             {"南方电网", QVariant(), QVariant(), QVariant(), QVariant()},  // serial 0003
                             {"重号", "N1"},
                             {"重号二", "N1"}};
    for (const QString& name : {QStringLiteral("clients.xlsx"), QStringLiteral("clients.xls")}) {
        SCOPED_TRACE(name.toStdString());
        // Removes what the round before imported; the fixed rows end at ID 12. Without this the
        // second format would meet numbers already taken by the first.
        db::exec(db, "DELETE FROM tabClient WHERE ID > 12");
        const QString path = dir.filePath(name);
        ASSERT_TRUE(test::writeWorkbook(path, rows));
        const dbtab::Workbook wb = dbtab::readWorkbook(path);
        ASSERT_TRUE(wb.error.isEmpty()) << wb.error.toStdString();
        // Replaces the clock from which spare numbers are made. It rises with each call, so two
        // clients that need a spare number do not get the same one.
        qint64 tick = 4200042;
        const ClientImport report = importClients(db, wb.rows, [&] { return tick++; });
        // Rows 2, 4, 5 and 6 go in. Row 3 is refused for its grade, and the rows after it are
        // still imported.
        EXPECT_EQ(report.imported, 4);
        ASSERT_EQ(report.refused.size(), 1);
        EXPECT_TRUE(report.refused[0].startsWith("第3行")) << report.refused[0].toStdString();
        const db::ResultSet north = db::query(db, "SELECT ClientNO, ClGrdID, CreditDegree, Phone, CSFlag FROM tabClient "
                                                  "WHERE ClientName = '北方电网'");
        ASSERT_EQ(north.size(), 1);
        // The last five digits of 4200042 are 00042, so a spare number from this tick or one of
        // the next few begins with 0004.
        EXPECT_TRUE(north.text(0, "ClientNO").startsWith("0004"));  // five digits from the tick
        EXPECT_EQ(north.text(0, "ClientNO").size(), 5);
        EXPECT_EQ(north.text(0, "ClGrdID"), "3");
        EXPECT_EQ(north.text(0, "Phone"), "13800138000");
        EXPECT_EQ(north.integer(0, "CSFlag"), 0);
        // A client without a number gets the next four-digit serial after 0002; the five-digit
        // spare number given in the same import does not push it up.
        EXPECT_EQ(db::scalar(db, "SELECT ClientNO FROM tabClient WHERE ClientName = '南方电网'").toString(), "0003");
        // Both rows ask for N1. Each is kept, and the second gets another number.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT ClientNO) FROM tabClient WHERE ClientName LIKE '重号%'"), 2);
    }
}

// Numbers are read as their columns hold them: the grade a 32-bit whole
// number, credit and rebate decimals of NUMERIC(18,4); anything else is
// refused by row and column name, and the same rows land on every engine.
TEST_P(Clients, WorkbookImportReadsNumbersAsTheirColumns) {
    // The first six rows each break one limit: 2.5 is not whole, 1e10 is above 2147483647, nan and
    // inf are no numbers, 1e20 has more than 14 whole digits and 0.00001 has five decimals. The
    // last two lie just inside: the text 1e3 is the whole number 1000, and -2147483648 is the
    // smallest 32-bit value.
    QList<QVariantList> rows{{"客户名称", "客户编号", "信誉等级", "信誉额度", "折扣"},
                             {"半级", "N1", 2.5, 0, 0},
                             {"大级", "N2", 1e10, 0, 0},
                             {"非数", "N3", 3, "nan", 0},
                             {"无穷", "N4", 3, 0, "inf"},
                             {"太大", "N5", 3, 1e20, 0},
                             {"太细", "N6", 3, 0, "0.00001"},
                             {"正好", "N7", "1e3", 20000.5, "0.95"},
                             {"负级", "N8", -2147483648.0, "-12.3400", QVariant()}};
    for (const QString& name : {QStringLiteral("grades.xlsx"), QStringLiteral("grades.xls")}) {
        SCOPED_TRACE(name.toStdString());
        db::exec(db, "DELETE FROM tabClient WHERE ID > 12");
        const QString path = dir.filePath(name);
        ASSERT_TRUE(test::writeWorkbook(path, rows));
        // The clock may stand still here, because N1 to N8 are all different and free, so no spare
        // number is needed.
        const ClientImport report = importClients(db, dbtab::readWorkbook(path).rows, [] { return qint64(1); });
        EXPECT_EQ(report.refused, QStringList({"第2行: 信誉等级「2.5」不是整数", "第3行: 信誉等级「10000000000」不是整数",
                                               "第4行: 信誉额度「nan」不是数字（最多14位整数、4位小数）",
                                               "第5行: 折扣「inf」不是数字（最多14位整数、4位小数）",
                                               "第6行: 信誉额度「1e+20」不是数字（最多14位整数、4位小数）",
                                               "第7行: 折扣「0.00001」不是数字（最多14位整数、4位小数）"}));
        EXPECT_EQ(report.imported, 2);
        // Sorted by number, so N7 is row 0 and N8 is row 1.
        const db::ResultSet rs = db::query(db, "SELECT ClientNO, ClGrdID, CreditDegree, Rebate FROM tabClient "
                                               "WHERE ID > 12 ORDER BY ClientNO");
        ASSERT_EQ(rs.size(), 2);
        EXPECT_EQ(rs.text(0, "ClientNO"), "N7");
        EXPECT_EQ(rs.text(0, "ClGrdID"), "1000");
        EXPECT_DOUBLE_EQ(rs.number(0, "CreditDegree"), 20000.5);
        EXPECT_DOUBLE_EQ(rs.number(0, "Rebate"), 0.95);
        EXPECT_EQ(rs.text(1, "ClGrdID"), "-2147483648");
        EXPECT_DOUBLE_EQ(rs.number(1, "CreditDegree"), -12.34);
        // The empty rebate cell is accepted and reads as 0.
        EXPECT_DOUBLE_EQ(rs.number(1, "Rebate"), 0);
    }
}

// "打开导入文件" writes the template and opens it with the desktop's program;
// where no program opens it, the message says where the file was written.
TEST_P(Clients, OpeningTheTemplateSaysWhereItWasWritten) {
    TFrm_client w(context());
    // The window offers no accessor for this action, so it is looked up by its caption; a changed
    // caption fails the ASSERT below.
    QAction* open = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == "打开导入文件") open = a;
    ASSERT_NE(open, nullptr);
    const QString path = QDir(dir.path()).filePath("DB/客户资料模板.xlsx");
    QStringList opened;
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "a program opens it" : "no program for it");
        dialogs.texts.clear();
        // Takes the place of the desktop's opener and reports success or failure as the round
        // wants. It refers to local variables, so it has to be taken out again before the test
        // ends.
        setTemplateOpener([&](const QString& p) {
            opened << p;
            return program;
        });
        open->trigger();
        EXPECT_TRUE(QFileInfo::exists(path));
        // value() gives an empty string for an index out of range, so an opener that was never
        // called fails this check and does not crash the test.
        EXPECT_EQ(opened.value(opened.size() - 1), path);
        if (program)
            EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
        else
            EXPECT_EQ(dialogs.texts, QStringList({QStringLiteral("格式文件已写到 %1，本机没有打开它的程序，请用电子表格程序打开。")
                                                      .arg(QDir::toNativeSeparators(path))}));
    }
    setTemplateOpener({});
}

TEST_P(Clients, WindowFollowsTheTreeAndMovesDroppedRows) {
    TFrm_client w(context());
    w.resize(1000, 600);
    w.show();
    // The window starts on the top category, which shows all three clients.
    EXPECT_TRUE(w.tree()->rootSelected());
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);
    w.tree()->selectId(city);
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    w.tree()->selectId(east);
    // The total is client 10's 5000; client 11 in the category below has no limit and could add
    // nothing.
    EXPECT_EQ(w.grid()->footerText(5), "5,000.00");
    // 可视列选择: every column but the key, ticked while shown; unticking one hides it.
    const QList<QAction*> columns = w.columnsMenu()->actions();
    // The key in column 0 has no entry, so entry i stands for model column i + 1: columns[1] is
    // column 2, the one checked and hidden below.
    ASSERT_EQ(columns.size(), w.grid()->model()->columnCount() - 1);
    EXPECT_EQ(columns[1]->text(), w.grid()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_TRUE(columns[1]->isChecked());
    columns[1]->setChecked(false);
    EXPECT_TRUE(w.grid()->view()->isColumnHidden(2));
    columns[1]->setChecked(true);
    EXPECT_FALSE(w.grid()->view()->isColumnHidden(2));
    w.tree()->selectId(city);
    // Saving a picture does not create its folder, so the folder is made first. The engine's name
    // in the file name keeps the pictures of different engines apart.
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    EXPECT_TRUE(w.grab().save(QDir(MES_TEST_OUTPUT_DIR).filePath(
        QString("client_register_%1.png").arg(QString::fromStdString(GetParam())))));
    // Row 0 is client 11, the only one shown for 杭州. Once it is moved the list is empty, and 华东
    // holds 10 and 11.
    w.grid()->view()->selectRow(0);
    w.categories()->moveSelected(east);
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tabClient WHERE classID = %1").arg(east)), 2);

    const QString xlsx = dir.filePath("c.xlsx");
    ASSERT_TRUE(test::writeWorkbook(xlsx, {{"客户名称"}, {"新客户", "N9"}}));
    // Answers the file dialog with the workbook just written; the chooser is taken out again
    // straight after the import.
    dialogs.chooseFile(xlsx);
    w.importWorkbook();
    Dialogs::setFileChooser({});
    EXPECT_TRUE(dialogs.anyContains("客户数据成功导入！共 1 行。"));
    w.refresh();
    // The four are clients 2, 10, 11 and the imported one, so after the refresh the window shows
    // all clients again and not only 杭州.
    EXPECT_EQ(w.grid()->model()->rowCount(), 4);
}

MES_INSTANTIATE_ENGINES(Clients);

}  // namespace

// The code dictionary, the product picker and the column choosers.
#include "codes/code_dialog.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "enter_keys.h"
#include "mainwin/window_catalogue.h"
#include "pickers/column_choosers.h"
#include "pickers/product_picker.h"
#include "session.h"
#include "settings_values.h"
#include "sql.h"
#include "test_db.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace mes;

namespace {

// Runs its tests once per engine named by GetParam(), each on a database and temporary folder of
// its own. The dialogs member collects the message texts, and the tests compare what a dialog did
// with what the tables then hold.
class Codes : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
    }
    // Writes the row straight into the table, so a test fixes the stored state without using the
    // dialog it checks. RecordID is the code's place within its TypeID.
    void addCode(int type, int rec, const QString& code, const QString& remark = {}) {
        db::exec(t.db(), "INSERT INTO TabGramCode (TypeID, RecordID, MyCode, Remark) VALUES (:t, :r, :c, :m)",
                 {{":t", type}, {":r", rec}, {":c", code}, {":m", remark}});
    }
    // Renders a category as "RecordID:MyCode:Remark" sorted by RecordID, so one comparison covers
    // order, numbering and text. A code without a remark keeps its last colon, as in "0:变形:".
    QStringList stored(int type) {
        QStringList out;
        const db::ResultSet rows = db::query(t.db(), "SELECT RecordID, MyCode, Remark FROM TabGramCode "
                                                     "WHERE TypeID = :t ORDER BY RecordID", {{":t", type}});
        for (int i = 0; i < rows.size(); ++i)
            out << QString("%1:%2:%3").arg(rows.text(i, 0), rows.text(i, 1), rows.text(i, 2));
        return out;
    }
    test::TestDatabase t{GetParam()};
    QTemporaryDir dir;
    test::DialogCapture dialogs;
    // Refers into dialogs, so it has to be declared after it: members are initialised in order of
    // declaration.
    QStringList& shown = dialogs.texts;
};

TEST_P(Codes, DictionaryEditsAreWrittenWholeInTreeOrderOnClose) {
    // Inserted against their RecordID order, so 变形 coming first in the tree shows that the order
    // comes from RecordID and not from insertion.
    addCode(25, 1, "划伤", "表面");
    addCode(25, 0, "变形");
    addCode(3, 0, "空运");
    TfrmCode dlg(t.db());
    dlg.LoadCategory(25);
    ASSERT_EQ(dlg.tvCode->topLevelItem(0)->text(0), "不合格品描述定义");
    ASSERT_EQ(dlg.tvCode->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(dlg.tvCode->topLevelItem(0)->child(0)->text(0), "变形");
    dlg.reject();
    EXPECT_FALSE(dlg.changed());
    EXPECT_EQ(stored(25), QStringList({"0:变形:", "1:划伤:表面"})) << "closing unchanged writes nothing";

    dlg.LoadCategory(25);
    QTreeWidgetItem* root = dlg.tvCode->topLevelItem(0);
    dlg.tvCode->setCurrentItem(root);
    EXPECT_FALSE(dlg.actModify->isVisible());
    EXPECT_FALSE(dlg.modifyCode("x", "y")) << "the root is no code";
    EXPECT_TRUE(dlg.newCode("缺件", "少零件"));  // root selected: appended
    // The tree is now 变形, 划伤, 缺件. Selecting 划伤 puts 脏污 at index 1 and moves 缺件 to index 3, where
    // the in-place edit below finds it.
    dlg.tvCode->setCurrentItem(root->child(1));
    EXPECT_EQ(dlg.statusText->text(), "表面");
    EXPECT_TRUE(dlg.newCode("脏污", ""));  // before the selected code
    dlg.tvCode->setCurrentItem(root->child(0));
    EXPECT_TRUE(dlg.modifyCode("变形严重", "返工"));
    EXPECT_EQ(dlg.statusText->text(), "返工");
    // This bypasses modifyCode, so the save has to take the text from the tree item itself; the
    // remark 少零件 must survive the edit.
    root->child(3)->setText(0, "缺件2");  // edited in place
    dlg.accept();
    // RecordIDs are given afresh from the tree position: 划伤 was 1 and is now 2, because 脏污 was
    // inserted before it.
    EXPECT_EQ(stored(25), QStringList({"0:变形严重:返工", "1:脏污:", "2:划伤:表面", "3:缺件2:少零件"}));
    EXPECT_EQ(stored(3), QStringList({"0:空运:"})) << "other categories stay";

    dlg.LoadCategory(25);
    dlg.tvCode->setCurrentItem(dlg.tvCode->topLevelItem(0)->child(1));
    EXPECT_TRUE(dlg.deleteCode());
    dlg.accept();
    // Deleting 脏污 at 1 leaves no gap: 划伤 moves from 2 to 1 and 缺件2 from 3 to 2.
    EXPECT_EQ(stored(25), QStringList({"0:变形严重:返工", "1:划伤:表面", "2:缺件2:少零件"}));
}

TEST_P(Codes, EnterOnACodeOpensItsChangeDialog) {
    addCode(25, 0, "变形");
    int asked = 0;
    // The handler plays the user in the modal dialog and has to be set before the key is sent. The
    // counter tells a dialog that never opened from one that opened and changed nothing.
    dialogs.onDialogOf<TfrmModiCode>([&](TfrmModiCode& d) {
        ++asked;
        EXPECT_EQ(d.windowTitle(), "代码编辑");
        EXPECT_EQ(d.codeEdit->text(), "变形");
        d.codeEdit->setText("变形严重");
        d.remarkEdit->setPlainText("返工");
        d.accept();
    });
    TfrmCode dlg(t.db());
    dlg.LoadCategory(25);
    dlg.show();
    QTreeWidgetItem* root = dlg.tvCode->topLevelItem(0);
    dlg.tvCode->setCurrentItem(root);
    QTest::keyClick(dlg.tvCode, Qt::Key_Return);
    EXPECT_EQ(asked, 0) << "the root is no code";
    dlg.tvCode->setCurrentItem(root->child(0));
    QTest::keyClick(dlg.tvCode, Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(root->child(0)->text(0), "变形严重");
    EXPECT_TRUE(dlg.isVisible()) << "Enter does not close the dictionary";

    // 新建代码: the dialog's OK appends the code to the selected root, its
    // Cancel adds nothing.
    dlg.tvCode->setCurrentItem(root);
    // This handler has to take over from the first one, which expects 变形 in the box, whereas a new
    // code starts empty.
    dialogs.onDialogOf<TfrmModiCode>([](TfrmModiCode& d) {
        EXPECT_EQ(d.codeEdit->text(), "");
        d.codeEdit->setText("缺件");
        d.accept();
    });
    dlg.actNew->trigger();
    dialogs.onDialogOf<TfrmModiCode>([](TfrmModiCode& d) {
        d.codeEdit->setText("不要");
        d.reject();
    });
    dlg.actNew->trigger();
    dlg.accept();
    EXPECT_EQ(stored(25), QStringList({"0:变形严重:返工", "1:缺件:"}));
}

TEST_P(Codes, ExportAppendsAndImportReplaces) {
    addCode(26, 0, "报废");
    addCode(26, 1, "返修");
    TfrmCode dlg(t.db());
    dlg.LoadCategory(26);
    // The name is given without an extension and the real path comes back, so the second export
    // and the reading below use the returned name.
    const QString file = dlg.exportCodes(dir.filePath("codes"));
    EXPECT_TRUE(file.endsWith("codes.Txt"));
    dlg.exportCodes(file);
    QStringList lines = importCodeTexts(file);
    EXPECT_EQ(lines, QStringList({"报废", "返修", "报废", "返修"})) << "exporting twice lists the codes twice";

    // UTF-8 without a byte order mark and with CRLF line ends: two lines must give two codes, with
    // no stray CR in them and no empty third code after the last line end.
    QFile utf8(dir.filePath("in.txt"));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write("让步接收\r\n挑选使用\r\n");
    utf8.close();
    dlg.importCodes(utf8.fileName());
    // Importing changes the tree and marks it changed; accept() then writes it. The two old codes
    // are gone and the numbering starts at 0 again.
    EXPECT_TRUE(dlg.changed());
    dlg.accept();
    EXPECT_EQ(stored(26), QStringList({"0:让步接收:", "1:挑选使用:"}));
    EXPECT_THROW(dlg.importCodes(dir.filePath("missing.txt")), FileError);
}

TEST_P(Codes, AFailedSaveLeavesTheCategoryAsItWas) {
    addCode(27, 0, "电阻");
    TfrmCode dlg(t.db());
    dlg.LoadCategory(27);
    dlg.newCode("电容", "");
    // A trigger that refuses the third code makes the save fail halfway.
    if (t.isPostgres()) {
        // RETURN NEW lets the other codes through, so the failure comes while earlier inserts of
        // the same save have already succeeded.
        db::exec(t.db(), "CREATE FUNCTION refuse_code() RETURNS trigger AS $$ BEGIN "
                         "IF NEW.MyCode = '电感' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                         "LANGUAGE plpgsql");
        db::exec(t.db(), "CREATE TRIGGER refuse BEFORE INSERT ON TabGramCode FOR EACH ROW EXECUTE FUNCTION refuse_code()");
    } else {
        // RAISE(ABORT) in SQLite undoes just the failing statement, so the earlier inserts go away
        // only if the save itself rolls back its transaction.
        db::exec(t.db(), "CREATE TRIGGER refuse BEFORE INSERT ON TabGramCode WHEN NEW.MyCode = '电感' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    dlg.newCode("电感", "");
    EXPECT_FALSE(dlg.saveIfChanged());
    EXPECT_EQ(shown.size(), 1);
    // 电阻 is still there and 电容 is not: the removal of the old rows and the inserts before the
    // failure were both undone.
    EXPECT_EQ(stored(27), QStringList({"0:电阻:"}));
}

TEST_P(Codes, ProductPickerTakesTheFirstRowAndBindsTheFilter) {
    db::exec(t.db(), "INSERT INTO tabProduct (ProductNO, ProductName, CUnit, specs, BarCode, CostPrice) "
                     "VALUES ('P-01', '电机', '台', '220V', '690001', 12.5), ('P-02', '风扇', '个', '', '690002', 3)");
    // The database assigns the ID, so it is read back for the stock rows.
    const qint64 fan = db::scalar(t.db(), "SELECT ID FROM tabProduct WHERE ProductNO = 'P-02'").toLongLong();
    // The fan has stock in two places and the motor has none, so a query that joins tabStorage can
    // give the fan once or twice. The row counts below depend on this.
    db::exec(t.db(), "INSERT INTO tabStorage (PlaceID, ProductID, sNumber) VALUES (1, :p, 5), (2, :p, 7)", {{":p", fan}});
    TfrmPopupTree picker(t.db());
    ASSERT_TRUE(picker.QueryProducts("WHERE ProductNO LIKE :no ORDER BY ProductNO", {{":no", "P-%"}}));
    EXPECT_EQ(picker.productGrid->rowCount(), 2);
    EXPECT_TRUE(picker.productGrid->isColumnHidden(0));
    EXPECT_EQ(picker.ProductNO, "P-01") << "the first row is taken at once";
    bool accepted = false;
    picker.onClose = [&](bool a) { accepted = a; };
    // Row 1 is P-02 because of the ORDER BY. Column 1 is used because column 0 is hidden.
    picker.productGrid->setCurrentCell(1, 1);
    picker.choose();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(picker.ProductName, "风扇");
    EXPECT_EQ(picker.BarCode, "690002");

    struct Row {
        bool price, stock;
        int rows;
    } rows[] = {{false, false, 2}, {true, false, 2}, {false, true, 2}, {true, true, 1}};
    for (const Row& r : rows) {
        ASSERT_TRUE(picker.QueryProductsEx(r.price, r.stock, "ORDER BY ProductNO"));
        EXPECT_EQ(picker.productGrid->rowCount(), r.rows) << r.price << r.stock;
    }
    EXPECT_FALSE(picker.QueryProducts("WHERE NoSuchColumn = 1"));
    EXPECT_EQ(shown.size(), 1);
    // The first line is the statement, which contains the wrong column name itself, so the next
    // check cuts it off and searches the rest. Lower case is needed because PostgreSQL folds
    // unquoted names.
    EXPECT_TRUE(shown.value(0).startsWith("SELECT Id,ProductNO"));
    // The statement, then the database's own text.
    EXPECT_TRUE(shown.value(0).section('\n', 1).toLower().contains("nosuchcolumn")) << shown.value(0).toStdString();
}

TEST_P(Codes, ACategoryThatCannotBeReadSaysWhyAndShowsEmpty) {
    db::exec(t.db(), "ALTER TABLE TabGramCode RENAME TO TabGramCodeGone");
    TfrmCode dlg(t.db());
    dlg.LoadCategory(3);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.value(0).startsWith("代码无法读取："));
    EXPECT_TRUE(shown.value(0).section('\n', 1).toLower().contains("tabgramcode")) << shown.value(0).toStdString();
    EXPECT_EQ(dlg.tvCode->topLevelItem(0)->childCount(), 0);
    // The tree is empty because the read failed. If that counted as an edit, closing would save an
    // empty category over the stored codes.
    EXPECT_FALSE(dlg.changed()) << "closing now writes nothing";
}

TEST_P(Codes, ColumnChoicesPerWindowAndPerUser) {
    const QStringList captions{"序号", "条码", "产品", "工位", "日期", "结果"};
    TfrmColSelect cols(t.db());
    cols.LoadColumns(42, captions);
    // Six captions give five items: 序号 is not offered, so item(0) is 条码.
    ASSERT_EQ(cols.ClboxColVis->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cols.ClboxColVis->item(i)->checkState(), Qt::Checked) << "nothing stored";
    cols.ClboxColVis->item(0)->setCheckState(Qt::Unchecked);
    cols.ClboxColVis->item(2)->setCheckState(Qt::Unchecked);
    cols.accept();
    // The stored numbers count the offered items from 1. With items 0 and 2 unchecked, items 1, 3
    // and 4 remain, which gives "2,4,5".
    EXPECT_EQ(readColflag(t.db(), 42), "2,4,5");
    writeColflag(t.db(), 42, "2,5");
    cols.LoadColumns(42, captions);
    QStringList checked;
    for (int i = 0; i < cols.ClboxColVis->count(); ++i)
        if (cols.ClboxColVis->item(i)->checkState() == Qt::Checked) checked << cols.ClboxColVis->item(i)->text();
    EXPECT_EQ(checked, QStringList({"产品", "结果"})) << "2,5 checks the second and the fifth offered item";
    // accept() and writeColflag both wrote window 42, so the second write must have replaced the
    // row of the first.
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabvisible").toInt(), 1);

    // The user has to be set before the dialog is used, since the key SetCol_7_3 joins this id
    // with the 3 passed to LoadColumns.
    session().CurUserID = "7";
    TfrmSelColumn sel;
    // Captions and field names are paired by position. The user sees the captions, but the field
    // names are stored, here ProductName for 产品.
    sel.LoadColumns(3, {"条码", "产品"}, {"BarCode", "ProductName"});
    sel.ClboxColVis->item(0)->setCheckState(Qt::Unchecked);
    sel.accept();
    EXPECT_EQ(regReadString("SetCol_7_3"), "ProductName");
    sel.LoadColumns(3, {"条码", "产品"}, {"BarCode", "ProductName"});
    EXPECT_EQ(sel.ClboxColVis->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(sel.ClboxColVis->item(1)->checkState(), Qt::Checked);
}

// GoogleTest runs TEST_P bodies only for an instantiated suite; this provides the values
// GetParam() returns.
MES_INSTANTIATE_ENGINES(Codes);

// The code editor's Enter confirms nothing: its 确定 is no default button.
TEST(CodeDialog, EnterInTheCodeBoxPressesNoButton) {
    TfrmModiCode d;
    EXPECT_EQ(test::buttonsPressedByEnter(d), QStringList());
}

TEST(ColumnCodecs, Colflag) {
    // An empty flag checks all items. In "1,9,x,0" with 3 items, 9 is past the end, x is no number
    // and 0 lies below the first item, so only the first is checked.
    struct Row {
        const char* flag;
        int offered;
        QVector<bool> checks;
    } rows[] = {
        {"", 3, {true, true, true}},
        {"2,5", 5, {false, true, false, false, true}},
        {"1,9,x,0", 3, {true, false, false}},
    };
    for (const Row& r : rows) EXPECT_EQ(colflagChecks(r.flag, r.offered), r.checks) << r.flag;
    EXPECT_EQ(colflagOf({false, true, false, false, true}), "2,5");
    EXPECT_EQ(colflagOf({false, false}), "");
}

}  // namespace

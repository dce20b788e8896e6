// The product register on both engines: its category tree and the category
// delete rules, the product checks and save, the delete that checks uses
// first, the workbook import (.xlsx and .xls) and the export that reads
// back, and the window with its tree (saved as a picture).
#include "category_pane.h"
#include "category_store.h"
#include "category_tree.h"
#include "client_window.h"
#include "dialog_capture.h"
#include "enter_keys.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "import_refusals.h"
#include "import_template.h"
#include "product_dialog.h"
#include "product_store.h"
#include "product_window.h"
#include "sql.h"
#include "test_db.h"
#include "window_context_builder.h"
#include "workbook.h"
#include "workbook_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

using namespace mes;
using namespace mes::registers;

namespace {

// Builds the tree from plain rows with no database. Of the seven rows four stay: 5 and 6 name each
// other as parent, and 7 names a parent 99 that is not there, so none of the three hangs below the
// first row.
TEST(CategoryTree, BuildsFromTheFirstRowAndLeavesOutCycles) {
    const QList<Category> rows{{1, 0, "总分类"}, {2, 1, "原料"}, {3, 1, "成品"}, {4, 2, "电子"},
                               {5, 6, "环A"},   {6, 5, "环B"},  {7, 99, "无父"}};
    const QList<CategoryNode> tree = buildCategoryTree(rows);
    ASSERT_EQ(tree.size(), 4);
    EXPECT_EQ(tree[0].category.name, "总分类");
    // A node's children are positions in the returned list, not category IDs, which is why they
    // index the tree again in the next check.
    ASSERT_EQ(tree[0].children.size(), 2);
    EXPECT_EQ(tree[tree[0].children[0]].category.name, "原料");
    EXPECT_EQ(tree[3].category.name, "电子");
    // The parent is a position too: 电子 names category ID 2, and the node of that category stands
    // at position 1.
    EXPECT_EQ(tree[3].parent, 1);
    EXPECT_TRUE(buildCategoryTree({}).isEmpty());
}

// Each test gets its own fixture, with the engine taken from the test parameter. SetUp leaves a
// root with two categories and no product, and the row counts expected in the tests start from
// there.
class Products : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    // This reference is bound to the member above it, so the test database has to be declared
    // first.
    db::Database& db = t.db();
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    QTemporaryDir dir;
    qint64 root = 0, parts = 0, meters = 0;

    // The root goes in first because its new ID is the parent of the other two. It makes three
    // rows in tabPrdtType.
    void SetUp() override {
        root = addCategory(db, productCategories(), 0, "总分类");
        parts = addCategory(db, productCategories(), root, "原材料");
        meters = addCategory(db, productCategories(), root, "电能表");
    }
    // The record's id is left unset, so saveProduct adds a row. The returned ID is what the tests
    // later use to change, delete or refer to the product.
    qint64 product(const QString& no, const QString& name, qint64 type) {
        ProductRecord r;
        r.productNo = no;
        r.productName = name;
        r.typeId = type;
        return saveProduct(db, r);
    }
    WindowContext context() {
        return test::windowContext(db, dir.path(), {}, {}, test::allRights());
    }
    qint64 count(const QString& sql) { return db::scalar(db, sql).toLongLong(); }
};

// Walks one category through each refusal until it may go. A refusal comes back as text, and an
// empty text means the category was deleted.
TEST_P(Products, CategoryDeleteIsRefusedWhileItHoldsProductsOrSubCategories) {
    const qint64 chips = addCategory(db, productCategories(), parts, "芯片");
    // The root also has sub-categories, yet it gets the message of its own, so the rule for the
    // root comes before the one for children.
    EXPECT_EQ(deleteCategory(db, productCategories(), root), "总分类不能删除！");
    EXPECT_EQ(deleteCategory(db, productCategories(), parts), "有子节点不能删除！");
    product("P1", "电阻", chips);
    // 芯片 has no children, so only its one product holds it. The message carries that number.
    EXPECT_TRUE(deleteCategory(db, productCategories(), chips).contains("1 个商品"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct"), 1);
    // Moving its only product to 电能表 empties 芯片, and the same delete that was just refused then
    // passes.
    moveToCategory(db, productCategories(), {db::scalar(db, "SELECT ID FROM tabProduct").toLongLong()}, meters);
    EXPECT_EQ(deleteCategory(db, productCategories(), chips), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabPrdtType"), 3);
    renameCategory(db, productCategories(), meters, "智能电表");
    // With 芯片 gone, 电能表 is the newest category left and is read as the last row, so last() finds
    // it under its new name.
    EXPECT_EQ(readCategories(db, productCategories()).last().name, "智能电表");
}

TEST_P(Products, ProductChecksAndSave) {
    const qint64 a = product("P1", "电阻", parts);
    product("P2", "电容", parts);
    struct Case {
        qint64 id;
        QString no, name, price, message;
    };
    // An id of 0 stands for a new product, and the id of P1 for a change to it. A number or name
    // of blanks counts as empty. A taken number is refused whatever the name is, and the wording
    // differs between a new product and a changed one. An empty message means the record passes.
    const Case cases[] = {
        {0, " ", "名", "0", "编号不能为空!"},
        {0, "P3", " ", "0", "名称不能为空!"},
        {0, "P1", "电阻", "0", "存在项同编号，编号已经存在，请重新输入!"},
        {0, "P1", "别名", "0", "存在项同编号，编号已经存在，请重新输入!"},
        {a, "P1", "电阻 1K", "0", ""},  // its own number
        {a, "P2", "电阻", "0", "编号已经存在，请重新输入!"},
        {0, "P3", "电感", "十元", "销售价和库存上下限必须是数字!"},
        {0, "P3", "电感", "nan", "销售价和库存上下限必须是数字!"},
        {0, "P3", "电感", "inf", "销售价和库存上下限必须是数字!"},
        {0, "P3", "电感", "1e20", "销售价和库存上下限必须是数字!"},  // beyond NUMERIC(18,4)
        {0, "P3", "电感", "12.50", ""},
    };
    // The loop only checks and saves nothing, so P3 stays free for every case that uses it.
    for (const Case& c : cases) {
        ProductRecord r;
        r.id = c.id;
        r.productNo = c.no;
        r.productName = c.name;
        r.sellPrice = c.price;
        EXPECT_EQ(checkProduct(db, r), c.message) << c.no.toStdString() << " " << c.name.toStdString();
    }
    ProductRecord changed = loadProduct(db, a);
    changed.productName = "电阻 1K";
    // The class is set as text but stored as a flag: 成品 is read back below as CSFlag 1.
    changed.ductClass = "成品";
    changed.typeId = meters;  // a change keeps the category
    // Saving a loaded record updates its row and returns the same ID, where a new record would
    // return a new one.
    EXPECT_EQ(saveProduct(db, changed), a);
    const db::ResultSet rs = db::query(db, "SELECT ProductName, CSFlag, TypeID FROM tabProduct WHERE ID = :id", {{":id", a}});
    EXPECT_EQ(rs.text(0, "ProductName"), "电阻 1K");
    EXPECT_EQ(rs.integer(0, "CSFlag"), 1);
    EXPECT_EQ(rs.integer(0, "TypeID"), parts);
}

TEST_P(Products, DeleteChecksEveryProductFirst) {
    const qint64 a = product("P1", "电阻", parts), b = product("P2", "电容", parts), c = product("P3", "电感", parts);
    // A barcode registration that refers to P2 is enough to make it a product in use.
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) VALUES ('B0001', :id, 1)", {{":id", b}});
    // The used product stands between two free ones. If each product were checked and deleted in
    // turn, P1 would already be gone when P2 is refused, and the count of 3 below would fail.
    ProductDelete d = deleteProducts(db, {a, b, c});
    EXPECT_EQ(d.deleted, 0);
    EXPECT_TRUE(d.refusal.startsWith("此商品已被使用不能删除！"));
    EXPECT_TRUE(d.refusal.contains("P2 电容（条码登记）")) << d.refusal.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct"), 3);
    // Without P2 in the list nothing stands against the delete, so both go and only P2 remains.
    d = deleteProducts(db, {a, c});
    EXPECT_EQ(d.deleted, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct"), 1);
}

TEST_P(Products, WorkbookImportOfGoodAndBadRows) {
    product("P9", "已有", parts);
    // The heading is sheet row 1, so list position 3 (P9) is reported as row 4 and position 4 (A4)
    // as row 5. A row with an empty number ends the import: A7 behind it is neither imported nor
    // counted as refused.
    const QList<QVariantList> rows{
        {"商品编号", "商品名称", "条码编号", "商品类别", "单位", "销售价", "测试组", "规格"},
        {"A1", "电阻", "6901", "原材料", "个", 0.5, QVariant(), "1K"},
        {1002, QVariant(), QVariant(), "原材料", "个", QVariant(), QVariant(), QVariant()},  // name NONO0002, price 0
        {"P9", "重号", QVariant(), QVariant(), QVariant(), 1, QVariant(), QVariant()},     // number taken
        {"A4", "电感", QVariant(), QVariant(), QVariant(), "很贵", QVariant(), QVariant()}, // price no number
        {QVariant(), "空编号，导入到此为止"},
        {"A7", "不会导入"},
    };
    for (const QString& name : {QStringLiteral("goods.xlsx"), QStringLiteral("goods.xls")}) {
        SCOPED_TRACE(name.toStdString());
        // The second format has to start from the same state as the first. Without this delete A1
        // and 1002 would be taken from the first pass and refused.
        db::exec(db, "DELETE FROM tabProduct WHERE ProductNO <> 'P9'");
        const QString path = dir.filePath(name);
        ASSERT_TRUE(test::writeWorkbook(path, rows));
        const dbtab::Workbook wb = dbtab::readWorkbook(path);
        ASSERT_TRUE(wb.error.isEmpty()) << wb.error.toStdString();
        // The category passed here decides where the rows go. The sheet says 原材料 for A1, but the
        // product is expected in 电能表.
        const ProductImport report = importProducts(db, wb.rows, meters);
        EXPECT_EQ(report.imported, 2);
        ASSERT_EQ(report.refused.size(), 2);
        EXPECT_TRUE(report.refused[0].startsWith("第4行: P9")) << report.refused[0].toStdString();
        EXPECT_TRUE(report.refused[1].startsWith("第5行: A4"));
        // The number was a numeric cell and is stored as the text 1002. Its blank name is filled
        // in, with 0002 for the second row below the heading.
        EXPECT_EQ(db::scalar(db, "SELECT ProductName FROM tabProduct WHERE ProductNO = '1002'").toString(), "NONO0002");
        EXPECT_EQ(db::scalar(db, "SELECT TypeID FROM tabProduct WHERE ProductNO = 'A1'").toLongLong(), meters);
        EXPECT_DOUBLE_EQ(db::scalar(db, "SELECT SellPrice FROM tabProduct WHERE ProductNO = 'A1'").toDouble(), 0.5);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct WHERE ProductNO = 'A7'"), 0);
    }
}

// Issue 46: a refused row's reason quoted its whole number and price, and
// the reasons went into one box. Cells at the format's limit (32,767
// characters) are quoted by their first characters; the box lists 20 rows
// and counts the rest.
TEST_P(Products, RefusedRowsQuoteLongCellsShortInABoundedMessage) {
    QList<QVariantList> rows{{"商品编号", "商品名称", "条码编号", "商品类别", "单位", "销售价"}};
    // The number is built to the limit: "L" and two digits make 3 characters, and 32764 more give
    // 32767. Each row has a different number, so it is the price that gets it refused.
    for (int i = 0; i < 60; ++i)
        rows << QVariantList{QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')) + QString(32764, 'n'),
                             "长",
                             QVariant(),
                             QVariant(),
                             QVariant(),
                             QString(32767, 'q')};
    const QString path = dir.filePath("long.xlsx");
    ASSERT_TRUE(test::writeWorkbook(path, rows));
    TFrm_Product w(context());
    dialogs.chooseFile(path);
    // Drops whatever was shown before, so that the single text expected below is the import's own
    // message.
    dialogs.clear();
    w.importWorkbook();
    Dialogs::setFileChooser({});
    ASSERT_EQ(dialogs.texts.size(), 1);
    const QStringList lines = dialogs.texts.last().split('\n');
    EXPECT_EQ(lines.first(), "商品数据导入 0 行，60 行未导入：");
    // One summary line, 20 listed rows and one closing line make 22. The closing line then counts
    // 60 - 20 = 40 rows.
    ASSERT_EQ(lines.size(), 1 + dbtab::kListedRefusals + 1) << dialogs.texts.last().left(2000).toStdString();
    const QString more = QStringLiteral("…（共 32767 个字符）");
    // Both quotes have the same length. "L00" already uses 3 characters of the number's quote, so
    // 3 fewer n's follow it, while the price is q's throughout. The mark %2 is used twice because
    // both cells were 32767 characters long.
    EXPECT_EQ(lines[1],
              QStringLiteral("第2行: L00%1%2 销售价「%3%2」不是数字（最多14位整数、4位小数）")
                  .arg(QString(dbtab::kQuotedCellChars - 3, 'n'), more, QString(dbtab::kQuotedCellChars, 'q')));
    EXPECT_EQ(lines.last(), "……另有 40 行未导入");
    // One unshortened row alone would bring 65534 characters of number and price into the box.
    EXPECT_LT(dialogs.texts.last().size(), 4000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct"), 0);
}

// A sales price is read as its column keeps it: "nan", "inf", a value
// beyond NUMERIC(18,4) or with a fifth decimal is refused by row and column,
// and the same rows land on every engine.
TEST_P(Products, WorkbookImportReadsPricesAsTheColumnKeepsThem) {
    // Prices come both as text and as numeric cells. An exponent is no reason to refuse:
    // "1.2345e3" is 1234.5 and fits. N6 is the largest whole number with 14 digits, so it sits
    // right at the edge of the column, while "0.00001" needs a fifth decimal.
    const QList<QVariantList> rows{
        {"商品编号", "商品名称", "条码编号", "商品类别", "单位", "销售价"},
        {"N1", "非数", QVariant(), QVariant(), QVariant(), "nan"},
        {"N2", "无穷", QVariant(), QVariant(), QVariant(), "inf"},
        {"N3", "太大", QVariant(), QVariant(), QVariant(), 1e20},
        {"N4", "太细", QVariant(), QVariant(), QVariant(), "0.00001"},
        {"N5", "好价", QVariant(), QVariant(), QVariant(), "1.2345e3"},
        {"N6", "整价", QVariant(), QVariant(), QVariant(), 99999999999999.0},
    };
    const QString path = dir.filePath(QStringLiteral("prices.xlsx"));
    ASSERT_TRUE(test::writeWorkbook(path, rows));
    const ProductImport report = importProducts(db, dbtab::readWorkbook(path).rows, meters);
    // Comparing the whole list also fixes the order of the refusals and their row numbers. The
    // numeric cell 1e20 is quoted as 1e+20.
    EXPECT_EQ(report.refused, QStringList({"第2行: N1 销售价「nan」不是数字（最多14位整数、4位小数）",
                                           "第3行: N2 销售价「inf」不是数字（最多14位整数、4位小数）",
                                           "第4行: N3 销售价「1e+20」不是数字（最多14位整数、4位小数）",
                                           "第5行: N4 销售价「0.00001」不是数字（最多14位整数、4位小数）"}));
    EXPECT_EQ(report.imported, 2);
    const db::ResultSet rs = db::query(db, "SELECT ProductNO, SellPrice FROM tabProduct WHERE ProductNO LIKE 'N%' ORDER BY ProductNO");
    ASSERT_EQ(rs.size(), 2);
    EXPECT_DOUBLE_EQ(rs.number(0, "SellPrice"), 1234.5);
    EXPECT_DOUBLE_EQ(rs.number(1, "SellPrice"), 99999999999999.0);
}

TEST_P(Products, WindowShowsTheTreeImportsAndExportsWhatReadsBack) {
    product("P1", "电阻", parts);
    product("P2", "智能电表", meters);
    addCategory(db, productCategories(), parts, "芯片");
    TFrm_Product w(context());
    w.resize(1000, 600);
    w.show();
    // Both products are listed although they lie in different categories and 原材料 is the one
    // selected, so the window opens with the full list.
    ASSERT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), "总分类");
    EXPECT_EQ(w.tree()->selectedName(), "原材料");  // the first category below the root
    EXPECT_EQ(w.grid()->footerText(1), "合计：2 项");
    // Saving a picture does not create missing folders, so the output folder is made first.
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    EXPECT_TRUE(w.grab().save(QDir(MES_TEST_OUTPUT_DIR).filePath(
        QString("product_register_%1.png").arg(QString::fromStdString(GetParam())))));

    const QString xlsx = dir.filePath("new.xlsx");
    // The heading row has a single cell, and not the template's wording, yet both rows are
    // imported with number and name. The columns are therefore taken by position.
    ASSERT_TRUE(test::writeWorkbook(xlsx, {{"编号"}, {"N1", "新品"}, {"N2", "另一个"}}));
    dialogs.chooseFile(xlsx);
    w.importWorkbook();
    Dialogs::setFileChooser({});
    EXPECT_TRUE(dialogs.anyContains("商品数据成功导入！共 2 行。"));
    ASSERT_EQ(w.grid()->model()->rowCount(), 4);
    // The window passes its selected category to the import, here 原材料.
    EXPECT_EQ(db::scalar(db, "SELECT TypeID FROM tabProduct WHERE ProductNO = 'N1'").toLongLong(), parts);

    const QString out = dir.filePath("export.xlsx");
    ASSERT_EQ(grid::writeXlsx(*w.grid(), out), "");
    const dbtab::Workbook back = dbtab::readWorkbook(out);
    ASSERT_TRUE(back.error.isEmpty());
    // One heading row and four products: the two saved at the start and the two just imported.
    ASSERT_EQ(back.rows.size(), 5);
    EXPECT_EQ(back.rows[0], (QStringList{"分类", "产品编号", "产品名称", "条码编号", "规格", "单位", "商品类别"}));
    for (int r = 0; r < 4; ++r)
        for (int c = 0, shown = 0; c < w.grid()->model()->columnCount(); ++c) {
            // Hidden columns are not in the file, so the grid column and the file column drift
            // apart. Only a visible column moves "shown" on: if column 0 were hidden, grid column
            // 1 would be compared with file cell 0.
            if (w.grid()->spec(c).hidden) continue;
            EXPECT_EQ(back.rows[r + 1].value(shown++), w.grid()->model()->shownText(r, c)) << r << "," << c;
        }

    // Dropping the selected rows on a category moves them; deleting that
    // category is then refused.
    w.grid()->view()->selectRow(0);
    w.categories()->moveSelected(meters);
    // 电能表 held only P2 before, so the one moved row makes two.
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tabProduct WHERE TypeID = %1").arg(meters)), 2);
    // The delete works on the category selected in the tree, so 电能表 has to be selected first.
    w.tree()->selectId(meters);
    dialogs.clear();
    w.categories()->deleteCategory();
    EXPECT_TRUE(dialogs.anyContains("该分类还有 2 个商品，不能删除！")) << dialogs.texts.join("|").toStdString();
    // The three categories of SetUp and 芯片 are all still there after the refusal.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabPrdtType"), 4);
}

// A database whose category tables lack their root (made before every new
// database got one): the registers say why they cannot add, and still
// list every product and client.
TEST_P(Products, WithoutTheRootTheRegistersSayWhyAndStillListEveryRow) {
    // Takes out the categories SetUp made as well, so the product below is saved with category 0.
    db::exec(db, "DELETE FROM tabPrdtType");
    product("P1", "电阻", 0);
    db::exec(db, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES ('C1', '华东电力', 0)");
    TFrm_Product products(context());
    EXPECT_EQ(products.grid()->model()->rowCount(), 1);
    // Set by both hooks below, whether a dialog or the file chooser opens. It must stay false,
    // because each command has to refuse before it asks the user for anything.
    bool opened = false;
    dialogs.onDialog([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    dialogs.chooseFile([&](QWidget*, const FileRequest&) {
        opened = true;
        return QString();
    });
    products.newProduct();
    products.categories()->newCategory();
    products.importWorkbook();
    EXPECT_FALSE(opened);
    for (const char* action : {"新增商品", "新增分类", "导入商品资料"})
        EXPECT_TRUE(dialogs.anyContains(QStringLiteral("商品分类表中没有总分类，不能%1！").arg(QString::fromUtf8(action))))
            << dialogs.texts.join("|").toStdString();

    TFrm_client clients(context());
    ASSERT_EQ(clients.grid()->model()->rowCount(), 1) << "a client of no category is listed";
    EXPECT_EQ(clients.grid()->model()->value(0, 2).toString(), "华东电力");
    // The product messages are dropped first, so the text checked next can only come from the
    // client window.
    dialogs.clear();
    clients.newClient();
    EXPECT_TRUE(dialogs.anyContains("客户分类表中没有总分类，不能新增客户！")) << dialogs.texts.join("|").toStdString();
}

TEST_P(Products, DialogSavesANewProductWithItsPictureAndBrowses) {
    product("P1", "电阻", parts);
    product("P2", "电容", parts);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath("p.png");
    ASSERT_TRUE(image.save(png));
    TFrm_Product w(context());
    // The hook is set before newProduct() opens the dialog, and its body plays the user inside it.
    // An ASSERT that fails here leaves only this function, not the test.
    dialogs.onDialogOf<TFrmPrdtEdt>([&](TFrmPrdtEdt& d) {
        // The blanks around the number are cut off on saving: the query below finds the product as
        // 'P3'.
        d.numberBox()->setText(" P3 ");
        d.nameBox()->setText("电感");
        ASSERT_TRUE(d.takePicture(png));
        EXPECT_TRUE(d.save());
        EXPECT_EQ(d.mode(), 5);  // stays open for the next product
        d.numberBox()->setText("P1");
        d.nameBox()->setText("电阻");
        // The dialog is still adding, so P1 counts as a second product with a taken number and is
        // refused with the wording for a new one.
        EXPECT_FALSE(d.save());
    });
    w.newProduct();
    Dialogs::setRunner({});
    EXPECT_TRUE(dialogs.anyContains("是否要新加该记录?"));
    EXPECT_TRUE(dialogs.anyContains("存在项同编号，编号已经存在，请重新输入!"));
    const db::ResultSet rs = db::query(db, "SELECT ID, PImage, PImageExt, TypeID FROM tabProduct WHERE ProductNO = 'P3'");
    ASSERT_EQ(rs.size(), 1);
    // Despite its name, the column holds the whole file name, not just the extension.
    EXPECT_EQ(rs.text(0, "PImageExt"), "p.png");
    EXPECT_EQ(rs.integer(0, "TypeID"), parts);
    QImage stored;
    // The picture is stored as an encoded image file. Decoding it and comparing the 8 by 6 size
    // shows that the bytes came back whole.
    EXPECT_TRUE(stored.loadFromData(rs.value(0, "PImage").toByteArray()));
    EXPECT_EQ(stored.size(), QSize(8, 6));
    ASSERT_EQ(w.grid()->model()->rowCount(), 3);

    // Browsing past the last row keeps the last row, in change mode.
    w.grid()->setCurrentRow(1);
    dialogs.onDialogOf<TFrmPrdtEdt>([&](TFrmPrdtEdt& d) {
        d.browse(1);
        d.browse(1);
        EXPECT_EQ(d.mode(), 6);
        EXPECT_EQ(d.numberBox()->text(), "P3");
    });
    w.changeProduct();
    Dialogs::setRunner({});
}

// Enter in a box of the product dialog moves on and presses no button (it
// pressed "前翻", the first that took it); the category dialog's 确定 is its
// default and takes it.
TEST_P(Products, EnterPressesOnlyTheButtonADialogMakesItsDefault) {
    product("P1", "电阻", parts);
    dialogs.chooseFile(QString());  // a button that Enter pressed would ask for a picture
    int browsed = 0;
    // The browse callback only counts its calls and returns 0, so a press of a browse button would
    // show in the counter.
    TFrmPrdtEdt d(context(), parts,
                  [&](int) {
                      ++browsed;
                      return qint64(0);
                  },
                  {});
    d.startNew();
    EXPECT_EQ(test::buttonsPressedByEnter(d), QStringList());
    EXPECT_EQ(browsed, 0);
    // P1 was saved before the dialog was made, so a count of 1 means that Enter added nothing.
    EXPECT_EQ(db::scalar(db, "SELECT COUNT(*) FROM tabProduct").toInt(), 1) << "nothing saved by Enter";
    CategoryDialog c(readCategories(db, productCategories()), root, "芯片", false, "商品类别--新增",
                     "类别名称不能为空！");
    EXPECT_EQ(test::buttonsPressedByEnter(c), QStringList{"box 0: 确定"});
}

TEST_P(Products, TemplatesNameTheImportColumnsAndImportWhenFilledIn) {
    // The folder DB does not exist in the fresh temporary folder, so writing the template has to
    // create it.
    const QString file = dir.filePath("DB/商品资料模板.xlsx");
    ASSERT_EQ(ensureImportTemplate(db, file, productImportHeadings()), "");
    dbtab::Workbook wb = dbtab::readWorkbook(file);
    ASSERT_TRUE(wb.error.isEmpty());
    ASSERT_EQ(wb.rows.size(), 1);
    EXPECT_EQ(wb.rows[0], productImportHeadings());
    // A row may stop after its name; the missing cells count as empty. The heading is passed along
    // too, and the import skips it, which leaves one imported row.
    wb.rows << QStringList{"T1", "模板商品"};
    EXPECT_EQ(importProducts(db, wb.rows, parts).imported, 1);
    const QString clients = dir.filePath("DB/客户资料模板.xlsx");
    ASSERT_EQ(ensureImportTemplate(db, clients, clientImportHeadings()), "");
    // value(0) gives an empty list if the file could not be read, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(dbtab::readWorkbook(clients).rows.value(0).size(), 15);
}

// A TEST_P runs only for the parameters its suite is instantiated with. Each one reaches the
// fixture through GetParam() and picks the database.
MES_INSTANTIATE_ENGINES(Products);

}  // namespace

// "增加子条码" offscreen on every engine: a product in production gets the
// components scanned into the scan-list dialog; unknown codes, duplicates,
// cycles and a missing product are refused, a failure binds nothing and
// keeps the list; plus the scan list's own rules in every mode.
#include "binding_service.h"
#include "card_dialog.h"
#include "code_bring_window.h"
#include "dialog_capture.h"
#include "qt_print.h"
#include "scan_list.h"
#include "station_fixture.h"

#include "dialogs.h"
#include "procedures.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <map>

using namespace mes;
using namespace mes::assembly;

namespace {

// A lookup from a table, for the list's rules without a database.
struct TableLookup : CodeLookup {
    std::map<QString, CodeInfo> codes;
    QStringList packed;
    bool fail = false;
    std::optional<CodeInfo> find(const QString& code) override {
        if (fail) throw std::runtime_error("lookup failed");
        const auto it = codes.find(code);
        return it == codes.end() ? std::nullopt : std::optional<CodeInfo>(it->second);
    }
    bool inPackingList(const QString& code) override { return packed.contains(code); }
};

// A look-up that fails in the scan list dialog says what was not done and
// what to do next, the reason on the line after it.
TEST(ScanListDialog, AFailedLookupSaysWhatToDoNext) {
    test::DialogCapture capture;
    TableLookup look;
    look.codes = {{"PART", {0, 8, "M1", "外壳"}}, {"CASE", {0, 8, "M1", "外壳"}}};
    ScanList list(ScanMode::Assembly);
    TfrmCard d(list, look, {});
    d.ButtonEdit->setText("PART");
    d.scanBox();
    ASSERT_EQ(list.codes(), QStringList{"PART"});
    look.fail = true;
    d.ButtonEdit->setText("CASE");
    d.scanBox();
    EXPECT_EQ(capture.texts.value(0), scan_text::lookupFailed + "\nlookup failed");
    d.ButtonEdit->setText("PART");
    d.btnRescan->trigger();
    EXPECT_EQ(capture.texts.value(1), scan_text::relookupFailed + "\nlookup failed");
    EXPECT_TRUE(list.isEmpty());
}

TEST(ScanListRules, EachModeTakesItsCodes) {
    TableLookup look;
    look.codes = {{"WHOLE", {1, 7, "P1", "整机"}}, {"PART", {0, 8, "M1", "外壳"}}, {"BARE", {0, 0, {}, {}}}};
    look.packed = {"PACKED"};
    using K = ScanList::Outcome::Kind;
    struct Row {
        ScanMode mode;
        const char* code;
        K kind;
        const char* message;
    };
    const Row rows[] = {
        {ScanMode::Assembly, "  ", K::Nothing, ""},
        {ScanMode::Assembly, "Exit", K::Exit, ""},
        {ScanMode::Assembly, "Save", K::Save, ""},
        {ScanMode::Assembly, "Clear", K::Clear, ""},
        {ScanMode::Assembly, "NOPE", K::Refused, "没有生成此条码"},
        {ScanMode::Assembly, "BARE", K::Dropped, ""},
        {ScanMode::Assembly, "WHOLE", K::Added, ""},
        {ScanMode::Assembly, " PART ", K::Added, ""},
        {ScanMode::Station, "WHOLE", K::Refused, "整机不能包含整机！"},
        {ScanMode::Station, "PART", K::Added, ""},
        {ScanMode::Packing, "PACKED", K::Packed, "该产品已被扫描过了"},
        {ScanMode::Packing, "PART", K::Refused, "包装的不是整机"},
        {ScanMode::Packing, "WHOLE", K::Added, ""},
    };
    for (const Row& r : rows) {
        ScanList list(r.mode);
        const ScanList::Outcome o = list.scan(look, r.code);
        EXPECT_EQ(o.kind, r.kind) << r.code;
        EXPECT_EQ(o.message, r.message) << r.code;
        EXPECT_EQ(list.items().size(), r.kind == K::Added ? 1 : 0) << r.code;
    }
    ScanList list(ScanMode::Assembly);
    for (const char* c : {"WHOLE", "PART", "WHOLE"}) list.scan(look, c);
    EXPECT_EQ(list.codes(), (QStringList{"WHOLE", "PART"}));
    list.rescan(look, "WHOLE");  // moves to the end
    EXPECT_EQ(list.codes(), (QStringList{"PART", "WHOLE"}));
    EXPECT_EQ(list.items()[1].productName, "整机");
    // A lookup that fails takes nothing.
    look.fail = true;
    EXPECT_THROW(list.scan(look, "OTHER"), std::runtime_error);
    EXPECT_EQ(list.codes(), (QStringList{"PART", "WHOLE"}));
}

class AssemblyWindow : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
    QStringList script;  // what the dialog is scanned with, Enter after each
    int dialogs = 0;
    test::Factory f;
    QStringList products;

    void SetUp() override {
        capture.onDialogOf<TfrmCard>([this](TfrmCard& d) {
            ++dialogs;
            for (const QString& s : script) {
                d.ButtonEdit->setText(s);
                d.scanBox();
            }
        });
        f = test::Factory::build(t.db(), {.steps = 2});
        products = f.registerProducts(t.db(), "SN", 3);
        for (const char* c : {"C-1", "C-2", "C-3", "C-4", "C-5"})
            db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :m, 0)",
                     {{":c", c}, {":m", f.material}});
        for (int i : {0, 2})
            db::getCodeBring(t.db(), QString::number(f.product), QString::number(f.line), products[i], "V1.0");
    }
    QString takeShown() {
        const QString all = shown.join('|');
        shown.clear();
        return all;
    }
    void scan(TfrmCodeBring1& w, const QString& code, const QStringList& components) {
        script = components;
        w.edtCode->setText(code);
        w.scanProduct();
    }
    QStringList bound(const QString& product) {
        const db::ResultSet r = db::query(t.db(), "SELECT cldCode FROM tabCodeRelation WHERE ptCode = :p ORDER BY cldCode",
                                          {{":p", product}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i) out << r.text(i, 0);
        return out;
    }
};

TEST_P(AssemblyWindow, ScannedComponentsAreBoundOnce) {
    TfrmCodeBring1 w(t.db());
    scan(w, "NOPE", {});
    EXPECT_EQ(w.lblSpeaker->text(), "  没有此商品条码！");
    EXPECT_FALSE(w.lblSpeaker->isHidden());
    EXPECT_TRUE(w.warningTimer->isActive());
    // Registered but not in production: no dialog.
    scan(w, products[1], {"C-1", "Save"});
    EXPECT_EQ(w.lblSpeaker->text(), "  此商品条码未组装！");
    EXPECT_EQ(dialogs, 0);

    scan(w, products[0], {"C-1", "NOPE", "C-1", "C-2", "Save"});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(takeShown(), "没有生成此条码");
    EXPECT_EQ(bound(products[0]), (QStringList{"C-1", "C-2"}));
    EXPECT_TRUE(w.components().isEmpty());
    EXPECT_TRUE(w.keptBarcode().isEmpty());
    EXPECT_EQ(w.lblProductNo->text(), "商品编号：");
    // The same list again binds nothing twice.
    scan(w, products[0], {"C-1", "C-2", "Save"});
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabCodeRelation").toInt(), 2);
    // A component already inside another product is bound, with a warning.
    scan(w, products[2], {"C-1", "Save"});
    EXPECT_EQ(takeShown(), "组件条码 C-1 已关联到商品条码 SN0001");
    EXPECT_EQ(bound(products[2]), (QStringList{"C-1"}));
}

TEST_P(AssemblyWindow, ACycleAtAnyDepthIsRefused) {
    // C-3 holds C-4, which holds the product.
    db::saveCodeRelation(t.db(), "C-3", "C-4");
    db::saveCodeRelation(t.db(), "C-4", products[0]);
    TfrmCodeBring1 w(t.db());
    scan(w, products[0], {"C-3", "C-5", "Save"});
    EXPECT_EQ(takeShown(), "组件条码关联错误！可能产生循环！\nC-3");
    EXPECT_EQ(bound(products[0]), (QStringList{"C-5"}));
    // The product itself as its own component.
    scan(w, products[0], {products[0], "Save"});
    EXPECT_EQ(takeShown(), "组件条码关联错误！可能产生循环！\n" + products[0]);
}

TEST_P(AssemblyWindow, KeptComponentsWaitForCtrlSAndNeedAProduct) {
    TfrmCodeBring1 w(t.db());
    // Closed with Esc: the components stay listed for the next product.
    scan(w, products[0], {"C-1", "C-2", "Exit"});
    EXPECT_EQ(w.componentList->topLevelItemCount(), 2);
    EXPECT_EQ(w.componentList->topLevelItem(0)->text(1), "M001");
    // A refused scan forgets the product: Ctrl+S then binds nothing.
    scan(w, "NOPE", {});
    w.actSave->trigger();
    EXPECT_EQ(takeShown(), "请先扫描商品条码");
    EXPECT_EQ(w.components().codes(), (QStringList{"C-1", "C-2"}));
    // Deleting a row takes it out of what is bound.
    w.componentList->setCurrentItem(w.componentList->topLevelItem(0));
    w.actDelete->trigger();
    EXPECT_EQ(takeShown(), "是否确认删除商品 [M001] 的记录?");
    scan(w, products[0], {"Exit"});
    w.actSave->trigger();
    EXPECT_EQ(bound(products[0]), (QStringList{"C-2"}));
    EXPECT_TRUE(w.components().isEmpty());
    // "Clear" resets without binding.
    scan(w, products[0], {"C-3", "Clear"});
    EXPECT_TRUE(w.components().isEmpty());
    EXPECT_EQ(bound(products[0]), (QStringList{"C-2"}));
}

TEST_P(AssemblyWindow, AFailedSaveBindsNothingAndKeepsTheList) {
    TfrmCodeBring1 w(t.db());
    scan(w, products[0], {"C-1", "C-2", "Exit"});
    // The second insert fails: the first must not stay bound.
    db::exec(t.db(), t.isPostgres()
                         ? "CREATE FUNCTION no_c2() RETURNS trigger AS $$ BEGIN IF NEW.cldCode = 'C-2' THEN "
                           "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"
                         : "CREATE TRIGGER no_c2 BEFORE INSERT ON tabCodeRelation WHEN NEW.cldCode = 'C-2' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    if (t.isPostgres())
        db::exec(t.db(), "CREATE TRIGGER no_c2 BEFORE INSERT ON tabCodeRelation FOR EACH ROW EXECUTE FUNCTION no_c2()");
    EXPECT_FALSE(w.bindList());
    EXPECT_TRUE(takeShown().startsWith("组件条码保存失败，没有关联任何组件！"));
    EXPECT_TRUE(bound(products[0]).isEmpty());
    EXPECT_EQ(w.components().codes(), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(w.keptBarcode(), products[0]);
}

TEST_P(AssemblyWindow, TheDialogEditsTheOpenersList) {
    DbCodeLookup lookup(t.db());
    ScanList list(ScanMode::Assembly);
    int redraws = 0;
    TfrmCard d(list, lookup, [&] { ++redraws; });
    for (const char* c : {"C-1", "C-2", "C-3"}) {
        d.ButtonEdit->setText(c);
        d.scanBox();
    }
    EXPECT_EQ(list.codes(), (QStringList{"C-1", "C-2", "C-3"}));
    EXPECT_EQ(d.componentList->topLevelItemCount(), 3);
    d.componentList->topLevelItem(0)->setSelected(true);
    d.componentList->topLevelItem(2)->setSelected(true);
    d.deleteAction->trigger();
    EXPECT_EQ(list.codes(), (QStringList{"C-2"}));
    d.ButtonEdit->setText("C-2");
    d.btnRemove->trigger();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_GE(redraws, 5);
}

}  // namespace

MES_INSTANTIATE_ENGINES(AssemblyWindow);

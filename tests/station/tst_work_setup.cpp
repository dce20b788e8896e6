// The assembly station "生产组装", offscreen through the real start-up on
// every engine: components scanned into the scan-list dialog are bound to
// the product in the step's own transaction; a finished product, an
// unknown code, a duplicate and a cycle are kept out.
#include "dialog_capture.h"
#include "floorpost_home.h"
#include "qt_print.h"
#include "station_fixture.h"

#include "binding_service.h"
#include "card_dialog.h"
#include "dialogs.h"
#include "floor_dm.h"
#include "floor_startup.h"
#include "sql.h"
#include "test_db.h"
#include "work_setup.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace mes;
using namespace mes::station;

namespace {

// The dialog scans these texts in turn, each with Enter, as the scanner does.
struct CardScript {
    QStringList scans;
    explicit CardScript(test::DialogCapture& dialogs) {
        dialogs.onDialogOf<assembly::TfrmCard>([this](assembly::TfrmCard& d) {
            for (const QString& s : scans) {
                d.ButtonEdit->setText(s);
                QTest::keyClick(d.ButtonEdit, Qt::Key_Return);
            }
        });
    }
};

class WorkSetup : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::DialogCapture log{Dialogs::Answer::Yes};  // every question answered Yes
    CardScript card{log};
    test::Factory f;
    QStringList products;
    std::unique_ptr<test::FloorpostHome> home;
    std::unique_ptr<station::TdmPublic> dm;
    Start start;
    TfrmWorkSetup* w = nullptr;

    void SetUp() override {
        f = test::Factory::build(t.db(), {.steps = 2});
        db::exec(t.db(), "UPDATE tabWorkFlow SET modelNO = 1 WHERE ID = :id", {{":id", f.steps[0]}});
        products = f.registerProducts(t.db(), "SN", 3);
        for (const char* c : {"C-1", "C-2", "C-3"})
            db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :m, 0)",
                     {{":c", c}, {":m", f.material}});
        db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('C-NONE', '2026-12-17', NULL, 0)");
        home = std::make_unique<test::FloorpostHome>(t.settings(), f.line, f.stations[0]);
        dm = std::make_unique<station::TdmPublic>(home->path());
        start = startFloorpost(*dm, [](station::TdmPublic& d) {
            d.run.CurUser = QStringLiteral("op");
            return true;
        });
        ASSERT_EQ(start.outcome, Start::Outcome::Window) << log.takeAll().toStdString();
        w = dynamic_cast<TfrmWorkSetup*>(start.window.get());
        ASSERT_NE(w, nullptr);
        w->show();
        log.takeAll();
    }
    void scanProduct(const QString& code, const QStringList& components) {
        card.scans = components;
        w->scanBox->setText(code);
        QTest::keyClick(w->scanBox, Qt::Key_Return);
    }
    void route(const QString& routing) {
        w->routingBox->setText(routing);
        QTest::keyClick(w->routingBox, Qt::Key_Return);
    }
    QStringList bound(const QString& product) {
        const db::ResultSet r = db::query(t.db(), "SELECT cldCode FROM tabCodeRelation WHERE ptCode = :p ORDER BY cldCode",
                                          {{":p", product}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i) out << r.text(i, 0);
        return out;
    }
    qint64 count(const QString& sql) { return db::scalar(t.db(), sql).toLongLong(); }
};

TEST_P(WorkSetup, ComponentsAreBoundWithTheStep) {
    EXPECT_EQ(w->windowTitle().left(4), "生产组装");
    // A finished product, an unknown code, a duplicate and a code without
    // a product: only the two good components are listed.
    scanProduct(products[0], {"C-1", products[1], "NOPE", "C-1", "C-NONE", "C-2", "Save"});
    EXPECT_EQ(log.takeAll(), "整机不能包含整机！|没有生成此条码");
    EXPECT_EQ(w->components().codes(), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(w->componentList->topLevelItemCount(), 2);
    EXPECT_EQ(w->componentCountLabel->text(), "合计: 2 项");
    // Each row as the dialog showed it: code, the part's number, its name.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w->componentList->headerItem()->text(c), QStringList({"组件条码批次", "组件编号", "组件名称"})[c]);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w->componentList->topLevelItem(0)->text(c), QStringList({"C-1", "M001", "外壳"})[c]);
    // Nothing is bound before the step is saved.
    EXPECT_TRUE(bound(products[0]).isEmpty());
    route("0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(bound(products[0]), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
    EXPECT_TRUE(w->components().isEmpty());
    EXPECT_EQ(w->doneList().size(), 1);

    // The same product again: the station order refuses it, nothing bound twice.
    scanProduct(products[0], {"C-3", "Save"});
    EXPECT_FALSE(log.takeAll().isEmpty());
    EXPECT_EQ(bound(products[0]), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 2);
}

TEST_P(WorkSetup, DeletedAndClearedComponentsAreNotBound) {
    // Closed with Esc: the components stay in the window's list.
    scanProduct(products[0], {"C-1", "C-2", "C-3", "Exit"});
    EXPECT_EQ(w->components().codes(), (QStringList{"C-1", "C-2", "C-3"}));
    w->componentList->setCurrentItem(w->componentList->topLevelItem(1));
    w->deleteAction->trigger();
    EXPECT_EQ(log.takeAll(), "是否确认删除商品 [M001] 的记录?");
    EXPECT_EQ(w->components().codes(), (QStringList{"C-1", "C-3"}));
    w->saveAction->trigger();
    route("0001");
    EXPECT_EQ(bound(products[0]), (QStringList{"C-1", "C-3"}));

    // "Clear" in the dialog clears the window: nothing kept, nothing bound.
    scanProduct(products[1], {"C-2", "Clear"});
    EXPECT_TRUE(w->components().isEmpty());
    EXPECT_TRUE(w->checkIn()->keptBarcode().isEmpty());
    route("0001");
    EXPECT_TRUE(bound(products[1]).isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
}

TEST_P(WorkSetup, ACycleIsRefusedAndTheStepIsNotSaved) {
    // C-1 already holds C-2, which holds the product: binding C-1 under it
    // would close a cycle two levels down.
    db::exec(t.db(), "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES ('C-1', 'C-2')");
    db::exec(t.db(), "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES ('C-2', :p)", {{":p", products[0]}});
    scanProduct(products[0], {"C-3", "C-1", "Save"});
    EXPECT_EQ(log.takeAll(), "组件条码关联错误！可能产生循环！\nC-1");
    route("0001");
    EXPECT_TRUE(log.takeAll().startsWith(checkin_text::saveFailed + "\n" + assembly::bind_text::cycle));
    EXPECT_TRUE(bound(products[0]).isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 0);
    // The list is kept: without the bad component the step goes through.
    EXPECT_EQ(w->components().codes(), (QStringList{"C-3", "C-1"}));
    w->componentList->setCurrentItem(w->componentList->topLevelItem(1));
    w->deleteAction->trigger();
    log.takeAll();
    route("0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(bound(products[0]), (QStringList{"C-3"}));
}

TEST_P(WorkSetup, CommandCodesInTheProductBoxDoNothing) {
    for (const char* c : {"Save", "0001", "Clear"}) {
        scanProduct(c, {"C-1"});
        EXPECT_TRUE(w->scanBox->text().isEmpty());
        EXPECT_TRUE(w->components().isEmpty());
    }
    EXPECT_EQ(log.takeAll(), "");
    w->saveAction->trigger();
    EXPECT_EQ(log.takeAll(), "请先扫描产品条码");
}

}  // namespace

MES_INSTANTIATE_ENGINES(WorkSetup);

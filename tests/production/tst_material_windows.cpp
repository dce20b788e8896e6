// The material windows offscreen on every engine: "生产上料" spreads a batch
// over the stations of the product's file in use and saves it whole; the
// registers keep their date range to the whole last day; "生产退料" makes
// and undoes returns through the return dialog.
#include "dialog_capture.h"
#include "key_presses.h"
#include "material_register.h"
#include "material_window.h"
#include "qt_print.h"
#include "return_dialog.h"
#include "station_fixture.h"
#include "window_context_builder.h"

#include "dialogs.h"
#include "grid_model.h"
#include "grid_panel.h"
#include "procedures.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace mes;
using namespace mes::production;

namespace {

// Builds one product whose numbers the tests share: a task of 10 with 4 done leaves 6 to make, and
// each product takes 2 of the material at the first station and 4 at the third.
class MaterialWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    QTemporaryDir home;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    // A reference and not a copy, so clearing it in takeShown also empties the capture. It has to
    // stay below capture, which it is bound to.
    QStringList& shown = capture.texts;
    test::Factory f;

    void SetUp() override {
        // Three steps; the material is taken at the first (2 a product) and
        // twice at the third (1 + 3). The other editions name the same
        // lines: none may load the batch again.
        f = test::Factory::build(t.db(), {.steps = 3});
        // The third step gets two lines on purpose: they must come out as one row for the station,
        // with 1 + 3 = 4 a product. The second step takes nothing and must not appear.
        for (const auto& [step, number] : {std::pair{f.steps[0], 2}, {f.steps[2], 1}, {f.steps[2], 3}})
            db::exec(t.db(), "INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto) VALUES (:f, :w, :m, :n, 1)",
                     {{":f", f.fileInUse}, {":w", step}, {":m", f.material}, {":n", number}});
        f.addEditions(t.db());
        f.addTask(t.db(), 10);
        // Leaves 10 - 4 = 6 open, the quantity that the windows propose.
        db::exec(t.db(), "UPDATE tabCurTask SET DoNumber = 4");
        // LOT-1 and LOT-2 hold the same material, so stock from one must show up for the other.
        // OTHER is a registered code too, but for a product that the file in use does not take,
        // which gives it a different refusal from an unknown code.
        for (const auto& [code, duct] : {std::pair{"LOT-1", f.material}, {"LOT-2", f.material}, {"OTHER", f.otherProduct}})
            db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :d, 0)",
                     {{":c", code}, {":d", duct}});
    }
    WindowContext context() {
        // The fixed clock makes the default date range of the registers predictable.
        return test::windowContext(t.db(), home.path(), "store", QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    }
    // Empties the list as it reads it, so each check sees just the messages since the last call,
    // and an unexpected one turns up in the next comparison.
    QString takeShown() {
        const QString all = shown.join('|');
        shown.clear();
        return all;
    }
    // Sums over the batches at the station; COALESCE turns the NULL sum of a station without stock
    // into 0.
    double stockAt(int station) {
        return db::scalar(t.db(), "SELECT COALESCE(SUM(SNumber), 0) FROM tabWorkshopDuct WHERE ProWorkID = :s",
                          {{":s", station}})
            .toDouble();
    }
    qint64 count(const QString& sql) { return db::scalar(t.db(), sql).toLongLong(); }
    // Setting the text does not press Enter, so the scan is started by hand.
    static void scan(TfrmAddMaterial& w, const QString& code) {
        w.edtBarCode->setText(code);
        w.scanBatch();
    }
};

TEST_P(MaterialWindows, ALoadingIsSpreadOverTheStationsAndSavedOnce) {
    TfrmAddMaterial w(context());
    EXPECT_EQ(w.edt_Line->currentText(), "一号线");
    // The number in brackets is what the task still needs, 10 - 4 = 6, and not its planned
    // quantity.
    EXPECT_EQ(w.ProductNO->currentText(), "P001(6)");
    EXPECT_EQ(w.lblProductName->text(), "智能电表");
    EXPECT_EQ(w.edtNum->value(), 6);

    scan(w, "LOT-1");
    ASSERT_EQ(w.rows().size(), 2);  // one row per station, the file in use only
    EXPECT_EQ(w.rows()[0].stationId, f.stations[0]);
    // 6 products at 2 each.
    EXPECT_DOUBLE_EQ(w.rows()[0].need, 12);
    EXPECT_EQ(w.rows()[1].stationId, f.stations[2]);
    // 6 products at 1 + 3 each, both lines of the step summed in one row.
    EXPECT_DOUBLE_EQ(w.rows()[1].need, 24);
    EXPECT_EQ(w.dtlMaterial->item(1, 3)->text(), "G3");
    // Column 9 holds the quantity to load. It starts at the need and can be overtyped, as done
    // below.
    EXPECT_EQ(w.dtlMaterial->item(1, 9)->text(), "24");
    EXPECT_TRUE(w.edtBarCode->text().isEmpty());

    // A batch already in the list, an unregistered code and a batch of a foreign material. These
    // go to the label and not to a message box, so the list must stay at two rows and no dialog
    // text piles up.
    const std::pair<const char*, const char*> refusals[] = {
        {"LOT-1", "批次为:LOT-1 的原材料已经扫描"}, {"NOPE", "不是合格条码"}, {"OTHER", "本产品的工艺文件不使用此原料"}};
    for (const auto& [code, text] : refusals) {
        scan(w, code);
        EXPECT_EQ(w.LabErr->text(), text);
        EXPECT_FALSE(w.LabErr->isHidden());
        EXPECT_EQ(w.rows().size(), 2);
    }

    // A quantity that is not a positive number: nothing saved, the list kept.
    w.dtlMaterial->item(0, 9)->setText("abc");
    // The second row still holds a valid 24, so an empty table shows that the quantities are
    // checked before the first row is written.
    EXPECT_FALSE(w.save());
    EXPECT_EQ(takeShown(), "上料数量必须大于0！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabAddMaterial"), 0);
    // More than the need of 12 is accepted, and the typed figure is what gets booked.
    w.dtlMaterial->item(0, 9)->setText("15");
    EXPECT_TRUE(w.save());
    EXPECT_EQ(takeShown(), "数据保存完毕!");
    // The emptied list is what keeps a second save from booking the same loading twice.
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_DOUBLE_EQ(stockAt(f.stations[0]), 15);
    EXPECT_DOUBLE_EQ(stockAt(f.stations[2]), 24);
    // Saving again loads nothing twice.
    EXPECT_FALSE(w.save());
    EXPECT_EQ(takeShown(), "没有上料明细不需要保存！");
    // Two rows from the one successful save, one per station.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabAddMaterial"), 2);

    // The next batch sees the stock of every batch of the material.
    scan(w, "LOT-2");
    // The 15 came from LOT-1, so stock is matched by material and station, not by batch.
    EXPECT_DOUBLE_EQ(w.rows()[0].have, 15);
    // A failing save loads nothing and keeps the list for another try.
    db::exec(t.db(), "DROP TABLE tabAddMaterial");
    // Whatever the save had done before the missing table stopped it must be undone: the stock
    // stays at 15, and both rows remain for another try.
    EXPECT_FALSE(w.save());
    EXPECT_TRUE(takeShown().startsWith("上料保存失败，没有保存任何上料！"));
    EXPECT_EQ(w.rows().size(), 2);
    EXPECT_DOUBLE_EQ(stockAt(f.stations[0]), 15);
}

// "保存" (Ctrl+S) works with the focus in the scan box, not only on the bar.
TEST_P(MaterialWindows, CtrlSSavesWhereverTheFocusIsInTheWindow) {
    TfrmAddMaterial w(context());
    scan(w, "LOT-1");
    // Exactly one run: 0 would mean that the shortcut does not reach the scan box, 2 that it is
    // bound twice.
    EXPECT_EQ(test::timesKeyRan(w, w.edtBarCode, QKeySequence(QStringLiteral("Ctrl+S"))), 1);
    w.hide();
    // Drops the messages of the save, which this test does not look at.
    takeShown();
    EXPECT_GT(count("SELECT COUNT(*) FROM tabAddMaterial"), 0);
}

TEST_P(MaterialWindows, RefreshKeepsTheTaskQuantity) {
    TfrmAddMaterial w(context());
    scan(w, "LOT-1");
    // Changed behind the open window, so only a refresh can bring in the new remainder of 10 - 7 =
    // 3.
    db::exec(t.db(), "UPDATE tabCurTask SET DoNumber = 7");
    w.refresh();
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_EQ(w.ProductNO->currentText(), "P001(3)");
    EXPECT_EQ(w.edtNum->value(), 3);
    // The next batch loads for what the task still needs.
    scan(w, "LOT-2");
    ASSERT_EQ(w.rows().size(), 2);
    // 3 open products at 2 each; the old remainder would have given 12.
    EXPECT_DOUBLE_EQ(w.rows()[0].need, 6);
}

TEST_P(MaterialWindows, ScanNeedsALineAndATask) {
    // A finished task is not offered, which leaves the product box empty and makes the scan stop
    // with a request instead of adding rows.
    db::exec(t.db(), "UPDATE tabCurTask SET finish = 1");
    TfrmAddMaterial w(context());
    EXPECT_EQ(w.ProductNO->count(), 0);
    scan(w, "LOT-1");
    EXPECT_EQ(takeShown(), "请选择商品!");
    EXPECT_TRUE(w.rows().isEmpty());
}

TEST_P(MaterialWindows, RegistersCoverTheWholeLastDay) {
    // One second outside and just inside each end of the range from the 10th to the 17th. A last
    // day compared as bare midnight would lose the row at 23:59:59.
    const char* times[] = {"2026-12-09 23:59:59", "2026-12-10 00:00:00", "2026-12-17 23:59:59", "2026-12-18 00:00:00"};
    for (const char* at : times)
        db::exec(t.db(), "INSERT INTO tabAddMaterial (Curdate, LineID, workID, MDuctID, barCode, SNumber, manName, xFlag) "
                         "VALUES (:d, :l, :s, :m, 'LOT-1', 4, 'store', 0)",
                 {{":d", at}, {":l", f.line}, {":s", f.stations[0]}, {":m", f.material}});
    // The station is stored as text in WorkTxt, yet the register has to show its name, 工位1.
    db::exec(t.db(), "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) VALUES "
                     "('2026-12-16', :s, :l, '王五', :p)",
             {{":s", QString::number(f.stations[0])}, {":l", f.line}, {":p", f.product}});
    TfrmAddMaterialGrid loads(context(), 0);
    EXPECT_EQ(loads.windowTitle(), "生产上料一览表");
    EXPECT_EQ(loads.dateFrom->date(), QDate(2026, 12, 10));
    EXPECT_EQ(loads.dateTo->date(), QDate(2026, 12, 17));
    EXPECT_EQ(loads.grid()->model()->rowCount(), 2);
    EXPECT_EQ(loads.grid()->model()->columnNames().mid(1, 3), (QStringList{"上料时间", "流水线名称", "工位名称"}));
    // Midnight of the 18th now falls inside, so the count goes from 2 to 3.
    loads.dateTo->setDate(QDate(2026, 12, 18));
    loads.reload();
    EXPECT_EQ(loads.grid()->model()->rowCount(), 3);

    // The shift list keeps only rows with an operator.
    TfrmAddMaterialGrid shifts(context(), 2);
    // An ASSERT because the next lines read row 0.
    ASSERT_EQ(shifts.grid()->model()->rowCount(), 1);
    EXPECT_EQ(shifts.grid()->model()->value(0, 4).toString(), "王五");
    EXPECT_EQ(shifts.grid()->model()->value(0, 3).toString(), "工位1");
    TfrmAddMaterialGrid totals(context(), 1);
    // These windows are not shown, so isVisible() would be false for both; isVisibleTo() tells
    // whether the date box was hidden within its window.
    EXPECT_FALSE(totals.dateFrom->isVisibleTo(&totals));
    EXPECT_TRUE(loads.dateFrom->isVisibleTo(&loads));
}

TEST_P(MaterialWindows, ReturnsAreMadeAndUndoneFromTheRegister) {
    // Puts 6 on the third station through the procedure, so the return has real stock to take
    // from.
    db::proSaveWorkShopNum(t.db(), {f.line, f.product, f.stations[2], f.material, 6, "LOT-1", "store", 0});
    TfrmAddMaterialGrid returns(context(), 3);
    EXPECT_EQ(returns.windowTitle(), "生产退料");
    // Returns are stamped by the database's clock.
    returns.dateFrom->setDate(QDate::currentDate().addDays(-1));
    returns.dateTo->setDate(QDate::currentDate().addDays(1));
    // The handler stands in for the user while newReturn() has the dialog open; the result it
    // returns decides how the window goes on. The cast relies on that being the one kind of dialog
    // opened here.
    capture.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmOpenAddMaterial&>(d);
        dlg.edtBarCode->setText("LOT-1");
        dlg.scanBatch();
        EXPECT_EQ(takeShown(), "请选择流水线!");
        dlg.edt_Line->setCurrentIndex(0);
        // Chosen by station id, so the test does not depend on the order of the box.
        dlg.edt_Work->setCurrentIndex(dlg.edt_Work->findData(f.stations[2]));
        dlg.scanBatch();
        EXPECT_EQ(dlg.edtProductNo->text(), "M001");
        EXPECT_EQ(dlg.haveNum->text(), "6");
        dlg.edt_Num->setValue(7);
        EXPECT_FALSE(dlg.confirm());
        EXPECT_EQ(takeShown(), "退料数量不能大于工位库存数量!");
        // The refusal resets the quantity to 0, which is why confirming again straight away meets
        // the other check.
        EXPECT_EQ(dlg.edt_Num->value(), 0);
        EXPECT_FALSE(dlg.confirm());
        EXPECT_EQ(takeShown(), "退料数量必须大于0!");
        // Returning the whole stock is allowed: the limit is 6 itself, not below it.
        dlg.edt_Num->setValue(6);
        EXPECT_TRUE(dlg.confirm());
        return dlg.result();
    });
    returns.newReturn();
    EXPECT_DOUBLE_EQ(stockAt(f.stations[2]), 0);
    ASSERT_EQ(returns.grid()->model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(returns.grid()->model()->value(0, returns.grid()->model()->columnOf("退料数量")).toDouble(), 6);

    // The undo works on the current row, so one has to be selected first.
    returns.grid()->setCurrentRow(0);
    // The capture answers Yes to the confirmation.
    EXPECT_TRUE(returns.undoCurrent());
    EXPECT_EQ(takeShown(), "你将要删除此记录，确认删除吗？");
    EXPECT_DOUBLE_EQ(stockAt(f.stations[2]), 6);
    EXPECT_EQ(returns.grid()->model()->rowCount(), 0);
    // With its row gone nothing is selected, so the undo refuses before asking.
    EXPECT_FALSE(returns.undoCurrent());
    EXPECT_EQ(takeShown(), "请选择要删除的记录！");

    // A scanner ends the batch with Enter: in the shown dialog it reads the
    // batch and leaves the dialog open; "确定" then saves.
    db::proSaveWorkShopNum(t.db(), {f.line, f.product, f.stations[0], f.material, 4, "LOT-2", "store", 0});
    capture.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmOpenAddMaterial&>(d);
        // Shown for real, because focus and key handling need a visible window.
        dlg.show();
        // In a dialog Enter presses the default button, so a default here would let a scanner's
        // Enter confirm or close it.
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        dlg.edt_Line->setCurrentIndex(0);
        dlg.edt_Work->setCurrentIndex(dlg.edt_Work->findData(f.stations[0]));
        dlg.edtBarCode->setFocus();
        QTest::keyClicks(dlg.edtBarCode, "LOT-2");
        QTest::keyClick(dlg.edtBarCode, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.edtProductNo->text(), "M001");
        EXPECT_EQ(dlg.haveNum->text(), "4");
        dlg.edt_Num->setValue(1);
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == "确定") QTest::mouseClick(b, Qt::LeftButton);
        // The click must have passed the checks and closed the dialog; a refusal would leave it
        // open.
        EXPECT_FALSE(dlg.isVisible());
        return dlg.result();
    });
    returns.newReturn();
    // 4 loaded minus 1 returned.
    EXPECT_DOUBLE_EQ(stockAt(f.stations[0]), 3);
    // The return undone earlier must not come back, so the new one stands alone.
    EXPECT_EQ(returns.grid()->model()->rowCount(), 1);
    EXPECT_EQ(takeShown(), "");
}

}  // namespace

MES_INSTANTIATE_ENGINES(MaterialWindows);

// The check-in service on every engine: scans, saves, siblings, material,
// the last station's finish and count, refusals and a rolled-back failure.
#include "check_in.h"
#include "station_fixture.h"
#include "station_route.h"

#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace mes;
using namespace mes::station;

namespace {

// Each test runs once per database engine and on a database of its own, since the fixture is built
// anew for every run. The helpers hide the loading of a station and the scan and save pair, so the
// tests can speak of products walking a route.
class CheckInTest : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};

    // The service of the station of step INDEX, as the window loads it.
    CheckIn station(const test::Factory& f, int index) {
        const RouteLoad load = LoadStationRoute(t.db(), f.line, QString::number(f.stations[index]));
        // An EXPECT, as the ASSERT macros return without a value and cannot be used in a function
        // that returns one.
        EXPECT_EQ(load.status, RouteLoad::Status::Ok);
        StationSetup s;
        s.lineId = f.line;
        s.stationId = QString::number(f.stations[index]);
        // Index 0 gives "op1", so a saved step shows which station wrote it.
        s.user = QStringLiteral("op%1").arg(index + 1);
        s.step = load.step;
        s.step.ManName = s.user;
        // The step must be in the setup before this call, as the product, siblings and materials
        // are looked up for it.
        const StationProduct p = LoadProduct(t.db(), f.line, s.stationId, s.step);
        s.product = p.product;
        s.siblings = p.siblings;
        s.materials = p.materials;
        return CheckIn(t.db(), s);
    }
    // Scans and saves in one go. A refused scan marks the test as failed but does not stop here,
    // so the save result then tells what the service does without an accepted barcode.
    SaveResult pass(CheckIn& c, const QString& code, const QString& routing = "0001") {
        const ScanResult s = c.scan(code);
        EXPECT_EQ(s.kind, ScanResult::Kind::Accepted) << s.message.toStdString();
        return c.save(routing);
    }
    // Reads the first value of any query as an integer, so it serves for flags and IDs as well as
    // for counts.
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // The quantities in the order the batches were entered, which is the order the tests expect
    // them to be used up in.
    QList<double> stock() {
        const db::ResultSet r = db::query(t.db(), "SELECT SNumber FROM tabWorkshopDuct ORDER BY ID");
        QList<double> out;
        for (int i = 0; i < r.size(); ++i) out << r.number(i, "SNumber");
        return out;
    }
};

TEST_P(CheckInTest, StationRouteLoad) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 4});
    // The first station comes back later in the route: it loads its first step.
    db::exec(t.db(), "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, proworkID) "
                     "VALUES (:p, 25, 'G1B', '复检', 0, 0, 9, 4, :s)",
             {{":p", f.product}, {":s", f.stations[0]}});
    // The first station now has two steps on the route, order 25 being the added one. The load
    // must choose the earlier, or a new product would start in the middle.
    const RouteLoad first = LoadStationRoute(t.db(), f.line, QString::number(f.stations[0]));
    EXPECT_EQ(first.step.ID, f.steps[0]);
    EXPECT_EQ(first.step.NextID, f.steps[1]);
    EXPECT_EQ(first.step.NextName, "G2(工序2)");
    EXPECT_EQ(first.stationFunction, 2);
    const RouteLoad last = LoadStationRoute(t.db(), f.line, QString::number(f.stations[3]));
    EXPECT_TRUE(last.step.IsEnd);
    // NextID has three meanings in this test: the ID of a following step, 0 at the end of the
    // route, and -1 where a step that is not the end has nothing after it.
    EXPECT_EQ(last.step.NextID, 0);
    EXPECT_TRUE(last.step.NextName.isEmpty());
    // Two different failures: a line without a schedule, and a scheduled line whose route has no
    // step at the given station.
    EXPECT_EQ(LoadStationRoute(t.db(), f.line + 7, "1").status, RouteLoad::Status::NoSchedule);
    EXPECT_EQ(LoadStationRoute(t.db(), f.line, "9999").status, RouteLoad::Status::NoRoute);
    // A step that is not the last with nothing sequenced after it is a dead end.
    db::exec(t.db(), "UPDATE tabWorkFlow SET isEnd = 0 WHERE ID = :id", {{":id", f.steps[3]}});
    // The step is loaded again because the earlier result is a copy from before the update.
    const RouteLoad dead = LoadStationRoute(t.db(), f.line, QString::number(f.stations[3]));
    EXPECT_EQ(dead.step.NextID, -1);
    EXPECT_TRUE(dead.deadEnd);
}

TEST_P(CheckInTest, ProductWalksTheRouteWithSiblingMaterialAndTaskClose) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 4, .sibling = true, .autoNeed = 2, .stock = {3, 0, 10}});
    // Two products and two tasks, the first task for a single piece: the first product must fill
    // and close it, and the second must go to the next task.
    const QStringList codes = f.registerProducts(t.db(), "SN", 2);
    const qint64 task = f.addTask(t.db(), 1);
    const qint64 second = f.addTask(t.db(), 5);
    // An older schedule of the sibling's station, entered later, with another worker.
    db::exec(t.db(), "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) "
                     "VALUES ('2026-12-16 08:00:00', :w, :l, '王五', :p)",
             {{":w", QString::number(f.siblingStation)}, {":l", f.line}, {":p", f.product}});
    // One service object per station, kept for both products, as on a real line. Each holds the
    // barcode between its own scan and save, so the stations cannot share one.
    std::vector<CheckIn> line;
    for (int i = 0; i < 4; ++i) line.push_back(station(f, i));

    for (int i = 0; i < 4; ++i) {
        const SaveResult r = pass(line[i], codes[0]);
        // An ASSERT, since each later station accepts the product only after this one has saved
        // it.
        ASSERT_EQ(r.kind, SaveResult::Kind::Saved) << i << r.message.toStdString();
        EXPECT_EQ(r.finished, i == 3);
        EXPECT_TRUE(line[i].keptBarcode().isEmpty());
    }
    const qint64 pid = count("SELECT ID FROM tabCodeBring WHERE CrtCode = :c", {{":c", codes[0]}});
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), 1);
    EXPECT_EQ(db::scalar(t.db(), "SELECT EditionNo FROM tabCodeBring WHERE ID = :p", {{":p", pid}}).toString(), "V1.0");
    // Five steps: the sibling's before the second station's own, which is latest.
    const db::ResultSet steps = db::query(
        t.db(), "SELECT WorkID, ToworkID, isEnd, ManName, RoutNo, iState FROM tabCodeBringSub WHERE pID = :p ORDER BY ID",
        {{":p", pid}});
    ASSERT_EQ(steps.size(), 5);
    const int expectWork[] = {f.steps[0], f.siblingStep, f.steps[1], f.steps[2], f.steps[3]};
    // The sibling's row leads to no step and has -1. The last station's row has 0, the mark of a
    // finished route.
    const int expectTo[] = {f.steps[1], -1, f.steps[2], f.steps[3], 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(steps.integer(i, "WorkID"), expectWork[i]) << i;
        EXPECT_EQ(steps.integer(i, "ToworkID"), expectTo[i]) << i;
        // In these rows isEnd marks the product's latest step, not the last station of the route,
        // so each save has to take the mark away from the row before. After four saves and five
        // rows only the fifth has it.
        EXPECT_EQ(steps.integer(i, "isEnd"), i == 4 ? 1 : 0) << i;
        // Every step passed, the sibling's too: a 0 would count the product as failed there.
        EXPECT_EQ(steps.integer(i, "iState"), 1) << i;
    }
    // The sibling's worker comes from the schedule with the latest Curdate. The older schedule was
    // entered later, so choosing by the highest ID would give the wrong name.
    EXPECT_EQ(steps.text(1, "ManName"), "李四");
    EXPECT_EQ(steps.text(2, "ManName"), "op2");
    // Stock 3, 0, 10 for a need of 2: 1, 0, 10; bound to the first batch.
    EXPECT_EQ(stock(), (QList<double>{1, 0, 10}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c AND cldCode = 'BATCH-1'", {{":c", codes[0]}}), 1);
    // The first task is full and closed; the second untouched.
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
    EXPECT_EQ(count("SELECT finish FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", second}}), 0);

    // The second product: stock 1, 0, 10 for 2 -> 0, 0, 9; the next task counts.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(pass(line[i], codes[1]).kind, SaveResult::Kind::Saved);
    // The one piece left in the first batch is taken, the empty second batch is passed over, and
    // the third gives the other piece.
    EXPECT_EQ(stock(), (QList<double>{0, 0, 9}));
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", second}}), 1);
}

TEST_P(CheckInTest, ShortStockIsSavedAndReportedAfterTheCommit) {
    // The after list is the stock once the second station has saved, and bound is the number of
    // batches tied to the product, which is the number of batches that gave something.
    struct Row { QList<double> stock; int need; QList<double> after; bool shortWarning; int bound; };
    // In the first row a need of 5 takes 3 from the first batch and 2 from the third, which leaves
    // 0, 0, 8 and binds two batches. In the second row the stock is 3 in all: both batches are
    // emptied, the product is 2 short, and the step is still saved, with a warning.
    const Row rows[] = {
        {{3, 0, 10}, 5, {0, 0, 8}, false, 2},
        {{2, 1}, 5, {0, 0}, true, 2},
        {{}, 5, {}, false, 0},  // no stock row: nothing, no message
        {{5}, 0, {5}, false, 0},  // a line of quantity 0 takes nothing and binds no batch
    };
    for (const Row& row : rows) {
        // A new database for each row, so that stock and bindings of an earlier row cannot count,
        // and the update below reaches this row's material line alone.
        test::TestDatabase fresh(GetParam());
        // The material line is made with a quantity of at least 1 and then gets the row's real
        // need. That way the last row tests a line that exists with quantity 0, not a missing
        // line.
        const test::Factory f = test::Factory::build(fresh.db(), {.steps = 2, .autoNeed = std::max(row.need, 1), .stock = row.stock});
        db::exec(fresh.db(), "UPDATE tabProFileSub SET Number = :n", {{":n", row.need}});
        const QStringList codes = f.registerProducts(fresh.db(), "SN", 1);
        // Does the work of station() on the row's own database. Siblings and user are left unset,
        // as this test looks at material only.
        auto make = [&](int i) {
            StationSetup s;
            const RouteLoad load = LoadStationRoute(fresh.db(), f.line, QString::number(f.stations[i]));
            s.lineId = f.line;
            s.stationId = QString::number(f.stations[i]);
            s.step = load.step;
            const StationProduct p = LoadProduct(fresh.db(), f.line, s.stationId, s.step);
            s.product = p.product;
            s.materials = p.materials;
            return CheckIn(fresh.db(), s);
        };
        CheckIn a = make(0), b = make(1);
        ASSERT_EQ(a.scan(codes[0]).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(a.save("0001").kind, SaveResult::Kind::Saved);
        ASSERT_EQ(b.scan(codes[0]).kind, ScanResult::Kind::Accepted);
        // The material is drawn by this second save.
        const SaveResult r = b.save("0001");
        ASSERT_EQ(r.kind, SaveResult::Kind::Saved);
        EXPECT_EQ(r.warnings.contains("工位料不足"), row.shortWarning);
        const db::ResultSet s = db::query(fresh.db(), "SELECT SNumber FROM tabWorkshopDuct ORDER BY ID");
        QList<double> after;
        for (int i = 0; i < s.size(); ++i) after << s.number(i, "SNumber");
        EXPECT_EQ(after, row.after);
        EXPECT_EQ(db::scalar(fresh.db(), "SELECT COUNT(*) FROM tabCodeRelation").toInt(), row.bound) << row.need;
    }
}

TEST_P(CheckInTest, RefusedScansKeepNothing) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 4});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) VALUES ('PK0001', :p, 2)", {{":p", f.product}});
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) VALUES ('OT0001', :p, 1)", {{":p", f.otherProduct}});
    CheckIn first = station(f, 0), second = station(f, 1);
    // The row points to its station because a station object has state: what one scan keeps would
    // be seen by the next save on the same object.
    struct Row { CheckIn* at; const char* code; ScanResult::Kind kind; const char* message; };
    const Row rows[] = {
        {&first, "", ScanResult::Kind::Ignored, ""},
        {&first, "Save", ScanResult::Kind::Ignored, ""},
        {&first, "NOPE", ScanResult::Kind::Unknown, "商品条码没有登记"},
        {&first, "PK0001", ScanResult::Kind::Unknown, "商品条码没有登记"},  // a packing code is no product
        {&first, "OT0001", ScanResult::Kind::OtherProduct, "不是本产品条码"},
        {&second, "SN0001", ScanResult::Kind::Refused, "正确工位是: G1"},
    };
    // Every refused or ignored code must leave the station without a barcode. The save that
    // follows proves it from outside: a pass code then has nothing to act on.
    for (const Row& r : rows) {
        const ScanResult s = r.at->scan(QString::fromUtf8(r.code));
        EXPECT_EQ(s.kind, r.kind) << r.code;
        EXPECT_EQ(s.message, QString::fromUtf8(r.message)) << r.code;
        EXPECT_TRUE(r.at->keptBarcode().isEmpty()) << r.code;
        // "0001" after a refusal saves nothing.
        EXPECT_EQ(r.at->save("0001").kind, SaveResult::Kind::NoBarcode) << r.code;
    }
    // An empty routing code is answered with Nothing even when no barcode is kept, so pressing
    // Enter on an empty field does not ask for a scan.
    EXPECT_EQ(second.save("").kind, SaveResult::Kind::Nothing);
    ASSERT_EQ(first.scan(codes[0]).kind, ScanResult::Kind::Accepted);
    // An unknown routing code leaves the barcode kept. The two saves further down rely on this, as
    // they follow without a new scan.
    EXPECT_EQ(first.save("R999").kind, SaveResult::Kind::BadRouting);
    // A routing code whose next step is 0 leads nowhere: refused before the
    // new product's record is made.
    db::exec(t.db(), "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                     "VALUES ('R900', '无处', '无处', '', 0, 0)");
    const SaveResult nowhere = first.save("R900");
    EXPECT_EQ(nowhere.kind, SaveResult::Kind::BadRouting);
    EXPECT_EQ(nowhere.message, checkin_text::noNextStation);
    // Both tables are checked, because a record without steps would be left behind if the routing
    // code were judged after the product's record was made.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 0);
    // Saved at the first station, the second names it as upstream.
    EXPECT_EQ(GetCodeBringId(t.db(), codes[0]), "");
    ASSERT_EQ(first.save("0001").kind, SaveResult::Kind::Saved);
    EXPECT_EQ(GetCodeBringId(t.db(), codes[0]), QString::number(count("SELECT MAX(ID) FROM tabCodeBring")));
    const ScanResult up = second.scan(codes[0]);
    ASSERT_EQ(up.kind, ScanResult::Kind::Accepted);
    // An ASSERT, since the next lines read through this value and it may be empty.
    ASSERT_TRUE(up.upstream);
    EXPECT_EQ(up.upstream->workTxt, "G1(工序1)");
    EXPECT_EQ(up.upstream->manName, "op1");
    // The same code at the first station again: the step is done, so the answer names the station
    // that is due now.
    EXPECT_EQ(first.scan(codes[0]).message, "正确工位是: G2(工序2)");
}

TEST_P(CheckInTest, DoubleSaveAndTwoPcsSaveOnce) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 4});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    // Two service objects for one station, as on two PCs. Both scans are accepted before either
    // one saves, so the scan's verdict is out of date for the second save.
    CheckIn pc1 = station(f, 0), pc2 = station(f, 0);
    ASSERT_EQ(pc1.scan(codes[0]).kind, ScanResult::Kind::Accepted);
    ASSERT_EQ(pc2.scan(codes[0]).kind, ScanResult::Kind::Accepted);
    EXPECT_EQ(pc1.save("0001").kind, SaveResult::Kind::Saved);
    const SaveResult late = pc2.save("0001");
    // The save checks the route position again in the database. Relying on the scan alone would
    // write the first step twice.
    EXPECT_EQ(late.kind, SaveResult::Kind::Refused);
    EXPECT_EQ(late.message, "正确工位是: G2(工序2)");
    // The refused PC keeps the barcode until the next scan: another routing
    // code meets the same re-check, not a request for a scan.
    EXPECT_EQ(pc2.keptBarcode(), codes[0]);
    EXPECT_EQ(pc2.save(f.routingFail).kind, SaveResult::Kind::Refused);
    // A successful save clears the kept barcode, so the second Enter finds none and no second row
    // is written.
    EXPECT_EQ(pc1.save("0001").kind, SaveResult::Kind::NoBarcode);  // a double Enter
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
}

TEST_P(CheckInTest, OnlyAPassAtTheLastStationFinishes) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    const qint64 task = f.addTask(t.db(), 3);
    CheckIn a = station(f, 0), b = station(f, 1);
    ASSERT_EQ(pass(a, codes[0]).kind, SaveResult::Kind::Saved);
    // A save with a failing routing code is a success as a save: the step is recorded, but the
    // product is not finished and the task does not count it.
    const SaveResult fail = pass(b, codes[0], f.routingFail);
    ASSERT_EQ(fail.kind, SaveResult::Kind::Saved);
    EXPECT_FALSE(fail.finished);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring"), 0);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 0);
    // The routing code sent it back to the first station.
    ASSERT_EQ(pass(a, codes[0]).kind, SaveResult::Kind::Saved);
    // The product goes through both stations a second time, and the task must rise by one in
    // total, not once for each visit to the last station.
    const SaveResult ok = pass(b, codes[0]);
    EXPECT_TRUE(ok.finished);
    EXPECT_TRUE(ok.counted);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
}

TEST_P(CheckInTest, NoOpenTaskFinishesWithoutACountAndTheCloseSpansAllLines) {
    // With one step the first station is also the last, so a single save creates the record and
    // finishes it.
    const test::Factory f = test::Factory::build(t.db(), {.steps = 1});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    // A full task of another line, not yet closed, and no task of this line.
    db::exec(t.db(), "INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, finish, GrupNum) VALUES (:p, 2, 2, 0, :l)",
             {{":p", f.otherProduct}, {":l", f.line + 9}});
    CheckIn only = station(f, 0);
    const SaveResult r = pass(only, codes[0]);
    ASSERT_EQ(r.kind, SaveResult::Kind::Saved);
    EXPECT_TRUE(r.finished);
    // Finishing and counting are reported apart: without an open task on this line the product is
    // still finished, and only the count is missing.
    EXPECT_FALSE(r.counted);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring"), 1);
    // The other line's task had 2 of 2 done and was still open. This save closes it, so the
    // closing of full tasks must not be limited to the station's own line.
    EXPECT_EQ(count("SELECT finish FROM tabCurTask"), 1);
}

TEST_P(CheckInTest, ARoutingCodeToTheNextStationSendsItOn) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 3});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    db::exec(t.db(), "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                     "VALUES ('R902', '让步', '轻微划痕', '转向下一工位', -1, 0)");
    // The new routing code has toWorkID -1, which stands for whatever step follows the station
    // where it is scanned.
    CheckIn a = station(f, 0), b = station(f, 1);
    ASSERT_EQ(pass(a, codes[0], "R902").kind, SaveResult::Kind::Saved);
    const db::ResultSet st = db::query(t.db(), "SELECT ToworkID, ToWork, iState, Remark FROM tabCodeBringSub");
    ASSERT_EQ(st.size(), 1);
    // The -1 is replaced by the real step before the row is written, and the stored station text
    // is that step's name instead of the routing code's own wording. State and remark are taken
    // from the routing code as they are.
    EXPECT_EQ(st.integer(0, "ToworkID"), f.steps[1]);
    EXPECT_EQ(st.text(0, "ToWork"), "G2(工序2)");
    EXPECT_EQ(st.integer(0, "iState"), 0);
    EXPECT_EQ(st.text(0, "Remark"), "轻微划痕");
    EXPECT_EQ(b.scan(codes[0]).kind, ScanResult::Kind::Accepted);
}

TEST_P(CheckInTest, ASteplessRecordIsANewProductAndKept) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    db::exec(t.db(), "INSERT INTO tabCodeBring (CrtCode, DuctID, iType, GroupNo) VALUES (:c, :p, 0, :l)",
             {{":c", codes[0]}, {":p", f.product}, {":l", f.line}});
    CheckIn a = station(f, 0), b = station(f, 1);
    // The record has no step to tell where the product is, so it is due at the first station, and
    // the second must refuse it. The notice comes along with the refusal.
    const ScanResult wrong = b.scan(codes[0]);
    EXPECT_EQ(wrong.kind, ScanResult::Kind::Refused);
    EXPECT_EQ(wrong.notices, QStringList{"该条码的流转记录没有工序，按新产品处理"});
    const ScanResult s = a.scan(codes[0]);
    EXPECT_EQ(s.kind, ScanResult::Kind::Accepted);
    EXPECT_TRUE(s.firstStation);
    ASSERT_EQ(a.save("0001").kind, SaveResult::Kind::Saved);
    // The save adds its step to the record found and does not make a second one for the same code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
}

TEST_P(CheckInTest, AFailingStatementRollsTheWholeStepBack) {
    // The sibling and the material line are there so that the failing save has several tables to
    // undo: steps, bindings, stock and the finished mark.
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2, .sibling = true, .autoNeed = 1, .stock = {5}});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    CheckIn a = station(f, 0), b = station(f, 1);
    ASSERT_EQ(pass(a, codes[0]).kind, SaveResult::Kind::Saved);
    // The task table is gone: the last station's count fails.
    db::exec(t.db(), "ALTER TABLE tabCurTask RENAME TO tabCurTaskGone");
    ASSERT_EQ(b.scan(codes[0]).kind, ScanResult::Kind::Accepted);
    const SaveResult r = b.save("0001");
    EXPECT_EQ(r.kind, SaveResult::Kind::Failed);
    EXPECT_TRUE(r.message.startsWith("保存失败"));
    // The one row left is the first station's, which was committed before the table went away.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 0);
    // The stock is back at 5, though a completed save at this station would have taken one piece.
    EXPECT_EQ(count("SELECT SNumber FROM tabWorkshopDuct"), 5);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring"), 0);
    // The barcode stays kept: the operator may save again once it is mended.
    db::exec(t.db(), "ALTER TABLE tabCurTaskGone RENAME TO tabCurTask");
    // No new scan comes before this save, so it succeeds only if the failure left the barcode in
    // place.
    EXPECT_EQ(b.save("0001").kind, SaveResult::Kind::Saved);
    // The first station's step, then the sibling's and the second station's own, both written by
    // the repeated save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 3);
}

TEST_P(CheckInTest, EachProductIsBoundToTheBatchesItsQuantityCameFrom) {
    // Stock 1, 0, 4 for a need of 2: the first product takes one from
    // BATCH-1 and one from BATCH-3; the next ones take BATCH-3 alone, long
    // after BATCH-1 is used up (its row stays at 0).
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2, .autoNeed = 2, .stock = {1, 0, 4}});
    const QStringList codes = f.registerProducts(t.db(), "SN", 3);
    CheckIn a = station(f, 0), b = station(f, 1);
    // The need of 2 takes the stock from 1, 0, 4 to 0, 0, 3, then to 0, 0, 1, and last to 0, 0, 0
    // with one piece lacking. Even the short product must be saved.
    for (const QString& code : codes) {
        ASSERT_EQ(pass(a, code).kind, SaveResult::Kind::Saved);
        ASSERT_EQ(pass(b, code).kind, SaveResult::Kind::Saved);
    }
    // The batches a product is bound to, sorted by name so that the order of the inserts does not
    // matter.
    auto batches = [&](const QString& code) {
        const db::ResultSet r = db::query(
            t.db(), "SELECT cldCode FROM tabCodeRelation WHERE ptCode = :c ORDER BY cldCode", {{":c", code}});
        QStringList out;
        for (int i = 0; i < r.size(); ++i) out << r.text(i, 0);
        return out;
    };
    EXPECT_EQ(batches(codes[0]), (QStringList{"BATCH-1", "BATCH-3"}));
    EXPECT_EQ(batches(codes[1]), QStringList{"BATCH-3"});
    // The third found one left in BATCH-3: bound to it, and short.
    EXPECT_EQ(batches(codes[2]), QStringList{"BATCH-3"});
    EXPECT_EQ(stock(), (QList<double>{0, 0, 0}));
}

TEST_P(CheckInTest, ACodeOfTheNewlyScheduledProductSaysTheStationMustStartAgain) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    CheckIn a = station(f, 0);
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) VALUES ('OT0001', :p, 1)", {{":p", f.otherProduct}});
    // The same code is scanned before and after the schedule changes, so the two messages differ
    // by the schedule alone.
    const ScanResult before = a.scan("OT0001");
    EXPECT_EQ(before.kind, ScanResult::Kind::OtherProduct);
    EXPECT_EQ(before.message, "不是本产品条码");
    // The schedule now names the other product for this line.
    db::exec(t.db(), "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) "
                     "VALUES ('2026-12-18 08:00:00', '0', :l, '', :p)",
             {{":l", f.line}, {":p", f.otherProduct}});
    // The station object is the old one, still set up for the first product. The longer message
    // can therefore come only from a look at the current schedule during the scan.
    const ScanResult after = a.scan("OT0001");
    EXPECT_EQ(after.kind, ScanResult::Kind::OtherProduct);
    EXPECT_EQ(after.message, "不是本产品条码：本线的排产已改为本产品，请重新启动本工位（P002）");
    EXPECT_TRUE(a.keptBarcode().isEmpty());
}

TEST_P(CheckInTest, NoSaveStrandsAProductAndNoRefusalNamesAnEmptyStation) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    // One product for each case: the first finishes by a routing code, the second stays at the
    // last station through several refusals, and the third has its record damaged.
    const QStringList codes = f.registerProducts(t.db(), "SN", 3);
    const qint64 task = f.addTask(t.db(), 5);
    db::exec(t.db(), "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                     "VALUES ('R902', '让步', '轻微划痕', '转向下一工位', -1, 0)");
    // A routing code that sends the product to a step of another product's route.
    const qint64 foreignStep = db::scalar(
        t.db(), "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, proworkID) "
                "VALUES (:p, 10, 'X1', '别的', 0, 0, 1, 2, :s) RETURNING ID",
        {{":p", f.otherProduct}, {":s", f.stations[0]}}).toLongLong();
    // The target step exists and even lies at a station of this line. What makes it wrong is that
    // it belongs to another product's route, so a check that the step exists would let it through.
    db::exec(t.db(), "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                     "VALUES ('R903', '错', '错', 'X1(别的)', :to, 0)", {{":to", foreignStep}});
    CheckIn a = station(f, 0), b = station(f, 1);

    // "转向下一工位" at the last station finishes the product as a pass does.
    ASSERT_EQ(pass(a, codes[0]).kind, SaveResult::Kind::Saved);
    // At the last station no step follows for the -1 to mean. Writing it as a plain move would
    // leave the product without a next station, so it must finish and be counted.
    const SaveResult onward = pass(b, codes[0], "R902");
    ASSERT_EQ(onward.kind, SaveResult::Kind::Saved) << onward.message.toStdString();
    EXPECT_TRUE(onward.finished);
    EXPECT_TRUE(onward.counted);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE CrtCode = :c", {{":c", codes[0]}}), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
    // Scanned again, it is named finished, not "正确工位是: " with nothing.
    EXPECT_EQ(a.scan(codes[0]).message, "该产品已完工，不能再过站");
    EXPECT_EQ(b.scan(codes[0]).message, "该产品已完工，不能再过站");

    // A code to another product's step is refused; the barcode stays kept.
    ASSERT_EQ(pass(a, codes[1]).kind, SaveResult::Kind::Saved);
    ASSERT_EQ(b.scan(codes[1]).kind, ScanResult::Kind::Accepted);
    // The refusal names the target from the routing code's own text, which tells the operator
    // which code is wrong.
    const SaveResult off = b.save("R903");
    EXPECT_EQ(off.kind, SaveResult::Kind::BadRouting);
    EXPECT_EQ(off.message, "工艺条码指向的工位不在本产品的工艺路线上: X1(别的)");
    EXPECT_EQ(b.keptBarcode(), codes[1]);
    // So is a code to a step deleted since, and nothing of either is saved.
    db::exec(t.db(), "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                     "VALUES ('R904', '删', '删', 'X9(已删)', 999999, 0)");
    // The barcode is still kept from the scan before R903, so this save reaches the check of the
    // routing code.
    EXPECT_EQ(b.save("R904").kind, SaveResult::Kind::BadRouting);
    EXPECT_EQ(b.keptBarcode(), codes[1]);
    // One row, written by the first station: neither refused save has added a step.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub s JOIN tabCodeBring r ON r.ID = s.pID WHERE r.CrtCode = :c",
                    {{":c", codes[1]}}),
              1);

    // A station with nothing after it that is not the last: its pass is refused.
    db::exec(t.db(), "UPDATE tabWorkFlow SET isEnd = 0 WHERE ID = :id", {{":id", f.steps[1]}});
    // A new station object is needed here, because b was loaded while the step was still marked as
    // the end of the route.
    CheckIn dead = station(f, 1);
    // The dead end does not stop the scan; the refusal comes with the save, before anything is
    // written.
    ASSERT_EQ(dead.scan(codes[1]).kind, ScanResult::Kind::Accepted);
    const SaveResult stranded = dead.save("0001");
    EXPECT_EQ(stranded.kind, SaveResult::Kind::BadRouting);
    EXPECT_EQ(stranded.message, "本工位之后没有下一工位，保存后产品将无法继续流转，本次没有保存，请检查工艺路线！");
    // The one row at this step is the first product's, from its finish above. The second product
    // has added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE WorkID = :w", {{":w", f.steps[1]}}), 1);

    // A record already stranded (no next station) is named as such at every station.
    ASSERT_EQ(pass(a, codes[2]).kind, SaveResult::Kind::Saved);
    // Clears the next station in the latest step of the third product, the row marked isEnd, to
    // make a record that no station would accept.
    db::exec(t.db(), "UPDATE tabCodeBringSub SET ToworkID = 0, ToWork = '' WHERE isEnd = 1 AND pID = "
                     "(SELECT ID FROM tabCodeBring WHERE CrtCode = :c)", {{":c", codes[2]}});
    // Both stations must give the same answer. A message built from the missing next station would
    // name an empty one.
    for (CheckIn* at : {&a, &b}) {
        const ScanResult s = at->scan(codes[2]);
        EXPECT_EQ(s.kind, ScanResult::Kind::Refused);
        EXPECT_EQ(s.message, "该产品的流转记录没有下一工位，请与管理员联系。最后工序: G1(工序1)");
    }
}

}  // namespace

// A parameterized suite runs only once it is instantiated. This supplies the engine names that
// GetParam() passes to the test database.
MES_INSTANTIATE_ENGINES(CheckInTest);

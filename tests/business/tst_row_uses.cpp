// One table of uses behind every delete: the client register and the
// partner list refuse the same partner for the same use; a route step stays
// while a process file line, a routing code or a product's step names it,
// and the refusal names the file. A delete on one PC and a save naming the
// same row on another never both go through (many rounds on each engine).
#include "action.h"
#include "client_store.h"
#include "dbtab_store.h"
#include "edit_rules.h"
#include "material_service.h"
#include "save_delete_race.h"
#include "product_store.h"
#include "profile_store.h"
#include "sql.h"
#include "step_store.h"
#include "task_store.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mes;

namespace {

// Runs delete and save functions against a real database, once for each engine name that the
// fixture receives as its parameter. The first two tests insert one row naming the target, expect
// the delete to be refused with an exact reason, remove that row and finally expect the same
// delete to pass. The last test describes races as a table of lambdas and hands them to a shared
// runner, which pairs a save with a delete of the row it names. Every test builds its own
// TestDatabase, so fixed IDs in one test cannot clash with those in another.
class RowUses : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    // Must stay below t, because members are initialised in declaration order and this reference
    // is taken from t. The member shares its name with the namespace; db:: still finds the
    // namespace, since only namespaces and types are looked up before a double colon.
    db::Database& db = t.db();
    // A value that is null or not a number converts to 0, so an expected count of 0 cannot tell
    // such a result from a real zero.
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(db, sql, p).toLongLong(); }
};

// Each row names partner 11 once; both deletes refuse it for that use.
TEST_P(RowUses, BothPartnerDeletesRefuseTheSameUses) {
    // The ID is given by hand because the inserts below write 11 literally.
    db::exec(db, "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (11, 'C11', '西湖电子', 0)");
    struct Case {
        // The name of the use as users read it; it is put into both expected refusals, so it has
        // to match the wording of the uses exactly.
        const char* what;
        const char* insert;  // names partner 11
        const char* remove;
    } const cases[] = {
        {"不合格品单", "INSERT INTO tabErrDuct (OrderNo, Clientid) VALUES ('E1', 11)", "DELETE FROM tabErrDuct"},
        {"出入库单", "INSERT INTO TovicStore (wholeNO, ClientID) VALUES (1, 11)", "DELETE FROM TovicStore"},
        {"采购入库单", "INSERT INTO tabComeIn (ComeInNo, SupplyID) VALUES ('CG-1', 11)", "DELETE FROM tabComeIn"},
        {"维修入库单", "INSERT INTO tabRepairComein (ClientID) VALUES (11)", "DELETE FROM tabRepairComein"},
        {"维修出库单", "INSERT INTO tabRepairOut (ClientID) VALUES (11)", "DELETE FROM tabRepairOut"},
        {"条码登记", "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag, ClientNo) VALUES ('B1', 1, 1, 11)",
         "DELETE FROM tabCrtCode"},
    };
    // Just one use exists at a time: remove empties the whole table before the next case, so a
    // refusal can come only from the row inserted in this round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::exec(db, c.insert);
        const registers::ClientDelete inRegister = registers::deleteClients(db, {11});
        EXPECT_EQ(inRegister.deleted, 0);
        // The register takes several IDs, so its text must say which partner is meant: the first
        // case expects C11 西湖电子（不合格品单） somewhere in it. The list deletes a single row, and its
        // whole sentence is compared.
        EXPECT_TRUE(inRegister.refusal.contains(QString("C11 西湖电子（%1）").arg(c.what)))
            << inRegister.refusal.toStdString();
        // The first number picks the list: 8 reaches tabClient here, as 20 reaches tabWorkFlow and
        // 11 TabWorkProcedure in the tests below.
        const dbtab::DeleteResult inList = dbtab::deleteListRow(db, 8, 11);
        EXPECT_FALSE(inList.deleted);
        EXPECT_EQ(inList.refusal, QString("该单位已用于%1，不能删除！").arg(c.what));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient WHERE ID = 11"), 1);
        db::exec(db, c.remove);
    }
    // With all the uses gone the same call deletes the partner, which shows that nothing else in
    // the setup was holding it.
    EXPECT_EQ(registers::deleteClients(db, {11}).deleted, 1);
}

TEST_P(RowUses, ARouteStepStaysWhileAnythingNamesIt) {
    db::exec(db, "INSERT INTO tabProduct (ID, ProductNO, ProductName) VALUES (1, 'P1', '电表'), (2, 'M1', '外壳')");
    db::exec(db, "INSERT INTO TabWorkProcedure (ID, WorkName) VALUES (1, '装配一')");
    // Step 8 is there so that a product's step can name 7 in one column only: the pair 8, 7 tests
    // ToworkID alone and the pair 7, 8 tests WorkID alone.
    db::exec(db, "INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, proworkID) VALUES "
                 "(7, 1, 1, '装配一', '装配', 1), (8, 1, 2, '装配一', '复检', 1)");
    db::exec(db, "INSERT INTO tabProFile (ID, ProfileNO, DuctID, AuditFlag) VALUES (3, 'GY-001', 1, 1)");
    // Parent of the tabCodeBringSub rows, which point to it through pID = 5. No case removes it,
    // so it is still there after the loop.
    db::exec(db, "INSERT INTO tabCodeBring (ID, CrtCode, DuctID) VALUES (5, 'DEMO0001', 1)");
    struct Case {
        const char* use;
        const char* insert;  // names step 7
        // Compared in full, including the number of the document that holds the step: GY-001, R900
        // or DEMO0001.
        const char* refusal;
        const char* remove;
    } const cases[] = {
        {"a material line of an audited process file",
         "INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto) VALUES (3, 7, 2, 1, 1)",
         "该工序已用于工艺文件 GY-001，不能删除！", "DELETE FROM tabProFileSub"},
        {"a routing code that turns to it",
         "INSERT INTO tabRouting (RoutNo, Routname, toWorkID) VALUES ('R900', '返修', 7)",
         "该工序已用于工艺条码 R900，不能删除！", "DELETE FROM tabRouting"},
        {"a product waiting for it",
         "INSERT INTO tabCodeBringSub (pID, WorkID, ToworkID, isEnd) VALUES (5, 8, 7, 1)",
         "该工序已用于随工单 DEMO0001，不能删除！", "DELETE FROM tabCodeBringSub"},
        {"a product's step saved at it",
         "INSERT INTO tabCodeBringSub (pID, WorkID, ToworkID, isEnd) VALUES (5, 7, 8, 1)",
         "该工序已用于随工单 DEMO0001，不能删除！", "DELETE FROM tabCodeBringSub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        db::exec(db, c.insert);
        const dbtab::DeleteResult r = dbtab::deleteListRow(db, 20, 7);
        EXPECT_FALSE(r.deleted);
        EXPECT_EQ(r.refusal, QString(c.refusal));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabWorkFlow WHERE ID = 7"), 1);
        db::exec(db, c.remove);
    }
    // The product's own delete reads the same table.
    EXPECT_TRUE(registers::deleteProducts(db, {1}).refusal.contains("P1 电表（生产流转记录）"));
    // The tabCodeBring row left over names product 1 but no step, so it blocks the product's
    // delete above and not this one.
    const dbtab::DeleteResult free = dbtab::deleteListRow(db, 20, 7);
    EXPECT_TRUE(free.deleted) << free.refusal.toStdString();
}

// One kind of race: a fresh row of the kind each round, one PC saving a
// row that names it while another deletes it.
// Issue 45: a delete read the uses, then a save on another PC committed a
// row naming it, then the delete went through; the saved row named nothing.
TEST_P(RowUses, ADeleteAndASaveNamingTheRowNeverBothPass) {
    // Lets the engine choose the key and reads it back from the same statement. INSERT must add
    // one row and end where RETURNING can follow.
    auto id = [&](const char* insert) { return db::scalar(db, QString(insert) + " RETURNING ID").toLongLong(); };
    const qint64 meter = id("INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('P1', '电表')");
    const qint64 shell = id("INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('M1', '外壳')");
    const qint64 station = id("INSERT INTO TabWorkProcedure (WorkName, workFlag) VALUES ('装配一', 1)");
    const qint64 line = id("INSERT INTO tabLine (ID, lineName) VALUES (1, '一线')");
    const QDate day(2026, 12, 18);
    // Each entry gives, in order: how to make the row, how to save something naming it, how to
    // delete it and report why not, a query for rows naming it, and the refusal a late save gets.
    // The lambdas use the connection passed in as d, never the fixture's db, so that save and
    // delete can run on different connections. Keys are captured by copy.
    const test::SaveDeleteRace races[] = {
        {"route step named by a process file line",
         [=](db::Database& d, int r) {
             // The order follows the round, so r = 0 gives position 1 and r = 1 gives position 2;
             // steps of different rounds do not share a place in the route.
             return db::scalar(d,
                               "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, proworkID) "
                               "VALUES (:p, :o, '装配一', '装配', :s) RETURNING ID",
                               {{":p", meter}, {":o", r + 1}, {":s", station}})
                 .toLongLong();
         },
         [=](db::Database& d, qint64 id, int r) {
             production::ProcessFileHead h;
             h.profileNo = QString("GY-%1").arg(r);
             h.productId = meter;
             production::ProcessFileDraft draft;
             production::MaterSub line;
             // The step under race is named by the line, not by the head, so the save has to check
             // the lines of the draft too.
             line.workId = id;
             line.ductId = shell;
             line.number = 1;
             draft.add(line);
             // ASSERT_EQ returns from this lambda only. Any result but Done fails the test, so a
             // save that lost the race cannot report it through the return value.
             ASSERT_EQ(production::saveFile(d, h, draft), production::FileResult::Done);
         },
         [](db::Database& d, qint64 id, QString* why) {
             const dbtab::DeleteResult r = dbtab::deleteListRow(d, 20, id);
             *why = r.refusal;
             return r.deleted;
         },
         "SELECT COUNT(*) FROM tabProFileSub WHERE WorkID = :id", "所选工序已被其他电脑删除，不能保存！"},
        {"partner named by a defective-goods bill",
         [](db::Database& d, int r) {
             return db::scalar(
                        d, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES (:n, '乙工厂', 1) RETURNING ID",
                        {{":n", QString("S%1").arg(r)}})
                 .toLongLong();
         },
         [=](db::Database& d, qint64 id, int r) {
             dbtab::EditState state;
             // Values go in as text under the names of the edit fields; the partner under race is
             // the one in cobClient.id, while the product stays the same in every round.
             dbtab::saveRecord(d, dbtab::kErrBill,
                               {{"deptDuct.id", QString::number(meter)},
                                {"cobClient.id", QString::number(id)},
                                {"edtNo", QString("J-%1").arg(r)},
                                {"ComeNum", "1"},
                                {"errnum", "0"}},
                               state, day);
         },
         [](db::Database& d, qint64 id, QString* why) {
             const dbtab::DeleteResult r = dbtab::deleteListRow(d, 8, id);
             *why = r.refusal;
             return r.deleted;
         },
         "SELECT COUNT(*) FROM tabErrDuct WHERE Clientid = :id", "所选往来单位已被其他电脑删除，不能保存！"},
        {"product named by a task",
         [](db::Database& d, int r) {
             return db::scalar(d, "INSERT INTO tabProduct (ProductNO, ProductName) VALUES (:n, '水表') RETURNING ID",
                               {{":n", QString("W%1").arg(r)}})
                 .toLongLong();
         },
         [=](db::Database& d, qint64 id, int) {
             schedule::TaskRecord t;
             // The fresh product is the only part of the task that can vanish; line was made once
             // before the races and is deleted by none of them.
             t.productId = id;
             t.planned = 5;
             t.issued = t.due = "2026-12-18";
             t.lineId = line;
             ASSERT_EQ(schedule::saveTask(d, t), schedule::TaskSave::Saved);
         },
         [](db::Database& d, qint64 id, QString* why) {
             const registers::ProductDelete r = registers::deleteProducts(d, {id});
             *why = r.refusal;
             // This delete returns a count, not a flag. With one ID in the list, 1 means the
             // delete won and 0 that it was refused.
             return r.deleted > 0;
         },
         "SELECT COUNT(*) FROM tabCurTask WHERE DuctId = :id", "所选商品已被其他电脑删除，不能保存！"},
        {"station named by a route step",
         [](db::Database& d, int r) {
             return db::scalar(d, "INSERT INTO TabWorkProcedure (WorkName, workFlag) VALUES (:n, 1) RETURNING ID",
                               {{":n", QString("工位%1").arg(r)}})
                 .toLongLong();
         },
         [=](db::Database& d, qint64 id, int) {
             schedule::StepRecord s;
             s.productId = meter;
             // Only the station is new in each round. The product and the order 9 repeat, so the
             // delete competes for the station and not for the route.
             s.stationId = id;
             s.orderId = 9;
             ASSERT_EQ(schedule::saveStep(d, s), schedule::StepSave::Saved);
         },
         [](db::Database& d, qint64 id, QString* why) {
             const dbtab::DeleteResult r = dbtab::deleteListRow(d, 11, id);
             *why = r.refusal;
             return r.deleted;
         },
         "SELECT COUNT(*) FROM tabWorkFlow WHERE proworkID = :id", "所选工位已被其他电脑删除，不能保存！"},
        {"station named by a loading",
         [](db::Database& d, int r) {
             // The prefix differs from the one in the race before, which works on the same table:
             // round 3 makes 上料3 here and 工位3 there.
             return db::scalar(d, "INSERT INTO TabWorkProcedure (WorkName, workFlag) VALUES (:n, 1) RETURNING ID",
                               {{":n", QString("上料%1").arg(r)}})
                 .toLongLong();
         },
         [=](db::Database& d, qint64 id, int r) {
             production::LoadRow row;
             // The loading row is filled with int while keys are read as qint64, so these casts
             // hold only as long as the keys fit in an int.
             row.stationId = int(id);
             row.materialId = int(shell);
             row.load = 1;
             row.batch = QString("LOT%1").arg(r);
             // This save answers with a text, and an empty one means it went through; any message
             // fails the round here.
             ASSERT_EQ(production::saveLoading(d, int(line), int(meter), {row}, "Admin"), QString());
         },
         [](db::Database& d, qint64 id, QString* why) {
             const dbtab::DeleteResult r = dbtab::deleteListRow(d, 11, id);
             *why = r.refusal;
             return r.deleted;
         },
         "SELECT COUNT(*) FROM tabWorkshopDuct WHERE ProWorkID = :id", "所选工位已被其他电脑删除，不能保存！"},
    };
    test::runSaveDeleteRaces(t, db, races, 60);
}

// Supplies the strings GetParam() returns. A TEST_P added to this fixture runs on the same engines
// without further registration.
MES_INSTANTIATE_ENGINES(RowUses);

}  // namespace

// One table of uses behind every delete: the client register and the
// partner list refuse the same partner for the same use; a route step stays
// while a process file line, a routing code or a product's step names it,
// and the refusal names the file.
#include "client_store.h"
#include "dbtab_store.h"
#include "product_store.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;

namespace {

class RowUses : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    db::Database& db = t.db();
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(db, sql, p).toLongLong(); }
};

// Each row names partner 11 once; both deletes refuse it for that use.
TEST_P(RowUses, BothPartnerDeletesRefuseTheSameUses) {
    db::exec(db, "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (11, 'C11', '西湖电子', 0)");
    struct Case {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::exec(db, c.insert);
        const registers::ClientDelete inRegister = registers::deleteClients(db, {11});
        EXPECT_EQ(inRegister.deleted, 0);
        EXPECT_TRUE(inRegister.refusal.contains(QString("C11 西湖电子（%1）").arg(c.what)))
            << inRegister.refusal.toStdString();
        const dbtab::DeleteResult inList = dbtab::deleteListRow(db, 8, 11);
        EXPECT_FALSE(inList.deleted);
        EXPECT_EQ(inList.refusal, QString("该单位已用于%1，不能删除！").arg(c.what));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient WHERE ID = 11"), 1);
        db::exec(db, c.remove);
    }
    EXPECT_EQ(registers::deleteClients(db, {11}).deleted, 1);
}

TEST_P(RowUses, ARouteStepStaysWhileAnythingNamesIt) {
    db::exec(db, "INSERT INTO tabProduct (ID, ProductNO, ProductName) VALUES (1, 'P1', '电表'), (2, 'M1', '外壳')");
    db::exec(db, "INSERT INTO TabWorkProcedure (ID, WorkName) VALUES (1, '装配一')");
    db::exec(db, "INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, proworkID) VALUES "
                 "(7, 1, 1, '装配一', '装配', 1), (8, 1, 2, '装配一', '复检', 1)");
    db::exec(db, "INSERT INTO tabProFile (ID, ProfileNO, DuctID, AuditFlag) VALUES (3, 'GY-001', 1, 1)");
    db::exec(db, "INSERT INTO tabCodeBring (ID, CrtCode, DuctID) VALUES (5, 'DEMO0001', 1)");
    struct Case {
        const char* use;
        const char* insert;  // names step 7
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
    const dbtab::DeleteResult free = dbtab::deleteListRow(db, 20, 7);
    EXPECT_TRUE(free.deleted) << free.refusal.toStdString();
}

MES_INSTANTIATE_ENGINES(RowUses);

}  // namespace

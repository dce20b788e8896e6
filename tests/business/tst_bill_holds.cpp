// A bill or a registration that names a product, a partner or a line holds
// it against another PC's delete until it is saved, on every engine: of a
// delete on one PC and a save naming the same row on another (many rounds),
// exactly one goes through; a save that came second is told in words and
// writes nothing, a delete that came second finds the use. Store in- and
// out-bills, purchase receipts, after-sales receipts, repair records,
// barcode registration and the shift schedule.
#include "action.h"
#include "after_sales_store.h"
#include "crt_code_service.h"
#include "dbtab_store.h"
#include "line_store.h"
#include "save_delete_race.h"
#include "product_store.h"
#include "receipt_service.h"
#include "repair_record_store.h"
#include "shift_store.h"
#include "sql.h"
#include "store_bill.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace mes;

namespace {

// The words a save has to give when the delete came first. Each race names the one that fits the
// kind of row it deletes.
const char* const kProductGone = "所选商品已被其他电脑删除，不能保存！";
const char* const kPartnerGone = "所选往来单位已被其他电脑删除，不能保存！";
const char* const kLineGone = "所选流水线已被其他电脑删除，不能保存！";

// Holds the database in which the races run. The reference db is taken from t and must stay
// declared after it.
class BillHolds : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    db::Database& db = t.db();
    // Adds the RETURNING clause itself, so the statement passed in must be a bare INSERT without a
    // closing semicolon.
    qint64 id(const QString& insert, const db::Params& p = {}) {
        return db::scalar(db, insert + QStringLiteral(" RETURNING ID"), p).toLongLong();
    }
};

// Fresh numbers across the races of a test (only PC 0 makes rows).
int g_serial = 0;

// Makes the row for one round. The round number is ignored, because several races use this
// function and would repeat it; the serial gives W1, W2 and so on across all of them.
qint64 newProduct(db::Database& d, int) {
    return db::scalar(d,
                      "INSERT INTO tabProduct (ProductNO, ProductName, DuctClass) VALUES (:n, '水表', '成品') "
                      "RETURNING ID",
                      {{":n", QString("W%1").arg(++g_serial)}})
        .toLongLong();
}
// The second argument is the partner's CSFlag, not a round number as in newProduct. The races
// therefore wrap this function in a lambda that passes 0 for a client or 1 for a supplier.
qint64 newPartner(db::Database& d, int csFlag) {
    // Raised once and then read twice, so number and name carry the same serial, such as H7 and
    // 华北7.
    ++g_serial;
    return db::scalar(d, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES (:n, :m, :f) RETURNING ID",
                      {{":n", QString("H%1").arg(g_serial)}, {":m", QString("华北%1").arg(g_serial)}, {":f", csFlag}})
        .toLongLong();
}
// Brings the list delete into the form a race needs: true when the row went, and the refusal's
// words in why.
bool deleteProduct(db::Database& d, qint64 id, QString* why) {
    const registers::ProductDelete r = registers::deleteProducts(d, {id});
    *why = r.refusal;
    // Only one ID is passed in, so a count above zero means that this row was deleted.
    return r.deleted > 0;
}
// Has the same form as deleteProduct, so the two are interchangeable as the delete of a race.
bool deletePartner(db::Database& d, qint64 id, QString* why) {
    const dbtab::DeleteResult r = dbtab::deleteListRow(d, 8, id);
    *why = r.refusal;
    return r.deleted;
}

// Issue 45 item 8's shape at the bills: a delete read the uses, a save on
// another PC committed a row naming the row, then the delete went through.
TEST_P(BillHolds, ADeleteAndASaveNamingTheRowNeverBothPass) {
    // The meter, the supplier and the client stay in place through all races. They fill the other
    // fields of a bill, so that the raced row is the only one that can vanish under it.
    const qint64 meter = id("INSERT INTO tabProduct (ProductNO, ProductName, DuctClass) VALUES ('P1', '电表', '成品')");
    const qint64 supplier = id("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES ('S1', '甲工厂', 1)");
    const qint64 client = id("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES ('C1', '乙电力', 0)");
    // The repair record below names this barcode, which belongs to the lasting meter; its line
    // alone names the raced product.
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('R1', '2026-12-01', :p, 1)",
             {{":p", meter}});
    const QDate day(2026, 12, 18);
    // Saves a one-line store bill on the connection it is given. The connection is a parameter
    // because the save has to run on its own PC's connection, not on the fixture's. Partner and
    // product are both parameters, so one race can put the raced row in the header and another in
    // the line.
    const auto storeBill = [=](stores::BillKind kind, qint64 partner, qint64 product, db::Database& d) {
        stores::StoreBillRepo repo(d, kind);
        // The number is proposed afresh in each round and handed to save twice, as the bill's
        // number and as the proposal it came from.
        const QString proposal = repo.proposeBillNo(day);
        stores::StoreHeader h;
        h.billNo = proposal;
        h.date = day;
        h.place = "成品库";
        h.clientId = partner;
        h.billType = "采购";
        stores::StoreLine l;
        l.productId = product;
        l.quantity = 1;
        bills::BillLines<stores::StoreLine> lines;
        lines.add(l);
        repo.save(h, lines, true, proposal);
    };
    // Each entry gives, in this order, a title, the maker of the row, the save that names it, the
    // delete, a query counting the rows that name it, and the words for a save that came too late.
    // The query has to look at the very column the save fills, or a bill left pointing at a
    // deleted row would go unnoticed.
    const test::SaveDeleteRace races[] = {
        {"store in-bill naming a product", newProduct,
         [=](db::Database& d, qint64 id, int) { storeBill(stores::BillKind::In, supplier, id, d); }, deleteProduct,
         "SELECT COUNT(*) FROM TovicStore WHERE DuctID = :id", kProductGone},
        {"store out-bill naming a client", [](db::Database& d, int) { return newPartner(d, 0); },
         [=](db::Database& d, qint64 id, int) { storeBill(stores::BillKind::Out, id, meter, d); }, deletePartner,
         "SELECT COUNT(*) FROM TovicStore WHERE ClientID = :id", kPartnerGone},
        {"purchase receipt naming a supplier", [](db::Database& d, int) { return newPartner(d, 1); },
         [=](db::Database& d, qint64 id, int r) {
             stores::ReceiptHeader h;
             // The round number keeps the receipt numbers apart, so a save cannot be refused for a
             // number used in an earlier round.
             h.no = QString("CG-%1").arg(r);
             h.date = day;
             h.supplierId = id;
             h.manId = "031001";
             h.placeId = 1;
             h.contract = "SJ-001";
             stores::ReceiptLine l;
             l.productId = meter;
             l.quantity = 1;
             bills::BillLines<stores::ReceiptLine> lines;
             lines.add(l);
             stores::ReceiptService(d).save(h, lines, true);
         },
         deletePartner, "SELECT COUNT(*) FROM tabComeIn WHERE SupplyID = :id", kPartnerGone},
        {"after-sales receipt naming a product", newProduct,
         [=](db::Database& d, qint64 id, int r) {
             // The client is the lasting one; the raced product appears only in the line, which is
             // why the count reads the Sub table.
             repair::ReceiptBill b;
             b.no = QString("WX-%1").arg(r);
             b.clientId = client;
             b.comeDate = b.completeDate = day;
             repair::ReceiptLine l;
             l.productId = id;
             // A barcode of its own for each round: M0, M1 and so on for rounds 0 and 1.
             l.barcode = QString("M%1").arg(r);
             b.lines.add(l);
             repair::AfterSalesStore(d).saveReceipt(b);
         },
         deleteProduct, "SELECT COUNT(*) FROM tabRepairComeinSub WHERE ProductID = :id", kProductGone},
        {"repair record line naming a product", newProduct,
         [=](db::Database& d, qint64 id, int r) {
             repair::RepairRecordBill b;
             b.header.billNo = QString("WXR-%1").arg(r);
             b.header.barcode = "R1";
             b.header.repairType = "维修";
             b.header.date = day;
             b.header.remark = "换主板";
             repair::RepairRecordLine l;
             // The raced product is the component used in the repair, stored in moduleNa, and not
             // the product being repaired.
             l.componentProduct = id;
             l.partQuantity = "1";
             b.lines.add(l);
             repair::RepairRecordStore(d, 0).save(b);
         },
         deleteProduct, "SELECT COUNT(*) FROM tabRepairRecordSub WHERE moduleNa = :id", kProductGone},
        {"barcode registration of a product", newProduct,
         [=](db::Database& d, qint64 id, int r) {
             // The lambda returns nothing, as ASSERT_TRUE requires; a failure leaves the lambda
             // and marks the test as failed.
             ASSERT_TRUE(production::CrtCodeService(d).registerExisting(QString("B%1").arg(r), id, day, 1));
         },
         deleteProduct, "SELECT COUNT(*) FROM tabCrtCode WHERE DuctID = :id", kProductGone},
        {"shift schedule of a line",
         [](db::Database& d, int r) {
             return db::scalar(d, "INSERT INTO tabLine (ID, lineName) VALUES (:id, :n) RETURNING ID",
                               {{":id", 100 + r}, {":n", QString("线%1").arg(r)}})
                 .toLongLong();
         },
         [=](db::Database& d, qint64 id, int) {
             // The raced row is the line, so the product in the schedule is the lasting meter.
             production::saveSchedule(d, id, meter, "一车间", {{0, QString()}});
         },
         [](db::Database& d, qint64 id, QString* why) {
             *why = production::deleteLine(d, id);
             // deleteLine gives only the refusal's words, so empty words are what tells that the
             // line was deleted.
             return why->isEmpty();
         },
         "SELECT COUNT(*) FROM tabSetWrkGrp WHERE GroupNo = :id", kLineGone},
    };
    // All entries run on the one database, which is why makers and bill numbers must not repeat a
    // value from an earlier race or round.
    test::runSaveDeleteRaces(t, db, races, 40);
}

MES_INSTANTIATE_ENGINES(BillHolds);

}  // namespace

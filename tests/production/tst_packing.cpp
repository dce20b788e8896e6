// Packing and store entry: the service both programs share, and the office
// window "包装入库" offscreen, on every engine.
#include "dialog_capture.h"
#include "label_recorder.h"
#include "card_dialog.h"
#include "packing_service.h"
#include "putup_window.h"
#include "qt_print.h"

#include "barcode_text.h"
#include "db_error.h"
#include "dialogs.h"
#include "pc_rounds.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

using namespace mes;
using namespace mes::packing;

namespace {

class Packing : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    db::Database& db = t.db();
    int line1 = 0, line2 = 0, product = 0;
    test::DialogCapture capture{Dialogs::Answer::Yes};

    void SetUp() override {
        line1 = id("INSERT INTO tabLine (LineNum, lineName) VALUES (1, '一号线')");
        line2 = id("INSERT INTO tabLine (LineNum, lineName) VALUES (2, '二号线')");
        product = id("INSERT INTO tabProduct (ProductNO, ProductName, BarCode) VALUES ('P001', '智能电表', '12345')");
    }

    int id(const char* sql, const db::Params& p = {}) {
        return static_cast<int>(db::scalar(db, QString::fromUtf8(sql) + " RETURNING ID", p).toLongLong());
    }
    void registerCode(const QString& code, int kind = 1) {
        db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :p, :k)",
                 {{":c", code}, {":p", product}, {":k", kind}});
    }
    // A route record of CODE made on LINE; FINISHED when the route's last
    // station finished (and counted) it.
    void record(const QString& code, int line, bool finished) {
        db::exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, iType, GroupNo) VALUES (:c, :p, :t, :g)",
                 {{":c", code}, {":p", product}, {":t", finished ? 1 : 0}, {":g", line}});
    }
    qint64 task(int line, int planned) {
        return id("INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, finish, GrupNum) VALUES (:p, :n, 0, 0, :l)",
                  {{":p", product}, {":n", planned}, {":l", line}});
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(db, sql, p).toLongLong(); }
    // The first line of each message shown since the last call.
    QString takeShown() {
        QStringList firsts;
        for (const QString& text : capture.texts) firsts << text.section(QLatin1Char('\n'), 0, 0);
        capture.clear();
        return firsts.join('|');
    }
};

TEST_P(Packing, ScannedCodesAreTrimmedAndListedOnce) {
    registerCode("SN1");
    PackingService office(db, officePlace(), line1);
    PackingService station(db, stationPlace(line2, " 7"), line2);
    EXPECT_EQ(station.place(), "2/7");
    const auto info = office.lookup(" SN1\t");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, 1);
    EXPECT_EQ(info->productNo, "P001");
    EXPECT_FALSE(office.lookup("SN2"));
    EXPECT_EQ(office.addEntry("SN1", *info), Listing::Added);
    EXPECT_EQ(office.addEntry("SN1 ", *info), Listing::Listed);
    EXPECT_EQ(station.addEntry("SN1", *info), Listing::Listed);
    EXPECT_EQ(office.standing("SN1\r"), Standing::Listed);
    EXPECT_EQ(office.list().size(), 1);
    EXPECT_EQ(office.list()[0].barcode, "SN1");
    EXPECT_TRUE(station.list().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter WHERE length(EnterDate) = 10"), 1);
}

TEST_P(Packing, StoreEntryCountsEachProductOnceOnItsLine) {
    const qint64 t1 = task(line1, 1), t1b = task(line1, 5), t2 = task(line2, 10);
    for (const char* c : {"A", "B", "C", "D"}) registerCode(c);
    record("A", line1, false);
    record("B", line2, false);
    record("C", line1, true);  // counted at the route's last station already
    // D has no route record: it counts on the place's own line (line 2).
    PackingService office(db, officePlace(), line2);
    for (const char* c : {"A", "B", "C", "D"}) ASSERT_EQ(office.addEntry(c, *office.lookup(c)), Listing::Added);
    const StoreOutcome o = office.storeEntry("LOT-1");
    EXPECT_EQ(o.booked.size(), 4);
    EXPECT_EQ(o.counted, 3);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t1}}), 1);
    EXPECT_EQ(count("SELECT finish FROM tabCurTask WHERE ID = :id", {{":id", t1}}), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t1b}}), 0);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t2}}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'LOT-1'"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 0);
    EXPECT_EQ(office.standing("D"), Standing::Stored);
    // E's record names no line: it too counts on the place's own line.
    registerCode("E");
    record("E", 0, false);
    ASSERT_EQ(office.addEntry("E", *office.lookup("E")), Listing::Added);
    EXPECT_EQ(office.storeEntry("LOT-2").counted, 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t2}}), 3);
    // An empty list books nothing and counts nothing; an empty batch is allowed.
    EXPECT_TRUE(office.storeEntry(QString()).booked.isEmpty());
}

TEST_P(Packing, AFailedStoreEntryLeavesNothingCounted) {
    const qint64 t1 = task(line1, 10);
    registerCode("A");
    registerCode("B");
    PackingService office(db, officePlace(), line1);
    ASSERT_EQ(office.addEntry("A", *office.lookup("A")), Listing::Added);
    ASSERT_EQ(office.addEntry("B", *office.lookup("B")), Listing::Added);
    // The route records' table gone for a moment: the booking fails after
    // its first store entry.
    db::exec(db, "ALTER TABLE tabCodeBring RENAME TO tabCodeBringAway");
    EXPECT_THROW(office.storeEntry("LOT-2"), db::DbError);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t1}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), 0);
    EXPECT_EQ(office.list().size(), 2);
    // The station's pack rolls back its packing code too.
    EXPECT_THROW(office.pack(product, "12345"), db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 0);
    db::exec(db, "ALTER TABLE tabCodeBringAway RENAME TO tabCodeBring");
    EXPECT_EQ(office.list().size(), 2);
}

// Issue 43: a listed product that is in store already (booked elsewhere
// after it was listed) never stops a place. Listing it again is refused; a
// store entry and a pack take it off the list with a word, keep its earlier
// entry and count, and book the rest.
TEST_P(Packing, AStoredProductOnTheListLeavesItAndTheRestIsStored) {
    const qint64 t1 = task(line1, 10);
    for (const char* c : {"A", "B", "C", "D"}) registerCode(c);
    PackingService office(db, officePlace(), line1);
    PackingService station(db, stationPlace(line1, "5"), line1);
    ASSERT_EQ(office.addEntry("A", *office.lookup("A")), Listing::Added);
    ASSERT_EQ(office.addEntry("B", *office.lookup("B")), Listing::Added);
    ASSERT_EQ(station.addEntry("C", *station.lookup("C")), Listing::Added);
    ASSERT_EQ(station.addEntry("D", *station.lookup("D")), Listing::Added);
    for (const char* c : {"B", "C"})
        db::exec(db, "INSERT INTO tabProEnter (BarCode, FCode) VALUES (:b, 'OLD')", {{":b", QString(c)}});
    db::exec(db, "DELETE FROM tempEnter WHERE barcode = 'A'");
    EXPECT_EQ(office.addEntry("B ", *office.lookup("B")), Listing::Stored);
    ASSERT_EQ(office.addEntry("A", *office.lookup("A")), Listing::Added);

    const StoreOutcome entry = office.storeEntry("LOT-3");
    EXPECT_EQ(entry.booked, QStringList{"A"});
    EXPECT_EQ(entry.dropped, QStringList{"B"});
    EXPECT_EQ(entry.counted, 1);
    StoreOutcome packed;
    const QString code = station.pack(product, "12345", &packed);
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(packed.booked, QStringList{"D"});
    EXPECT_EQ(packed.dropped, QStringList{"C"});
    EXPECT_TRUE(office.list().isEmpty());
    EXPECT_TRUE(station.list().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'OLD'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'LOT-3'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = :c", {{":c", code}}), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t1}}), 2);

    // A list of stored products only: they leave it, and no package is made.
    ASSERT_EQ(station.addEntry("E", CodeInfo{product, "P001", "智能电表", 1}), Listing::Added);
    db::exec(db, "INSERT INTO tabProEnter (BarCode, FCode) VALUES ('E', 'OLD')");
    StoreOutcome none;
    EXPECT_TRUE(station.pack(product, "12345", &none).isEmpty());
    EXPECT_EQ(none.dropped, QStringList{"E"});
    EXPECT_TRUE(station.list().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 1);
}

TEST_P(Packing, RefillingAPackageKeepsItsBindings) {
    registerCode("PK", 2);
    for (const char* c : {"A", "B", "C"}) registerCode(c);
    db::exec(db, "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('PK', 'A')");
    db::exec(db, "INSERT INTO tabProEnter (BarCode, FCode) VALUES ('A', 'OLD')");
    PackingService office(db, officePlace(), line1);
    EXPECT_EQ(office.packageContents("PK"), QStringList{"A"});
    EXPECT_EQ(office.savePackage("PK", {"A", "B", " C"}), QStringList{"A"});
    EXPECT_EQ(office.packageContents("PK"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(office.savePackage("PK", {"A", "B", "C"}), QStringList{"A"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation2"), 3);
    const QList<ListRow> rows = office.list();
    ASSERT_EQ(rows.size(), 2);
    // Taking a product off the list takes it out of its package too.
    office.removeEntry(rows[0].id);
    EXPECT_EQ(office.packageContents("PK"), (QStringList{"A", "C"}));
    EXPECT_EQ(office.list().size(), 1);
}

// Codes that a refill passes over are not bound: not one stored under
// another package, nor one listed at another place (alone or in another
// package), nor one packed in another package; no product is in two.
TEST_P(Packing, ARefillBindsOnlyWhatItLists) {
    for (const char* c : {"PK", "OLDPK", "PK2"}) registerCode(c, 2);
    for (const char* c : {"A", "S", "L", "M", "F", "N"}) registerCode(c);
    PackingService office(db, officePlace(), line1);
    PackingService station(db, stationPlace(line2, "5"), line2);
    ASSERT_TRUE(office.savePackage("PK", {"A"}).isEmpty());               // A: listed here, in PK
    db::exec(db, "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('OLDPK', 'S')");
    db::exec(db, "INSERT INTO tabProEnter (BarCode, FCode) VALUES ('S', 'OLDPK')");  // S: stored in OLDPK
    ASSERT_EQ(station.addEntry("L", *station.lookup("L")), Listing::Added);          // L: listed at a station
    ASSERT_TRUE(station.savePackage("PK2", {"M"}).isEmpty());             // M: listed there, in PK2
    db::exec(db, "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('PK2', 'F')");  // F: packed in PK2
    EXPECT_EQ(office.savePackage("PK", {"A", "S", "L", "M", "F", "N"}), QStringList{"S"});
    EXPECT_EQ(office.packageContents("PK"), (QStringList{"A", "N"}));
    QStringList listed;
    for (const ListRow& r : office.list()) listed << r.barcode;
    EXPECT_EQ(listed, (QStringList{"A", "N"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT cldCode FROM tabCodeRelation2 GROUP BY cldCode "
                    "HAVING COUNT(*) > 1) x"), 0);
}

// Two PCs pack one place's list at once, round after round: one pack takes
// the list, the other registers nothing and says so (an empty code). A PC
// whose pack fails goes on to the next round with the other.
TEST_P(Packing, TwoPacksOfOnePlaceRegisterNoEmptyPackage) {
    const int rounds = 30;
    for (int r = 0; r < rounds; ++r) registerCode(QStringLiteral("R%1").arg(r));
    std::atomic<int> codes{0}, empty{0};
    const QStringList errors = test::inRounds(
        t, 2, rounds,
        [&](int r, db::Database& pcDb) {
            PackingService place(pcDb, stationPlace(line1, "5"), line1);
            const QString code = QStringLiteral("R%1").arg(r);
            place.addEntry(code, *place.lookup(code));
        },
        [&](int, int r, db::Database& pcDb) {
            PackingService place(pcDb, stationPlace(line1, "5"), line1);
            StoreOutcome o;
            const QString pack = place.pack(product, "12345", &o);
            if (!pack.isEmpty()) ++codes;
            if (!pack.isEmpty() && o.booked != QStringList{QStringLiteral("R%1").arg(r)}) ++empty;
        });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(codes.load(), rounds);
    EXPECT_EQ(empty.load(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), rounds);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2 AND TmpCode NOT IN (SELECT FCode FROM tabProEnter)"), 0);
}

// An office 入库 that another office PC overtook books nothing and says so.
TEST_P(Packing, AnOvertakenStoreEntrySaysItBookedNothing) {
    for (const char* c : {"SN1", "SN2"}) registerCode(c);
    TfrmPutup a(db, {}), b(db, {});
    a.scanCode("SN1");
    a.scanCode("SN2");
    a.setAskBatch([](QWidget*) -> std::optional<QString> { return QStringLiteral("LOT-A"); });
    // While B asks for its batch number, A books the list.
    b.setAskBatch([&](QWidget*) -> std::optional<QString> {
        EXPECT_TRUE(a.btnEnterClick());
        return QStringLiteral("LOT-B");
    });
    EXPECT_FALSE(b.btnEnterClick());
    EXPECT_EQ(takeShown(), "数据保存保存完毕！|没有产品可以入库！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'LOT-A'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'LOT-B'"), 0);
}

// Issue 43: a listed product that another PC booked meanwhile does not stop
// the office's 入库: it leaves the list with a word, the rest is booked.
TEST_P(Packing, TheOfficeWindowTakesAStoredProductOffItsList) {
    const qint64 t1 = task(line1, 10);
    for (const char* c : {"SN1", "SN2"}) registerCode(c);
    TfrmPutup w(db, {});
    w.scanCode("SN1");
    w.scanCode("SN2");
    db::exec(db, "INSERT INTO tabProEnter (BarCode, FCode) VALUES ('SN2', 'OTHER')");
    w.setAskBatch([](QWidget*) -> std::optional<QString> { return QStringLiteral("LOT-7"); });
    EXPECT_TRUE(w.btnEnterClick());
    EXPECT_EQ(capture.texts.value(0), "以下产品已经入库，已从包装列表中删除：\nSN2");
    EXPECT_EQ(takeShown(), "以下产品已经入库，已从包装列表中删除：|数据保存保存完毕！");
    EXPECT_TRUE(w.packingList().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'LOT-7'"), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t1}}), 1);
}

// A scrapped product is refused by the office packing as the stations
// refuse it: at the scan, and inside the listing when the repair bench
// scrapped it after the scan's check.
TEST_P(Packing, AScrappedProductIsNeitherListedNorStored) {
    for (const char* c : {"SN1", "SN2", "SN3"}) registerCode(c);
    db::exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, iType, GroupNo) VALUES ('SN1', :p, 2, :g)",
             {{":p", product}, {":g", line1}});
    db::exec(db, "UPDATE tabCrtCode SET IsScrap = 1 WHERE TmpCode = 'SN1'");
    TfrmPutup w(db, {});
    w.scanCode("SN1");
    EXPECT_EQ(takeShown(), "该产品已报废，不能再过站");
    EXPECT_TRUE(w.packingList().isEmpty());

    // Scrapped between the scan's check and the listing.
    PackingService office(db, officePlace(), line1);
    const auto info = office.lookup("SN2");
    ASSERT_TRUE(info);
    EXPECT_EQ(office.refusal("SN2"), QString());
    db::exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, iType, GroupNo) VALUES ('SN2', :p, 2, :g)",
             {{":p", product}, {":g", line1}});
    EXPECT_EQ(office.addEntry("SN2", *info), Listing::Scrapped);
    EXPECT_EQ(office.refusal(" SN2"), "该产品已报废，不能再过站");

    w.scanCode("SN3");
    w.setAskBatch([](QWidget*) -> std::optional<QString> { return QStringLiteral("LOT-S"); });
    EXPECT_TRUE(w.btnEnterClick());
    capture.clear();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE BarCode IN ('SN1', 'SN2')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE BarCode = 'SN3'"), 1);
}

TEST_P(Packing, PackingCodesAreFreshAndSkipARegisteredOne) {
    registerCode("A");
    registerCode("B");
    PackingService station(db, stationPlace(line1, "5"), line1);
    PackingService other(db, stationPlace(line2, "5"), line2);
    ASSERT_EQ(station.addEntry("A", *station.lookup("A")), Listing::Added);
    ASSERT_EQ(other.addEntry("B", *other.lookup("B")), Listing::Added);
    // The next serial's code is registered already (a wrapped serial):
    // packing takes the one after it.
    const QDate today = QDate::fromString(
        db::scalar(db, "SELECT substr(" + db.dialect().serverNow() + ", 1, 10)").toString(), Qt::ISODate);
    const qint64 next = count("SELECT MAX(ID) FROM tabCrtCode") + 1;
    const QString taken = productBarcode("BZ", "12345", today, next + 1);
    registerCode(taken, 2);
    StoreOutcome o;
    const QString code = station.pack(product, "12345", &o);
    EXPECT_EQ(code, productBarcode("BZ", "12345", today, next + 2));
    EXPECT_EQ(o.booked, QStringList{"A"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = :c AND iflag = 2 AND ClientNo IS NULL",
                    {{":c", code}}), 1);
    EXPECT_EQ(other.list().size(), 1);  // another place's list is not touched
    EXPECT_TRUE(station.pack(product, "12345").isEmpty());  // nothing left: no code made
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 2);
}

TEST_P(Packing, OfficeWindowScansPackagesAndStores) {
    const qint64 t1 = task(line1, 10);
    for (const char* c : {"SN1", "SN2", "SN3", "SN4"}) registerCode(c);
    registerCode("PK", 2);
    registerCode("MAT", 0);
    bool mayStore = true;
    TfrmPutup w(db, [&] { return mayStore; });
    w.show();
    EXPECT_EQ(w.windowTitle(), "包装入库");
    w.tishiNum->setValue(2);
    w.scanCode("SN1 ");
    w.scanCode("SN1");
    EXPECT_EQ(takeShown(), "");
    EXPECT_EQ(w.packingList().size(), 1);
    w.scanCode("SN2");
    EXPECT_EQ(takeShown(), "数量够2请入库！");
    EXPECT_EQ(w.lblListFooter->text(), "合计: 2 项");
    w.scanCode("NOPE");
    EXPECT_FALSE(w.lblSpeaker->isHidden());
    w.scanCode("MAT");  // shown, nothing written; the list is read and counted again
    EXPECT_EQ(w.packingList().size(), 2);
    EXPECT_EQ(takeShown(), "数量够2请入库！");

    // A package: the dialog refuses listed and non-product codes.
    w.setRunCard([&](assembly::TfrmCard& card) {
        card.scan("SN1");
        card.scan("SN3");
        card.scan("SN3");
        card.scan("MAT");
        card.scan("NOPE");
        EXPECT_EQ(card.codes(), QStringList{"SN3"});
        card.scan("Save");
        return card.result();
    });
    w.scanCode("PK");
    EXPECT_EQ(takeShown(), "该产品已被扫描过了|包装的不是整机|没有生成此条码");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation2 WHERE ptCode = 'PK' AND cldCode = 'SN3'"), 1);
    EXPECT_EQ(w.packingList().size(), 3);

    // Store entry needs the right, then a batch number.
    mayStore = false;
    EXPECT_FALSE(w.btnEnterClick());
    EXPECT_EQ(takeShown(), "您没有被授权使用该功能！");
    mayStore = true;
    // The batch dialog runs through the dialog seam: cancelled, nothing is booked.
    capture.queueDialogOf<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.labelText(), "请录入批号：");
        d.reject();
    });
    EXPECT_FALSE(w.btnEnterClick());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), 0);
    capture.queueDialogOf<QInputDialog>([](QInputDialog& d) {
        d.setTextValue("LOT-9");
        d.accept();
    });
    EXPECT_TRUE(w.btnEnterClick());
    EXPECT_EQ(takeShown(), "数据保存保存完毕！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'LOT-9'"), 3);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", t1}}), 3);
    EXPECT_TRUE(w.packingList().isEmpty());
    w.scanCode("SN1");
    EXPECT_EQ(takeShown(), "该产品已经入库！");
    EXPECT_FALSE(w.btnEnterClick());
    EXPECT_EQ(takeShown(), "没有产品可以入库！");

    // Closing with products listed offers the store entry first.
    w.scanCode("SN4");
    capture.queueDialogOf<QInputDialog>([](QInputDialog& d) {
        d.setTextValue("LOT-9");
        d.accept();
    });
    EXPECT_TRUE(w.close());
    EXPECT_EQ(takeShown(), "有产品未入库，是否入库！|数据保存保存完毕！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), 4);
}

MES_INSTANTIATE_ENGINES(Packing);

}  // namespace

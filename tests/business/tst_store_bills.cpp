// Store bills without a window: numbers, saves by line state, the print
// lock, sold barcodes and their clients, scanned totals against the ERP
// bill, batch codes, and several PCs saving at once.
#include "action.h"
#include "bill_store.h"
#include "db_error.h"
#include "out_bill_rules.h"
#include "pc_rounds.h"
#include "refusal_text.h"
#include "sql.h"
#include "store_bill.h"
#include "store_codes.h"
#include "store_fixture.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

using namespace mes;
using namespace mes::stores;

namespace {

class StoreBills : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::StoreFixture f = test::StoreFixture::build(t.db());
    const QDate day{2024, 1, 5};

    db::Database& db() { return t.db(); }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(db(), sql, p).toLongLong(); }
    QVariant clientOf(const QString& code) {
        return db::scalar(db(), "SELECT ClientNo FROM tabCrtCode WHERE TmpCode = :c", {{":c", code}});
    }
    StoreHeader header(qint64 client, const QString& no) {
        StoreHeader h;
        h.billNo = no;
        h.date = day;
        h.place = "成品库";
        h.clientId = client;
        h.billType = "采购";
        return h;
    }
    // Saves a new bill of KIND with LINES under its proposal; returns its header.
    StoreHeader saveNew(BillKind kind, QList<StoreLine> lines, qint64 client, QString no = {}) {
        StoreBillRepo repo(db(), kind);
        const QString proposal = repo.proposeBillNo(day);
        StoreHeader h = header(client, no.isEmpty() ? proposal : no);
        bills::BillLines<StoreLine> bl;
        for (const StoreLine& l : lines) bl.add(l);
        repo.save(h, bl, true, proposal);
        return h;
    }
    bills::BillLines<StoreLine> loaded(BillKind kind, qint64 wholeNo) {
        bills::BillLines<StoreLine> bl;
        bl.setLoaded(StoreBillRepo(db(), kind).loadByWholeNo(wholeNo)->lines);
        return bl;
    }
};

TEST_P(StoreBills, InBillNumbersKeysAndLineStates) {
    StoreBillRepo repo(db(), BillKind::In);
    EXPECT_EQ(repo.proposeBillNo(day), "RK-20240105-0001");
    const StoreHeader a = saveNew(BillKind::In, {f.line(f.meter, 10, "LOT-A"), f.line(f.shell, 5)}, f.supplier);
    EXPECT_EQ(a.billNo, "RK-20240105-0001");
    EXPECT_EQ(repo.proposeBillNo(day), "RK-20240105-0002") << "a saved new bill raised counter row 1";

    // A typed number raises nothing; a number any store bill has is refused.
    saveNew(BillKind::In, {f.line(f.meter, 1)}, f.supplier, "MY-1");
    EXPECT_EQ(bills::peekCounter(db(), 1), 1);
    saveNew(BillKind::Out, {f.line(f.meter, 1, "SN0001")}, f.client, "SHARED-1");
    try {
        saveNew(BillKind::In, {f.line(f.meter, 1)}, f.supplier, "SHARED-1");
        FAIL() << "a number an out-bill has was taken";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "已有相同入库单号, 请重新输入入库单号。");
    }

    // Reload, change one line, remove one, add one: keys of the kept lines stay.
    const std::optional<StoreBill> b = repo.loadByWholeNo(a.wholeNo);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->lines.size(), 2);
    EXPECT_EQ(b->lines[0].productName, "智能电表");
    EXPECT_EQ(b->lines[0].barcode, "LOT-A");
    const qint64 meterRow = b->lines[0].id;
    bills::BillLines<StoreLine> bl;
    bl.setLoaded(b->lines);
    StoreLine changed = bl.at(0);
    changed.quantity = 12;
    bl.update(0, changed);
    bl.remove(1);
    bl.add(f.line(f.shell, 7, "LOT-C"));
    StoreHeader h = b->header;
    h.place = "原料库";
    repo.save(h, bl, false, {});
    const std::optional<StoreBill> again = repo.loadByWholeNo(a.wholeNo);
    ASSERT_EQ(again->lines.size(), 2);
    EXPECT_EQ(again->lines[0].id, meterRow);
    EXPECT_EQ(again->lines[0].quantity, 12);
    EXPECT_EQ(again->lines[1].barcode, "LOT-C");
    EXPECT_EQ(again->header.place, "原料库") << "the header is on every row";
    EXPECT_EQ(count("SELECT COUNT(DISTINCT PlaceID) FROM TovicStore WHERE wholeNO = :w", {{":w", a.wholeNo}}), 1);

    // Lines of a product deleted since stay on the bill.
    db::exec(db(), "DELETE FROM tabProduct WHERE ID = :id", {{":id", f.shell}});
    EXPECT_EQ(repo.loadByWholeNo(a.wholeNo)->lines.size(), 2);
}

TEST_P(StoreBills, ChecksAndAPrintedBillStays) {
    StoreBillRepo repo(db(), BillKind::In);
    struct Case {
        const char* note;
        QString no;
        qint64 client;
        bool lines;
        const char* message;
    } cases[] = {
        {"no lines", "X1", f.supplier, false, "单据无明细不需要保存!"},
        {"no number", "  ", f.supplier, true, "编号不能为空!"},
        {"no client", "X1", 0, true, "客户不能为空!"},
    };
    for (const Case& c : cases) {
        StoreHeader h = header(c.client, c.no);
        bills::BillLines<StoreLine> bl;
        if (c.lines) bl.add(f.line(f.meter, 1));
        try {
            repo.save(h, bl, true, "RK-x");
            ADD_FAILURE() << c.note;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.message)) << c.note;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 0);

    const StoreHeader a = saveNew(BillKind::In, {f.line(f.meter, 2)}, f.supplier);
    const QList<BatchLabel> labels = prepareBatchLabels(db(), a.wholeNo, QDateTime(day, QTime(9, 0)));
    countLabelPrint(db(), a.wholeNo);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].code.size(), 19);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = :c AND iflag = 0 AND ClientNo = :s",
                    {{":c", labels[0].code}, {":s", f.supplier}}), 1);
    // A reprint carries the same codes and registers nothing new.
    const QList<BatchLabel> reprint = prepareBatchLabels(db(), a.wholeNo, QDateTime(day, QTime(10, 0)));
    EXPECT_EQ(reprint[0].code, labels[0].code);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 0"), 1);

    StoreHeader h = repo.loadByWholeNo(a.wholeNo)->header;
    EXPECT_EQ(h.printCount, 1);
    bills::BillLines<StoreLine> bl = loaded(BillKind::In, a.wholeNo);
    EXPECT_THROW(repo.save(h, bl, false, {}), Refusal) << "a printed bill is not saved over";
    EXPECT_THROW(repo.remove(a.wholeNo), Refusal);
    EXPECT_EQ(repo.loadByWholeNo(a.wholeNo)->header.printCount, 1) << "isSend is kept";
}

TEST_P(StoreBills, SoldBarcodesCarryTheirClientOnce) {
    StoreBillRepo repo(db(), BillKind::Out);
    EXPECT_EQ(repo.proposeBillNo(day), "CK-20240105-0001");
    const StoreHeader a =
        saveNew(BillKind::Out, {f.line(f.meter, 1, "SN0001"), f.line(f.meter, 1, "SN0002")}, f.client);
    EXPECT_EQ(clientOf("SN0001").toLongLong(), f.client);
    EXPECT_EQ(clientOf("SN0002").toLongLong(), f.client);
    const std::optional<StoreBill> b = repo.loadByWholeNo(a.wholeNo);
    EXPECT_EQ(b->lines[0].quantity, 1);
    EXPECT_EQ(b->lines[0].price, 120) << "quantity and price come back in their own fields";
    EXPECT_EQ(b->lines[0].amount, 120);

    // A barcode sold once cannot be sold again; a scrapped one not at all.
    for (const char* code : {"SN0001", "SN0009"}) {
        try {
            saveNew(BillKind::Out, {f.line(f.meter, 1, QString::fromLatin1(code))}, f.supplier);
            ADD_FAILURE() << code;
        } catch (const Refusal& r) {
            EXPECT_TRUE(r.text().contains(QString::fromLatin1(code))) << r.text().toStdString();
        }
    }
    EXPECT_EQ(clientOf("SN0001").toLongLong(), f.client) << "the refused sale changed no client";

    // A line removed gives its barcode back; deleting the bill gives back the rest.
    bills::BillLines<StoreLine> bl = loaded(BillKind::Out, a.wholeNo);
    bl.remove(1);
    StoreHeader h = b->header;
    repo.save(h, bl, false, {});
    EXPECT_TRUE(clientOf("SN0002").isNull());
    EXPECT_EQ(clientOf("SN0001").toLongLong(), f.client);
    repo.remove(a.wholeNo);
    EXPECT_TRUE(clientOf("SN0001").isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 0);
    // Now it can be sold again.
    saveNew(BillKind::Out, {f.line(f.meter, 1, "SN0001")}, f.supplier);
    EXPECT_EQ(clientOf("SN0001").toLongLong(), f.supplier);
}

TEST_P(StoreBills, ScannedCodesGiveTheirLines) {
    const QList<StoreLine> one = linesOfBarcode(db(), " SN0002 ");
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].productNo, "M100");
    EXPECT_EQ(one[0].price, 120);
    EXPECT_EQ(one[0].barcode, "SN0002");
    const QList<StoreLine> packed = linesOfBarcode(db(), "PK0001");
    ASSERT_EQ(packed.size(), 2);
    EXPECT_EQ(packed[0].barcode, "SN0003") << "packed products in code order";
    EXPECT_EQ(packed[1].barcode, "SN0004");
    EXPECT_THROW(linesOfBarcode(db(), "NOPE"), Refusal);
}

TEST_P(StoreBills, PcsSavingAtOnceKeepBillsNumbersAndSellEachBarcodeOnce) {
    constexpr int kPcs = 6, kBills = 5;
    const qint64 supplier = f.supplier, meter = f.meter;
    const QDate d = day;
    const QStringList errors = test::onEveryPc(t, kPcs, [&](int, db::Database& pcDb) {
        for (int i = 0; i < kBills; ++i) {
            StoreBillRepo repo(pcDb, BillKind::In);
            const QString proposal = repo.proposeBillNo(d);  // every PC may see the same proposal
            StoreHeader h;
            h.billNo = proposal;
            h.date = d;
            h.clientId = supplier;
            bills::BillLines<StoreLine> bl;
            StoreLine l;
            l.productId = meter;
            l.quantity = 1;
            bl.add(l);
            repo.save(h, bl, true, proposal);
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(DISTINCT wholeNO) FROM TovicStore"), kPcs * kBills);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT billNO) FROM TovicStore"), kPcs * kBills);
    EXPECT_EQ(bills::peekCounter(db(), 1), kPcs * kBills);

    // Every PC tries to sell SN0003: one sale stands, the others are refused.
    const qint64 client = f.client;
    std::atomic<int> sold{0}, refused{0};
    const QStringList sellErrors = test::onEveryPc(t, kPcs, [&](int pc, db::Database& pcDb) {
        StoreBillRepo repo(pcDb, BillKind::Out);
        StoreHeader h;
        h.billNo = QString("CK-PC%1").arg(pc);
        h.date = d;
        h.clientId = client;
        bills::BillLines<StoreLine> bl;
        StoreLine l;
        l.productId = meter;
        l.quantity = 1;
        l.barcode = "SN0003";
        bl.add(l);
        try {
            repo.save(h, bl, true, {});
            ++sold;
        } catch (const Refusal&) {
            ++refused;
        }
    });
    ASSERT_TRUE(sellErrors.isEmpty()) << sellErrors.join('\n').toStdString();
    EXPECT_EQ(sold.load(), 1);
    EXPECT_EQ(refused.load(), kPcs - 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE BarCode = 'SN0003'"), 1);
}

// PCs that loaded one bill each save a header of their own: the first
// stands, every later one is refused as a line conflict is, and writes nothing.
// Many rounds, a bill each, all PCs saving at once: a missing lock shows in
// every run.
TEST_P(StoreBills, AHeaderChangedByAnotherPcIsNotOverwritten) {
    constexpr int kPcs = 4, kRounds = 30;
    std::vector<StoreHeader> heads;
    std::vector<QList<StoreBill>> copies(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        heads.push_back(saveNew(BillKind::In, {f.line(f.meter, 2)}, f.supplier));
        for (int pc = 0; pc < kPcs; ++pc)
            copies[round] << *StoreBillRepo(db(), BillKind::In).loadByWholeNo(heads.back().wholeNo);
    }
    std::array<std::atomic<int>, kRounds> savedIn{}, refusedIn{};
    const QStringList errors = test::inRounds(t, kPcs, kRounds, {}, [&](int pc, int round, db::Database& pcDb) {
        std::atomic<int>&saved = savedIn[round], &refused = refusedIn[round];
        StoreBill b = copies[round][pc];
        b.header.place = QString("库%1").arg(pc);
        bills::BillLines<StoreLine> bl;
        bl.setLoaded(b.lines);
        try {
            StoreBillRepo(pcDb, BillKind::In).save(b.header, bl, false, {});
            ++saved;
        } catch (const Refusal& r) {
            if (r.text() == "该单据已被其他电脑修改或删除") ++refused;
            else throw;
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(savedIn[round].load(), 1) << round;
        EXPECT_EQ(refusedIn[round].load(), kPcs - 1) << round;
        EXPECT_EQ(
            count("SELECT COUNT(DISTINCT PlaceID) FROM TovicStore WHERE wholeNO = :w", {{":w", heads[round].wholeNo}}),
            1)
            << round;
    }
    const StoreHeader& a = heads[0];
    // The header as saved is the one a save is compared with: saving on from it works.
    StoreBill now = *StoreBillRepo(db(), BillKind::In).loadByWholeNo(a.wholeNo);
    bills::BillLines<StoreLine> bl;
    bl.setLoaded(now.lines);
    now.header.man = "王五";
    StoreBillRepo(db(), BillKind::In).save(now.header, bl, false, {});
    now.header.man = "赵六";
    StoreBillRepo(db(), BillKind::In).save(now.header, bl, false, {});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE man = '赵六'"), 1);
}

// Every PC delivers one ERP out-bill (its number) with barcodes of its own:
// one delivery stands, the others are told the ERP bill was taken.
TEST_P(StoreBills, AnErpOutBillIsDeliveredOnce) {
    constexpr int kPcs = 4;
    for (int pc = 0; pc < kPcs; ++pc)
        db::exec(db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2024-01-05', :p, 1)",
                 {{":c", QString("ERPSN%1").arg(pc)}, {":p", f.meter}});
    const qint64 client = f.client, meter = f.meter;
    const QDate d = day;
    std::atomic<int> saved{0}, refused{0};
    const QStringList errors = test::onEveryPc(t, kPcs, [&](int pc, db::Database& pcDb) {
        StoreHeader h;
        // Half of them under the ERP bill's number, half under numbers of
        // their own: the reference alone marks the ERP bill delivered.
        h.billNo = pc % 2 == 0 ? QString("ERP-CK-1") : QString("CK-PC%1").arg(pc);
        h.erpSerial = "C0001";
        h.date = d;
        h.clientId = client;
        bills::BillLines<StoreLine> bl;
        StoreLine l;
        l.productId = meter;
        l.quantity = 1;
        l.barcode = QString("ERPSN%1").arg(pc);
        bl.add(l);
        try {
            StoreBillRepo(pcDb, BillKind::Out).save(h, bl, true, {}, {l});
            ++saved;
        } catch (const Refusal& r) {
            if (r.text() == "该出库单已经引用过!") ++refused;
            else throw;
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(refused.load(), kPcs - 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE ErpSerial = 'C0001'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 1);
}

// 相同签数 is a label run: 0 to 999 copies, a typo beyond is refused.
TEST_P(StoreBills, LabelCountIsBounded) {
    for (const int n : {-1, kMaxLabelCount + 1, 100000000}) {
        StoreLine l = f.line(f.meter, 1);
        l.labelCount = n;
        try {
            saveNew(BillKind::In, {l}, f.supplier);
            ADD_FAILURE() << n;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), "相同签数必须是0到999之间的整数!") << n;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 0);
    StoreLine l = f.line(f.meter, 1);
    l.labelCount = kMaxLabelCount;
    saveNew(BillKind::In, {l}, f.supplier);
    EXPECT_EQ(count("SELECT AllMoney FROM TovicStore"), kMaxLabelCount);
}

// Two PCs load one bill; one changes line 2, the other changes or deletes
// the same line; both save at once, round after round. One save stands,
// the other is refused and writes nothing: the line holds what one PC
// saved, never a mix, and never the later save over the earlier.
TEST_P(StoreBills, ALineChangedByAnotherPcIsNotOverwritten) {
    constexpr int kRounds = 20;
    struct Row {
        const char* note;
        bool secondDeletes;
    } rows[] = {{"both change the line", false}, {"one changes it, the other deletes it", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        for (int round = 0; round < kRounds; ++round) {
            const StoreHeader a = saveNew(BillKind::In, {f.line(f.meter, 7), f.line(f.shell, 7)}, f.supplier);
            const StoreBill copies[2] = {*StoreBillRepo(db(), BillKind::In).loadByWholeNo(a.wholeNo),
                                         *StoreBillRepo(db(), BillKind::In).loadByWholeNo(a.wholeNo)};
            test::SaveRace race;
            const QStringList errors = test::onEveryPc(t, 2, [&](int pc, db::Database& pcDb) {
                StoreBill b = copies[pc];
                bills::BillLines<StoreLine> bl;
                bl.setLoaded(b.lines);
                StoreLine l = bl.at(1);
                if (pc == 1 && r.secondDeletes) {
                    bl.remove(1);
                } else {
                    l.quantity = pc == 0 ? 70 + round : 8;
                    bl.update(1, l);
                }
                race.save(pc, [&] { StoreBillRepo(pcDb, BillKind::In).save(b.header, bl, false, {}); });
            });
            ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            ASSERT_TRUE(race.oneSavedOneRefused()) << "round " << round;
            const StoreBill now = *StoreBillRepo(db(), BillKind::In).loadByWholeNo(a.wholeNo);
            if (race.winner == 1 && r.secondDeletes) {
                ASSERT_EQ(now.lines.size(), 1) << "round " << round;
            } else {
                ASSERT_EQ(now.lines.size(), 2) << "round " << round;
                EXPECT_EQ(now.lines[1].quantity, race.winner == 0 ? 70 + round : 8) << "round " << round;
            }
        }
    }
    // A line the same PC saved is the one its next save is compared with.
    const StoreHeader a = saveNew(BillKind::In, {f.line(f.meter, 7)}, f.supplier);
    StoreBill b = *StoreBillRepo(db(), BillKind::In).loadByWholeNo(a.wholeNo);
    bills::BillLines<StoreLine> bl;
    bl.setLoaded(b.lines);
    for (const double q : {1.0, 2.0}) {
        StoreLine l = bl.at(0);
        l.quantity = q;
        bl.update(0, l);
        StoreBillRepo(db(), BillKind::In).save(b.header, bl, false, {});
    }
    EXPECT_EQ(StoreBillRepo(db(), BillKind::In).loadByWholeNo(a.wholeNo)->lines[0].quantity, 2);
}

// An out-bill keeps the ERP bill it took over: a second take-over of that
// ERP bill is refused whatever number it comes under, the bill's number
// stays, and every save of the bill, loaded or new, holds the ERP bill's
// quantities, also when two PCs each add a line to it at once.
TEST_P(StoreBills, AnErpOutBillIsKeptByItsReferenceAndItsQuantities) {
    for (int i = 0; i < 40; ++i)
        db::exec(db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2024-01-05', :p, 1)",
                 {{":c", QString("E%1").arg(i)}, {":p", f.meter}});
    const auto erpLines = [&](double meters) { return QList<StoreLine>{f.line(f.meter, meters), f.line(f.shell, 1)}; };
    const auto takeOver = [&](const QString& serial, const QString& no, const QList<StoreLine>& lines, double erpMeters,
                              db::Database& on) {
        StoreHeader h = header(f.client, no);
        h.erpSerial = serial;
        bills::BillLines<StoreLine> bl;
        for (const StoreLine& l : lines) bl.add(l);
        StoreBillRepo(on, BillKind::Out).save(h, bl, true, {}, erpLines(erpMeters));
        return h;
    };
    StoreBillRepo repo(db(), BillKind::Out);
    const StoreHeader a = takeOver("C0001", "ERP-CK-1", {f.line(f.meter, 1, "E0")}, 1, db());
    EXPECT_EQ(repo.loadByWholeNo(a.wholeNo)->header.erpSerial, "C0001");
    EXPECT_EQ(repo.loadByErpSerial("C0001")->header.wholeNo, a.wholeNo);

    // Loaded and a line added: two meters on an ERP bill of one.
    StoreBill b = *repo.loadByWholeNo(a.wholeNo);
    bills::BillLines<StoreLine> bl;
    bl.setLoaded(b.lines);
    bl.add(f.line(f.meter, 1, "E1"));
    EXPECT_EQ(test::refusalText([&] { repo.save(b.header, bl, false, {}, erpLines(1)); }),
              "商品:智能电表 扫描数量为:2 与导入出库单数量:1 不一致!");
    // Renumbered: its number is the ERP bill's.
    bl.setLoaded(b.lines);
    StoreHeader renamed = b.header;
    renamed.billNo = "CK-OTHER";
    EXPECT_EQ(test::refusalText([&] { repo.save(renamed, bl, false, {}, erpLines(1)); }),
              "该单据由ERP单据导入，单号不能修改!");
    // Taken over again under another number.
    EXPECT_EQ(test::refusalText([&] { takeOver("C0001", "CK-AGAIN", {f.line(f.meter, 1, "E2")}, 1, db()); }),
              "该出库单已经引用过!");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE ClientNo IS NOT NULL"), 1);

    // Round after round two PCs each add a meter to a loaded bill that
    // delivered the shell of an ERP bill of a shell and a meter: one
    // delivery stands.
    const qint64 client = f.client;
    for (int round = 0; round < 10; ++round) {
        const QString serial = QString("S%1").arg(round);
        const StoreHeader h = takeOver(serial, "ERP-" + serial, {f.line(f.shell, 1)}, 1, db());
        const StoreBill copy = *repo.loadByWholeNo(h.wholeNo);
        std::atomic<int> saved{0}, refused{0};
        const QStringList errors = test::onEveryPc(t, 2, [&](int pc, db::Database& pcDb) {
            StoreBill mine = copy;
            bills::BillLines<StoreLine> lines;
            lines.setLoaded(mine.lines);
            lines.add(f.line(f.meter, 1, QString("E%1").arg(4 + round * 3 + pc)));
            try {
                StoreBillRepo(pcDb, BillKind::Out).save(mine.header, lines, false, {}, erpLines(1));
                ++saved;
            } catch (const Refusal& r) {
                if (!r.text().contains("不一致")) throw;
                ++refused;
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(saved.load(), 1) << "round " << round;
        EXPECT_EQ(refused.load(), 1) << "round " << round;
        EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE ErpSerial = :s", {{":s", serial}}), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE ClientNo = :c AND TmpCode IN (:a, :b)",
                        {{":c", client}, {":a", QString("E%1").arg(4 + round * 3)}, {":b", QString("E%1").arg(5 + round * 3)}}),
                  1);
    }
}

MES_INSTANTIATE_ENGINES(StoreBills);

TEST(ScannedTotals, FollowAddChangeAndRemove) {
    StoreLine a, b, c;
    a.productId = 1, a.productName = "甲", a.quantity = 1;
    b.productId = 1, b.productName = "甲", b.quantity = 2;
    c.productId = 2, c.productName = "乙", c.quantity = 1;
    ScannedTotals t;
    t.add(a);
    t.add(b);
    t.add(c);
    ASSERT_EQ(t.totals().size(), 2);
    EXPECT_EQ(t.totals()[0].quantity, 3);
    StoreLine moved = b;
    moved.productId = 2;
    t.replace(b, moved);  // a change of product moves the quantity
    EXPECT_EQ(t.totals()[0].quantity, 1);
    EXPECT_EQ(t.totals()[1].quantity, 3);
    t.remove(a);
    ASSERT_EQ(t.totals().size(), 1) << "a total of 0 goes";
    EXPECT_EQ(t.totals()[0].productId, 2);
}

TEST(CheckAgainstErp, Cases) {
    auto erp = [](qint64 id, const char* name, double q) {
        StoreLine l;
        l.productId = id;
        l.productName = QString::fromUtf8(name);
        l.quantity = q;
        return l;
    };
    const QList<StoreLine> bill = {erp(1, "电表", 1), erp(1, "电表", 1), erp(2, "外壳", 5)};
    struct Row {
        const char* note;
        QList<ProductTotal> totals;
        const char* expected;  // nullptr: saves
    } rows[] = {
        {"two ERP lines of one product are summed", {{1, "电表", 2}}, nullptr},
        {"a product missing from the ERP bill", {{3, "端子", 1}}, "商品:端子 不存在导入出库单中!"},
        {"a quantity that differs", {{1, "电表", 1}}, "商品:电表 扫描数量为:1 与导入出库单数量:2 不一致!"},
        {"an ERP line without scans is not checked", {{2, "外壳", 5}}, nullptr},
        {"decimals in shortest form", {{2, "外壳", 2.5}}, "商品:外壳 扫描数量为:2.5 与导入出库单数量:5 不一致!"},
    };
    for (const Row& r : rows) {
        const std::optional<QString> got = checkAgainstErp(r.totals, bill);
        if (!r.expected)
            EXPECT_FALSE(got) << r.note;
        else
            EXPECT_EQ(got.value_or(QString()), QString::fromUtf8(r.expected)) << r.note;
    }
    EXPECT_TRUE(checkAgainstErp({{1, "电表", 1}}, {})) << "without an import nothing matches";
}

}  // namespace

// The barcode register service on every engine: product and client lists,
// codes made and registered, custom and existing codes, and eight PCs
// making codes at the same moment.
#include "crtcode_fixture.h"
#include "db_error.h"

#include <QSet>

#include <barrier>
#include <exception>
#include <thread>

namespace {

using mes::production::ClientRow;
using mes::production::CrtCodeService;
using mes::production::MakeRequest;
using mes::production::ProductRow;
using mes::test::CrtCodeTest;

// The item index drives both lookups. Items 3 and 4 share the class 成品 and differ only in register
// kind, 1 against 2, so the class alone cannot tell a packing code from a product code. Both
// arrays hold five entries: raising kKindItems without extending them would read past their ends.
TEST(CrtCodeKinds, ClassAndRegisterKindOfEachItem) {
    const char* classes[] = {"原材料", "组件", "半成品", "成品", "成品"};
    const int kinds[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < mes::production::kKindItems; ++i) {
        EXPECT_EQ(mes::production::productClassOfKind(i), QString::fromUtf8(classes[i])) << i;
        EXPECT_EQ(mes::production::codeKindOfKind(i), kinds[i]) << i;
    }
}

TEST_P(CrtCodeTest, ClientsByName) {
    const QList<ClientRow> c = CrtCodeService(t_.db()).clients();
    // Must be an ASSERT, because the lines below index both rows.
    ASSERT_EQ(c.size(), 2);
    // Both engines must agree on the order of Chinese names; the ids say which.
    QSet<qint64> ids{c[0].id, c[1].id};
    EXPECT_EQ(ids, (QSet<qint64>{clientA, clientB}));
    // Client A may come first or second, so its row is found by id before its number is compared.
    EXPECT_EQ(c[c[0].id == clientA ? 0 : 1].dutiesNo, u"01"_qs);
}

// The rows share one register and run in order, so the serial climbs across kinds: 0001, 0002,
// then 00003 for the material. Reordering them changes the expected codes. The first code splits
// into 01 (client number), 45678 (product code), C, 126 and 0001; 5 May 2008 is day 31+29+31+30+5
// = 126.
TEST_P(CrtCodeTest, MadeCodesAreRegisteredWithTheClientsId) {
    CrtCodeService s(t_.db());
    const ProductRow meter = s.product(meterId), material = s.product(materialId);
    const ClientRow a{clientA, u"北方电力"_qs, u"01"_qs};
    struct Row { int kind; ProductRow product; QString expected; const char* note; };
    const Row rows[] = {
        {1, meter, u"0145678C1260001"_qs, "product code: prefix, product code, year letter, day 126, serial"},
        {2, meter, u"0145678C1260002"_qs, "a packing code has the product layout; the serial rises by one"},
        {0, material, u"000000000123C500003"_qs, "material code: product number less two, year letter, month"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        const QString code = s.makeCode(MakeRequest{r.kind, r.product, a, QDate(2008, 5, 5)});
        EXPECT_EQ(code, r.expected);
        // row() gives date, product id, kind and client id as text; the request's day is stored as
        // midnight.
        EXPECT_EQ(row(code), (QStringList{u"2008-05-05 00:00:00"_qs, QString::number(r.product.id),
                                          QString::number(r.kind), QString::number(clientA)}));
    }
}

TEST_P(CrtCodeTest, NoClientIsNull) {
    CrtCodeService s(t_.db());
    const QString code = s.makeCode(MakeRequest{0, s.product(materialId), ClientRow{}, QDate(2024, 1, 2)});
    // Index 3 is the client column, which row() shows as the text NULL when the request names no
    // client.
    EXPECT_EQ(row(code).value(3), u"NULL"_qs);
}

// One request has a product without a usable code, the other an invalid date. The count afterwards
// proves that neither left a row behind.
TEST_P(CrtCodeTest, RefusedMakesRegisterNothing) {
    CrtCodeService s(t_.db());
    EXPECT_THROW(s.makeCode(MakeRequest{1, s.product(nocodeId), {}, QDate(2024, 1, 2)}), std::invalid_argument);
    EXPECT_THROW(s.makeCode(MakeRequest{0, s.product(materialId), {}, QDate()}), std::invalid_argument);
    EXPECT_EQ(registered(), 0);
}

TEST_P(CrtCodeTest, CustomAndExistingCodesAreRegisteredOnce) {
    CrtCodeService s(t_.db());
    EXPECT_FALSE(s.isRegistered(u"X-1"_qs));
    EXPECT_TRUE(s.registerCustom(u"X-1"_qs, meterId, 2, clientB));
    EXPECT_TRUE(s.isRegistered(u"X-1"_qs));
    const QStringList custom = row(u"X-1"_qs);
    // The date is skipped here because it comes from the clock; only its format can be checked.
    EXPECT_EQ(custom.mid(1), (QStringList{QString::number(meterId), u"2"_qs, QString::number(clientB)}));
    // Server time in the register's one form.
    EXPECT_TRUE(QDateTime::fromString(custom.value(0), u"yyyy-MM-dd HH:mm:ss"_qs).isValid()) << custom.value(0).toStdString();
    // The code text alone decides what a duplicate is: another product, kind or client still gives
    // false, and the first row stays.
    EXPECT_FALSE(s.registerCustom(u"X-1"_qs, materialId, 0, clientA));
    EXPECT_FALSE(s.registerExisting(u"X-1"_qs, materialId, QDate(2024, 3, 4), 0));

    EXPECT_TRUE(s.registerExisting(u"Y-1"_qs, materialId, QDate(2024, 3, 4), 0));
    EXPECT_EQ(row(u"Y-1"_qs), (QStringList{u"2024-03-04 00:00:00"_qs, QString::number(materialId), u"0"_qs, u"NULL"_qs}));
    // Only X-1 and Y-1 count; the two refused calls added nothing.
    EXPECT_EQ(registered(), 2);
}

// Eight PCs make codes of one product on one day at the same moment: every
// code is distinct and registered.
TEST_P(CrtCodeTest, EightPcsMakeCodesAtOnce) {
    constexpr int kPcs = 8;
    // SQLite has one writer; PostgreSQL is the factory's shared server.
    const int perPc = t_.isPostgres() ? 500 : 50;
    // Each thread connects before it waits here, so the slow connection setup does not spread out
    // the makes that should collide.
    std::barrier start(kPcs);
    // Each thread writes only to its own slot of these arrays, so no lock is needed; they are read
    // after the joins.
    QStringList made[kPcs];
    std::exception_ptr failure[kPcs];
    const ProductRow meter = CrtCodeService(t_.db()).product(meterId);
    auto pc = [&](int n) {
        try {
            auto db = t_.connect();
            CrtCodeService s(*db);
            const ClientRow client{clientA, {}, u"01"_qs};
            start.arrive_and_wait();
            // Odd threads ask for packing codes and even ones for product codes. Both kinds use
            // the same layout and serial, so they could clash with each other too.
            for (int i = 0; i < perPc; ++i)
                made[n] << s.makeCode(MakeRequest{n % 2 ? 2 : 1, meter, client, QDate(2024, 5, 6)});
        } catch (...) {
            // An exception leaving a thread function would end the whole process, so it is kept
            // and rethrown on the test's own thread.
            failure[n] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int n = 0; n < kPcs; ++n) threads.emplace_back(pc, n);
    for (auto& t : threads) t.join();
    for (const auto& f : failure) {
        if (!f) continue;
        try { std::rethrow_exception(f); }
        catch (const mes::db::DbError& e) { FAIL() << "DbError: " << e.text().toStdString(); }
        catch (const std::exception& e) { FAIL() << e.what(); }
    }
    QSet<QString> all;
    for (const QStringList& m : made) for (const QString& c : m) all.insert(c);
    // A set drops repeats, so the full size, 400 on SQLite or 4000 on PostgreSQL, means no two
    // threads were handed the same code. The next two checks ask the same of the table: no extra
    // rows and no repeated text.
    EXPECT_EQ(all.size(), kPcs * perPc);
    EXPECT_EQ(registered(), kPcs * perPc);
    EXPECT_EQ(mes::db::scalar(t_.db(), u"SELECT COUNT(DISTINCT TmpCode) FROM tabCrtCode"_qs).toInt(), kPcs * perPc);
}

MES_INSTANTIATE_ENGINES(CrtCodeTest);

}  // namespace

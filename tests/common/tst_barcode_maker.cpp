// Barcode makers on every engine: serials from the register, and two PCs
// making barcodes at the same moment.
#include "barcode_maker.h"
#include "db_error.h"
#include "procedures.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QSet>

#include <barrier>
#include <exception>
#include <stdexcept>
#include <thread>

namespace {

class BarcodeMaker : public ::testing::TestWithParam<std::string> {
protected:
    // A register row with id ID, as an older system would have left it.
    void registerWithId(qint64 id, const QString& code) {
        mes::db::exec(t_.db(), QStringLiteral(
            "INSERT INTO tabCrtCode (ID, TmpCode, CrtDate, DuctID, iflag) "
            "VALUES (:id, :c, '2008-01-01 00:00:00', 1, 1)"),
            {{":id", id}, {":c", code}});
    }
    mes::test::TestDatabase t_{GetParam()};
};

TEST_P(BarcodeMaker, EmptyRegisterStartsAtOne) {
    EXPECT_EQ(mes::nextCodeSerial5(t_.db()), u"00001"_qs);
    EXPECT_EQ(mes::nextCodeSerial4(t_.db()), u"0002"_qs);  // a reserved serial is never handed out again
}

TEST_P(BarcodeMaker, SerialFollowsTheLargestRegisteredId) {
    struct Row { qint64 lastId; const char* kind; const char* expected; const char* note; };
    const Row rows[] = {
        {41, "material", "000000000123C300042", "the worked example"},
        {6, "product", "0145678C0320007", "the worked example"},
        {123455, "material", "000000000123C323456", "serial keeps its last 5 digits"},
        {123455, "product", "0145678C0323456", "serial keeps its last 4 digits"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        mes::test::TestDatabase t(GetParam());
        mes::db::exec(t.db(), QStringLiteral(
            "INSERT INTO tabCrtCode (ID, TmpCode, CrtDate, DuctID, iflag) "
            "VALUES (:id, 'OLD', '2008-01-01 00:00:00', 1, 1)"), {{":id", row.lastId}});
        const QString code = QLatin1String(row.kind) == QLatin1String("material")
            ? mes::makeMaterialBarcode(t.db(), u"AB123"_qs, QDate(2008, 3, 15))
            : mes::makeProductBarcode(t.db(), u"1"_qs, u"12345678"_qs, QDate(2008, 2, 1));
        EXPECT_EQ(code, QString::fromLatin1(row.expected));
    }
}

TEST_P(BarcodeMaker, InvalidDateTakesNoSerial) {
    EXPECT_THROW(mes::makeMaterialBarcode(t_.db(), u"AB1"_qs, QDate()), std::invalid_argument);
    EXPECT_THROW(mes::makeProductBarcode(t_.db(), u"1"_qs, u"2"_qs, QDate(2008, 1, 1), QDate()),
                 std::invalid_argument);
    EXPECT_EQ(mes::nextCodeSerial5(t_.db()), u"00001"_qs);
}

TEST_P(BarcodeMaker, CodesMadeBeforeRegistrationDiffer) {
    // Two barcodes made before either is registered: the old maker read the
    // same largest id twice.
    registerWithId(9, u"OLD"_qs);
    const QString a = mes::makeProductBarcode(t_.db(), u"1"_qs, u"2"_qs, QDate(2008, 1, 1));
    const QString b = mes::makeProductBarcode(t_.db(), u"1"_qs, u"2"_qs, QDate(2008, 1, 1));
    EXPECT_EQ(a, u"0100002C0010010"_qs);
    EXPECT_EQ(b, u"0100002C0010011"_qs);
}

// Registers every 4-digit serial FROM..TO of product code prefix PREFIX.
void registerSerials(mes::db::Database& db, const QString& prefix, int from, int to) {
    mes::db::exec(db, QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT CAST(:from AS INTEGER) UNION ALL SELECT n + 1 FROM s WHERE n < CAST(:to AS INTEGER)) "
        "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) "
        "SELECT :p || substr(CAST(10000 + n AS TEXT), 2), '2008-01-01 00:00:00', 1, 1 FROM s"),
        {{":from", from}, {":to", to}, {":p", prefix}});
}

TEST_P(BarcodeMaker, WrappedSerialPassesOverRegisteredCodesAndFullPrefixIsRefused) {
    auto& db = t_.db();
    const QDate day(2008, 1, 1);
    const QString prefix = u"0100002C001"_qs;
    // The register's sequence just before the wrap; the serials 9999, 0000
    // and 0001 of this prefix are registered a round before.
    registerSerials(db, prefix, 9999, 9999);
    registerSerials(db, prefix, 0, 1);
    mes::db::exec(db, "UPDATE tabIdSeq SET LastId = 29998 WHERE SeqName = 'tabcrtcode.id'");
    mes::db::exec(db, "INSERT INTO tabIdSeq (SeqName, LastId) VALUES ('tabcrtcode.id', 29998) ON CONFLICT (SeqName) DO NOTHING");
    const QString first = mes::makeProductBarcode(db, u"1"_qs, u"2"_qs, day);
    EXPECT_EQ(first, prefix + u"0002"_qs);
    mes::db::addBarCode(db, "2008-01-01", 1, first, 1, {});
    EXPECT_EQ(mes::makeProductBarcode(db, u"1"_qs, u"2"_qs, day), prefix + u"0003"_qs) << "never back onto a used serial";

    // Another day is another prefix with room; this one fills up.
    registerSerials(db, prefix, 3, 9998);
    try {
        mes::makeProductBarcode(db, u"1"_qs, u"2"_qs, day);
        FAIL() << "a code was made where every serial is used";
    } catch (const mes::SerialsExhausted& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(prefix)) << e.what();
    }
    EXPECT_TRUE(mes::makeProductBarcode(db, u"1"_qs, u"2"_qs, day.addDays(1)).startsWith(u"0100002C002"_qs));
}

TEST_P(BarcodeMaker, TwoPcsAtTheSameMomentNeverShareACode) {
    // Two connections, each on its own thread, make and register barcodes
    // of one product on one day as fast as they can, starting together.
    constexpr int kPerPc = 150;
    std::barrier start(2);
    QStringList made[2];
    std::exception_ptr failure[2];
    auto pc = [&](int n) {
        try {
            auto db = t_.connect();
            start.arrive_and_wait();
            for (int i = 0; i < kPerPc; ++i) {
                const QString code = n == 0
                    ? mes::makeProductBarcode(*db, u"1"_qs, u"12345"_qs, QDate(2024, 5, 6))
                    : mes::makeMaterialBarcode(*db, u"AB12345"_qs, QDate(2024, 5, 6));
                made[n] << code;
                mes::db::addBarCode(*db, u"2024-05-06 08:00:00"_qs, 1, code, n == 0 ? 1 : 0, u"1"_qs);
            }
        } catch (...) {
            failure[n] = std::current_exception();
        }
    };
    std::thread a(pc, 0), b(pc, 1);
    a.join();
    b.join();
    for (const auto& f : failure) {
        if (!f) continue;
        try { std::rethrow_exception(f); }
        catch (const mes::db::DbError& e) { FAIL() << "DbError: " << e.text().toStdString(); }
        catch (const std::exception& e) { FAIL() << e.what(); }
    }
    // Serials of both makers come from one sequence: no two alike.
    QSet<QString> serials;
    for (const QString& c : made[0]) serials.insert(c.right(4));
    for (const QString& c : made[1]) serials.insert(c.right(4));
    EXPECT_EQ(serials.size(), 2 * kPerPc);
    EXPECT_EQ(mes::db::scalar(t_.db(), u"SELECT COUNT(DISTINCT TmpCode) FROM tabCrtCode"_qs).toInt(),
              2 * kPerPc);
}

MES_INSTANTIATE_ENGINES(BarcodeMaker);

}  // namespace

// Barcode replacement on every engine: a component's code inside a product
// and a finished product's own code. Codes are compared trimmed, a
// replacement that would change nothing or merge two histories is refused
// and writes nothing, a done one is logged in the same transaction.
#include "barcode_replacement.h"
#include "repair_fixture.h"
#include "repair_record_store.h"

#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::repair;

namespace {

// Each test starts with one product that has been sent to repair and holds K-OLD and K-OTHER,
// while K-NEW is registered for the same material and sits in no product. That makes K-OLD to
// K-NEW the plain replacement that is allowed, and the other tests change one condition at a time.
class Replacement : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    // Built in the database of t, so it has to be declared after it; the same holds for replace.
    test::RepairLine line = test::RepairLine::build(t.db(), 2, 4);
    BarcodeReplacement replace{t.db()};
    QString product;

    void SetUp() override {
        product = line.codes[0];
        line.sendToRepair(t.db(), product, 0);
        test::RepairLine::bindComponent(t.db(), product, "K-OLD", line.f.material);
        test::RepairLine::bindComponent(t.db(), product, "K-OTHER", line.f.material);
        db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('K-NEW', '2026-12-17', :p, 1)",
                 {{":p", line.f.material}});
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // Gives the words of a refusal, or an empty result when fn goes through, so a replacement that
    // is wrongly accepted fails the comparison with the expected message. Any other exception
    // passes on and fails the test.
    QString refusal(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const RepairRefusal& r) {
            return r.message();
        }
        return {};
    }
};

TEST_P(Replacement, AComponentIsReplacedOnceAndLogged) {
    // The blanks around all three codes are deliberate: the rows checked below are stored without
    // them.
    const ReplacedProduct p = replace.replaceInside(" " + product + " ", "K-OLD ", " K-NEW");
    EXPECT_EQ(p.productNo, "M001");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :p AND cldCode = 'K-NEW'", {{":p", product}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'K-OLD'"), 0);
    // Only the named component is exchanged; its neighbour in the same product keeps its row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'K-OTHER'"), 1);
    // An inside replacement is logged with the product in fuCode and iFlag 1; a finished product's
    // is logged with an empty fuCode and iFlag 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode WHERE fuCode = :p AND oldCode = 'K-OLD' AND newCode = 'K-NEW' "
                    "AND iFlag = 1", {{":p", product}}), 1);
    EXPECT_EQ(BarcodeReplacement::outcome("K-OLD", "K-NEW", true), "将条码K-OLD代替为条码K-NEW成功!");
}

TEST_P(Replacement, RefusedInsideReplacementsWriteNothing) {
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('X-PROD', '2026-12-17', :p, 1)",
             {{":p", line.f.otherProduct}});
    // Puts K-INNER inside K-NEW, so it is in use although its parent is not one of the line's
    // products.
    test::RepairLine::bindComponent(t.db(), "K-NEW", "K-INNER", line.f.material);
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('K-FREE', '2026-12-17', :p, 1)",
             {{":p", line.f.material}});
    struct Case { QString parent, oldCode, newCode, message; };
    // Each row expects the message of one particular check, which also fixes the order of the
    // checks. K-OLD with blanks is answered as the same code, not as a code in use, although it
    // does sit in a product. A code that was never registered gets the same answer as one of
    // another product.
    const Case cases[] = {
        {" ", "K-OLD", "K-NEW", replace_text::parentEmpty},
        {product, "", "K-NEW", replace_text::oldEmpty},
        {product, "K-OLD", "  ", replace_text::newEmpty},
        {product, "K-OLD", "X-PROD", replace_text::otherProduct},
        {product, "K-OLD", "UNREGISTERED", replace_text::otherProduct},
        {product, "K-OLD", " K-OLD ", replace_text::sameCode},
        {product, "K-FREE", "K-NEW", replace_text::notInside},
        {product, "K-OLD", "K-OTHER", replace_text::newInUse},  // already inside a product
        {product, "K-OLD", "K-INNER", replace_text::newInUse},
    };
    // All cases run on the same rows, which works only because a refusal leaves them as they were.
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { replace.replaceInside(c.parent, c.oldCode, c.newCode); }), c.message)
            << c.newCode.toStdString();
    // A code that holds the parent would close a cycle.
    db::exec(t.db(), "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES ('K-FREE', :p)", {{":p", product}});
    // With K-INNER's row gone, K-FREE holding the product is the only relation left of those added
    // in this test.
    db::exec(t.db(), "DELETE FROM tabCodeRelation WHERE cldCode = 'K-INNER'");
    // K-FREE is inside nothing, so this refusal has to come from its role as a parent: the product
    // would contain K-FREE, which contains the product.
    EXPECT_EQ(refusal([&] { replace.replaceInside(product, "K-OLD", "K-FREE"); }), replace_text::newInUse);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'K-OLD'"), 1);
}

TEST_P(Replacement, AFinishedProductMovesWithItsWholeHistory) {
    // A registered code of the line with no component inside, so there is no history for the
    // product's own to be mixed with.
    const QString fresh = line.codes[1];
    // Gives the product a packing relation and an entry row, so that the replacement has more
    // tables to carry over than the component relation.
    db::exec(t.db(), "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('BOX-1', :c)", {{":c", product}});
    db::exec(t.db(), "INSERT INTO tabProEnter (BarCode, FCode) VALUES (:c, 'BOX-1')", {{":c", product}});
    // The row's ID is read before the replacement, so the check below proves that this very row
    // was renamed and not replaced by a new one.
    const qint64 pid = db::scalar(t.db(), "SELECT ID FROM tabCodeBring WHERE CrtCode = :c", {{":c", product}}).toLongLong();
    replace.replaceFinished(product + "  ", " " + fresh);
    EXPECT_EQ(db::scalar(t.db(), "SELECT CrtCode FROM tabCodeBring WHERE ID = :p", {{":p", pid}}).toString(), fresh);
    // The two rows are K-OLD and K-OTHER, bound in SetUp; they now hang under the new code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c", {{":c", fresh}}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation2 WHERE cldCode = :c", {{":c", fresh}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE BarCode = :c", {{":c", fresh}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode WHERE fuCode = '' AND oldCode = :o AND newCode = :n AND iFlag = 2",
                    {{":o", product}, {":n", fresh}}), 1);
    // Nothing may stay behind under the old code, or the history would be split over two codes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c", {{":c", product}}), 0);
}

TEST_P(Replacement, RefusedFinishedReplacementsWriteNothing) {
    line.sendToRepair(t.db(), line.codes[2], 0);  // a code with a route record of its own
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('X-PROD', '2026-12-17', :p, 1)",
             {{":p", line.f.otherProduct}});
    struct Case { QString oldCode, newCode, message; };
    // The cases differ in one point each. The third asks to replace a code of the line that has
    // nothing inside, which is answered as unknown; the last takes codes[2], whose own record
    // would be merged with the product's.
    const Case cases[] = {
        {"", line.codes[1], replace_text::finishedOldEmpty},
        {product, " ", replace_text::finishedNewEmpty},
        {line.codes[1], line.codes[3], replace_text::oldUnknown},  // no component inside
        {product, "UNREGISTERED", replace_text::newUnknown},
        {product, "X-PROD", replace_text::otherProduct},
        {product, " " + product, replace_text::sameCode},
        {product, line.codes[2], replace_text::newInUse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { replace.replaceFinished(c.oldCode, c.newCode); }), c.message) << c.newCode.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode"), 0);
    // The product's route record still carries its old code, so no refused case got as far as
    // renaming it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE CrtCode = :c", {{":c", product}}), 1);
}

}  // namespace

MES_INSTANTIATE_ENGINES(Replacement);

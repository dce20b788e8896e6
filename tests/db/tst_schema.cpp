// The schema on every engine: applied once, kept when it is in place,
// applied again when it changed.
#include "db_error.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::db;

namespace {

class Schema : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    Database& db = t.db();
};

TEST_P(Schema, AppliedSchemaIsLeftAloneAndAChangedOneIsAppliedAgain) {
    exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'L1')");
    exec(db, "DROP VIEW ViewWorkShopDuct");
    applySchema(db);  // same schema: nothing runs, so the view stays gone
    EXPECT_THROW(query(db, "SELECT * FROM ViewWorkShopDuct"), DbError);

    exec(db, "UPDATE tabSchemaInfo SET Digest = 'older'");
    applySchema(db);  // another schema: every statement runs, rows stay
    EXPECT_NO_THROW(query(db, "SELECT * FROM ViewWorkShopDuct"));
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabLine").toInt(), 1);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabSchemaInfo").toInt(), 1);
}

MES_INSTANTIATE_ENGINES(Schema);

}  // namespace

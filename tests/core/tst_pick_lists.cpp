// The client, supplier and staff pick lists the bill windows and the edit
// dialog fill their boxes from: which rows each shows, in which order.
#include "pickers/picker_store.h"
#include "sql.h"
#include "staff/org_store.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;

namespace {

// Each test gets its own fixture, with a database on the engine named by the parameter, and puts
// in a small fixed set of rows. The tests then call the list functions on that connection and
// compare whole results, so a missing row, an extra one or a changed order fails.
class PickLists : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The expected lists name every row, so whatever the tables already hold has to go first.
        db::exec(t.db(), "DELETE FROM tabClient");
        db::exec(t.db(), "DELETE FROM TabMan");
        // ID, name, CSFlag, class; ID 2 is the general client.
        db::exec(t.db(), "INSERT INTO tabClient (ID, ClientName, CSFlag, classID) VALUES "
                         "(5, 'b', 0, 7), (3, 'a', 1, NULL), (2, 'g', 0, NULL), (9, 'c', 0, 8), (4, 'a', 0, 7)");
        // Names run against the codes, so an order by name cannot pass for an order by code; 01001
        // is the one who left.
        db::exec(t.db(), "INSERT INTO TabMan (ManID, OrgID, ManName, isGo) VALUES "
                         "('01002', '02', 'b', 0), ('01001', '01', 'c', 1), ('01003', '01', 'a', 0)");
    }
    test::TestDatabase t{GetParam()};
};

TEST_P(PickLists, PartnersByFilterAndOrder) {
    struct Row {
        const char* what;
        PickList list;
        QList<qint64> keys;
    } rows[] = {
        {"every row by ID", partnersById(t.db()), {2, 3, 4, 5, 9}},
        {"every row by name, then ID", partnersByName(t.db()), {3, 4, 5, 9, 2}},
        {"clients by ID", partnersOfFlag(t.db(), 0), {2, 4, 5, 9}},
        {"suppliers by ID", partnersOfFlag(t.db(), 1), {3}},
        {"a class and the general client", clientsOfClass(t.db(), 7), {2, 4, 5}},
        {"another class", clientsOfClass(t.db(), 8), {2, 9}},
    };
    for (const Row& r : rows) {
        // Keys and texts are parallel lists, so their sizes must agree as well as the keys.
        EXPECT_EQ(r.list.keys, r.keys) << r.what;
        ASSERT_EQ(r.list.texts.size(), r.list.keys.size()) << r.what;
    }
    EXPECT_EQ(partnersByName(t.db()).texts, QStringList({"a", "a", "b", "c", "g"}));
}

TEST_P(PickLists, StaffByFilterAndOrder) {
    auto codes = [](const QList<StaffRef>& l) {
        QStringList out;
        for (const StaffRef& s : l) out << s.id + ':' + s.name;
        return out;
    };
    EXPECT_EQ(codes(staffByName(t.db(), false)), QStringList({"01003:a", "01002:b", "01001:c"}));
    EXPECT_EQ(codes(staffByName(t.db(), true)), QStringList({"01003:a", "01002:b"})) << "those who left are not listed";
    // Department 01 gives 01001 'c' then 01003 'a', and 02 follows with 'b': codes, not names,
    // decide within a department, and this list keeps those who left.
    EXPECT_EQ(staffNamesByDepartment(t.db()), QStringList({"c", "a", "b"}));
}

MES_INSTANTIATE_ENGINES(PickLists);

}  // namespace

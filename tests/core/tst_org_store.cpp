// The organisation and staff register: codes that never wrap or clash,
// counters raised atomically, departments deleted by subtree, staff saved
// with their badges registered, transfer and leave.
#include "password.h"
#include "sql.h"
#include "staff/org_codes.h"
#include "staff/org_store.h"
#include "test_db.h"
#include "action.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

using namespace mes;

namespace {

// A department code adds two digits to its parent's and a staff code adds three. Counter 99 gives
// 0199 and 01099; at 100 the department is refused while staff go on with 01100, up to 999.
TEST(OrgCodes, WidthsNeverWrap) {
    struct Row {
        qint64 counter;
        const char* dept;   // "" when refused
        const char* staff;
    } rows[] = {
        {1, "0101", "01001"},   {9, "0109", "01009"},   {10, "0110", "01010"}, {99, "0199", "01099"},
        {100, "", "01100"},     {999, "", "01999"},     {1000, "", ""},         {-1, "", ""},
    };
    for (const Row& r : rows) {
        // A refused counter yields no value; value_or("") turns that into the empty string used in
        // the table.
        EXPECT_EQ(org::deptCode("01", r.counter).value_or(""), r.dept) << r.counter;
        EXPECT_EQ(org::staffCode("01", r.counter).value_or(""), r.staff) << r.counter;
    }
}

// Two codes clash when either begins with the other, or when they are equal. The candidate's
// parent and the departments above it are exempt, since a child code has to begin with theirs:
// 0102 under 01 is fine, though 01 is in the list.
TEST(OrgCodes, PrefixClashes) {
    struct Row {
        const char* candidate;
        const char* parent;
        QStringList codes;
        bool clash;
        const char* why;
    } rows[] = {
        {"01010", "01", {"01", "0101"}, true, "staff code beginning with a sub-department's code"},
        {"0101", "01", {"01", "01010"}, true, "department code that begins a staff code"},
        {"010101", "0101", {"01", "0101", "01010"}, true, "grandchild beginning with an uncle's staff code"},
        {"0102", "01", {"01", "0101", "01001"}, false, "siblings and the parent's own staff"},
        {"01020", "01", {"01", "0101"}, false, "a staff code past the sub-departments"},
        {"0101", "01", {"01", "0101"}, true, "the same code again"},
    };
    for (const Row& r : rows) EXPECT_EQ(org::collides(r.candidate, r.parent, r.codes), r.clash) << r.why;
    // The code must be the department's code followed by exactly three digits: the others fail on
    // the department, on a letter and on the length.
    EXPECT_TRUE(org::isStaffCodeOf("01007", "01"));
    EXPECT_FALSE(org::isStaffCodeOf("02007", "01"));
    EXPECT_FALSE(org::isStaffCodeOf("0100a", "01"));
    EXPECT_FALSE(org::isStaffCodeOf("0100", "01"));
}

// Fixture that drives OrgStore directly on each engine, starting from root 01 with its counter at
// 0. The helpers keep the order the store needs: allocate a code, which raises the parent's
// counter at once, then save the row under that code. A code that is allocated and not saved is
// therefore used up.
class Org : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        db::exec(t.db(), "INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES ('01', '', 0, '总公司', 0)");
    }
    // The grade is left unset here; the query test still finds grade 2 below a workshop, so the
    // store works it out from the parent.
    QString addDept(const QString& parent, const QString& name) {
        const QString code = store.allocateDepartmentCode(parent);
        Department d;
        d.id = code;
        d.parentId = parent;
        d.name = name;
        store.addDepartment(d);
        return code;
    }
    // Only allocates the code and fills the fields. Nothing is written to TabMan, so a test can
    // spoil a field before saving.
    StaffMember newStaff(const QString& dept, const QString& name, const QString& badge) {
        StaffMember m;
        m.id = store.allocateStaffCode(dept);
        m.orgId = dept;
        m.name = name;
        m.barcode = badge;
        return m;
    }
    QString addStaff(const QString& dept, const QString& name, const QString& badge) {
        StaffMember m = newStaff(dept, name, badge);
        // The two empty arguments are the previous code and badge, which a new member doesn't
        // have; false says that no new photo comes with him.
        store.saveStaff(m, {}, {}, false, today);
        return m.id;
    }
    void setCounter(const QString& org, int n) {
        db::exec(t.db(), "UPDATE TabOrg SET ChdNum = :n WHERE OrgID = :o", {{":n", n}, {":o", org}});
    }
    int counter(const QString& org) {
        return db::scalar(t.db(), "SELECT ChdNum FROM TabOrg WHERE OrgID = :o", {{":o", org}}).toInt();
    }
    qint64 count(const QString& sql) { return db::scalar(t.db(), sql).toLongLong(); }
    // Returns the text of the refusal, or an empty string when the call succeeds. `field` is
    // written only on a refusal. Other exceptions pass through and fail the test.
    template <class Fn>
    QString refusal(Fn&& fn, int* field = nullptr) {
        try {
            fn();
        } catch (const Refusal& r) {
            if (field) *field = r.field();
            return r.text();
        }
        return {};
    }

    test::TestDatabase t{GetParam()};
    // Built on t.db(), so `t` must stay declared before it.
    OrgStore store{t.db()};
    QDate today{2026, 12, 17};
};

// Departments and staff draw on one counter per parent, so 9 leads to 0110 or to 01010. A refusal
// must leave the counter as it was: at 99 a department is refused and the counter stays at 99,
// from which staff can still reach 100.
TEST_P(Org, CountersAreSharedRaisedAndRefusedAtTheirWidth) {
    struct Row {
        const char* what;
        int before;
        bool staff;
        const char* code;  // "" when refused
        int after;
    } rows[] = {
        {"department at 9", 9, false, "0110", 10},  {"staff at 9", 9, true, "01010", 10},
        {"department at 10", 10, false, "0111", 11}, {"staff at 10", 10, true, "01011", 11},
        {"department at 98", 98, false, "0199", 99}, {"department at 99", 99, false, "", 99},
        {"staff at 99", 99, true, "01100", 100},     {"staff at 100", 100, true, "01101", 101},
        {"staff at 998", 998, true, "01999", 999},   {"staff at 999", 999, true, "", 999},
    };
    for (const Row& r : rows) {
        setCounter("01", r.before);
        // Declared afresh in each row: when the allocation throws, it is still empty and matches
        // the "" in the table.
        QString code;
        const QString refused = refusal([&] {
            code = r.staff ? store.allocateStaffCode("01") : store.allocateDepartmentCode("01");
        });
        EXPECT_EQ(code, r.code) << r.what;
        if (!*r.code) {
            EXPECT_EQ(refused, r.staff ? org_text::staffFull : org_text::deptFull) << r.what;
        }
        EXPECT_EQ(counter("01"), r.after) << r.what;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOrg"), 1) << "nothing is inserted before a save";
}

TEST_P(Org, StaffCodesPassSubDepartmentCodes) {
    const QString d1 = addDept("01", "一车间");  // 0101, counter 1
    EXPECT_EQ(d1, "0101");
    setCounter("01", 9);
    // 01010 .. 01019 would begin with 0101: the counter passes them.
    EXPECT_EQ(store.allocateStaffCode("01"), "01020");
    // The numbers passed over are spent as well: the counter stands at 20 and not at 10.
    EXPECT_EQ(counter("01"), 20);
    // A staff code at the counter's start never clashes: the first staff of
    // a new department and its first sub-department.
    EXPECT_EQ(addStaff(d1, "张三", "B1"), "0101001");
    // The staff code took number 1 of this department's counter, so the sub-department gets 02.
    // 0101001 doesn't begin with 010102, and the two can stand side by side.
    EXPECT_EQ(addDept(d1, "一组"), "010102");
}

TEST_P(Org, DeletingADepartmentTakesItsSubtreeAndOnlyItsStaff) {
    const QString a = addDept("01", "一车间");    // 0101
    const QString b = addDept("01", "二车间");    // 0102
    const QString a1 = addDept(a, "一组");        // 010101
    const QString inA = addStaff(a, "张三", "B1");
    const QString inA1 = addStaff(a1, "李四", "B2");
    const QString moved = addStaff(a, "王五", "B3");
    // His code still begins with 0101 although he now belongs to 0102. A delete that went by the
    // beginning of the code would take him along.
    store.transfer(moved, b);
    const QString gone = addStaff(a, "赵六", "B4");
    store.leave(gone);
    // A row from before codes were checked: a staff code of 01 that begins with 0101.
    db::exec(t.db(), "INSERT INTO TabMan (ManID, OrgID, ManName, isGo) VALUES ('01010', '01', '老员工', 0)");

    QStringList candidates;
    for (const StaffRef& s : store.managerCandidates(a)) candidates << s.id;
    // The sub-department 010101 took number 1, so inA is 0101002 and gone is 0101004; inA1, from
    // the sub-department, comes after them.
    EXPECT_EQ(candidates, QStringList({inA, gone, inA1})) << "by department, left included";
    EXPECT_FALSE(candidates.contains("01010"));
    EXPECT_FALSE(candidates.contains(moved));

    EXPECT_EQ(refusal([&] { store.deleteDepartment("01"); }), org_text::rootNoDelete);
    // The 3 matches the staff rows of the subtree, inA, gone and inA1, and not its two
    // departments. The one who had left is deleted with them.
    EXPECT_EQ(store.deleteDepartment(a), 3);
    EXPECT_EQ(store.subtree("01"), QStringList({"01", b}));
    EXPECT_TRUE(store.staff("01010")) << "the old staff code that begins with 0101 stays";
    ASSERT_TRUE(store.staff(moved));
    EXPECT_EQ(store.staff(moved)->orgId, b);
    EXPECT_EQ(store.staff(moved)->id, moved) << "a transfer keeps the code";
    EXPECT_FALSE(store.staff(inA1));
}

// One valid save surrounded by refusals, each checked for its text and for the field it names. The
// register tabCrtCode holds product barcodes as well as badges, so a badge has to be free in both
// roles.
TEST_P(Org, StaffSaveChecksCodeBadgeAndPay) {
    const QString a = addDept("01", "一车间");
    const QString b = addDept("01", "二车间");
    const QString first = addStaff(a, "张三", "B1");
    const QString left = addStaff(a, "李四", "B2");
    // Leaving keeps the TabMan row, so the code stays taken, but removes the badge from the
    // register. That explains the counts of 2 and 1 after the loop.
    store.leave(left);
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('P-100', '2026-12-01', 5, 1)");

    struct Row {
        const char* what;
        std::function<void(StaffMember&)> edit;
        QString refused;
        int field;
    } rows[] = {
        {"empty badge", [](StaffMember& m) { m.barcode = " "; }, org_text::badgeEmpty, FieldBadge},
        {"another department's code", [&](StaffMember& m) { m.id = b + "009"; }, org_text::codeInvalid, FieldCode},
        {"no number", [&](StaffMember& m) { m.id = a + "0x1"; }, org_text::codeInvalid, FieldCode},
        {"the code of one who left", [&](StaffMember& m) { m.id = left; }, org_text::codeTaken, FieldCode},
        {"another's badge", [](StaffMember& m) { m.barcode = "B1"; }, org_text::badgeTaken, FieldBadge},
        {"a product's barcode", [](StaffMember& m) { m.barcode = "P-100"; }, org_text::badgeRegistered, FieldBadge},
        {"bad base pay", [](StaffMember& m) { m.basePay = "12a"; }, org_text::badBasePay, FieldBasePay},
        {"negative bonus", [](StaffMember& m) { m.prizePay = "-1"; }, org_text::badPrize, FieldPrize},
        {"bad allowance", [](StaffMember& m) { m.otherPay = "x"; }, org_text::badOtherPay, FieldOtherPay},
    };
    for (const Row& r : rows) {
        // Each row starts from a member who would be accepted, so only the edited field can cause
        // the refusal. The badge B9 is free again for every row because nothing refused is
        // registered.
        StaffMember m = newStaff(a, "王五", "B9");
        r.edit(m);
        int field = 0;
        EXPECT_EQ(refusal([&] { store.saveStaff(m, {}, {}, false, today); }, &field), r.refused) << r.what;
        EXPECT_EQ(field, r.field) << r.what;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabMan"), 2) << "nothing refused was written";
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 4"), 1) << "who left gave his badge back";

    // A valid own code, pay summed, badge registered as kind 4.
    StaffMember m = newStaff(a, "王五", "B9");
    // A code typed by hand is accepted without having been allocated, as long as it is the
    // department's code plus three digits and nobody has it.
    m.id = a + "500";
    m.basePay = "1000.5";
    m.prizePay = "200";
    // An empty amount counts as zero: 1000.5 + 200 + 0 = 1200.5.
    m.otherPay = "";
    store.saveStaff(m, {}, {}, false, today);
    EXPECT_DOUBLE_EQ(store.staff(m.id)->totalPay, 1200.5);
    EXPECT_EQ(db::query(t.db(), "SELECT CrtDate, DuctID, iflag FROM tabCrtCode WHERE TmpCode = 'B9'").text(0, 0), "2026-12-17");
    // The helper reads the stored value here and doesn't count rows.
    EXPECT_EQ(count("SELECT DuctID FROM tabCrtCode WHERE TmpCode = 'B9'"), -2);
    (void)first;
}

TEST_P(Org, BadgeReplacementAndPhotoAndLeave) {
    const QString a = addDept("01", "一车间");
    const QString code = addStaff(a, "张三", "B1");
    StaffMember m = *store.staff(code);
    m.barcode = "B7";
    // The length is given explicitly: four bytes from the escapes and eleven characters of text.
    // The store keeps the bytes as they are, without decoding them.
    m.photo = QByteArray("\xFF\xD8\xFF\xE0 jpeg bytes", 15);
    m.photoPath = "/tmp/zhang.jpg";
    m.zip = "夜班";
    // The previous code tells the store which row to update, and the previous badge which register
    // row to remove; true has the photo written.
    store.saveStaff(m, code, "B1", true, today);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = 'B1'"), 0) << "the old badge is gone";
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = 'B7' AND iflag = 4"), 1);

    // Only the address changes: the photo and the note stay.
    StaffMember again = *store.staff(code);
    again.address = "新地址";
    store.saveStaff(again, code, "B7", false, today);
    const StaffMember now = *store.staff(code);
    EXPECT_EQ(now.photo, m.photo);
    EXPECT_EQ(now.zip, "夜班");
    EXPECT_EQ(now.address, "新地址");

    // A changed code follows into the department's manager field.
    Department d = *store.department(a);
    // The manager has to be saved before the code changes, so that there is a reference for the
    // change to follow.
    d.managerId = code;
    store.saveDepartment(d);
    StaffMember renamed = now;
    // The code goes from 0101001 to 0101050 while the previous one is passed separately; the name
    // shown for the manager must still be found under the new code.
    renamed.id = a + "050";
    store.saveStaff(renamed, code, "B7", false, today);
    EXPECT_EQ(store.department(a)->managerId, a + "050");
    EXPECT_EQ(store.department(a)->managerName, "张三");

    store.leave(renamed.id);
    EXPECT_TRUE(store.workingStaff(a).isEmpty());
    const db::ResultSet left = store.leftStaffList();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.text(0, "人员编号"), renamed.id);
}

// Whoever is deleted or leaves gives back his badge (another staff member
// may take it at once) and his login (the account of his name is locked);
// a namesake still at work keeps the shared account, Admin is never locked.
TEST_P(Org, DeletedOrDepartedStaffReleaseBadgeAndLogin) {
    // The three ways of going share one signature so that one loop can check them all; each uses
    // only the argument it needs.
    struct Way {
        const char* what;
        std::function<void(const QString& dept, const QString& code)> act;
    } const ways[] = {
        {"deleted", [&](const QString&, const QString& code) { store.deleteStaff(code); }},
        {"left", [&](const QString&, const QString& code) { store.leave(code); }},
        {"department deleted", [&](const QString& dept, const QString&) { store.deleteDepartment(dept); }},
    };
    const QString pwd = hashPassword("pw");
    const auto account = [&](const QString& acct) {
        // Removes the account whatever its case before inserting it, so every pass starts with one
        // account per name and its password set, even after an earlier pass emptied it.
        db::exec(t.db(), "DELETE FROM tabPower WHERE lower(Acct) = lower(:a)", {{":a", acct}});
        db::exec(t.db(), "INSERT INTO tabPower (Acct, Pwd, Qx, Remark, PlaceId) VALUES (:a, :p, '', '', '')",
                 {{":a", acct}, {":p", pwd}});
    };
    const auto stored = [&](const QString& acct) {
        return db::scalar(t.db(), "SELECT Pwd FROM tabPower WHERE Acct = :a", {{":a", acct}}).toString();
    };
    // This department is never deleted, so its 王五 is still at work in every pass and keeps the
    // shared account alive.
    const QString stays = addDept("01", "二车间");
    addStaff(stays, "王五", "KEEP1");
    int n = 0;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        const QString dept = addDept("01", "一车间");
        // Raises n first, and the badges below use the same number. That keeps them distinct
        // between passes, since a badge in use would be refused.
        const QString badge = QString("B%1").arg(++n);
        const QString zhang = addStaff(dept, "张三", badge);
        const QString wang = addStaff(dept, "王五", QString("W%1").arg(n));
        // Differs from the account Admin only in case, so a match that ignores case must still not
        // lock it.
        const QString admin = addStaff(dept, "ADMIN", QString("A%1").arg(n));
        for (const QString& acct : {QString("张三"), QString("王五"), QString("Admin")}) account(acct);
        w.act(dept, zhang);
        // Deleting the department has already removed all three; the other two ways act on one
        // person at a time.
        if (QString(w.what) != "department deleted") {
            w.act(dept, wang);
            w.act(dept, admin);
        }
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = '%1'").arg(badge)), 0);
        // In the pass where he leaves, his row stays in TabMan, so its Barcode must have been
        // emptied.
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM TabMan WHERE Barcode = '%1'").arg(badge)), 0);
        EXPECT_EQ(stored("张三"), "") << "the login goes with the person";
        EXPECT_EQ(stored("王五"), pwd) << "a namesake at work keeps the account";
        EXPECT_EQ(stored("Admin"), pwd) << "the system account stays";
        // The badge is free for the next person at once.
        StaffMember next = newStaff(stays, "李四", badge);
        EXPECT_EQ(refusal([&] { store.saveStaff(next, {}, {}, false, today); }), "");
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = '%1' AND iflag = 4").arg(badge)), 1);
        store.deleteStaff(next.id);
    }
    const db::ResultSet left = store.leftStaffList();
    // The three are 张三, 王五 and ADMIN from the pass where they left; the two deleting passes keep
    // no rows.
    EXPECT_EQ(left.size(), 3) << "who left keeps his row";
}

TEST_P(Org, QueriesListDepartmentsWithoutManagers) {
    const QString a = addDept("01", "一车间");
    addDept(a, "一组");
    addDept("01", "二车间");
    EXPECT_EQ(store.maxGrade(), 2);
    EXPECT_EQ(store.departmentsAtLevel(1).size(), 2);
    EXPECT_EQ(store.departmentsByCode(a, false).size(), 2) << "no manager needed";
    EXPECT_EQ(store.departmentsByCode(a, true).size(), 1);
    // As a wildcard, the underscore would match 01 and every code below it.
    EXPECT_EQ(store.departmentsByCode("0_", false).size(), 0) << "wildcards are text";
    addStaff(a, "张三", "B1");
    EXPECT_EQ(store.staffList(a).text(0, "员工姓名"), "张三");
}

TEST_P(Org, PcsAddingStaffAtOnceNeverShareACode) {
    const QString a = addDept("01", "一车间");
    constexpr int kPcs = 4, kEach = 5;
    // Every simulated PC gets its own connection and its own store, so the database alone can keep
    // the counter consistent between them. Badges contain the PC and the round, which leaves the
    // code as the only thing they compete for.
    const QStringList errors = test::onEveryPc(t, kPcs, [&](int pc, db::Database& db) {
        OrgStore s(db);
        for (int i = 0; i < kEach; ++i) {
            StaffMember m;
            m.id = s.allocateStaffCode(a);
            m.orgId = a;
            m.name = QString("员工%1-%2").arg(pc).arg(i);
            m.barcode = QString("PC%1-%2").arg(pc).arg(i);
            s.saveStaff(m, {}, {}, false, QDate(2026, 12, 17));
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ManID) FROM TabMan"), kPcs * kEach);
    // 4 × 5 = 20: each allocation raised the counter by exactly one, with no raise lost. The
    // department has no sub-departments, so no number had to be passed over.
    EXPECT_EQ(counter(a), kPcs * kEach);
}

MES_INSTANTIATE_ENGINES(Org);

}  // namespace

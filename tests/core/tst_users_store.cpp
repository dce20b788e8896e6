// Accounts and rights as user management keeps them: names unique without
// case, the Admin and last-manager guards, passwords, store rights, the
// staff import, and the rights text that keeps what no box carries.
#include "action.h"
#include "command_table.h"
#include "demo_data.h"
#include "password.h"
#include "pc_rounds.h"
#include "refusal_text.h"
#include "sql.h"
#include "test_db.h"
#include "users/rights_catalogue.h"
#include "users/user_store.h"

#include <gtest/gtest.h>

#include <QSet>

#include <array>
#include <atomic>
#include <barrier>

using namespace mes;

namespace {

// The tests put accounts straight into tabPower, act on them through a UserStore and read the
// columns back with SQL, so what is checked is what was stored. The second argument of a UserStore
// is the ID of the account at work, which decides the rules on oneself; 0 stands for none of the
// accounts made here. A refused change throws a Refusal, and the tests compare its text. The tests
// of simultaneous changes run two PCs, each with a database handle of its own.
class Users : public ::testing::TestWithParam<std::string> {
protected:
    // Goes round UserStore and its checks, so a test can start from whatever rights and password
    // text it needs. Null strings are replaced by empty ones to keep NULL out of the columns.
    qint64 add(const QString& acct, const QString& qx, const QString& pwd = {}) {
        return db::scalar(t.db(),
                          "INSERT INTO tabPower (Acct, Pwd, Qx, Remark, PlaceId) VALUES (:a, :p, :q, '', '') RETURNING ID",
                          {{":a", acct}, {":p", pwd.isNull() ? QString("") : pwd}, {":q", qx.isNull() ? QString("") : qx}})
            .toLongLong();
    }
    // The column name is pasted into the SQL, so pass fixed names. NULL and an empty text both
    // come back as an empty string.
    QString column(qint64 id, const QString& col) {
        return db::scalar(t.db(), "SELECT " + col + " FROM tabPower WHERE ID = :id", {{":id", id}}).toString();
    }
    test::TestDatabase t{GetParam()};
};

TEST_P(Users, NamesAreUniqueWithoutCaseAndPasswordsAreHashed) {
    const qint64 admin = add("Admin", "100,");
    UserStore store(t.db(), admin);
    const qint64 zhou = store.create("  Zhou ", "secret", " 班长 ");
    EXPECT_EQ(column(zhou, "Acct"), "Zhou");
    EXPECT_EQ(column(zhou, "Remark"), "班长");
    // The password is checked through checkPassword and not against a fixed hash, so the test does
    // not depend on the hash's form.
    EXPECT_TRUE(checkPassword("secret", column(zhou, "Pwd")));
    EXPECT_NE(column(zhou, "Pwd"), "secret");

    EXPECT_EQ(test::refusalText([&] { store.create("zhou", "x", ""); }), user_text::accountExists);
    // The name is trimmed before it is tested, so blanks alone count as no name.
    EXPECT_EQ(test::refusalText([&] { store.create("   ", "x", ""); }), user_text::emptyAccount);
    // No password typed: none stored, the account is locked until one is given.
    const qint64 li = store.create("Li", "", "");
    EXPECT_EQ(column(li, "Pwd"), "");
    EXPECT_FALSE(store.account(li)->hasPassword);
    // A password handed out is good for one login; one's own is not.
    EXPECT_EQ(column(zhou, "PwdOnce"), "1");
    EXPECT_EQ(column(li, "PwdOnce"), "0");
    // This store works as Admin, so Li's password is one handed out by somebody else and is marked
    // for one login.
    store.change(li, "Li", QString("temp"), "");
    EXPECT_EQ(column(li, "PwdOnce"), "1");
    // Same account and same call, but now Li is the one at work, so the mark is cleared.
    UserStore own(t.db(), li);
    own.change(li, "Li", QString("mine"), "");
    EXPECT_EQ(column(li, "PwdOnce"), "0");

    // Keeping one's own name passes; taking another's (any case) does not.
    store.change(zhou, "Zhou", std::nullopt, "组长");
    EXPECT_TRUE(checkPassword("secret", column(zhou, "Pwd"))) << "a remark change keeps the password";
    EXPECT_EQ(test::refusalText([&] { store.change(zhou, "LI", std::nullopt, ""); }), user_text::accountExists);
    // A blank password is refused, whereas nullopt, as in the calls above, means leave the
    // password alone.
    EXPECT_EQ(test::refusalText([&] { store.change(zhou, "Zhou", QString("  "), ""); }), user_text::emptyPassword);
    store.change(zhou, "Zhou2", QString("new one"), "");
    EXPECT_TRUE(checkPassword("new one", column(zhou, "Pwd")));
    EXPECT_EQ(column(zhou, "Acct"), "Zhou2");
}

TEST_P(Users, AdminSelfAndLastManagerGuards) {
    const qint64 admin = add("Admin", "100,");
    const qint64 me = add("zhou", "100,201,");
    const qint64 li = add("li", "201,");
    UserStore store(t.db(), me);
    // The actions are kept as functions so that each runs in the loop below and not while the
    // table is being built.
    struct Case {
        const char* name;
        std::function<void()> act;
        QString refused;
    };
    // The order matters, since each case works on what the earlier ones left: li must be deleted
    // before he can be the gone account, and zhou must give up 100 before Admin is its last
    // holder.
    const Case cases[] = {
        {"Admin is not renamed", [&] { store.change(admin, "root", std::nullopt, ""); }, user_text::adminNoRename},
        {"admin in any case is not deleted", [&] { store.remove(admin); }, user_text::adminNoDelete},
        {"no one deletes himself", [&] { store.remove(me); }, user_text::selfNoDelete},
        {"others are deleted", [&] { store.remove(li); }, ""},
        {"a manager may drop his right while another holds it", [&] { store.setRights(me, "201,"); }, ""},
        {"the last holder of 100 keeps it", [&] { store.setRights(admin, "201,"); }, user_text::lastManager},
        {"rights to a gone account", [&] { store.setRights(li, "201,"); }, user_text::noAccount},
    };
    // An empty expected text means the action went through without a refusal.
    for (const Case& c : cases) EXPECT_EQ(test::refusalText(c.act), c.refused) << c.name;
    EXPECT_EQ(column(admin, "Qx"), "100,");
    EXPECT_EQ(column(admin, "Acct"), "Admin");
    // No check wraps this call: a Refusal thrown here would fail the test by itself.
    store.change(admin, "ADMIN", std::nullopt, "系统管理员");  // only the letter case changes

    // The last holder cannot be deleted either (he is not Admin here).
    db::exec(t.db(), "UPDATE tabPower SET Qx = '' WHERE ID = :id", {{":id", admin}});
    db::exec(t.db(), "UPDATE tabPower SET Qx = '100,' WHERE ID = :id", {{":id", me}});
    // Working as Admin on zhou rules out both the self guard and the Admin guard, so the
    // last-manager guard alone can refuse.
    UserStore other(t.db(), admin);
    EXPECT_EQ(test::refusalText([&] { other.remove(me); }), user_text::lastManager);
    EXPECT_EQ(column(me, "Acct"), "zhou");
}

// Many rounds, both holders again before each: a missing lock shows in every run.
TEST_P(Users, TwoManagersDroppingRightsAtOnceLeaveOneHolder) {
    constexpr int kRounds = 500;
    const qint64 a = add("a", "100,");
    const qint64 b = add("b", "100,");
    // Both PCs may count up the same round's entry, hence the atomics; holders is written between
    // rounds and needs none.
    std::array<std::atomic<int>, kRounds> refused{};
    std::array<int, kRounds> holders{};  // after the round
    const auto holding = [](db::Database& db) {
        return db::scalar(db, "SELECT COUNT(*) FROM tabPower WHERE Qx = '100,'").toInt();
    };
    const QStringList errors = test::inRounds(
        t, 2, kRounds,
        [&](int round, db::Database& db) {
            // Reads the result of the round before, and must do so ahead of the update that makes
            // both accounts holders again: holders[0] is filled as round 1 begins. The last round
            // has no successor and is read after the run.
            if (round > 0) holders[round - 1] = holding(db);
            db::exec(db, "UPDATE tabPower SET Qx = '100,' WHERE ID IN (:a, :b)", {{":a", a}, {":b", b}});
        },
        [&](int pc, int round, db::Database& db) {
            try {
                UserStore(db, 0).setRights(pc == 0 ? a : b, "201,");
            } catch (const Refusal&) {
                // One refusal is the right outcome. If both PCs counted two holders before either
                // wrote, both would pass, leaving refused at 0 and no holder at all.
                ++refused[round];
            }
        });
    holders[kRounds - 1] = holding(t.db());
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(refused[round].load(), 1) << "round " << round;
        EXPECT_EQ(holders[round], 1) << "round " << round;
    }
}

// Two managers on one account: a change made from an account as read
// before another PC changed it would put back what that PC saved. Each
// change is refused in words; an account read anew changes.
TEST_P(Users, AChangeOverAnAccountChangedElsewhereIsRefused) {
    add("Admin", "100,");
    const qint64 id = add("zhou", "201,");
    UserStore store(t.db(), 0);
    // Here column is the one the change would write, and before is its value as long as no change
    // has gone through.
    const struct {
        const char* name;
        std::function<void(UserStore&, const Account&)> change;
        QString column, before;
    } cases[] = {
        {"修改", [](UserStore& s, const Account& a) { s.change(a.id, a.acct, std::nullopt, "组长", a.stamp); },
         "Remark", ""},
        {"授权", [](UserStore& s, const Account& a) { s.setRights(a.id, "401,", a.stamp); }, "Qx", "201,"},
        {"仓库授权", [](UserStore& s, const Account& a) { s.setStores(a.id, "1,", a.stamp); }, "PlaceId", ""},
    };
    // The cases share one account, and each ends with a change that succeeds; this works because
    // each case looks at a different column.
    for (const auto& c : cases) {
        // A copy by value, so it keeps the old stamp while the row changes beneath it.
        const Account read = *store.account(id);
        // The other PC changes the password, a column none of the three changes write, so the
        // refusal covers the whole account and not just a clash on one column.
        db::exec(t.db(), "UPDATE tabPower SET Pwd = :p WHERE ID = :id", {{":p", hashPassword("other")}, {":id", id}});
        EXPECT_EQ(test::refusalText([&] { c.change(store, read); }), user_text::changedElsewhere) << c.name;
        EXPECT_EQ(column(id, c.column), c.before) << c.name;
        // The account is read again inside the call, so its stamp is current and the same change
        // passes.
        EXPECT_EQ(test::refusalText([&] { c.change(store, *store.account(id)); }), QString()) << c.name;
    }

    // Two PCs granting at once, many rounds: one grant stands, the other is refused.
    constexpr int kRounds = 40;
    // Each PC writes its own slot, so no atomics are needed. An entry left at 0 means neither
    // expected outcome took place.
    std::array<std::array<int, 2>, kRounds> outcome{};  // 1 done, 2 refused as changed
    std::barrier sync(2);
    const QStringList errors = test::onEveryPc(t, 2, [&](int pc, db::Database& db) {
        UserStore s(db, 0);
        for (int round = 0; round < kRounds; ++round) {
            const Account read = *s.account(id);
            // Both PCs must have read the account before either saves; otherwise the second could
            // read the first one's stamp and rightly pass.
            sync.arrive_and_wait();
            try {
                // Every grant is a different number, such as 506 and 507 in round 3, so no save
                // writes the text that is already there.
                s.setRights(id, QString("%1,").arg(500 + 2 * round + pc), read.stamp);
                outcome[round][pc] = 1;
            } catch (const Refusal& r) {
                // A refusal for another reason counts as 0, which keeps the sum below 3.
                outcome[round][pc] = r.text() == user_text::changedElsewhere ? 2 : 0;
            }
            // Holds the next round's read until both saves are over. Each PC must arrive twice a
            // round, or the other waits for good.
            sync.arrive_and_wait();
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // One done and one refused give 1 + 2 = 3; two saves passing would give 2, two refusals 4.
    for (int round = 0; round < kRounds; ++round)
        EXPECT_EQ(outcome[round][0] + outcome[round][1], 3) << "round " << round;
}

TEST_P(Users, StaffImportMakesOneAccountPerNameWithoutPassword) {
    add("Admin", "100,");
    add("zhou", "201,", hashPassword("pw"));
    // Code, name, remark and the flag for having left. Two accounts come of the six: 王五 once for
    // his two rows, and 李四. ZHOU matches the existing zhou without case, 赵六 has left, and the last
    // name is blank.
    const char* staff[][4] = {{"01001", "王五", "车工", "0"}, {"01002", "王五", "焊工", "0"}, {"01003", "ZHOU", "", "0"},
                              {"01004", "赵六", "", "1"},     {"01005", "李四", "", "0"},     {"01006", "  ", "", "0"}};
    for (auto& s : staff)
        db::exec(t.db(), "INSERT INTO TabMan (ManID, ManName, Remark, isGo) VALUES (:i, :n, :r, :g)",
                 {{":i", s[0]}, {":n", s[1]}, {":r", s[2]}, {":g", QString(s[3]).toInt()}});
    UserStore store(t.db(), 0);
    EXPECT_EQ(store.importStaff(), 2);
    EXPECT_EQ(store.importStaff(), 0) << "a second import adds nobody";
    QStringList names;
    for (const Account& a : store.accounts()) {
        names << a.acct;
        if (a.acct == "王五") {
            EXPECT_FALSE(a.hasPassword);
            EXPECT_EQ(a.qx, "");
            // The remark comes from 01001, the first of the two rows named 王五.
            EXPECT_EQ(a.remark, "车工");
        }
    }
    // Existing accounts come first, then the new ones in order of staff code; zhou keeps the
    // spelling he had.
    EXPECT_EQ(names, QStringList({"Admin", "zhou", "王五", "李四"})) << "who left gets no account";
}

TEST_P(Users, StoreRightsAndPlaces) {
    const qint64 id = add("zhou", "");
    db::exec(t.db(), "INSERT INTO tabPlace (PlaceName, placeNo) VALUES ('成品库', '01')");
    db::exec(t.db(), "INSERT INTO tabPlace (PlaceName, placeNo) VALUES ('原料库', '02')");
    UserStore store(t.db(), 0);
    const QList<Place> places = store.places();
    // ASSERT and not EXPECT, since places[1] is used below.
    ASSERT_EQ(places.size(), 2);
    // The ID is taken from the list read back and not assumed; writing it with buildIdList and
    // reading it with idListNumbers checks the two against each other.
    store.setStores(id, buildIdList({places[1].id}));
    EXPECT_EQ(idListNumbers(store.account(id)->placeId), QList<qint64>{places[1].id});
}

// The first account may use everything: every right a box of the rights
// pages carries, the stations' port settings (10001) among them, so the
// demo walk's "通讯设置" shows for Admin.
TEST_P(Users, TheFirstAdminHoldsEveryRightOfThePages) {
    db::createFirstAccount(t.db(), hashPassword("admin123"));
    const QStringList held =
        rightNumbers(db::scalar(t.db(), "SELECT Qx FROM tabPower WHERE Acct = 'Admin'").toString());
    // Goes through the catalogue itself, so a right added to a page but not given to the first
    // account fails here.
    for (const RightBox& b : rightBoxes())
        EXPECT_TRUE(held.contains(b.number)) << b.number.toStdString() << " " << b.caption.toStdString();
}

MES_INSTANTIATE_ENGINES(Users);

TEST(RightsText, SavingKeepsWhatNoBoxCarriesAndWritesBoxOrder) {
    // Parts are trimmed, and empty ones and those that are not numbers are skipped.
    EXPECT_EQ(rightNumbers("401, 402,,11001,tail"), QStringList({"401", "402", "11001"}));
    // 100 comes before 402 in box order; 99999 has no box and stays.
    EXPECT_EQ(buildRightsText({"402", "100"}, "401,99999,100,"), "100,402,99999,");
    // 401 has a box, so leaving it out of the granted list takes it away; it is not kept the way
    // 99999 is.
    EXPECT_EQ(buildRightsText({}, "401,"), "") << "granting nothing stores an empty text";
}

TEST(RightsText, EveryRightTheSystemTestsHasABox) {
    QSet<QString> boxes;
    for (const RightBox& b : rightBoxes()) {
        // A number may have one box only, or two boxes could disagree about the same right.
        EXPECT_FALSE(boxes.contains(b.number)) << b.number.toStdString();
        boxes.insert(b.number);
    }
    EXPECT_EQ(boxes.size(), rightBoxes().size());
    for (const Command& c : CommandTable::standard().commands()) {
        // A command without a right number has nothing to look for among the boxes.
        if (c.rightNo.isEmpty()) continue;
        EXPECT_TRUE(boxes.contains(c.rightNo)) << c.rightNo.toStdString();
    }
    // The loop above covers just the rights that commands name; these are listed by hand, and a
    // right tested elsewhere in the code has to be added here.
    for (const char* n : {"11001", "109", "110", "703", "10009", "10010", "10001"})
        EXPECT_TRUE(boxes.contains(n)) << n;
    EXPECT_EQ(rightPages().first(), "系统");
    // A fixed count: adding or removing a page means changing it here too.
    EXPECT_EQ(rightPages().size(), 10);
}

}  // namespace

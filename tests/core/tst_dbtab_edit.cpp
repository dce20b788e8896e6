// The generic edit dialog: its checks as a table of cases, the bill number
// proposal, and the real dialog saving each page on every engine: the log
// only after the row, a failed insert keeping the entries, a routing code
// with its barcode in one transaction and its next step kept by id, and
// the scheduling list's door to the defective-goods page; every entry of
// each kind saved to its column and loaded back.
#include "dbtab_fixture.h"
#include "dbtab_windows.h"
#include "dialect.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "edit_rules.h"
#include "enter_keys.h"
#include "grid_panel.h"
#include "pickers/product_box.h"
#include "schedule_list_window.h"
#include "sql.h"
#include "task_store.h"
#include "task_table.h"
#include "test_db.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::dbtab;

namespace {

// One page and the answer expected for it. isNew and loadedNo go into the EditState; an empty
// message means the page passes, and an empty focus with a message means that no box is named.
struct RuleCase {
    int kind;
    bool isNew;
    QString loadedNo;
    PageValues values;
    QString message, caption, focus;
};

TEST(DbEditRules, EachPageRefusesWithItsMessageCaptionAndFocus) {
    // Keys have the form "what=value", as the lookup below builds them, so a case needs no
    // database to meet a taken number or name.
    const QSet<QString> taken{QStringLiteral("client.no=C1"), QStringLiteral("client.name=甲"),
                              QStringLiteral("supplier.no=S1"), QStringLiteral("station.name=装配"),
                              QStringLiteral("routing.no=R1"), QStringLiteral("routing.name=返修"),
                              QStringLiteral("bill.no=J26-12-001")};
    // It ignores the EditState and reports C1 as taken even for the record that holds it. The case
    // that edits C1 under its own number therefore passes only because validatePage lets an
    // unchanged number through.
    const TakenLookup lookup = [&](const QString& what, const QString& v, const EditState&) {
        return taken.contains(what + QLatin1Char('=') + v);
    };
    // Each base page passes its checks, so a case that spoils one entry fails for that entry
    // alone.
    const PageValues client{{"edtCNO", "C2"}, {"edtCName", "乙"}, {"edtCCreditDegree", "0"}};
    const PageValues routing{{"Edt_RoutBarcode", "R2"}, {"EdtRoutname", "新"}, {"CmbWproc", "装配"},
                             {"RoutRemark", "说明"}, {"CmbTowork", "装配"}};
    const PageValues bill{{"ComeNum", "1,000.00"}, {"errnum", "0"}, {"deptDuct", "P1"}, {"edtNo", "J26-12-002"}};
    // Takes the map by value, so the shared base page stays as it is for the next case.
    auto with = [](PageValues v, const QString& k, const QString& value) {
        v[k] = value;
        return v;
    };
    // The two captions differ by the final exclamation mark. Repeated numbers and names take dup,
    // except the repeated bill number, which takes must like the missing and illegal values.
    const QString must = QStringLiteral("系统提示!"), dup = QStringLiteral("系统提示");
    // A lone blank counts as empty. Qt parses "inf" and "nan" as doubles, so testing for a parse
    // error or a negative value would not refuse them. The grouped "1,000.00" in the base bill is
    // a valid number.
    const RuleCase cases[] = {
        {7, false, "00000", client, "此记录为系统默认记录不能改变！", must, ""},
        {7, true, "", with(client, "edtCNO", " "), "客户编号不能为空!", must, "edtCNO"},
        {7, true, "", with(client, "edtCNO", "C1"), "客户编号不能重复！", dup, "edtCNO"},
        {7, false, "C1", with(client, "edtCNO", "C1"), "", "", ""},
        {7, true, "", with(client, "edtCName", ""), "客户名称不能为空!", must, "edtCName"},
        {7, true, "", with(client, "edtCName", "甲"), "客户名称不能重复！", dup, "edtCName"},
        {7, true, "", with(client, "edtCCreditDegree", "-1"), "信誉额度非法!", must, "edtCCreditDegree"},
        {7, true, "", with(client, "edtCCreditDegree", "x"), "信誉额度非法!", must, "edtCCreditDegree"},
        {7, true, "", with(client, "edtCCreditDegree", "inf"), "信誉额度非法!", must, "edtCCreditDegree"},
        {8, false, "00000", {{"edtSNO", "00000"}, {"edtSName", "默认"}}, "此记录为系统默认记录不能改变！", must, ""},
        {8, true, "", {{"edtSNO", "S1"}, {"edtSName", "丁"}}, "供应商编号不能重复！", dup, "edtSNO"},
        {8, true, "", {{"edtSNO", "S2"}}, "供应商名称不能为空!", must, "edtSName"},
        {11, true, "", {{"edtInSubNo", ""}}, "工序名称不能为空!", must, "edtInSubNo"},
        {11, true, "", {{"edtInSubNo", "装配"}}, "工序名称不能重复！", dup, "edtInSubNo"},
        {19, true, "", with(routing, "Edt_RoutBarcode", ""), "工艺条码不能为空!", must, "Edt_RoutBarcode"},
        {19, true, "", with(routing, "EdtRoutname", ""), "工艺名称不能为空!", must, "EdtRoutname"},
        {19, true, "", with(routing, "Edt_RoutBarcode", "R1"), "工艺条码不能重复！", dup, "Edt_RoutBarcode"},
        {19, true, "", with(routing, "EdtRoutname", "返修"), "工艺名称不能重复！", dup, "EdtRoutname"},
        {19, true, "", with(routing, "CmbWproc", ""), "所属工序不能为空!", must, ""},
        {19, true, "", with(routing, "RoutRemark", ""), "工艺描述不能为空!", must, "RoutRemark"},
        {19, true, "", with(routing, "CmbTowork", ""), "转向工序不能为空!", must, "CmbTowork"},
        {19, true, "", routing, "", "", ""},
        {81, true, "", with(bill, "ComeNum", "-2"), "数值非法!", must, "ComeNum"},
        {81, true, "", with(bill, "errnum", "abc"), "数值非法!", must, "errnum"},
        {81, true, "", with(bill, "ComeNum", "Infinity"), "数值非法!", must, "ComeNum"},
        {81, true, "", with(bill, "errnum", "nan"), "数值非法!", must, "errnum"},
        {81, true, "", with(bill, "deptDuct", ""), "产品编号不能为空!", must, "deptDuct"},
        {81, true, "", with(bill, "edtNo", ""), "编号不能为空!", must, "edtNo"},
        {81, true, "", with(bill, "edtNo", "J26-12-001"), "编号不能重复请重新输入!", must, ""},
        {81, false, "J26-12-001", with(bill, "edtNo", "J26-12-001"), "", "", ""},
    };
    for (const RuleCase& c : cases) {
        // Fields not set here keep their defaults. productFound has to default to true, or the
        // passing bill case would be refused for its product.
        EditState s;
        s.isNew = c.isNew;
        s.loadedNo = c.loadedNo;
        const BrokenRule r = validatePage(c.kind, c.values, s, lookup);
        EXPECT_EQ(r.message, c.message) << c.kind << " " << c.message.toStdString();
        EXPECT_EQ(r.caption, c.caption) << c.message.toStdString();
        EXPECT_EQ(r.focus, c.focus) << c.message.toStdString();
    }
    // An audited bill is not changed; a product text that names no product is refused.
    EditState audited;
    // The bill values are valid as they stand, so the refusal can come only from the audited flag.
    audited.isNew = false;
    audited.audited = true;
    EXPECT_EQ(validatePage(81, bill, audited, lookup).message, QStringLiteral("是已审核不能修改"));
    // deptDuct holds the text P1, so this is not the empty-product rule: the text is there, but
    // the lookup found no product for it.
    EditState unknown;
    unknown.productFound = false;
    EXPECT_EQ(validatePage(81, bill, unknown, lookup).message, QStringLiteral("没有该产品编号!"));
}

// Numbers are J, two-digit year, month and a running part of at least three digits. The date sets
// the front part only; the running part is one more than the largest found.
TEST(DbEditRules, BillNumbersContinueFromTheLargestRunningPart) {
    const QDate may(2024, 5, 20), june(2024, 6, 2);
    EXPECT_EQ(nextErrDuctNo({}, may), QStringLiteral("J24-05-001"));
    EXPECT_EQ(nextErrDuctNo({QStringLiteral("J24-05-009")}, may), QStringLiteral("J24-05-010"));
    // A new month does not restart the count: May's 009 is followed by 010 under June's prefix.
    EXPECT_EQ(nextErrDuctNo({QStringLiteral("J24-05-009")}, june), QStringLiteral("J24-06-010"));
    // Hand-typed numbers of another form are passed over; past 999 it goes on.
    EXPECT_EQ(nextErrDuctNo({QStringLiteral("J24-05-009"), QStringLiteral("手工单ABC"), QStringLiteral("J24-04-012")}, may),
              QStringLiteral("J24-05-013"));
    // Three digits are a minimum width, not a limit, so 999 goes on to 1000 and is neither cut nor
    // wrapped.
    EXPECT_EQ(nextErrDuctNo({QStringLiteral("J24-05-999")}, may), QStringLiteral("J24-05-1000"));
    // The largest number stands first in the list; going by the last entry would propose 002.
    EXPECT_EQ(nextErrDuctNo({QStringLiteral("J24-05-1000"), QStringLiteral("J24-05-001")}, may), QStringLiteral("J24-05-1001"));
}

// Each test gets a filled database and a capture that answers questions with Yes. Tests drive
// TfrmDBEdit through its entry names and then check the tables, the log and the messages in shown.
class DbEditDialog : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        f.fill();
    }
    // A dialog set up as the callers do, without showing it.
    std::unique_ptr<TfrmDBEdit> open(int kind, bool isNew, qint64 id = 0) {
        auto d = std::make_unique<TfrmDBEdit>(f.context());
        // The record has to be set before the page is loaded, because LoadRecord is given only the
        // kind. The lookups are filled before it too, so that the combo boxes already have the
        // entries a loaded id must select.
        d->setRecord(id, isNew);
        d->SetEditType(kind);
        d->FillLookups(kind);
        if (isNew) d->ClearPage(kind);
        else EXPECT_TRUE(d->LoadRecord(kind));
        return d;
    }
    // Makes inserts into the table fail inside the database, after the dialog's own checks have
    // passed. The trigger and function names are fixed, so it can be used once per database. The
    // table name is put into the text because identifiers cannot be bound.
    void refuseInserts(const QString& table) {
        if (f.tdb.isPostgres()) {
            db::exec(f.db(), QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN "
                                            "RAISE EXCEPTION 'refused by the test'; END $$ LANGUAGE plpgsql"));
            db::exec(f.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_row()")
                                 .arg(table));
        } else {
            db::exec(f.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                            "SELECT RAISE(ABORT, 'refused by the test'); END").arg(table));
        }
    }
    test::DbTabFixture f{GetParam()};
    test::DialogCapture capture{Dialogs::Answer::Yes};
    // Refers into capture and must be declared after it.
    QStringList& shown = capture.texts;
};

TEST_P(DbEditDialog, StationSavesLogsAfterTheRowAndAFailedInsertKeepsTheEntries) {
    auto d = open(11, true);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("生产工序编辑"));
    // A station of this name is in the filled data, so the duplicate rule stops the save before
    // any insert.
    d->setValue(QStringLiteral("edtInSubNo"), QStringLiteral("装配一"));
    EXPECT_FALSE(d->confirm());
    EXPECT_EQ(shown.last(), QStringLiteral("工序名称不能重复！"));

    // Set up after the duplicate check, so the next confirm() passes the rules and fails at the
    // insert itself.
    refuseInserts(QStringLiteral("TabWorkProcedure"));
    d->setValue(QStringLiteral("edtInSubNo"), QStringLiteral("包装"));
    d->setValue(QStringLiteral("edtInSubPrdtName"), QStringLiteral("4"));
    EXPECT_FALSE(d->confirm());
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("数据保存失败！")));
    EXPECT_TRUE(shown.last().contains(QStringLiteral("refused by the test")));
    EXPECT_EQ(f.logged(QStringLiteral("增加生产工序包装")), 0) << "no log for a row that was not saved";
    // The entries have to survive the failure, because the second confirm() below saves them
    // without typing them again.
    EXPECT_EQ(d->values().value(QStringLiteral("edtInSubNo")), QStringLiteral("包装"));
    EXPECT_EQ(d->values().value(QStringLiteral("edtInSubPrdtName")), QStringLiteral("4"));
    EXPECT_NE(d->result(), QDialog::Accepted);

    // PostgreSQL needs the table name to drop a trigger, while SQLite takes the trigger name
    // alone.
    db::exec(f.db(), QStringLiteral("DROP TRIGGER refuse") + (f.tdb.isPostgres() ? QStringLiteral(" ON TabWorkProcedure") : QString()));
    EXPECT_TRUE(d->confirm()) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted) << "the station page closes after a save";
    // The entry edtInSubPrdtName ends up in the column WholeNo.
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("WorkName = '包装' AND WholeNo = 4")), 1);
    // Exactly one entry after two attempts: the failed one left none, the successful one wrote its
    // own.
    EXPECT_EQ(f.logged(QStringLiteral("增加生产工序包装")), 1);
}

// The page is saved once as new and then changed twice. Two products have a step of the same name,
// so the test can tell a step kept by its id from one found again by its text.
TEST_P(DbEditDialog, RoutingCodeIsRegisteredWithItsRowAndKeepsItsStepById) {
    auto d = open(19, true);
    d->grab().save(test::outputPath(QStringLiteral("dbedit_routing.png")));
    auto* to = qobject_cast<QComboBox*>(d->control(QStringLiteral("CmbTowork")));
    ASSERT_EQ(to->count(), 4) << "three steps and 转向下一工位";
    // A code that is already a registered barcode is refused.
    d->setValue(QStringLiteral("Edt_RoutBarcode"), QStringLiteral("M1"));
    d->setValue(QStringLiteral("EdtRoutname"), QStringLiteral("复检"));
    d->setValue(QStringLiteral("RoutRemark"), QStringLiteral("送回检测"));
    EXPECT_FALSE(d->confirm());
    EXPECT_EQ(shown.last(), QStringLiteral("工艺条码不能重复！"));

    d->setValue(QStringLiteral("Edt_RoutBarcode"), QStringLiteral("R901"));
    // Chosen by item data, since searching for the text could hit the first product's step of the
    // same name.
    to->setCurrentIndex(to->findData(f.otherStep));  // the other product's 装配一
    ASSERT_TRUE(d->confirm());
    // Unlike the station page, this one stays open after a save and is cleared for the next entry.
    EXPECT_TRUE(d->values().value(QStringLiteral("Edt_RoutBarcode")).isEmpty()) << "the page is new again";
    const db::ResultSet row = db::query(f.db(), QStringLiteral("SELECT ID, toWorkID, ToWork, iState FROM tabRouting WHERE RoutNo = 'R901'"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.integer(0, QStringLiteral("toWorkID")), f.otherStep);
    EXPECT_EQ(row.integer(0, QStringLiteral("iState")), -1) << "no state chosen";
    // The code gets its own row in tabCrtCode along with the routing row, which is how later saves
    // can find it taken.
    EXPECT_EQ(f.count(QStringLiteral("tabCrtCode"), QStringLiteral("TmpCode = 'R901' AND iflag = 3 AND DuctID = -2")), 1);
    EXPECT_EQ(f.logged(QStringLiteral("增加生产工艺复检")), 1);

    // Loading picks the step by id, though the first product's step has the same name.
    auto e = open(19, false, row.integer(0, QStringLiteral("ID")));
    auto* to2 = qobject_cast<QComboBox*>(e->control(QStringLiteral("CmbTowork")));
    EXPECT_EQ(to2->currentData().toLongLong(), f.otherStep);
    // The code of a saved record cannot be edited, which keeps it equal to its row in tabCrtCode.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(e->control(QStringLiteral("Edt_RoutBarcode")))->isReadOnly());
    // Only the description changes, yet the whole page is written. A save that looked the step up
    // by name could silently switch to the other product's step.
    e->setValue(QStringLiteral("RoutRemark"), QStringLiteral("只改描述"));
    ASSERT_TRUE(e->confirm());
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT toWorkID FROM tabRouting WHERE RoutNo = 'R901'")).toLongLong(), f.otherStep);
    // The last entry is 转向下一工位. It stands for no particular step, so -1 is stored as its id beside
    // the text.
    to2->setCurrentIndex(to2->count() - 1);
    e->setValue(QStringLiteral("Cmbstate"), QStringLiteral("1"));
    ASSERT_TRUE(e->confirm());
    const db::ResultSet changed = db::query(f.db(), QStringLiteral("SELECT toWorkID, ToWork, iState FROM tabRouting WHERE RoutNo = 'R901'"));
    EXPECT_EQ(changed.integer(0, QStringLiteral("toWorkID")), -1);
    EXPECT_EQ(changed.text(0, QStringLiteral("ToWork")), QStringLiteral("转向下一工位"));
    EXPECT_EQ(changed.integer(0, QStringLiteral("iState")), 1);
    // Two changes later there is still one row: only the insert registers the code.
    EXPECT_EQ(f.count(QStringLiteral("tabCrtCode"), QStringLiteral("TmpCode = 'R901'")), 1);
}

// Kind 8 is opened once for a new supplier and once for an existing client. CSFlag tells them
// apart in tabClient, 1 for the supplier and 0 for the client, and a save must not turn one into
// the other.
TEST_P(DbEditDialog, PartnerPageKeepsClientsInTheirOwnCategory) {
    auto d = open(8, true);
    // A new page starts with level 0 rather than an empty entry.
    EXPECT_EQ(d->values().value(QStringLiteral("edtSLevel")), QStringLiteral("0"));
    d->setValue(QStringLiteral("edtSNO"), QStringLiteral("S07"));
    d->setValue(QStringLiteral("edtSName"), QStringLiteral("戊材料"));
    // The combo box is set by type id, not by its text; the same 1 is expected in TypeID below.
    d->setValue(QStringLiteral("cbSType"), QStringLiteral("1"));
    d->setValue(QStringLiteral("edtSPhone"), QStringLiteral("13800138000"));
    ASSERT_TRUE(d->confirm());
    EXPECT_EQ(f.count(QStringLiteral("tabClient"), QStringLiteral("ClientNO = 'S07' AND CSFlag = 1 AND TypeID = 1")), 1);
    EXPECT_EQ(f.logged(QStringLiteral("增加供应商戊材料")), 1);
    EXPECT_TRUE(d->values().value(QStringLiteral("edtSNO")).isEmpty());

    // The client opened from the partner list shows client types and stays a client.
    auto c = open(8, false, f.client);
    auto* type = qobject_cast<QComboBox*>(c->control(QStringLiteral("cbSType")));
    // The type list follows the record and not the page: both records have TypeID 1, but here it
    // must be read as a client type.
    EXPECT_EQ(type->currentText(), QStringLiteral("重要客户"));
    c->setValue(QStringLiteral("edtSName"), QStringLiteral("甲公司二"));
    ASSERT_TRUE(c->confirm());
    // The page would store CSFlag 1 for a new partner, so the 0 shows that the change kept the
    // record's own category.
    EXPECT_EQ(f.count(QStringLiteral("tabClient"), QStringLiteral("ClientName = '甲公司二' AND CSFlag = 0 AND TypeID = 1")), 1);
    // The log wording follows the page, so it says 供应商 even though the record is a client.
    EXPECT_EQ(f.logged(QStringLiteral("修改编号为C01名称为甲公司二的供应商")), 1);
}

// Every entry of each page lands in its column on insert and on change:
// what is saved loads back the same (remarks keep their spaces).
TEST_P(DbEditDialog, EachKindSavesEveryEntryToItsColumn) {
    // The routing page holds the step as text and as an id. The name is read from the step's row
    // so that the two agree.
    const QString step = db::scalar(f.db(), QStringLiteral("SELECT WorkName FROM tabWorkFlow WHERE ID = :i"),
                                    {{":i", f.otherStep}}).toString();
    // Keys ending in ".id" carry the id of a chosen entry beside its shown text. The values
    // include decimals, ids of -1 and blanks at the ends of remarks, which a careless conversion
    // or trim would alter.
    struct Row {
        int kind;
        PageValues added, changed;  // changed: the entries changed after the insert
    } rows[] = {
        {kClient,
         {{"edtCNO", "C77"}, {"edtCName", "己公司"}, {"edtCLevel", "2"}, {"cbCType", "1"}, {"edtCMan", "王五"},
          {"edtCPhone", "010-1"}, {"edtCFax", "010-2"}, {"edtCMobile", "139"}, {"edtCinfo", "工行"},
          {"edtCAccountNo", "6222"}, {"edtCDutiesNo", "9111"}, {"edtCAddress", "北京"}, {"edtCCommerce", "商会"},
          {"moCRemark", " 老客户 "}, {"edtCCreditDegree", "2500.5"}},
         {{"edtCName", "己公司二"}, {"cbCType", "-1"}, {"edtCCreditDegree", "10"}, {"moCRemark", "改"}}},
        {kPartner,
         {{"edtSNO", "S77"}, {"edtSName", "庚材料"}, {"edtSLevel", "1"}, {"cbSType", "0"}, {"edtSMan", "赵六"},
          {"edtSPhone", "021-1"}, {"edtSFax", "021-2"}, {"edtSMobile", "138"}, {"edtSinfo", "农行"},
          {"edtSAccountNo", "6228"}, {"edtSDutiesNo", "9131"}, {"edtSAddress", "上海"}, {"edtSCommerce", "协会"},
          {"moSupplyRemark", "按月结 "}},
         {{"edtSNO", "S78"}, {"edtSAddress", "苏州"}}},
        {kStation,
         {{"edtInSubNo", "喷涂"}, {"edtInSubPrdtName", "3"}, {"edtInSubPlace", " 二楼"}, {"radBtn", "1"}},
         {{"edtInSubNo", "喷涂二"}, {"radBtn", "0"}}},
        {kRouting,
         {{"Edt_RoutBarcode", "RT77"}, {"EdtRoutname", "抽检七七"}, {"CmbWproc", step}, {"RoutRemark", "送回 "},
          {"CmbTowork", step}, {"CmbTowork.id", QString::number(f.otherStep)}, {"Cmbstate", "1"}},
         {{"EdtRoutname", "抽检七七二"}, {"CmbTowork", nextStationText()}, {"CmbTowork.id", "-1"}, {"Cmbstate", "0"}}},
        {kErrBill,
         {{"deptDuct.id", QString::number(f.product)}, {"edtCodebar", "B77"}, {"ComeNum", "12"}, {"errnum", "3"},
          {"edtDiscr", "划伤"}, {"edtDeal", "返工"}, {"cobClient.id", QString::number(f.client)},
          {"edtNo", "J26-12-077"}, {"ComMan", "张三"}},
         {{"deptDuct.id", QString::number(f.otherProduct)}, {"errnum", "4.5"}, {"edtDeal", "报废"}}},
    };
    // A fixed day, so that nothing saved here depends on the clock.
    const QDate today(2026, 12, 17);
    // Turns an exception into its text, so a failed save shows the database's reason in the
    // assertion, and the empty string means success.
    auto save = [&](int kind, const PageValues& v, EditState& state) {
        try {
            saveRecord(f.db(), kind, v, state, today);
            return std::string();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    };
    for (const Row& r : rows) {
        EditState state;
        ASSERT_EQ(save(r.kind, r.added, state), "") << r.kind;
        // Inserting has to put the new row's id into the state, as the loading below finds the
        // record by it.
        ASSERT_GT(state.id, 0) << r.kind;
        PageValues expected = r.added;
        // Pass 0 compares the inserted row, then applies the changes and saves. Pass 1 compares
        // the changed row and stops before another save.
        for (int pass = 0; pass < 2; ++pass) {
            PageValues loaded;
            EditState again;
            ASSERT_TRUE(loadRecord(f.db(), r.kind, state.id, loaded, again)) << r.kind;
            // Walks the expected entries only, so an entry that loadRecord adds on its own is not
            // an error.
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                EXPECT_EQ(loaded.value(it.key()).toStdString(), it.value().toStdString()) << r.kind << ' ' << it.key().toStdString() << " pass " << pass;
            if (pass == 1) break;
            // The changes go into the loaded page as well as the expected one. The complete loaded
            // page is saved, so entries left alone must also survive the round trip through the
            // database.
            for (auto it = r.changed.cbegin(); it != r.changed.cend(); ++it) loaded[it.key()] = expected[it.key()] = it.value();
            ASSERT_EQ(save(r.kind, loaded, again), "") << r.kind;
            // The same id means that the change updated the row and did not add a second one, even
            // where the number itself changed, as from S77 to S78.
            EXPECT_EQ(again.id, state.id);
        }
    }
}

TEST_P(DbEditDialog, SchedulingListOpensTheBillPage) {
    // Connects the list to the edit page for the whole process. The function holds this fixture's
    // this pointer, so it is taken out again at the end of the test.
    installErrBillEditor([this] { return f.context(); });
    schedule::TfrmDBTabw list(f.context());
    list.LoadKind(schedule::kErrBills);
    // The saved bill is expected to name 张三 as workMan, so the staff row has to exist before the
    // page opens.
    f.addStaff(QStringLiteral("01001"), QStringLiteral("01"), QStringLiteral("张三"));
    int opened = 0;
    // The handler acts as the user in every dialog the list opens, first for the new bill and then
    // for the change; isNew tells the two apart. Its return value is the dialog's result.
    capture.onDialog([&](QDialog& dlg) {
        auto* d = dynamic_cast<TfrmDBEdit*>(&dlg);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        ++opened;
        if (d->state().isNew) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("编辑不合格品单"));
            // The context's day is 2026-12-17 and there are no bills yet, so the proposal is
            // J26-12 with 001.
            EXPECT_EQ(d->values().value(QStringLiteral("edtNo")), QStringLiteral("J26-12-001"));
            d->productBox()->setText(QStringLiteral("P"));  // two products begin with P: none exactly
            EXPECT_FALSE(d->confirm());
            EXPECT_EQ(shown.last(), QStringLiteral("没有该产品编号!"));
            d->productBox()->setText(QStringLiteral("P100"));
            d->setValue(QStringLiteral("ComeNum"), QStringLiteral("10"));
            d->setValue(QStringLiteral("errnum"), QStringLiteral("2"));
            // Chosen by name here, but the bill stores the id: Clientid is compared with
            // f.supplier below.
            d->setValue(QStringLiteral("cobClient"), QStringLiteral("乙工厂"));
            EXPECT_TRUE(d->confirm());
            EXPECT_EQ(d->values().value(QStringLiteral("edtNo")), QStringLiteral("J26-12-002")) << "the next proposal";
            d->grab().save(test::outputPath(QStringLiteral("dbedit_bill.png")));
        } else {
            EXPECT_EQ(d->values().value(QStringLiteral("deptDuct")), QStringLiteral("P100"));
            EXPECT_EQ(d->values().value(QStringLiteral("cobClient")), QStringLiteral("乙工厂"));
            // An amount typed as 10 comes back with two decimals.
            EXPECT_EQ(d->values().value(QStringLiteral("ComeNum")), QStringLiteral("10.00"));
            d->setValue(QStringLiteral("errnum"), QStringLiteral("3"));
            EXPECT_TRUE(d->confirm());
        }
        // The bill page stays open after a save, so it is left with Rejected although a row was
        // written. The list must reload regardless of the result, which the row count after
        // newRecord() shows.
        return int(QDialog::Rejected);
    });
    list.newRecord();
    ASSERT_EQ(opened, 1);
    const db::ResultSet bill = db::query(f.db(), QStringLiteral("SELECT ID, DuctID, Clientid, OrderNo, curDate, workMan FROM tabErrDuct"));
    // One bill, although the page already proposes the number after it: a proposal stores nothing.
    ASSERT_EQ(bill.size(), 1);
    EXPECT_EQ(bill.integer(0, QStringLiteral("DuctID")), f.product);
    EXPECT_EQ(bill.integer(0, QStringLiteral("Clientid")), f.supplier);
    EXPECT_EQ(bill.text(0, QStringLiteral("curDate")), QStringLiteral("2026-12-17"));
    EXPECT_EQ(bill.text(0, QStringLiteral("workMan")), QStringLiteral("张三"));
    EXPECT_EQ(f.logged(QStringLiteral("不合格品开单")), 1);
    EXPECT_EQ(list.grid()->model()->rowCount(), 1);

    // editCurrent() works on the grid's current row, so one has to be selected first.
    list.grid()->setCurrentRow(0);
    list.editCurrent();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT errNum FROM tabErrDuct")).toDouble(), 3.0);
    // An audited bill is not changed.
    db::exec(f.db(), QStringLiteral("UPDATE tabErrDuct SET AuditFlag = 1"));
    // Replaces the first handler, which would expect its save to succeed. The flag was set in the
    // table after the list was loaded, so the page has to learn of it when it loads the record.
    capture.onDialog([&](QDialog& dlg) {
        auto* d = dynamic_cast<TfrmDBEdit*>(&dlg);
        d->setValue(QStringLiteral("errnum"), QStringLiteral("5"));
        EXPECT_FALSE(d->confirm());
        return int(QDialog::Rejected);
    });
    list.editCurrent();
    EXPECT_EQ(shown.last(), QStringLiteral("是已审核不能修改"));
    // The 5 typed into the refused page did not reach the table; the value of the earlier change
    // stands.
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT errNum FROM tabErrDuct")).toDouble(), 3.0);
    // Without this the next user of the list would call a function whose fixture no longer exists.
    schedule::TfrmDBTabw::setErrBillEditor({});
}

// The task table follows the stations as 302 saves them: a new station
// counts in the tasks that exist, a renamed one keeps its counts under its
// new name, and the status list reads every task throughout.
TEST_P(DbEditDialog, StationsAddedOrRenamedKeepTheirCountersInEveryTask) {
    // tabCurTask has one column per station, named after it, so the table is built from the filled
    // stations before a task is added.
    RebuildTaskTable(f.db());
    db::exec(f.db(), QStringLiteral("INSERT INTO tabCurTask (DuctId, sNumber, GrupNum) VALUES (:p, 10, 1)"),
             {{QStringLiteral(":p"), f.product}});
    // A count other than 0, so that it can be followed through the rename: a column dropped and
    // made anew would read 0.
    db::exec(f.db(), QStringLiteral("UPDATE tabCurTask SET \"装配一\" = 3"));
    // A column name cannot be bound as a parameter, so it is quoted into the statement; the
    // Chinese station names need the exact spelling.
    auto column = [&](const QString& name) {
        return db::scalar(f.db(), QStringLiteral("SELECT %1 FROM tabCurTask").arg(db::Dialect::quoteIdentifier(name)))
            .toInt();
    };

    auto added = open(11, true);
    added->setValue(QStringLiteral("edtInSubNo"), QStringLiteral("终检"));
    ASSERT_TRUE(added->confirm()) << shown.join(QLatin1Char('|')).toStdString();
    // stationA is 装配一, the station whose counter was set to 3 above.
    auto renamed = open(11, false, f.stationA);
    renamed->setValue(QStringLiteral("edtInSubNo"), QStringLiteral("装配A"));
    ASSERT_TRUE(renamed->confirm()) << shown.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(f.count(QStringLiteral("tabCurTask")), 1);
    EXPECT_EQ(column(QStringLiteral("装配A")), 3);
    // The task existed before the station did, so the new column has to start at 0 for it.
    EXPECT_EQ(column(QStringLiteral("终检")), 0);
    // Counting goes by product id and station name, which shows that the new column is usable and
    // not merely present.
    EXPECT_TRUE(IncTaskCounter(f.db(), QString::number(f.product), QStringLiteral("终检"), 1));
    EXPECT_EQ(column(QStringLiteral("终检")), 1);
    const QStringList stations = schedule::stationColumnNames(f.db());
    EXPECT_TRUE(stations.contains(QStringLiteral("装配A")) && stations.contains(QStringLiteral("终检")))
        << stations.join(QLatin1Char(',')).toStdString();
    // The status list takes its columns from the stations, so a name left over from before the
    // rename would make it fail or lose the count.
    const db::ResultSet status = schedule::listStatus(f.db());
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.integer(0, QStringLiteral("装配A")), 3);

    // A name the task table has for its own column is refused, and nothing changes.
    auto clash = open(11, true);
    // Remark is already a column of tabCurTask itself, so a station of that name would need a
    // second column with the same name.
    clash->setValue(QStringLiteral("edtInSubNo"), QStringLiteral("Remark"));
    EXPECT_FALSE(clash->confirm());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("任务表的列名"))) << shown.last().toStdString();
    // The refusal must leave no station behind, since a station without a counter column would
    // break the match between the two tables.
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("WorkName = 'Remark'")), 0);
}

// PCs saving stations at once: each new station gets its column, a name
// two PCs chose at once is saved once, and no task is lost.
TEST_P(DbEditDialog, StationsSavedOnManyPcsAtOnceEachGetOneColumn) {
    RebuildTaskTable(f.db());
    db::exec(f.db(), QStringLiteral("INSERT INTO tabCurTask (DuctId, sNumber, GrupNum) VALUES (:p, 10, 1)"),
             {{QStringLiteral(":p"), f.product}});
    const int pcs = 6;
    // Each PC runs the function on a database connection of its own, and errors come back as a
    // list instead of ending the test.
    const QStringList failures = test::onEveryPc(f.tdb, pcs, [](int pc, db::Database& d) {
        EditState state;
        // PCs 0 and 1 both add "同名"; the others a station of their own.
        const QString name = pc < 2 ? QStringLiteral("同名") : QStringLiteral("工位%1").arg(pc);
        saveRecord(d, 11, {{QStringLiteral("edtInSubNo"), name}, {QStringLiteral("edtInSubPrdtName"), QStringLiteral("0")}},
                   state, QDate(2026, 12, 17));
    });
    // Six saves and one failure: of PCs 0 and 1 the later one must be refused because 同名 is taken.
    // No failure would mean a name stored twice, and more would mean that independent stations got
    // in each other's way.
    ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("WorkName = '同名'")), 1);
    const QStringList stations = schedule::stationColumnNames(f.db());
    // One shared name and four single ones make the five columns expected from the six PCs.
    for (const QString& name : {QStringLiteral("同名"), QStringLiteral("工位2"), QStringLiteral("工位3"),
                                QStringLiteral("工位4"), QStringLiteral("工位5")})
        EXPECT_TRUE(stations.contains(name)) << name.toStdString();
    // The task table is altered by several connections in turn; the one task row must be neither
    // lost nor doubled by that.
    EXPECT_EQ(f.count(QStringLiteral("tabCurTask")), 1);
}

// Enter in a one-line box moves on: no kind's box presses 确定 or 取消.
TEST_P(DbEditDialog, EnterInAnyBoxPressesNoButton) {
    for (const int kind : {kClient, kPartner, kStation, kRouting, kErrBill}) {
        // Puts the kind into the failure message, since the assertion alone would not tell which
        // page failed.
        SCOPED_TRACE(kind);
        const std::unique_ptr<TfrmDBEdit> d = open(kind, true);
        EXPECT_EQ(test::buttonsPressedByEnter(*d), QStringList());
    }
}

// Provides the engine names for GetParam(); without an instantiation GoogleTest would not run the
// tests of this fixture.
MES_INSTANTIATE_ENGINES(DbEditDialog);

}  // namespace

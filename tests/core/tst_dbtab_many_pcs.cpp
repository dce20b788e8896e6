// The generic edit dialog with another PC at work on the same rows, on
// every engine: a change over a row the other PC changed or deleted since
// the page read it is refused in words and writes nothing, on every page;
// a page that stays open goes on saving over its own save; and two PCs
// taking one number or name at once (many rounds) leave one row, the other
// told the page's own message, never the database's text.
#include "action.h"
#include "dbtab_fixture.h"
#include "dbtab_store.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "pc_rounds.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mes;
using namespace mes::dbtab;

namespace {

const QDate kDay(2026, 12, 17);

class DbTabManyPcs : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        f.fill();
        bill =
            db::scalar(f.db(),
                       QStringLiteral("INSERT INTO tabErrDuct (OrderNo, DuctID, ComeNum, errNum, curDate, AuditFlag) "
                                      "VALUES ('J26-12-001', :p, 4, 1, '2026-12-17', 0) RETURNING ID"),
                       {{QStringLiteral(":p"), f.product}})
                .toLongLong();
    }
    std::unique_ptr<TfrmDBEdit> open(int kind, qint64 id) {
        auto d = std::make_unique<TfrmDBEdit>(f.context());
        d->setRecord(id, false);
        d->SetEditType(kind);
        d->FillLookups(kind);
        EXPECT_TRUE(d->LoadRecord(kind));
        return d;
    }
    // The other PC: loads row ID of KIND on its own connection, sets FIELD and saves.
    void otherPcSaves(int kind, qint64 id, const QString& field, const QString& value) {
        EditState state;
        PageValues v;
        ASSERT_TRUE(loadRecord(*other, kind, id, v, state));
        v[field] = value;
        saveRecord(*other, kind, v, state, kDay);
    }
    QString text(const QString& sql) { return db::scalar(f.db(), sql).toString(); }
    test::DbTabFixture f{GetParam()};
    std::unique_ptr<db::Database> other = f.tdb.connect();
    qint64 bill = 0;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
};

struct StaleCase {
    int kind;
    qint64 id;
    const char *otherField, *otherValue;  // what the other PC saves
    const char *field, *value;            // what this PC then saves over it
    const char* read;                     // the stored values after both: the other PC's, and not this PC's
    const char* expected;
    const char* refusal;
};

// Issue 49: PC B's editor, opened before PC A saved, wrote its whole row
// back and put A's change back; both were told the save went through.
TEST_P(DbTabManyPcs, AChangeOverAnotherPcsChangeIsRefusedOnEveryPage) {
    const qint64 routing = db::scalar(f.db(), QStringLiteral("SELECT ID FROM tabRouting")).toLongLong();
    const StaleCase cases[] = {
        {kClient, f.client, "edtCPhone", "111", "moCRemark", "B",
         "SELECT Phone || '/' || COALESCE(Remark, '') FROM tabClient WHERE ClientNO = 'C01'", "111/",
         "该记录已被其他电脑修改或删除"},
        {kPartner, f.supplier, "edtSPhone", "222", "edtSName", "丙工厂",
         "SELECT Phone || '/' || ClientName FROM tabClient WHERE ClientNO = 'S01'", "222/乙工厂",
         "该记录已被其他电脑修改或删除"},
        {kStation, f.spare, "edtInSubPlace", "A说明", "edtInSubPrdtName", "2",
         "SELECT COALESCE(Remark, '') || '/' || CAST(WholeNo AS TEXT) FROM TabWorkProcedure WHERE WorkName = '备用'",
         "A说明/0", "该记录已被其他电脑修改或删除"},
        {kRouting, routing, "RoutRemark", "A说明", "EdtRoutname", "新名",
         "SELECT Remark || '/' || Routname FROM tabRouting", "A说明/返修", "该记录已被其他电脑修改或删除"},
        {kErrBill, bill, "edtCodebar", "LOT-A", "ComMan", "李四",
         "SELECT COALESCE(CodeBar, '') || '/' || COALESCE(workMan, '') FROM tabErrDuct", "LOT-A/",
         "该单据已被其他电脑修改或删除"},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const qint64 id = c.id;
        auto mine = open(c.kind, id);  // opened before the other PC saves
        ASSERT_NO_FATAL_FAILURE(
            otherPcSaves(c.kind, id, QString::fromUtf8(c.otherField), QString::fromUtf8(c.otherValue)));
        mine->setValue(QString::fromUtf8(c.field), QString::fromUtf8(c.value));
        capture.clear();
        EXPECT_FALSE(mine->confirm());
        EXPECT_EQ(shown.value(0), QString::fromUtf8(c.refusal));
        EXPECT_EQ(text(QString::fromUtf8(c.read)), QString::fromUtf8(c.expected));

        // Opened again, the page saves; a page that stays open saves again over its own save.
        auto again = open(c.kind, id);
        again->setValue(QString::fromUtf8(c.field), QString::fromUtf8(c.value));
        EXPECT_TRUE(again->confirm()) << shown.join('|').toStdString();
        if (c.kind != kStation) {
            again->setValue(QString::fromUtf8(c.otherField), QStringLiteral("X"));
            EXPECT_TRUE(again->confirm()) << shown.join('|').toStdString();
        }
    }

    // A row the other PC deleted meanwhile is not written back either.
    const qint64 gone = db::scalar(f.db(), QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) "
                                                          "VALUES ('S09', '丁工厂', 1) RETURNING ID"))
                            .toLongLong();
    auto stale = open(kPartner, gone);
    ASSERT_TRUE(deleteListRow(*other, 8, gone).deleted);
    stale->setValue(QStringLiteral("edtSPhone"), QStringLiteral("333"));
    capture.clear();
    EXPECT_FALSE(stale->confirm());
    EXPECT_EQ(shown.value(0), QStringLiteral("该记录已被其他电脑修改或删除"));
    EXPECT_EQ(f.count(QStringLiteral("tabClient"), QStringLiteral("ClientNO = 'S09'")), 0);
}

struct UniqueRace {
    int kind;
    std::function<PageValues(int round, int pc)> page;  // both PCs of a round take one number or name
    const char* message;
};

// Issue 45: the PC that lost the race saw PostgreSQL's raw unique-violation
// text instead of the page's own "工序名称不能重复！". Two PCs saving one
// partner number both got through: no index guards it.
TEST_P(DbTabManyPcs, APcThatLostARaceForANameHearsThePagesMessage) {
    const qint64 product = f.product;
    const UniqueRace races[] = {
        {kStation,
         [](int r, int) {
             return PageValues{{QStringLiteral("edtInSubNo"), QStringLiteral("同名%1").arg(r)},
                               {QStringLiteral("edtInSubPrdtName"), QStringLiteral("0")},
                               {QStringLiteral("radBtn"), QStringLiteral("1")}};
         },
         "工序名称不能重复！"},
        {kRouting,
         [](int r, int pc) {
             return PageValues{{QStringLiteral("Edt_RoutBarcode"), QStringLiteral("R%1").arg(r)},
                               {QStringLiteral("EdtRoutname"), QStringLiteral("工艺%1-%2").arg(r).arg(pc)},
                               {QStringLiteral("CmbWproc"), QStringLiteral("装配一")},
                               {QStringLiteral("RoutRemark"), QStringLiteral("说明")},
                               {QStringLiteral("CmbTowork"), QStringLiteral("转向下一工位")},
                               {QStringLiteral("Cmbstate"), QStringLiteral("1")}};
         },
         "工艺条码不能重复！"},
        {kErrBill,
         [product](int r, int) {
             return PageValues{{QStringLiteral("edtNo"), QStringLiteral("J26-12-%1").arg(100 + r)},
                               {QStringLiteral("deptDuct.id"), QString::number(product)},
                               {QStringLiteral("ComeNum"), QStringLiteral("1")},
                               {QStringLiteral("errnum"), QStringLiteral("0")}};
         },
         "编号不能重复请重新输入!"},
        // Partners have no unique index: their saves take turns.
        {kClient,
         [](int r, int pc) {
             return PageValues{{QStringLiteral("edtCNO"), QStringLiteral("K%1").arg(r)},
                               {QStringLiteral("edtCName"), QStringLiteral("客户%1-%2").arg(r).arg(pc)},
                               {QStringLiteral("edtCCreditDegree"), QStringLiteral("0")}};
         },
         "客户编号不能重复！"},
        {kPartner,
         [](int r, int pc) {
             return PageValues{{QStringLiteral("edtSNO"), QStringLiteral("G%1").arg(r)},
                               {QStringLiteral("edtSName"), QStringLiteral("供应商%1-%2").arg(r).arg(pc)}};
         },
         "供应商编号不能重复！"},
        {kPartner,
         [](int r, int pc) {
             return PageValues{{QStringLiteral("edtSNO"), QStringLiteral("N%1-%2").arg(r).arg(pc)},
                               {QStringLiteral("edtSName"), QStringLiteral("同名供应商%1").arg(r)}};
         },
         "供应商名称不能重复！"},
    };
    constexpr int kRounds = 30;
    for (const UniqueRace& race : races) {
        SCOPED_TRACE(race.kind);
        std::vector<int> saved(kRounds * 2);
        std::vector<QString> refused(kRounds * 2);
        const QStringList errors = test::inRounds(f.tdb, 2, kRounds, {}, [&](int pc, int r, db::Database& d) {
            EditState state;
            try {
                saveRecord(d, race.kind, race.page(r, pc), state, kDay);
                saved[r * 2 + pc] = 1;
            } catch (const Refusal& refusal) {
                refused[r * 2 + pc] = refusal.text();
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        for (int r = 0; r < kRounds; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(saved[r * 2] + saved[r * 2 + 1], 1);
            EXPECT_EQ(refused[r * 2] + refused[r * 2 + 1], QString::fromUtf8(race.message));
        }
    }
}

MES_INSTANTIATE_ENGINES(DbTabManyPcs);

}  // namespace

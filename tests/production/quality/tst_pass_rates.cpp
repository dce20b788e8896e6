// The first-pass yield, the inspection-station statistics and every report
// kind of the report centre over the route-history fixture on every engine,
// against its hand counts.
#include "qt_print.h"
#include "route_history.h"
#include "test_db.h"

#include "pass_rates.h"
#include "report_kinds.h"
#include "sql.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::quality;
namespace counts = mes::test::history_counts;

namespace {

// Compares yields, station rates, unpacking rates and report rows with counts worked out by hand
// over a history of bills, steps, sales and returns. SetUp builds that history anew before a test
// body runs, so a test may insert or change rows and read the figures again without touching its
// neighbours. ReportKinds derives from PassRates and shares its database, history and November
// range. Two of its tests set the statistics, the report and the sales views against each other,
// so a change to one calculation has to be carried to the others.
const QDate kNov1(2026, 11, 1), kNov30(2026, 11, 30);

class PassRates : public ::testing::TestWithParam<std::string> {
protected:
    // The database is a member, so it exists before SetUp fills it through h. The ids kept in h
    // belong to this database alone.
    test::TestDatabase t{GetParam()};
    test::RouteHistory h;
    void SetUp() override { h = test::RouteHistory::build(t.db()); }
    db::Database& db() { return t.db(); }

    // "group inspected/failed rate" per row.
    QStringList stations(int kind, const QDate& a = kNov1, const QDate& b = kNov30) {
        QStringList out;
        // The kind is dereferenced at once, so it must be one that stationKind knows; 300, for
        // example, gives a null pointer. A group without a rate prints nothing after the blank,
        // which is why expected texts such as "0/0 " end in a space.
        for (const GroupRate& r : stationRates(db(), *stationKind(kind), a, b))
            out << QStringLiteral("%1 %2/%3 %4").arg(r.group).arg(r.inspected).arg(r.failed).arg(rateText(r.rate()));
        // Sorting by text makes the comparison independent of the order in which the groups were
        // returned. By code point 三相表 comes first, then 单相表, then 集抄器.
        out.sort();
        return out;
    }
};

TEST_P(PassRates, FirstPassYieldPerProduct) {
    const QList<FirstPassRow> rows = firstPassYield(db(), kNov30, kNov1);  // reversed dates are swapped
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].productNo, QStringLiteral("C300"));
    EXPECT_EQ(rows[0].total, counts::kBoardBills);
    EXPECT_EQ(rows[0].failed, counts::kBoardFailed);
    EXPECT_EQ(rateText(rows[0].rate()), QStringLiteral("90.00"));
    EXPECT_EQ(rows[1].total, counts::kSingleBills);
    EXPECT_EQ(rows[1].failed, counts::kSingleFailed);  // A0005 failed 初调 twice: counted once
    EXPECT_EQ(rows[1].passed(), 171);
    // 171 passed out of 201 bills is 85.0746 percent, shown with two decimals as 85.07.
    EXPECT_EQ(rateText(rows[1].rate()), QStringLiteral("85.07"));
    EXPECT_EQ(rows[2].total, counts::kThreeBills);
    EXPECT_EQ(rows[2].failed, counts::kThreeFailed);
    EXPECT_EQ(rateText(rows[2].rate()), QStringLiteral("85.00"));

    // One day, its last hours included: bills i = 5, 15, .. (k 5 failed, k 15 passed).
    const QList<FirstPassRow> day = firstPassYield(db(), QDate(2026, 11, 5), QDate(2026, 11, 5));
    // The same day as both ends still covers the whole day, because the range runs up to the start
    // of the next one. For the second product 10 of 20 bills failed, hence 50.00 below.
    ASSERT_EQ(day.size(), 3);
    EXPECT_EQ(day[0].total, 10);
    EXPECT_EQ(day[0].failed, 0);
    EXPECT_EQ(day[1].total, 20);
    EXPECT_EQ(day[1].failed, 10);
    EXPECT_EQ(rateText(day[1].rate()), QStringLiteral("50.00"));
    EXPECT_EQ(day[2].total, 10);
    EXPECT_EQ(day[2].failed, 5);
    // Without bills in the range the list is empty; products are not listed with zeros. The
    // station statistics behave differently and keep their groups.
    EXPECT_TRUE(firstPassYield(db(), QDate(2026, 12, 1), QDate(2026, 12, 31)).isEmpty());
}

TEST_P(PassRates, InspectionStationsCountDistinctRowsPerGroup) {
    // The rate is the share that did not fail: for 三相表 (85 - 5) / 85 is 94.12. 集抄器 had nothing
    // inspected, yet stays in the list with 0/0 and an empty rate.
    EXPECT_EQ(stations(301), QStringList({"三相表 85/5 94.12", "单相表 170/10 94.12", "集抄器 0/0 "}));
    EXPECT_EQ(stations(302), QStringList({"三相表 95/5 94.74", "单相表 190/10 94.74", "集抄器 0/0 "}));
    EXPECT_EQ(stations(303), QStringList({"三相表 0/0 ", "单相表 110/10 90.91", "集抄器 0/0 "}));
    EXPECT_EQ(stations(304), QStringList({"三相表 90/5 94.44", "单相表 180/10 94.44", "集抄器 0/0 "}));
    EXPECT_EQ(stations(305), QStringList({"三相表 85/0 100.00", "单相表 170/0 100.00", "集抄器 0/0 "}));
    // December has no inspections, but the three groups are still expected, so callers can rely on
    // a row per group here.
    EXPECT_EQ(stations(305, QDate(2026, 12, 1), QDate(2026, 12, 2)),
              QStringList({"三相表 0/0 ", "单相表 0/0 ", "集抄器 0/0 "}));
    // Targets come from the kind's column.
    const QList<GroupRate> rows = stationRates(db(), *stationKind(304), kNov1, kNov30);
    for (const GroupRate& r : rows)
        if (r.group == QStringLiteral("单相表")) {
            // The target belongs to the pair of group and kind, so the row is picked by group name
            // and not by position.
            EXPECT_DOUBLE_EQ(r.target, 96);
        }
    // The failures behind them, class filter included.
    const std::pair<int, int> failures[] = {{301, 15}, {302, 15}, {303, 10}, {304, 30}, {305, 0}};
    // For 301 the list length equals the failed figures above, 10 + 5 = 15. For 304 it is 30 while
    // the rates count 10 + 5, so the length of a list cannot stand in for the failed figure.
    for (const auto& [kind, n] : failures)
        EXPECT_EQ(stationFailures(db(), *stationKind(kind), kNov1, kNov30).size(), n) << kind;
    const db::ResultSet f = stationFailures(db(), *stationKind(301), kNov1, kNov30);
    EXPECT_EQ(f.text(0, QStringLiteral("不合格现象")), QStringLiteral("外观不良"));

    // Issue 46: a component's failure at 整检 stands on 整机检验's list, which
    // lists every class's failures, and on no other kind's; 整机检验's
    // figures stay those of its class.
    const QStringList figures301 = stations(301);
    const qint64 board = db::scalar(db(), "SELECT ID FROM tabCodeBring WHERE CrtCode = 'M0001'").toLongLong();
    // The step inserted next hangs on this id through pID. Stopping here keeps a missing record
    // from showing up later as a wrong failure count.
    ASSERT_GT(board, 0);
    // iState 0 makes the step a failure, and isEnd 0 leaves the record's mark for its latest step
    // where it was.
    db::exec(db(),
             "INSERT INTO tabCodeBringSub (pID, CurDate, WorkTxt, ToWork, iState, isEnd, Remark) "
             "VALUES (:b, '2026-11-02 10:00:00', 'M3(整检)', NULL, 0, 0, '板卡整检不良')",
             {{":b", board}});
    const db::ResultSet every = stationFailures(db(), *stationKind(301), kNov1, kNov30);
    // The 15 failures from before plus the new one. It is expected last, so index 15 is read
    // below, after the assertion has made sure that the row exists.
    ASSERT_EQ(every.size(), 16);
    EXPECT_EQ(every.text(15, QStringLiteral("产品编号")), QStringLiteral("C300"));
    EXPECT_EQ(every.text(15, QStringLiteral("不合格现象")), QStringLiteral("板卡整检不良"));
    EXPECT_EQ(every.text(15, QStringLiteral("条码")), QStringLiteral("M0001"));
    for (const auto& [kind, n] : failures)
        if (kind != 301) {
            EXPECT_EQ(stationFailures(db(), *stationKind(kind), kNov1, kNov30).size(), n) << kind;
        }
    // The list grew by a row but the rates did not: they count only the classes of their groups,
    // and the board is a component.
    EXPECT_EQ(stations(301), figures301);
    // 300 is a pass-rate kind without being an inspection station, so the two lookups must not be
    // used for one another.
    EXPECT_EQ(stationKind(300), nullptr);
    EXPECT_TRUE(passRateKind(300));
}

TEST_P(PassRates, UnpackingRatePerGroupCountsEachSoldMachineOnce) {
    // Sold on 20 November at 10:00: a range ending that day counts them.
    const QList<GroupRate> rows = unpackingRates(db(), QDate(2026, 11, 20), kNov1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].group, QStringLiteral("单相表"));
    EXPECT_EQ(rows[0].inspected, 5);  // sold
    EXPECT_EQ(rows[0].failed, 2);     // returned: A0002 twice counts once
    EXPECT_EQ(rows[0].unpackFailed, 1);
    // The rate subtracts unpackFailed, not failed: (5 - 1) / 5 is 80.00. With the 2 returned
    // machines it would be 60.00.
    EXPECT_EQ(rateText(rows[0].rate()), QStringLiteral("80.00"));
    EXPECT_EQ(rows[0].target, 98);
    const db::ResultSet failed = unpackingFailures(db(), kNov1, kNov30);
    ASSERT_EQ(failed.size(), 1);  // B0001 failed too, but was never sold
    EXPECT_EQ(failed.text(0, QStringLiteral("客户名称")), QStringLiteral("华北电力"));
    EXPECT_EQ(failed.text(0, QStringLiteral("产品编号")), QStringLiteral("P100"));
    EXPECT_EQ(failed.text(0, QStringLiteral("不合格现象")), QStringLiteral("不通电"));
    EXPECT_EQ(failed.text(0, QStringLiteral("条码")), QStringLiteral("A0001"));
    // The sales lie on 20 November, so a range that starts a day later has no group at all.
    EXPECT_TRUE(unpackingRates(db(), QDate(2026, 11, 21), kNov30).isEmpty());
    EXPECT_EQ(unpackingFailures(db(), kNov1, QDate(2026, 11, 19)).size(), 0);

    // A sale of nothing has no rate rather than a failure.
    db::exec(db(), "UPDATE TovicStore SET number = 0 WHERE WinFlag = 2");
    const QList<GroupRate> none = unpackingRates(db(), kNov1, kNov30);
    // The sale lines are still there with quantity 0, so the group stays in the list; only its
    // rate is missing. This differs from a range without sales, which gives no row.
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].rate());
}

TEST(Percent, DividesInDecimalsAndHasNoRateForNothing) {
    EXPECT_FALSE(percent(0, 0));
    EXPECT_EQ(rateText(percent(0, 0)), QString());
    // percent takes the part first and the whole second. The two thirds below show that the second
    // decimal is rounded, not cut off.
    EXPECT_EQ(rateText(percent(1, 3)), QStringLiteral("33.33"));
    EXPECT_EQ(rateText(percent(2, 3)), QStringLiteral("66.67"));
    // The dates are put in order first, then the day after the later one becomes the open end.
    // Taking 31 March crosses into the next month.
    EXPECT_EQ(dayRange(QDate(2026, 3, 31), QDate(2026, 3, 1)).toNext, QStringLiteral("2026-04-01"));
}

// A type of its own gives these tests their own suite name, which the engine instantiation at the
// end of the file needs, while set-up and helpers are inherited.
class ReportKinds : public PassRates {
protected:
    int rows(int kind, const QDate& a = kNov1, const QDate& b = kNov30, int step = 0) {
        // The step matters for the station report, kind 219, which is run with a step id of the
        // history. The kind must have a spec, since the pointer is dereferenced unchecked.
        return runReport(db(), *reportSpec(kind), a, b, step).size();
    }
    double sum(const db::ResultSet& rs, int column) {
        double s = 0;
        // QVariant turns NULL and text that is no number into 0, so such cells add nothing to the
        // sum.
        for (int i = 0; i < rs.size(); ++i) s += rs.value(i, column).toDouble();
        return s;
    }
};

TEST_P(ReportKinds, EveryBuiltKindGivesTheHandCount) {
    // Store bills of 2026-11-20 10:00: in RK001 (3) and CG001 (1), out XS001 (5).
    const db::ResultSet in = runReport(db(), *reportSpec(0), QDate(2026, 11, 20), QDate(2026, 11, 20));
    EXPECT_EQ(in.size(), 4);
    // Columns are addressed by position here, so a new column before the quantity moves the index.
    // Four bill lines add up to a quantity of 4.
    EXPECT_EQ(sum(in, 12), 4);
    EXPECT_EQ(in.columns()[0], QStringLiteral("入库单号"));
    EXPECT_EQ(rows(0, kNov1, QDate(2026, 11, 19)), 0);
    EXPECT_EQ(rows(1), 5);
    // Every step of the November bills: A 10 x 92, B 5 x 92, boards 90 x 2 + 10 x 3.
    EXPECT_EQ(rows(212), 920 + 460 + 210);
    // Codes printed in November; the batch codes of 30 October with them.
    EXPECT_EQ(rows(218), 401);
    // Starting on 30 October adds 407 - 401 = 6 batch codes.
    EXPECT_EQ(rows(218, QDate(2026, 10, 30), kNov30), 407);
    // Station G1 of P100: 20 products a day on ten days.
    const db::ResultSet g1 = runReport(db(), *reportSpec(219), kNov1, kNov30, h.steps[0]);
    EXPECT_EQ(g1.size(), 10);
    EXPECT_EQ(sum(g1, 5), 200);
    EXPECT_EQ(rows(219, QDate(2026, 11, 10), QDate(2026, 11, 10), h.steps[0]), 1);
    // Reprint: printed the day after the range's start up to the day after its end.
    EXPECT_EQ(rows(227, QDate(2026, 11, 4), QDate(2026, 11, 4)), 40);
    EXPECT_EQ(rows(227, QDate(2026, 11, 5), QDate(2026, 11, 5)), 40);
    EXPECT_EQ(rows(227, QDate(2026, 11, 10), QDate(2026, 11, 10)), 0);

    // The repair and replacement kinds over a few rows of their own.
    db::exec(db(), "INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, reMan, reason) "
                   "VALUES ('WX001', 'A0001', '维修', '2026-11-30 23:00:00', '钱七', '不开机')");
    // The first row replaces a part inside a parent code, the second a whole product without a
    // parent. The different iFlag values, 0 and 2, decide the category word and which report lists
    // the row.
    db::exec(db(), "INSERT INTO tabReplaceCode (rpDate, fuCode, oldCode, newCode, iFlag) VALUES "
                   "('2026-11-10 09:00:00', 'A0003', 'M0003', 'M0004', 0), "
                   "('2026-11-10 09:00:00', '', 'A0001', 'A0002', 2)");
    db::exec(db(), "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, FinFlag) VALUES "
                   "(1, :p, 'A0001', 0), (1, :p2, 'A0002', 0), (1, :p3, 'A0003', 1)",
             {{":p", h.singlePhase}, {":p2", h.singlePhase}, {":p3", h.singlePhase}});
    db::exec(db(), "INSERT INTO tabErrDuct (OrderNo, DuctID, CodeBar, ComeNum, errNum, curDate) "
                   "VALUES ('BH001', :p, 'LOT7', 100, 3, '2026-11-30 18:00:00')",
             {{":p", h.board}});
    // The repair is dated 23:00 on 30 November, so it counts only if the last day is included to
    // its end. With the 29th as the end the report is empty.
    EXPECT_EQ(rows(515), 1);
    EXPECT_EQ(rows(515, kNov1, QDate(2026, 11, 29)), 0);
    EXPECT_EQ(rows(213), 1);
    const db::ResultSet replaced = runReport(db(), *reportSpec(1206), kNov1, kNov30);
    ASSERT_EQ(replaced.size(), 2);
    EXPECT_EQ(replaced.text(0, QStringLiteral("父产品编号")), QStringLiteral("P100"));
    EXPECT_EQ(replaced.text(0, QStringLiteral("类别")), QStringLiteral("过程维修"));
    // Only some iFlag values have a word: 0 is shown as 过程维修 above, while 2 appears as the plain
    // number.
    EXPECT_EQ(replaced.text(1, QStringLiteral("类别")), QStringLiteral("2"));
    const db::ResultSet finished = runReport(db(), *reportSpec(1208), kNov1, kNov30);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.text(0, QStringLiteral("新产品编号")), QStringLiteral("P100"));
    const db::ResultSet store = runReport(db(), *reportSpec(1210), QDate(2000, 1, 1), QDate(2000, 1, 1));
    ASSERT_EQ(store.size(), 1);  // no date filter
    EXPECT_EQ(store.integer(0, 2), 2);
    const db::ResultSet bad = runReport(db(), *reportSpec(211), kNov1, kNov30);
    ASSERT_EQ(bad.size(), 1);
    // Column 7 holds the faulty quantity, the 3 stored as errNum, and not the 100 that came in.
    EXPECT_EQ(sum(bad, 7), 3);

    // Unpacking per product: P100 sold 5, A0001 failed at unpacking; A0002
    // and A0003 (its repair-store line above) came back and passed it.
    const db::ResultSet unpacking = runReport(db(), *reportSpec(209), kNov1, QDate(2026, 11, 20));
    ASSERT_EQ(unpacking.size(), 1);
    EXPECT_EQ(unpacking.text(0, 0), QStringLiteral("单相表"));
    EXPECT_EQ(unpacking.text(0, 1), QStringLiteral("P100"));
    EXPECT_EQ(unpacking.integer(0, 3), 5);
    // Column 4 counts the returned machines that passed unpacking, A0002 and A0003. A0001 failed
    // and enters only the rate, (5 - 1) / 5 = 80.00.
    EXPECT_EQ(unpacking.integer(0, 4), 2);
    EXPECT_EQ(rateText(unpacking.value(0, 5).toDouble()), QStringLiteral("80.00"));
    EXPECT_EQ(unpacking.value(0, 6).toDouble(), 98);
    EXPECT_EQ(rows(209, kNov1, QDate(2026, 11, 19)), 0);
    db::exec(db(), "UPDATE TovicStore SET number = 0 WHERE WinFlag = 2");
    const db::ResultSet nothing = runReport(db(), *reportSpec(209), kNov1, kNov30);
    ASSERT_EQ(nothing.size(), 1);
    EXPECT_TRUE(nothing.value(0, 5).isNull());  // no rate, no division by zero
    EXPECT_TRUE(reportKindAvailable(209));
    EXPECT_FALSE(reportKindAvailable(210));  // no kind of this window
    // Runs the specs that lack nothing, so that a statement one engine rejects shows up here even
    // where no figure is checked above. The step id is passed to all of them.
    for (const ReportSpec& s : reportSpecs())
        if (s.missing.isEmpty()) {
            EXPECT_NO_THROW(runReport(db(), s, kNov1, kNov30, h.steps[0])) << s.kind;
        }
}

TEST_P(ReportKinds, UnpackingReportAndStatisticsGiveOneRate) {
    // A0003 came back too and passed unpacking: returns A0001 (failed at
    // unpacking), A0002 (twice) and A0003.
    db::exec(db(), "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ComeReason, isok, CSflag, FinFlag) "
                   "VALUES (1, :p, 'A0003', '按键失灵', 0, 2, 1)",
             {{":p", h.singlePhase}});
    const QList<GroupRate> groups = unpackingRates(db(), kNov1, kNov30);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].inspected, 5);
    // The machines returned are A0001, A0002 and A0003; the second return of A0002 adds nothing.
    EXPECT_EQ(groups[0].failed, 3);
    EXPECT_EQ(groups[0].unpackFailed, 1);
    const db::ResultSet report = runReport(db(), *reportSpec(209), kNov1, kNov30);
    ASSERT_EQ(report.size(), 1);
    EXPECT_EQ(report.integer(0, 3), groups[0].inspected);
    // 返修数量: the returns that passed unpacking; the rate subtracts the failures at unpacking.
    EXPECT_EQ(report.integer(0, 4), 2);
    // Ties the two definitions together: the statistics count 3 returned machines, 1 of them
    // failed at unpacking, and the report shows the remaining 2.
    EXPECT_EQ(report.integer(0, 4), groups[0].failed - *groups[0].unpackFailed);
    EXPECT_EQ(rateText(report.value(0, 5).toDouble()), rateText(groups[0].rate()));
    EXPECT_EQ(rateText(groups[0].rate()), QStringLiteral("80.00"));
}

// The unpacking figures read the sales per day kept with the store lines;
// over sales with the odd cases (a machine returned twice with different
// verdicts, a line without product or quantity, a line outside
// the range) they stay what the sales-and-returns views give.
TEST_P(ReportKinds, UnpackingFiguresAreThoseOfTheSalesViews) {
    const auto sale = [&](const char* day, const QVariant& product, const QVariant& number, const char* code) {
        // WinFlag 2 makes the line a sale. Product and number are variants so that either can be
        // left NULL.
        db::exec(db(), "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, ClientID, DuctID, BarCode, number, wholeNO) "
                       "VALUES ('XS009', 2, -1, :d, :c, :p, :b, :n, 1)",
                 {{":d", day}, {":c", h.client}, {":p", product}, {":b", code}, {":n", number}});
    };
    const auto returned = [&](const char* code, int isok) {
        // isok 1 stands for a failure at unpacking and 0 for a machine that passed it. The return
        // names the three-phase product even for X3, whose sale line has none.
        db::exec(db(), "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ComeReason, isok, CSflag, FinFlag) "
                       "VALUES (1, :p, :b, '不通电', :k, 2, 0)",
                 {{":p", h.threePhase}, {":b", code}, {":k", isok}});
    };
    // A null variant that still carries the integer type, so the parameter is bound as NULL for a
    // number column.
    const QVariant none(QMetaType::fromType<qint64>());
    sale("2026-11-10 08:00:00", h.threePhase, 1, "X1");
    sale("2026-11-25 08:00:00", h.threePhase, 2, "X5");
    sale("2026-11-10 09:00:00", h.threePhase, none, "X2");
    sale("2026-11-11 09:00:00", none, 3, "X3");
    sale("2026-12-02 09:00:00", h.threePhase, 4, "X4");
    // X1 comes back twice, once passed and once failed, so both sides must settle on the same
    // verdict for one machine.
    returned("X1", 0);
    returned("X1", 1);
    returned("X2", 0);
    returned("X3", 1);
    returned("X4", 1);
    returned("X5", 0);
    const auto viewRates = [&](const QDate& a, const QDate& b) {
        // The view is filtered with the same half-open day range as the statistics, so a
        // difference in the results cannot come from the bounds.
        const DayRange r = dayRange(a, b);
        const db::ResultSet rs = db::query(
            db(), "SELECT COALESCE(v.grouptype, ''), COALESCE(SUM(v.CurNumber), 0), COALESCE(SUM(v.num), 0), "
                  "COALESCE(SUM(v.isOk), 0) FROM saleRepairview2 v WHERE v.SaleTime >= :f AND v.SaleTime < :t "
                  "GROUP BY v.grouptype",
            {{":f", r.from}, {":t", r.toNext}});
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << QStringLiteral("%1 %2/%3/%4").arg(rs.text(i, 0)).arg(rs.integer(i, 1)).arg(rs.integer(i, 2)).arg(rs.integer(i, 3));
        out.sort();
        return out;
    };
    const auto rates = [&](const QDate& a, const QDate& b) {
        QStringList out;
        // Written in the format of viewRates so that the lists compare as text. unpackFailed is
        // optional and is dereferenced here, so unpackingRates has to set it in its rows.
        for (const GroupRate& g : unpackingRates(db(), a, b))
            out << QStringLiteral("%1 %2/%3/%4").arg(g.group).arg(g.inspected).arg(g.failed).arg(*g.unpackFailed);
        out.sort();
        return out;
    };
    const auto rateOf = [](const QVariant& v) {
        // A NULL rate has to stay empty. Converted straight to a double it would become 0 and look
        // like a product of which everything failed.
        return rateText(v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()));
    };
    const auto viewReport = [&](const QDate& a, const QDate& b) {
        const DayRange r = dayRange(a, b);
        // The inner join drops sale lines without a product, and the rate is NULL when nothing was
        // sold. Neither this list nor the report's is sorted afterwards, so the report must also
        // come in product number order.
        const db::ResultSet rs = db::query(
            db(), "SELECT p.ProductNO, COALESCE(SUM(v.CurNumber), 0), "
                  "COALESCE(SUM(CASE WHEN v.ISoK = 0 THEN v.Num ELSE 0 END), 0), "
                  "CASE WHEN COALESCE(SUM(v.CurNumber), 0) = 0 THEN NULL ELSE "
                  "(SUM(v.CurNumber) - SUM(v.ISoK)) * 100.0 / SUM(v.CurNumber) END "
                  "FROM tabProduct p INNER JOIN salerepiarVIEW v ON v.ProductId = p.ID "
                  "WHERE v.SaleTime >= :f AND v.SaleTime < :t GROUP BY p.ID, p.ProductNO ORDER BY p.ProductNO",
            {{":f", r.from}, {":t", r.toNext}});
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4").arg(rs.text(i, 0)).arg(rs.integer(i, 1)).arg(rs.integer(i, 2)).arg(rateOf(rs.value(i, 3)));
        return out;
    };
    const auto report = [&](const QDate& a, const QDate& b) {
        const db::ResultSet rs = runReport(db(), *reportSpec(209), a, b);
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4").arg(rs.text(i, 1)).arg(rs.integer(i, 3)).arg(rs.integer(i, 4))
                       .arg(rateOf(rs.value(i, 5)));
        return out;
    };
    // The whole month, the single day with the sales of X1 and X2, and a range that begins after
    // the history's own sales and holds X5 and X4.
    const std::pair<QDate, QDate> ranges[] = {
        {kNov1, kNov30}, {QDate(2026, 11, 10), QDate(2026, 11, 10)}, {QDate(2026, 11, 21), QDate(2026, 12, 31)}};
    for (const auto& [a, b] : ranges) {
        EXPECT_EQ(rates(a, b), viewRates(a, b)) << a.toString().toStdString();
        EXPECT_EQ(report(a, b), viewReport(a, b)) << a.toString().toStdString();
    }
    // The sale without a product forms a group with an empty name and is not dropped.
    EXPECT_EQ(rates(kNov1, kNov30).size(), 3);  // 单相表, 三相表 and the line without product

    // A line and a return without barcode name no machine: the lines are
    // sold, not returned.
    const auto threePhase = [&] {
        for (const GroupRate& g : unpackingRates(db(), kNov1, kNov30))
            if (g.group == QStringLiteral("三相表")) return g;
        // Without such a group a default value is returned, and the comparisons below would then
        // fail on the quantity.
        return GroupRate{};
    };
    const GroupRate before = threePhase();
    const qint64 failedBefore = unpackingFailures(db(), kNov1, kNov30).size();
    // The two sales and the return share an empty barcode. If empty matched empty, both lines
    // would count as returned and failed.
    sale("2026-11-12 08:00:00", h.threePhase, 6, "");
    sale("2026-11-12 09:00:00", h.threePhase, 1, "");
    returned("", 1);
    const GroupRate after = threePhase();
    // The quantities 6 and 1 are added to what was sold, while the returned and failed figures
    // keep their earlier values.
    EXPECT_EQ(after.inspected, before.inspected + 7);
    EXPECT_EQ(after.failed, before.failed);
    EXPECT_EQ(after.unpackFailed, before.unpackFailed);
    EXPECT_EQ(unpackingFailures(db(), kNov1, kNov30).size(), failedBefore);
    // Issue 46: the views keep the same rule.
    for (const auto& [a, b] : ranges) {
        EXPECT_EQ(rates(a, b), viewRates(a, b)) << "without barcodes " << a.toString().toStdString();
        EXPECT_EQ(report(a, b), viewReport(a, b)) << "without barcodes " << a.toString().toStdString();
    }
}

TEST_P(ReportKinds, SavedColumnChoice) {
    EXPECT_FALSE(savedColumnChoice(db(), 212));
    db::exec(db(), "INSERT INTO tabvisible (WinFlag, Colflag) VALUES (212, '1,3, 5,x,0')");
    // Blanks around a number are ignored, and both x and 0 are dropped, so 1, 3 and 5 remain.
    // Without a saved row there is no set at all, which is not the same as an empty one.
    EXPECT_EQ(*savedColumnChoice(db(), 212), (QSet<int>{1, 3, 5}));
    EXPECT_TRUE(parseColumnChoice(QString()).isEmpty());
}

MES_INSTANTIATE_ENGINES(PassRates);
MES_INSTANTIATE_ENGINES(ReportKinds);

}  // namespace

// A factory floor's route history for the query, trace and statistics
// tests: a few hundred products walked through their routes by the route
// service (station-order check, steps, failures retested, scrap, finish),
// their components bound into them, some stored and sold. Every product's
// fate follows from its number, so the figures below are counted by hand.
//
// Products (tabProduct):
//   P100 "单相电表"  成品  group 单相表   route G1..G5
//   P200 "三相电表"  成品  group 三相表   route G1..G5
//   C300 "主板"      组件  group 单相表   route M1..M2
// Route of P100/P200, one step per station (WorkTxt "G2(过程检验)" etc.):
//   G1(组装) -> G2(过程检验) -> G3(初调) -> G4(老化) -> G5(整检) -> finished
// Route of C300: M1(贴片) -> M2(过程检验) -> finished
// Test groups (tabTestType): 单相表, 三相表 and 集抄器 (no products).
//
// Finished products A0001..A0200 (P100) and B0001..B0100 (P200), number i,
// k = i % 20 (A: 10 products of each k, B: 5):
//   k 0   fails 过程检验 once (sent back to it), passes it, goes on, stored
//   k 5   fails 初调 twice (same station, same next station), passes, stored
//   k 10  fails 整检 and is scrapped (iType 2, Instore 1)
// (a failed step always sends the product back to the same station)
//   k 1,2 passed 组装 only: waits for G2(过程检验)
//   k 15  passed 过程检验: waits for G3(初调)
//   k 19  finished, not stored: waits for nothing ("")
//   other finished and stored (Instore 1)
// N0001 (P100): a route record without steps.
// Boards M0001..M0100 (C300, registered as components, iflag 0), number j:
//   j % 10 == 0 fails 过程检验 once, then passes; every board finished;
//   board Mj is bound into Aj.
// Batch codes LOT7-001..LOT7-005 (iflag 0, registered before LOT7) are bound
// into M0001..M0005; LOT7 itself is a registered batch code bound nowhere.
//
// Days: bill i (and its steps) starts on 2026-11-(1 + (i-1) % 10) at 20:00
// plus 10 i seconds; its steps follow a second apart; board j half a minute
// before Aj; N0001 on 2026-11-01 at 23:59:59. All in November 2026, none
// before 20:00 of its day: a range must include its last day to count it.
//
// Store and sales (TovicStore): in-store bill RK001 (WinFlag 1, xFlag 1) of
// A0001..A0003 from supplier S01; sales bill XS001 (WinFlag 2, xFlag -1) of
// A0001..A0005 to client C01 "华北电力", whose tabCrtCode.ClientNo they get;
// purchase bill CG001 (WinFlag 1) of LOT7-001 from supplier S01.
//
// Returns (tabRepairComeinSub, repaired and issued: FinFlag 1) from C01:
// A0001 failed at unpacking (isok 1, "不通电") and A0002 passed it (isok 0,
// "显示缺段") on receipt WX-2026-11-001 of 2026-11-25, A0002 again on
// WX-2026-11-002; B0001, never sold, failed at unpacking on the first.
#pragma once

#include "database.h"

#include <QString>
#include <QStringList>

namespace mes::test {

struct RouteHistory {
    int line = 0;
    int singlePhase = 0;  // P100
    int threePhase = 0;   // P200
    int board = 0;        // C300
    int supplier = 0;     // tabClient S01
    int client = 0;       // tabClient C01
    QList<int> steps;       // tabWorkFlow ids G1..G5 of P100
    QList<int> boardSteps;  // M1, M2 of C300
    QStringList singleCodes;  // A0001..A0200
    QStringList threeCodes;   // B0001..B0100
    QStringList boardCodes;   // M0001..M0100

    // Builds the history on DB (schema applied, otherwise empty).
    static RouteHistory build(db::Database& db);
};

// The figures a hand count of the history gives.
namespace history_counts {
// Work in progress: rows, and per (product, next station).
constexpr int kWipRows = 60;
constexpr int kWipSingleAtG2 = 20, kWipSingleAtG3 = 10, kWipSingleDone = 10;
constexpr int kWipThreeAtG2 = 10, kWipThreeAtG3 = 5, kWipThreeDone = 5;
// First-pass yield over November: bills and failed bills per product.
constexpr int kSingleBills = 201, kSingleFailed = 30;  // 85.07 %
constexpr int kThreeBills = 100, kThreeFailed = 15;    // 85.00 %
constexpr int kBoardBills = 100, kBoardFailed = 10;    // 90.00 %
// Station statistics: inspected and failed (distinct rows) per group.
// 整检 (成品): 单相表 170/10, 三相表 85/5
// 过程检验 (成品): 190/10, 95/5; 过程检验 (组件): 单相表 110/10, 三相表 0/0
// 初调 (成品): 180/10, 90/5; 老化 (成品): 170/0, 85/0; 集抄器 0/0 everywhere
// Unpacking over November: group 单相表 (P100) sold 5, returned 2 (A0002
// once however often), failed at unpacking 1 (A0001): 80.00 % against 98.
}  // namespace history_counts

}  // namespace mes::test

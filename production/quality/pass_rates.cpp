#include "pass_rates.h"

#include "dialect.h"
#include "sql.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace mes::quality {

DayRange dayRange(const QDate& a, const QDate& b) {
    const QDate from = std::min(a, b);
    const QDate to = std::max(a, b);
    return {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
}

std::optional<double> percent(double part, double whole) {
    if (whole == 0) return std::nullopt;
    return part * 100.0 / whole;
}

QString rateText(const std::optional<double>& rate) {
    return rate ? QString::number(std::round(*rate * 100.0) / 100.0, 'f', 2) : QString();
}

QList<FirstPassRow> firstPassYield(db::Database& db, const QDate& a, const QDate& b) {
    const DayRange r = dayRange(a, b);
    // The counts per day kept with the route records (report_tallies.h).
    const db::ResultSet rs = db::query(
        db, QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName, SUM(t.Bills), SUM(t.Failed) "
                           "FROM tabBillTally t INNER JOIN tabProduct p ON p.ID = t.DuctID "
                           "WHERE t.Day >= :f AND t.Day < :t "
                           "GROUP BY p.ID, p.ProductNO, p.ProductName HAVING SUM(t.Bills) > 0 ORDER BY p.ProductNO"),
        {{":f", r.from}, {":t", r.toNext}});
    QList<FirstPassRow> rows;
    for (int i = 0; i < rs.size(); ++i)
        rows << FirstPassRow{rs.integer(i, 0), rs.text(i, 1), rs.text(i, 2), rs.integer(i, 3), rs.integer(i, 4)};
    return rows;
}

const StationKind* stationKind(int kind) {
    static const StationKind kinds[] = {
        {301, QStringLiteral("整机检验一次性合格率"), QStringLiteral("整检"), QStringLiteral("成品"), QStringLiteral("test4")},
        {302, QStringLiteral("过程检验整机合格率统计"), QStringLiteral("过程检验"), QStringLiteral("成品"), QStringLiteral("test1")},
        {303, QStringLiteral("过程检验组件合格率统计"), QStringLiteral("过程检验"), QStringLiteral("组件"), QStringLiteral("test1")},
        {304, QStringLiteral("初调合格率统计"), QStringLiteral("初调"), QStringLiteral("成品"), QStringLiteral("test2")},
        {305, QStringLiteral("老化合格率统计"), QStringLiteral("老化"), QStringLiteral("成品"), QStringLiteral("test3")},
    };
    for (const StationKind& k : kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

QString unpackingCaption() { return QStringLiteral("开箱不合格率统计"); }

bool passRateKind(int kind) { return kind == kUnpackingKind || stationKind(kind); }

namespace {

void sortChinese(QList<GroupRate>& rows) {
    QCollator chinese{QLocale(QLocale::Chinese, QLocale::China)};
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const GroupRate& x, const GroupRate& y) { return chinese.compare(x.group, y.group) < 0; });
}

QString wordPattern(const QString& word) {
    return QLatin1Char('%') + db::Dialect::escapeLike(word) + QLatin1Char('%');
}

}  // namespace

QList<GroupRate> stationRates(db::Database& db, const StationKind& kind, const QDate& a, const QDate& b) {
    const DayRange r = dayRange(a, b);
    // The records inspected per group, each record once per station, next
    // station and state, from the counts per day kept with the route
    // records (report_tallies.h). The target column comes from the kinds'
    // own table, never from input.
    const db::ResultSet rs = db::query(
        db,
        QStringLiteral("SELECT t.typeName, COALESCE(m.total, 0), COALESCE(m.failed, 0), t.%1 FROM tabTestType t "
                       "LEFT JOIN (SELECT p.grouptype AS GroupType, SUM(y.Bills) AS total, "
                       "SUM(CASE WHEN y.iState = 0 THEN y.Bills ELSE 0 END) AS failed "
                       "FROM tabStepTally y INNER JOIN tabProduct p ON p.ID = y.DuctID "
                       "WHERE y.Day >= :f AND y.Day < :t AND y.WorkTxt LIKE :w ESCAPE '\\' AND p.DuctClass = :c "
                       "GROUP BY p.grouptype) m ON m.GroupType = t.typeName")
            .arg(kind.target),
        {{":f", r.from}, {":t", r.toNext}, {":w", wordPattern(kind.word)}, {":c", kind.ductClass}});
    QList<GroupRate> rows;
    for (int i = 0; i < rs.size(); ++i)
        rows << GroupRate{rs.text(i, 0), rs.integer(i, 1), rs.integer(i, 2), rs.value(i, 3).toDouble(), std::nullopt};
    sortChinese(rows);
    return rows;
}

QString soldAndReturned() {
    // Per product: the sale lines and quantity from the counts per day kept
    // with the store lines (report_tallies.h); and, from each returned
    // machine (its returns once) to its sale line in the range, the lines
    // whose machine came back (num), their unpacking flags (isok) and those
    // that passed unpacking (passed). A sold barcode is unique, so the
    // returns look their sale up one by one; a line or return without a
    // barcode names no machine and matches none. Product 0 holds the lines
    // without one.
    return QStringLiteral(
        "SELECT t.DuctID, SUM(t.Lines) AS lines, SUM(t.Number) AS n, 0 AS num, 0 AS isok, 0 AS passed "
        "FROM tabSaleTally t WHERE t.Day >= :f AND t.Day < :t GROUP BY t.DuctID "
        "UNION ALL SELECT x.DuctID, 0, 0, COUNT(*), SUM(x.isok), SUM(CASE WHEN x.isok = 0 THEN 1 ELSE 0 END) "
        "FROM (SELECT r.isok, (SELECT COALESCE(s.DuctID, 0) FROM TovicStore s WHERE s.BarCode = r.MachineBarCode "
        "AND s.WinFlag = 2 AND s.BarCode <> '' AND s.Curdate >= :f AND s.Curdate < :t) AS DuctID "
        "FROM (SELECT MachineBarCode, MAX(isok) AS isok FROM tabRepairComeinSub WHERE MachineBarCode <> '' "
        "GROUP BY MachineBarCode) r) x WHERE x.DuctID IS NOT NULL GROUP BY x.DuctID");
}

QList<GroupRate> unpackingRates(db::Database& db, const QDate& a, const QDate& b) {
    const DayRange r = dayRange(a, b);
    const db::ResultSet rs = db::query(
        db, QStringLiteral("SELECT COALESCE(p.grouptype, ''), COALESCE(SUM(x.n), 0), COALESCE(SUM(x.num), 0), "
                           "COALESCE(SUM(x.isok), 0), "
                           "(SELECT MAX(t.OpenOk) FROM tabTestType t WHERE t.typeName = p.grouptype) "
                           "FROM (%1) x LEFT JOIN tabProduct p ON p.ID = x.DuctID "
                           "GROUP BY p.grouptype HAVING SUM(x.lines) > 0")
                .arg(soldAndReturned()),
        {{":f", r.from}, {":t", r.toNext}});
    QList<GroupRate> rows;
    for (int i = 0; i < rs.size(); ++i) {
        rows << GroupRate{rs.text(i, 0), rs.integer(i, 1), rs.integer(i, 2), rs.value(i, 4).toDouble(), rs.integer(i, 3)};
    }
    sortChinese(rows);
    return rows;
}

db::ResultSet unpackingFailures(db::Database& db, const QDate& a, const QDate& b) {
    const DayRange r = dayRange(a, b);
    // From the machines that failed at unpacking to their sale lines: the
    // returns are few beside the sales. No barcode names no machine.
    return db::query(db, QStringLiteral("SELECT c.ClientName AS 客户名称, p.ProductName AS 产品名称, p.ProductNO AS 产品编号, "
                                        "r.ComeReason AS 不合格现象, s.BarCode AS 条码 "
                                        "FROM (SELECT MachineBarCode, MAX(ComeReason) AS ComeReason "
                                        "FROM tabRepairComeinSub WHERE MachineBarCode <> '' "
                                        "GROUP BY MachineBarCode HAVING MAX(isok) = 1) r "
                                        "INNER JOIN TovicStore s ON s.BarCode = r.MachineBarCode AND s.BarCode <> '' "
                                        "LEFT JOIN tabProduct p ON p.ID = s.DuctID "
                                        "LEFT JOIN tabClient c ON c.ID = s.ClientID "
                                        "WHERE s.WinFlag = 2 AND s.Curdate >= :f AND s.Curdate < :t "
                                        "ORDER BY s.Curdate, s.BarCode"),
                     {{":f", r.from}, {":t", r.toNext}});
}

db::ResultSet stationFailures(db::Database& db, const StationKind& kind, const QDate& a, const QDate& b) {
    const DayRange r = dayRange(a, b);
    // The failed steps from their narrow copy (report_tallies.h): a few
    // pages rather than a page of the step table per failure. The whole
    // machine's inspection (整检) lists the failures of every product class
    // found there, a component's too; the other kinds those of their class.
    const bool everyClass = kind.kind == kEveryClassFailuresKind;
    db::Params params{{":f", r.from}, {":t", r.toNext}, {":w", wordPattern(kind.word)}};
    if (!everyClass) params.add(":c", kind.ductClass);
    return db::query(
        db,
        QStringLiteral("SELECT j.ProductNO AS 产品编号, j.ProductName AS 产品名称, s.Remark AS 不合格现象, "
                       "j.TmpCode AS 条码 FROM tabCodeBring b INNER JOIN tabFailedStep s ON s.pID = b.ID "
                       "INNER JOIN DuctJoinBar j ON j.TmpCode = b.CrtCode "
                       "WHERE b.CurDate >= :f AND b.CurDate < :t "
                       "AND s.WorkTxt LIKE :w ESCAPE '\\' %1ORDER BY s.ID")
            .arg(everyClass ? QString() : QStringLiteral("AND j.DuctClass = :c ")),
        params);
}

}  // namespace mes::quality

/*
 * Computes two repair statistics straight from the database, without keeping state between calls.
 * The monthly one runs two queries, receipts and issues in one and closed repairs in the other,
 * and joins them in memory by client and product. The defect analysis is split in two: defectRows
 * reads the lines of a period once, and groupDefects counts them by one item without further
 * database access, so a caller can regroup the same rows. shareText turns such a count into a
 * percentage.
 */
#include "repair_stats.h"

#include "repair_lines.h"
#include "sql.h"

#include <QHash>
#include <QLocale>

namespace mes::repair {

namespace {
// Year first and zero-padded, such texts sort in date order, which lets the SQL compare them as
// strings.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
}  // namespace

// Any day of the month will do. For 2024-02-15, s is 2024-02-01 and e is one month on less a day,
// 2024-02-29.
QList<MonthlyRepairRow> MonthlyRepairStats::compute(db::Database& db, const QDate& when) {
    const QDate s(when.year(), when.month(), 1);
    const QDate e = s.addMonths(1).addDays(-1);
    const QString S = day(s), E = day(e);
    // Dates are stored as "yyyy-mm-dd" (sometimes with a time): compare the day.
    const QString come = QStringLiteral("substr(v.Comeindate, 1, 10)");
    const QString out = QStringLiteral("substr(v.Outdate, 1, 10)");
    // Counts receipt lines per client and product. With June as the month, a line received on May
    // 20 and issued on June 10 as 退库 adds 1 to carried over and 1 to stock; one received on June 5
    // and not issued adds 1 to received. The WHERE keeps lines received in the month or still open
    // at its start. A missing Outdate makes its comparisons unknown, so those CASEs fall to 0. The
    // same two dates are bound under several names because each placeholder stands once in the
    // text.
    const QString sql = QStringLiteral(
        "SELECT v.ClientId, v.productID, "
        "SUM(CASE WHEN %1 < :s1 AND (v.Outdate IS NULL OR %2 >= :s2) THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN %1 >= :s3 AND %1 <= :e1 THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN %2 >= :s4 AND %2 <= :e2 AND v.wGoto = '退库' THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN %2 >= :s5 AND %2 <= :e3 AND v.wGoto = '退厂' THEN 1 ELSE 0 END), "
        "MAX(c.ClientName), MAX(p.ProductNO) "
        "FROM RepairView v LEFT JOIN tabClient c ON c.ID = v.ClientId LEFT JOIN tabProduct p ON p.ID = v.productID "
        "WHERE (%1 >= :s6 AND %1 <= :e4) OR (%1 < :s7 AND (v.Outdate IS NULL OR %2 >= :s8)) "
        "GROUP BY v.ClientId, v.productID ORDER BY MAX(c.ClientName), MAX(p.ProductNO)")
        .arg(come, out);
    const db::ResultSet r = db::query(db, sql,
        {{":s1", S}, {":s2", S}, {":s3", S}, {":e1", E}, {":s4", S}, {":e2", E}, {":s5", S}, {":e3", E},
         {":s6", S}, {":e4", E}, {":s7", S}, {":s8", S}});
    // Repaired: the receipt lines closed by an after-sales record this month,
    // each once, under the client and model of that line's receipt (a
    // machine two clients returned counts for the one whose line it closed).
    const db::ResultSet rep = db::query(db, QStringLiteral(
        "SELECT m.ClientID, m.ProductID, COUNT(*) FROM (SELECT DISTINCT h.ClientID, s.ProductID, s.ID "
        "FROM tabRepairRecord r INNER JOIN tabRepairComeinSub s ON s.ID = r.ComeId "
        "INNER JOIN tabRepairComein h ON h.ID = s.PID "
        "WHERE r.WinFlag = 1 AND substr(r.ReDate, 1, 10) >= :s AND substr(r.ReDate, 1, 10) <= :e) m "
        "GROUP BY m.ClientID, m.ProductID"),
        {{":s", S}, {":e", E}});
    // Keyed by client and product, the same pair the first query groups by. A row without an entry
    // gets 0 from value() below.
    QHash<QPair<qint64, qint64>, qint64> repaired;
    for (int i = 0; i < rep.size(); ++i) repaired[{rep.integer(i, 0), rep.integer(i, 1)}] = rep.integer(i, 2);
    QList<MonthlyRepairRow> rows;
    for (int i = 0; i < r.size(); ++i) {
        MonthlyRepairRow x;
        x.clientId = r.integer(i, 0);
        x.productId = r.integer(i, 1);
        x.carriedOver = r.integer(i, 2);
        x.in = r.integer(i, 3);
        x.toStock = r.integer(i, 4);
        x.toFactory = r.integer(i, 5);
        x.clientName = cutText(r.text(i, 6).trimmed(), 20);
        x.productNo = r.text(i, 7).trimmed();
        x.out = x.toStock + x.toFactory;
        x.repaired = repaired.value({x.clientId, x.productId});
        // What is left at the end of the month: with 3 carried over, 5 received, 2 to stock and 1
        // to the factory, out is 3 and open is 5.
        x.open = x.carriedOver + x.in - x.out;
        rows << x;
    }
    return rows;
}

// The order is part of the logic: groupDefects turns an item's index into a case of its switch, so
// both must change together.
const QStringList& defectItems() {
    static const QStringList items{QStringLiteral("产品来源"), QStringLiteral("产品名称"), QStringLiteral("不合格现象"),
                                   QStringLiteral("备注"),     QStringLiteral("组件名称"), QStringLiteral("元件名称"),
                                   QStringLiteral("元件工位"), QStringLiteral("责任归属")};
    return items;
}

// Reads one row per record line. The LEFT JOIN on the lines keeps a record without any as a single
// row, with its remark as the part. The INNER JOINs drop records whose machine barcode has no
// entry in tabCrtCode or no product. WinFlag is not filtered, so both kinds of record count.
QList<DefectRow> defectRows(db::Database& db, const QDate& from, const QDate& to) {
    const db::ResultSet r = db::query(db, QStringLiteral(
        "SELECT r.ClientName, p.ProductNO, p.ProductName, p.DuctClass, r.reason, r.Remark, r.ReDate, m.ProductName, "
        "CASE WHEN s.ComId IS NULL THEN r.Remark ELSE c.ProductName END, s.componentWork, s.errorReason "
        "FROM tabRepairRecord r INNER JOIN tabCrtCode k ON k.TmpCode = r.MachineBarCode "
        "INNER JOIN tabProduct p ON p.ID = k.DuctID LEFT JOIN tabRepairRecordSub s ON s.PID = r.ID "
        "LEFT JOIN tabProduct m ON m.ID = s.moduleNa LEFT JOIN tabProduct c ON c.ID = s.ComId "
        "WHERE substr(r.ReDate, 1, 10) >= :f AND substr(r.ReDate, 1, 10) <= :t ORDER BY r.ID, s.ID"),
        {{":f", day(from)}, {":t", day(to)}});
    QList<DefectRow> rows;
    for (int i = 0; i < r.size(); ++i) {
        DefectRow x;
        x.source = r.text(i, 0);
        x.productNo = r.text(i, 1);
        x.productName = r.text(i, 2);
        x.productClass = r.text(i, 3);
        x.defect = r.text(i, 4);
        x.remark = r.text(i, 5);
        x.date = r.text(i, 6);
        x.component = r.text(i, 7);
        x.part = r.text(i, 8);
        x.partStation = r.text(i, 9);
        x.responsibility = r.text(i, 10);
        rows << x;
    }
    return rows;
}

// An item not in defectItems() gives an empty list. Rows with an empty value form a group of their
// own.
QList<DefectGroup> groupDefects(const QList<DefectRow>& rows, const QString& item) {
    // The items map to fields, never to SQL text.
    const int which = static_cast<int>(defectItems().indexOf(item));
    auto valueOf = [which](const DefectRow& r) -> QString {
        switch (which) {
        case 0: return r.source;
        case 1: return r.productName;
        case 2: return r.defect;
        case 3: return r.remark;
        case 4: return r.component;
        case 5: return r.part;
        case 6: return r.partStation;
        case 7: return r.responsibility;
        default: return {};
        }
    };
    QList<DefectGroup> out;
    if (which < 0) return out;
    // Maps a value to its index in out, which stays valid as out grows. The values A, B, A give A
    // with 2 and B with 1.
    QHash<QString, int> at;
    for (const DefectRow& r : rows) {
        const QString v = valueOf(r);
        auto it = at.find(v);
        if (it == at.end()) {
            at.insert(v, static_cast<int>(out.size()));
            out << DefectGroup{v, 1};
        } else {
            ++out[*it].count;
        }
    }
    return out;
}

// The English locale fixes the decimal point whatever the system setting: 1 of 3 gives "33.33%".
QString shareText(qint64 count, qint64 total) {
    if (total == 0) return {};
    return QLocale(QLocale::English).toString(static_cast<double>(count) * 100.0 / static_cast<double>(total), 'f', 2) +
           QLatin1Char('%');
}

}  // namespace mes::repair

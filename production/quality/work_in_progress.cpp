/*
 * Reads the products not in store with their latest step and reduces them in stages: wipRows picks
 * the needed fields, summariseWip counts them per product and next station, and wipChartBars adds
 * up the stations of each product. Only the loading touches the database.
 */
#include "work_in_progress.h"

#include "sql.h"

#include <algorithm>

namespace mes::quality {

db::ResultSet loadWorkInProgress(db::Database& db) {
    // IN, rather than a join to tabCrtCode, keeps a barcode registered twice for one product from
    // doubling its rows.
    return db::query(
        db, QStringLiteral(
                "SELECT b.CrtCode AS 产品条码, p.ProductNO AS 产品编号, p.ProductName AS 产品名称, "
                "s.CurDate AS 组装开始时间, s.ToWork AS 所在工序, s.iState AS 状态 "
                "FROM tabCodeBring b INNER JOIN tabCodeBringSub s ON b.ID = s.pID "
                "INNER JOIN tabProduct p ON p.ID IN (SELECT c.DuctID FROM tabCrtCode c "
                "WHERE c.TmpCode = b.CrtCode AND c.iflag = 1) "
                "WHERE b.Instore <> 1 AND s.isEnd = 1 ORDER BY b.CrtCode"));
}

QList<WipRow> wipRows(const db::ResultSet& rs) {
    QList<WipRow> rows;
    // Columns 0, 1 and 4 are read by position, so the SELECT order above must not shift.
    for (int i = 0; i < rs.size(); ++i) rows << WipRow{rs.text(i, 0), rs.text(i, 1), rs.text(i, 4)};
    return rows;
}

QList<WipCount> summariseWip(const QList<WipRow>& rows) {
    QList<WipCount> out;
    for (const WipRow& r : rows) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const WipCount& c) { return c.productNo == r.productNo && c.toWork == r.toWork; });
        if (it != out.end())
            ++it->count;
        else
            out << WipCount{r.productNo, r.toWork, 1};
    }
    // Comparing bytes keeps the order independent of the locale; P10 comes before P2.
    std::stable_sort(out.begin(), out.end(), [](const WipCount& a, const WipCount& b) {
        const QByteArray pa = a.productNo.toUtf8(), pb = b.productNo.toUtf8();
        if (pa != pb) return pa < pb;
        return a.toWork.toUtf8() < b.toWork.toUtf8();
    });
    return out;
}

QList<ChartBar> wipChartBars(const QList<WipCount>& summary) {
    QList<ChartBar> bars;
    for (const WipCount& c : summary) {
        // Stations with 2 and 3 units of one product give a single bar of 5.
        auto it = std::find_if(bars.begin(), bars.end(), [&](const ChartBar& b) { return b.label == c.productNo; });
        if (it != bars.end())
            it->value += c.count;
        else
            bars << ChartBar{c.productNo, double(c.count)};
    }
    return bars;
}

}  // namespace mes::quality

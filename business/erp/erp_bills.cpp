/*
 * Lists bills from one of two ERP tables for a date range and reduces a chosen row to three
 * values. erpBillSql picks the statement by mode, queryErpBills binds the dates and runs it, and
 * erpBillChoice and erpBillCaptions rely on column positions. A change to the order of the SELECT
 * columns must therefore be made in the captions and the chosen columns too.
 */
#include "erp_bills.h"

namespace mes::erp {

QString erpBillSql(int mode) {
    switch (mode) {
    case kErpInBills:
        return QStringLiteral(
            "SELECT KCRKD1_LSBH, KCRKD1_CKBH, KCRKD1_SJDH, KCRKD1_DJRQ, KCRKD1_DWBH, LSCKZD_CKMC, KCRKD1_SHBZ "
            "FROM KCRKD1 INNER JOIN LSCKZD ON LSCKZD_CKBH = KCRKD1_CKBH "
            "WHERE KCRKD1_DJRQ >= :from AND KCRKD1_DJRQ <= :to ORDER BY KCRKD1_DJRQ, KCRKD1_SJDH");
    case kErpOutBills:
        return QStringLiteral(
            "SELECT KCCKD1_LSBH, KCCKD1_SJDH, KCCKD1_DJRQ, KCCKD1_DHDD, LSCKZD_CKMC, KCCKD1_SCJZRQ, KCCKD1_DWBH "
            "FROM KCCKD1 INNER JOIN LSCKZD ON LSCKZD_CKBH = KCCKD1_CKBH "
            "WHERE KCCKD1_DJRQ >= :from AND KCCKD1_DJRQ <= :to ORDER BY KCCKD1_DJRQ, KCCKD1_SJDH");
    default:
        return {};
    }
}

bool queryErpBills(TOracleDB& erp, int mode, const QDate& from, const QDate& to, db::ResultSet* rows) {
    const QString sql = erpBillSql(mode);
    if (sql.isEmpty()) {
        if (rows) *rows = db::ResultSet();
        return true;
    }
    // Fixed-width text sorts like the dates, so 20260131 comes before 20260201 in the comparison.
    const QString f = QStringLiteral("yyyyMMdd");
    return erp.RunQuery(sql, {{":from", from.toString(f)}, {":to", to.toString(f)}}, rows);
}

QStringList erpBillChoice(const db::ResultSet& rows, int row) {
    if (row < 0 || row >= rows.size()) return {};
    // The positions mean different things by mode: column 1 is the store code for in-bills and the
    // bill number for out-bills, column 4 the supplier number or the store name.
    return {rows.text(row, 0), rows.text(row, 1), rows.text(row, 4)};
}

QStringList erpBillCaptions(int mode) {
    if (mode == kErpInBills)
        return {QStringLiteral("流水编号"), QStringLiteral("PlaceID"), QStringLiteral("单号"),
                QStringLiteral("制单日期"), QStringLiteral("供货单位编号"), QStringLiteral("仓库名称"),
                QStringLiteral("审核")};
    if (mode == kErpOutBills)
        return {QStringLiteral("流水编号"), QStringLiteral("单号"), QStringLiteral("制单日期"),
                QStringLiteral("客户名称"), QStringLiteral("仓库名称"), QStringLiteral("审核"),
                QStringLiteral("客户编号")};
    return {};
}

}  // namespace mes::erp

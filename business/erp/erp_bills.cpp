#include "erp_bills.h"

namespace mes::erp {

QString erpBillSql(int mode) {
    switch (mode) {
    case kErpInBills:
        return QStringLiteral(
            "SELECT KCRKD1_LSBH AS \"流水编号\", KCRKD1_CKBH AS \"PlaceID\", KCRKD1_SJDH AS \"单号\", "
            "KCRKD1_DJRQ AS \"制单日期\", KCRKD1_DWBH AS \"供货单位编号\", LSCKZD_CKMC AS \"仓库名称\", "
            "KCRKD1_SHBZ AS \"审核\" "
            "FROM KCRKD1 INNER JOIN LSCKZD ON LSCKZD_CKBH = KCRKD1_CKBH "
            "WHERE KCRKD1_DJRQ >= :from AND KCRKD1_DJRQ <= :to ORDER BY KCRKD1_DJRQ, KCRKD1_SJDH");
    case kErpOutBills:
        return QStringLiteral(
            "SELECT KCCKD1_LSBH AS \"流水编号\", KCCKD1_SJDH AS \"单号\", KCCKD1_DJRQ AS \"制单日期\", "
            "KCCKD1_DHDD AS \"客户名称\", LSCKZD_CKMC AS \"仓库名称\", KCCKD1_SCJZRQ AS \"审核\", "
            "KCCKD1_DWBH AS \"客户编号\" "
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
    const QString f = QStringLiteral("yyyyMMdd");
    return erp.RunQuery(sql, {{":from", from.toString(f)}, {":to", to.toString(f)}}, rows);
}

QStringList erpBillChoice(const db::ResultSet& rows, int row) {
    if (row < 0 || row >= rows.size()) return {};
    return {rows.text(row, 0), rows.text(row, 1), rows.text(row, 4)};
}

}  // namespace mes::erp

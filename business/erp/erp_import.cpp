/*
 * Copies goods and partners from the ERP into the local database and reports what became of the
 * rows. ImportGoods and ImportPartners each give importRows a statement and a function that turns
 * one row into catalog fields; importRows reads the whole result, calls the function row by row
 * and counts the outcomes for summaryText. The functions read columns by index, so the SELECT
 * lists and the indexes must change together.
 */
#include "erp_import.h"

#include "catalog.h"
#include "db_error.h"
#include "number_text.h"

#include <limits>

namespace mes::erp {
namespace {

// Goods with a blank LSWLZD_ZJM are left out; that column becomes the barcode.
const QString kGoodsSql = QStringLiteral(
    "SELECT LSWLZD_WLBH, LSWLZD_WLMC, LSWLZD_GGXH, LSWLZD_SCJL, LSWLZD_WLLY, LSWLZD_JBSX, LSWLZD_ZJM, "
    "LSWLZD_NOTE FROM LSWLZD WHERE LSWLZD_ZJM IS NOT NULL AND LENGTH(TRIM(LSWLZD_ZJM)) > 0 "
    "AND LSWLZD_QXBJ = 1 ORDER BY LSWLZD_WLBH");

const QString kPartnersSql = QStringLiteral(
    "SELECT ZWWLDW_DWBH, ZWWLDW_DWMC, ZWWLDW_DQBH, ZWWLDW_LBBH, ZWWLDW_ADDR, ZWWLDW_TELE, ZWWLDW_ZXXE, "
    "ZWWLDW_LXR FROM ZWWLDW ORDER BY ZWWLDW_DWBH");

// An integer held as text or number ("0012", 12, 12.0); false otherwise.
bool integerOf(const QVariant& v, qint64* out) {
    // A failed toLongLong leaves 0 in *out, so callers must go by the return value and not the
    // number.
    bool ok = false;
    const QString t = v.toString().trimmed();
    *out = t.toLongLong(&ok);
    if (ok) return true;
    // Text that is not a plain integer, such as "12.0", gets a second try here, limited to half
    // the qint64 range.
    const std::optional<qint64> whole =
        wholeNumber(t, std::numeric_limits<qint64>::min() / 2, std::numeric_limits<qint64>::max() / 2);
    if (!whole) return false;
    *out = *whole;
    return true;
}

// Runs the rows of RS through ADD, counting each outcome.
template <class Add>
ImportReport importRows(TOracleDB& erp, const QString& sql, const ImportProgress& progress, Add add) {
    ImportReport report;
    db::ResultSet rs;
    if (!erp.RunQuery(sql, {}, &rs)) {
        report.error = erp.lastError();
        return report;
    }
    report.ok = true;
    report.rows = rs.size();
    for (int r = 0; r < rs.size(); ++r) {
        const QString who = (rs.text(r, 0).trimmed() + QLatin1Char(' ') + rs.text(r, 1).trimmed()).trimmed();
        db::CatalogResult result;
        // Caught per row, so a database error refuses that row and the rest still get their turn.
        // An exception of another type ends the import.
        try {
            result = add(rs, r);
        } catch (const db::DbError& e) {
            result.outcome = db::CatalogResult::Refused;
            result.reason = e.text();
        }
        switch (result.outcome) {
        case db::CatalogResult::Inserted: ++report.inserted; break;
        case db::CatalogResult::Updated: ++report.updated; break;
        case db::CatalogResult::Refused: report.refused << who + QStringLiteral("：") + result.reason; break;
        }
        // Counts from 1 after each row, so the last call gives the total twice; an empty result
        // makes no call.
        if (progress) progress(r + 1, rs.size());
    }
    return report;
}

}  // namespace

// An empty answer doubles as the test for an unknown source in ImportGoods.
QString goodsClass(int source) {
    switch (source) {
    case 1: return QStringLiteral("原材料");
    case 2: return QStringLiteral("半成品");
    // Finished goods: the class the product register, the barcode window's
    // 成品 kind and the statistics all use.
    case 3: return QStringLiteral("成品");
    case 4: return QStringLiteral("劳务费用");
    default: return {};
    }
}

int csFlagOfKind(qint64 kind) { return kind == 1 ? 1 : 0; }

ImportReport ImportGoods(TOracleDB& erp, db::Database& db, const ImportProgress& progress) {
    return importRows(erp, kGoodsSql, progress, [&](const db::ResultSet& rs, int r) {
        // Only the reason is filled in below, so the refusal relies on a new CatalogResult
        // starting as Refused.
        db::CatalogResult refused;
        qint64 source = 0;
        if (!integerOf(rs.value(r, 4), &source) || goodsClass(static_cast<int>(source)).isEmpty()) {
            refused.reason = QStringLiteral("商品来源“%1”不是 1 到 4").arg(rs.text(r, 4));
            return refused;
        }
        db::ProductFields g;
        g.productNo = rs.text(r, 0).trimmed();
        g.productName = rs.text(r, 1);
        g.specs = rs.text(r, 2);
        g.cUnit = rs.text(r, 3);
        g.ductClass = goodsClass(static_cast<int>(source));
        g.cCode = rs.text(r, 5);
        g.barCode = rs.text(r, 6).trimmed();
        g.remark = rs.text(r, 7);
        return db::AddProduct(db, g);
    });
}

ImportReport ImportPartners(TOracleDB& erp, db::Database& db, const ImportProgress& progress) {
    return importRows(erp, kPartnersSql, progress, [&](const db::ResultSet& rs, int r) {
        db::CatalogResult refused;
        db::ClientFields c;
        if (!integerOf(rs.value(r, 0), &c.partnerNo)) {
            refused.reason = QStringLiteral("单位编号不是整数");
            return refused;
        }
        qint64 kind = 0;
        if (!integerOf(rs.value(r, 3), &kind)) {
            refused.reason = QStringLiteral("单位类别“%1”不是整数").arg(rs.text(r, 3));
            return refused;
        }
        c.clientName = rs.text(r, 1);
        c.region = rs.text(r, 2).trimmed();
        c.csFlag = csFlagOfKind(kind);
        c.commerce = rs.text(r, 4);
        c.phone = rs.text(r, 5).trimmed();
        c.clGrdId = rs.text(r, 6).trimmed();
        c.manName = rs.text(r, 7);
        return db::AddClient(db, c);
    });
}

QString summaryText(const ImportReport& report) {
    if (!report.ok) return QStringLiteral("读取 ERP 数据失败：%1").arg(report.error);
    // Five rows may read as 3 new, 1 updated and 1 refused, with the refused row's reason on a
    // line of its own below.
    QString s = QStringLiteral("共 %1 条：新增 %2 条，更新 %3 条，拒绝 %4 条")
                    .arg(report.rows).arg(report.inserted).arg(report.updated).arg(report.refused.size());
    if (!report.refused.isEmpty()) s += QStringLiteral("\n") + report.refused.join(QLatin1Char('\n'));
    return s;
}

}  // namespace mes::erp

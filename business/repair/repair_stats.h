// Repair statistics: the monthly counts of received, issued and repaired
// machines per client and model, and the defect analysis of repair record
// lines grouped by one attribute. Read-only; failures throw db::DbError.
#pragma once

#include "database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace mes::repair {

// One (client, product) row of a month. A machine counts once in each
// count: "repaired" counts the receipt lines of the pair that an
// after-sales record of the month closed (tabRepairRecord.ComeId).
struct MonthlyRepairRow {
    qint64 clientId = 0;
    qint64 productId = 0;
    QString clientName;  // at most 20 characters
    QString productNo;
    qint64 carriedOver = 0, in = 0, toStock = 0, toFactory = 0, out = 0, repaired = 0, open = 0;
};

struct MonthlyRepairStats {
    // The rows of the month that holds DAY, by client and model.
    static QList<MonthlyRepairRow> compute(db::Database& db, const QDate& day);
};

// One repair record line (or a record without lines) of the defect analysis.
struct DefectRow {
    QString source;       // 产品来源: the record's ClientName
    QString productNo, productName, productClass;
    QString defect;       // 不合格现象: reason
    QString remark;
    QString date;
    QString component;    // 组件名称
    QString part;         // 元件名称 (the record's remark when the line has no part product)
    QString partStation;  // 元件工位
    QString responsibility;
};

// The items the analysis groups by, in the order the window offers them.
const QStringList& defectItems();

struct DefectGroup {
    QString value;
    qint64 count = 0;
};

// The lines of the records dated FROM..TO (inclusive).
QList<DefectRow> defectRows(db::Database& db, const QDate& from, const QDate& to);
// ROWS grouped by ITEM (one of defectItems()), in order of first appearance.
QList<DefectGroup> groupDefects(const QList<DefectRow>& rows, const QString& item);
// The pie label of COUNT out of TOTAL: "12.50%"; empty when TOTAL is 0.
QString shareText(qint64 count, qint64 total);

}  // namespace mes::repair

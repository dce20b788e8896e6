#include "row_uses.h"

#include "dialect.h"
#include "sql.h"

#include <span>

namespace mes::db {
namespace {

// A use: a select of the using row's number (or '') for :id, and its name.
struct Use {
    const char* sql;
    const char* what;
};

const Use kProductUses[] = {
    {"SELECT '' FROM tabStoreduct WHERE Ductid = :id", "出入库记录"},
    {"SELECT '' FROM tabStorage WHERE ProductID = :id", "库存"},
    {"SELECT '' FROM TovicStore WHERE DuctID = :id", "成品库存"},
    {"SELECT '' FROM tabCrtCode WHERE DuctID = :id", "条码登记"},
    {"SELECT '' FROM tabCodeBring WHERE DuctID = :id", "生产流转记录"},
    {"SELECT '' FROM tabWorkFlow WHERE DuctID = :id", "工艺路线"},
    {"SELECT '' FROM tabProFile WHERE DuctID = :id", "工艺文件"},
    {"SELECT '' FROM tabProFileSub WHERE DuctID = :id", "工艺文件"},
    {"SELECT '' FROM tabCurTask WHERE DuctId = :id", "生产任务"},
    {"SELECT '' FROM tabSetWrkGrp WHERE DuctID = :id", "生产排产"},
    {"SELECT '' FROM tabProducePlanSub WHERE ProductId = :id", "生产计划"},
    {"SELECT '' FROM tabWorkshopDuct WHERE DuctID = :id", "工位物料"},
    {"SELECT '' FROM tabAddMaterial WHERE MDuctID = :id", "生产上料"},
    {"SELECT '' FROM tempEnter WHERE DuctID = :id", "包装清单"},
    {"SELECT '' FROM tabErrDuct WHERE DuctID = :id", "不良品记录"},
    {"SELECT '' FROM TabGroupMateriel WHERE DuctId = :id", "物料清单"},
    {"SELECT '' FROM TabMateriel WHERE ductId = :id", "物料清单"},
    {"SELECT '' FROM tabToTestSub WHERE ProductID = :id", "报检单"},
    {"SELECT '' FROM tabComeInSub WHERE ProductID = :id", "采购入库"},
    {"SELECT '' FROM tabRepairComeinSub WHERE ProductID = :id", "维修单"},
    {"SELECT '' FROM tabRepairRecordSub WHERE moduleNa = :id", "维修记录"},
    {"SELECT '' FROM tabRepairRecordSub WHERE ComId = :id", "维修记录"},
};

// The client register and the partner list delete the same tabClient rows.
const Use kPartnerUses[] = {
    {"SELECT '' FROM tabErrDuct WHERE Clientid = :id", "不合格品单"},
    {"SELECT '' FROM TovicStore WHERE ClientID = :id", "出入库单"},
    {"SELECT '' FROM tabComeIn WHERE SupplyID = :id", "采购入库单"},
    {"SELECT '' FROM tabRepairComein WHERE ClientID = :id", "维修入库单"},
    {"SELECT '' FROM tabRepairOut WHERE ClientID = :id", "维修出库单"},
    {"SELECT '' FROM tabCrtCode WHERE ClientNo = :id", "条码登记"},
};

// A station's task counters are not here: the station's delete weighs them
// with its task column (task_table.h).
const Use kStationUses[] = {
    {"SELECT '' FROM tabWorkFlow WHERE proworkID = :id", "工艺路线"},
    {"SELECT '' FROM tabWorkshopDuct WHERE ProWorkID = :id", "工位物料库存"},
    {"SELECT '' FROM tabAddMaterial WHERE workID = :id", "上料记录"},
};

// A process file line names the step that consumes its material; a
// product's steps name the step they were saved at and the one they wait for.
const Use kRouteStepUses[] = {
    {"SELECT COALESCE(f.ProfileNO, '') FROM tabProFileSub s INNER JOIN tabProFile f ON f.ID = s.PID "
     "WHERE s.WorkID = :id ORDER BY f.ProfileNO",
     "工艺文件"},
    {"SELECT '' FROM tabProFileSub WHERE WorkID = :id", "工艺文件"},
    {"SELECT COALESCE(RoutNo, '') FROM tabRouting WHERE toWorkID = :id ORDER BY RoutNo", "工艺条码"},
    {"SELECT COALESCE(b.CrtCode, '') FROM tabCodeBringSub s INNER JOIN tabCodeBring b ON b.ID = s.pID "
     "WHERE s.ToworkID = :id",
     "随工单"},
    {"SELECT COALESCE(b.CrtCode, '') FROM tabCodeBringSub s INNER JOIN tabCodeBring b ON b.ID = s.pID "
     "WHERE s.WorkID = :id",
     "随工单"},
};

// A line's tasks, schedules and station stock.
const Use kLineUses[] = {
    {"SELECT '' FROM tabCurTask WHERE GrupNum = :id", "生产任务"},
    {"SELECT '' FROM tabSetWrkGrp WHERE GroupNo = :id", "生产排班"},
    {"SELECT '' FROM tabWorkshopDuct WHERE LineID = :id", "工位物料库存"},
};

std::span<const Use> usesOf(RowKind kind) {
    switch (kind) {
    case RowKind::Product: return kProductUses;
    case RowKind::Partner: return kPartnerUses;
    case RowKind::Station: return kStationUses;
    case RowKind::RouteStep: return kRouteStepUses;
    case RowKind::Line:
        return kLineUses;
    }
    return {};
}

// The table of each kind; plain names of ours.
const char* tableOf(RowKind kind) {
    switch (kind) {
    case RowKind::Product:
        return "tabProduct";
    case RowKind::Partner:
        return "tabClient";
    case RowKind::Station:
        return "TabWorkProcedure";
    case RowKind::RouteStep:
        return "tabWorkFlow";
    case RowKind::Line:
        return "tabLine";
    }
    return "";
}

// Row ID of KIND under LOCK (a Dialect suffix); false when there is none.
bool lockRow(Database& db, RowKind kind, qint64 id, const QString& lock) {
    return scalar(db, QStringLiteral("SELECT ID FROM %1 WHERE ID = :id%2").arg(QLatin1String(tableOf(kind)), lock),
                  {{QStringLiteral(":id"), id}})
        .isValid();
}

}  // namespace

QString rowKindName(RowKind kind) {
    switch (kind) {
    case RowKind::Product:
        return QStringLiteral("商品");
    case RowKind::Partner:
        return QStringLiteral("往来单位");
    case RowKind::Station:
        return QStringLiteral("工位");
    case RowKind::RouteStep:
        return QStringLiteral("工序");
    case RowKind::Line:
        return QStringLiteral("流水线");
    }
    return {};
}

bool holdRow(Database& db, RowKind kind, qint64 id) { return lockRow(db, kind, id, db.dialect().forKeyShare()); }

std::optional<RowUse> firstUse(Database& db, RowKind kind, qint64 id) {
    // A save naming the row holds it (holdRow) until it commits: the delete
    // waits here and then sees its use.
    lockRow(db, kind, id, db.dialect().forUpdate());
    for (const Use& u : usesOf(kind)) {
        const QVariant name =
            scalar(db, QString::fromUtf8(u.sql) + QStringLiteral(" LIMIT 1"), {{QStringLiteral(":id"), id}});
        if (name.isValid()) return RowUse{QString::fromUtf8(u.what), name.toString()};
    }
    return std::nullopt;
}

}  // namespace mes::db

// What a station learns when it starts: this PC's line and station from the
// station file, the line's current product, this station's step of that
// product's route, and the product's siblings and automatic materials.
// Plain functions over a connection; database failures throw db::DbError.
#pragma once

#include "database.h"
#include "station_types.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace mes::station {

// The station's step of the line's current product.
struct RouteLoad {
    enum class Status {
        Ok,
        NoSchedule,  // no schedule row of the line names a product: "请先排班!"
        NoRoute,     // the product's route has no step at this station: "没有定义工艺路线!"
    };
    Status status = Status::NoSchedule;
    WorkRec step;
    int stationFunction = 0;
    // A step that is not the last but has no sequenced step after it: a
    // product passed here can go nowhere.
    bool deadEnd = false;
};
// The line's current product: the one named by its latest schedule row that
// names a product; invalid when none does.
QVariant lineProduct(db::Database& db, int lineId);
// The current product is the one named by the line's latest schedule row
// (by id) that names a product; the station's step is its first step at the
// station by OrderID, then id.
RouteLoad LoadStationRoute(db::Database& db, int lineId, const QString& stationId);
// The same for the step with id STEPID (station function left alone).
std::optional<WorkRec> LoadRouteStep(db::Database& db, int stepId, bool* deadEnd = nullptr);

// modelNO of step STEPID; -1 when there is no such step.
int GetStepModule(db::Database& db, int stepId);
// The route record id of BARCODE as text; empty when it has none.
QString GetCodeBringId(db::Database& db, const QString& barcode);
// The edition of the product's file in use (its first audited file that is
// not stopped); empty when it has none.
QString GetProcessEdition(db::Database& db, int productId);

// A registered product barcode (kind 1) and its product.
struct ProductCode {
    int productId = 0;
    QString productNo;
    QString productName;
};
std::optional<ProductCode> IsProductCode(db::Database& db, const QString& barcode);

// The product, its sibling steps (same control point) with their scheduled
// operators, and the materials this station consumes by itself: the
// automatic lines of the product's file in use only.
struct StationProduct {
    bool found = false;
    CDuctRec product;
    QList<WorkRec> siblings;
    QList<DMDuctRec> materials;
};
StationProduct LoadProduct(db::Database& db, int lineId, const QString& stationId, const WorkRec& current);

// Names for the status bar; empty when the row is missing.
QString lineName(db::Database& db, int lineId);
QString stationName(db::Database& db, const QString& stationId);
QString moduleName(db::Database& db, int stationFunction, bool* found);

}  // namespace mes::station

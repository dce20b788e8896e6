/*
 * Reads a station's place in a product's route from the database, with plain functions that keep
 * no state between calls. LoadStationRoute goes from the line to its product, then to the
 * station's step, and adds the next step and the module number; LoadRouteStep starts from a known
 * step id instead. The step found this way is the starting point for LoadProduct, which collects
 * the product, its sibling steps and the materials. The rest are short lookups that report a
 * missing row to the caller.
 */
#include "station_route.h"

#include "procedures.h"
#include "sql.h"

#include <QStringList>

namespace mes::station {
namespace {

// Ends in a space because callers append their WHERE clause directly. stepFrom reads these columns
// by name, so a column it needs must be listed here.
const QString kStepColumns = QStringLiteral(
    "SELECT ID, DuctID, OrderID, WorkNo, WorkName, workNum, MinNum, MaxNum, workFlag, isEnd, mNO, proworkID "
    "FROM tabWorkFlow ");

// Reads row 0 without a check, so callers test isEmpty first. NextID, NextName and ManName are not
// filled here. Limits come out in ten-thousandths: a MinNum of "1.25" becomes 12500.
WorkRec stepFrom(const db::ResultSet& r) {
    WorkRec w;
    w.ID = static_cast<int>(r.integer(0, QStringLiteral("ID")));
    w.DuctID = static_cast<int>(r.integer(0, QStringLiteral("DuctID")));
    w.OrderID = static_cast<int>(r.integer(0, QStringLiteral("OrderID")));
    w.WorkNo = r.text(0, QStringLiteral("WorkNo"));
    w.WorkName = r.text(0, QStringLiteral("WorkName"));
    w.WorkNum = fixed4(r.text(0, QStringLiteral("workNum")));
    w.MinNum = fixed4(r.text(0, QStringLiteral("MinNum")));
    w.MaxNum = fixed4(r.text(0, QStringLiteral("MaxNum")));
    w.Sequenced = r.integer(0, QStringLiteral("workFlag")) == 0;
    w.IsEnd = r.integer(0, QStringLiteral("isEnd")) == 1;
    w.MNo = static_cast<int>(r.integer(0, QStringLiteral("mNO")));
    w.ProWorkID = static_cast<int>(r.integer(0, QStringLiteral("proworkID")));
    return w;
}

// Fills the next step of W (steps 3 and 4 of the route load).
void fillNext(db::Database& db, WorkRec& w, bool* deadEnd) {
    // Cleared before the early return, so a last step reports no dead end even if the caller's
    // flag was set before.
    if (deadEnd) *deadEnd = false;
    if (w.IsEnd) return;  // the last step keeps NextID 0 and no name
    // The next step needs a strictly greater OrderID and workFlag 0. With steps at OrderID 10, 20
    // (workFlag 1) and 30, the one after 10 is 30; another step at OrderID 10 is not taken.
    const db::ResultSet n = db::query(
        db, QStringLiteral("SELECT ID, WorkNo, WorkName FROM tabWorkFlow WHERE DuctID = :p AND OrderID > :o "
                           "AND workFlag = 0 ORDER BY OrderID, ID LIMIT 1"),
        {{":p", w.DuctID}, {":o", w.OrderID}});
    if (n.isEmpty()) {
        // -1 tells a route that breaks off here from a regular last step, which keeps 0.
        w.NextID = -1;
        w.NextName.clear();
        if (deadEnd) *deadEnd = true;
        return;
    }
    w.NextID = static_cast<int>(n.integer(0, QStringLiteral("ID")));
    w.NextName = n.text(0, QStringLiteral("WorkNo")) + QLatin1Char('(') + n.text(0, QStringLiteral("WorkName")) +
                 QLatin1Char(')');
}

}  // namespace

// Rows without a product are filtered out before the newest is picked, so a later row with a null
// DuctID does not hide an earlier one that names a product.
QVariant lineProduct(db::Database& db, int lineId) {
    return db::scalar(db, QStringLiteral("SELECT DuctID FROM tabSetWrkGrp WHERE GroupNo = :l AND DuctID IS NOT NULL "
                                         "ORDER BY ID DESC LIMIT 1"),
                      {{":l", lineId}});
}

RouteLoad LoadStationRoute(db::Database& db, int lineId, const QString& stationId) {
    RouteLoad load;
    const QVariant product = lineProduct(db, lineId);
    if (!product.isValid()) {
        load.status = RouteLoad::Status::NoSchedule;
        return load;
    }
    bool ok = false;
    // A station id that is not a number skips the query and leaves an empty result, so it ends as
    // NoRoute, just like a station without a step. Surrounding blanks do no harm: " 12 " is read
    // as 12.
    const int station = stationId.trimmed().toInt(&ok);
    const db::ResultSet r =
        ok ? db::query(db, kStepColumns + QStringLiteral("WHERE proworkID = :s AND DuctID = :p ORDER BY OrderID, ID LIMIT 1"),
                       {{":s", station}, {":p", product.toInt()}})
           : db::ResultSet();
    if (r.isEmpty()) {
        load.status = RouteLoad::Status::NoRoute;
        return load;
    }
    load.step = stepFrom(r);
    fillNext(db, load.step, &load.deadEnd);
    // modelNO is not among kStepColumns, so it takes a query of its own by the step's id.
    load.stationFunction = GetStepModule(db, load.step.ID);
    load.status = RouteLoad::Status::Ok;
    return load;
}

// An id that matches no step returns before fillNext, so deadEnd then keeps whatever value the
// caller gave it.
std::optional<WorkRec> LoadRouteStep(db::Database& db, int stepId, bool* deadEnd) {
    const db::ResultSet r = db::query(db, kStepColumns + QStringLiteral("WHERE ID = :id"), {{":id", stepId}});
    if (r.isEmpty()) return std::nullopt;
    WorkRec w = stepFrom(r);
    fillNext(db, w, deadEnd);
    return w;
}

int GetStepModule(db::Database& db, int stepId) {
    const QVariant v = db::scalar(db, QStringLiteral("SELECT modelNO FROM tabWorkFlow WHERE ID = :id"), {{":id", stepId}});
    return v.isValid() ? v.toInt() : -1;
}

QString GetCodeBringId(db::Database& db, const QString& barcode) {
    const QVariant id = db::scalar(db, QStringLiteral("SELECT ID FROM tabCodeBring WHERE CrtCode = :c"), {{":c", barcode}});
    return id.isValid() ? QString::number(id.toLongLong()) : QString();
}

QString GetProcessEdition(db::Database& db, int productId) {
    return db::fileInUse(db, productId).edition;
}

// Because of the inner join, a registered barcode whose product row is missing also gives nullopt.
// The barcode is compared as passed in, without trimming.
std::optional<ProductCode> IsProductCode(db::Database& db, const QString& barcode) {
    const db::ResultSet r = db::query(
        db, QStringLiteral("SELECT tabProduct.ProductNO, tabProduct.ProductName, tabProduct.ID AS DuctID "
                           "FROM tabCrtCode INNER JOIN tabProduct ON tabCrtCode.DuctID = tabProduct.ID "
                           "WHERE tabCrtCode.TmpCode = :c AND tabCrtCode.iflag = 1"),
        {{":c", barcode}});
    if (r.isEmpty()) return std::nullopt;
    return ProductCode{static_cast<int>(r.integer(0, QStringLiteral("DuctID"))), r.text(0, QStringLiteral("ProductNO")),
                       r.text(0, QStringLiteral("ProductName"))};
}

// Takes the product from current.DuctID, not from the line's schedule, so the result fits the
// given step. A missing product row leaves found false but does not stop the siblings and
// materials from being read.
StationProduct LoadProduct(db::Database& db, int lineId, const QString& stationId, const WorkRec& current) {
    StationProduct out;
    const int productId = current.DuctID;
    const db::ResultSet p = db::query(
        db, QStringLiteral("SELECT ProductNO, ProductName, BarCode FROM tabProduct WHERE ID = :id"), {{":id", productId}});
    if (!p.isEmpty()) {
        out.found = true;
        out.product.DuctID = QString::number(productId);
        out.product.ProductNO = p.text(0, QStringLiteral("ProductNO"));
        out.product.ProductName = p.text(0, QStringLiteral("ProductName"));
        out.product.OwnBarcode = p.text(0, QStringLiteral("BarCode"));
        if (out.product.OwnBarcode.isEmpty()) out.product.OwnBarcode = QStringLiteral("000001");
    }
    const db::ProcessFile file = db::fileInUse(db, productId);
    out.product.EditionNO = file.edition;
    // Goes by the file's id because a file in use may have an empty edition.
    out.product.HasFile = file.id != 0;

    // The current step is excluded here; its materials are added separately at the end.
    const db::ResultSet s = db::query(
        db, QStringLiteral("SELECT ID, proworkID, WorkNo, WorkName, OrderID FROM tabWorkFlow "
                           "WHERE DuctID = :p AND mNO = :m AND ID <> :id ORDER BY OrderID, ID"),
        {{":p", productId}, {":m", current.MNo}, {":id", current.ID}});
    for (int i = 0; i < s.size(); ++i) {
        WorkRec w;
        w.ID = static_cast<int>(s.integer(i, QStringLiteral("ID")));
        w.ProWorkID = static_cast<int>(s.integer(i, QStringLiteral("proworkID")));
        w.WorkNo = s.text(i, QStringLiteral("WorkNo"));
        w.WorkName = s.text(i, QStringLiteral("WorkName"));
        w.OrderID = static_cast<int>(s.integer(i, QStringLiteral("OrderID")));
        w.DuctID = productId;
        // No next step is looked up for siblings: -1 is a fixed value here, and limits and flags
        // keep their defaults.
        w.NextID = -1;
        // The station id is compared as text. The date is the newest in the whole table, not the
        // newest of this line, so the name stays empty when this line has no matching row on that
        // date.
        w.ManName = db::scalar(
            db, QStringLiteral("SELECT ManName FROM tabSetWrkGrp WHERE WorkTxt = :st AND GroupNo = :l AND DuctID = :p "
                               "AND Curdate = (SELECT MAX(Curdate) FROM tabSetWrkGrp) ORDER BY ID LIMIT 1"),
            {{":st", QString::number(w.ProWorkID)}, {":l", lineId}, {":p", productId}})
                        .toString();
        out.siblings << w;
    }

    // Without a file in use the station takes nothing by itself.
    const qint64 fileId = file.id;
    // Appends the automatic lines of one step, tagged with the station they belong to. Lines are
    // not merged: a material used by two steps appears twice.
    auto materialsOf = [&](int stepId, const QString& station) {
        if (fileId == 0) return;
        const db::ResultSet m = db::query(
            db, QStringLiteral("SELECT DuctID, Number FROM tabProFileSub WHERE PID = :f AND WorkID = :w AND isAuto = 1 "
                               "ORDER BY ID"),
            {{":f", fileId}, {":w", stepId}});
        for (int i = 0; i < m.size(); ++i)
            out.materials << DMDuctRec{m.text(i, QStringLiteral("DuctID")), station,
                                       static_cast<int>(m.integer(i, QStringLiteral("Number")))};
    };
    // Siblings come first in route order, the current step last. A sibling with ProWorkID 12 gives
    // lines with StationID "12", while the current step's lines carry stationId exactly as passed
    // in.
    for (const WorkRec& w : out.siblings) materialsOf(w.ID, QString::number(w.ProWorkID));
    materialsOf(current.ID, stationId);
    return out;
}

QString lineName(db::Database& db, int lineId) {
    return db::scalar(db, QStringLiteral("SELECT lineName FROM tabLine WHERE ID = :id"), {{":id", lineId}}).toString();
}

// Text that is not a number gives an empty name without a query; ShowStationInfo treats that like
// an unknown station.
QString stationName(db::Database& db, const QString& stationId) {
    bool ok = false;
    const int id = stationId.trimmed().toInt(&ok);
    if (!ok) return {};
    return db::scalar(db, QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :id"), {{":id", id}}).toString();
}

// found is required, unlike deadEnd in LoadRouteStep, and is written on every call. It tells a
// missing module from one with an empty name.
QString moduleName(db::Database& db, int stationFunction, bool* found) {
    const QVariant v = db::scalar(db, QStringLiteral("SELECT moduleName FROM tabModule WHERE ID = :id"),
                                  {{":id", stationFunction}});
    *found = v.isValid();
    return v.toString();
}

}  // namespace mes::station

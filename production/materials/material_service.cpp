/*
 * Reads and writes the station stock and the records of loadings and returns. For a loading,
 * buildRows() turns a scanned batch into list rows without writing anything, and saveLoading()
 * later books the whole list in one transaction. For a return, batchStock() looks the batch up,
 * returnMaterial() takes the quantity out and undoReturn() puts it back. Returned quantities are
 * stored as negative numbers, and the sign is turned again for display and for the undo.
 * registerRows() supplies the registers, and the column aliases in its SQL become the headings the
 * grid works with.
 */
#include "material_service.h"

#include "procedures.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

#include <QMap>

namespace mes::production {
namespace {

// Year first and zero padded, so comparing two such texts as strings also compares them as dates.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// Columns are read by position, so the order in the SELECT has to match the order of the
// LineChoice fields.
QList<LineChoice> materialLines(db::Database& db) {
    const db::ResultSet r = db::query(db, QStringLiteral("SELECT ID, lineName, Remark FROM tabLine ORDER BY ID"));
    QList<LineChoice> out;
    for (int i = 0; i < r.size(); ++i)
        out << LineChoice{static_cast<int>(r.integer(i, 0)), r.text(i, 1), r.text(i, 2)};
    return out;
}

QList<LineChoice> materialStations(db::Database& db) {
    const db::ResultSet r = db::query(db, QStringLiteral("SELECT ID, WorkName FROM TabWorkProcedure ORDER BY ID"));
    QList<LineChoice> out;
    for (int i = 0; i < r.size(); ++i) out << LineChoice{static_cast<int>(r.integer(i, 0)), r.text(i, 1), {}};
    return out;
}

// The inner join leaves out a task whose product row is missing. Tasks come by ascending ID, so
// the first entry, which the loading window preselects, is the one with the lowest ID. The
// remaining number goes below zero once DoNumber exceeds sNumber: 100 planned and 120 done gives
// -20.
QList<TaskChoice> openTasks(db::Database& db, int lineId) {
    const db::ResultSet r = db::query(
        db, QStringLiteral("SELECT t.ID, t.DuctId, p.ProductNO, p.ProductName, t.sNumber - t.DoNumber AS remaining "
                           "FROM tabCurTask t INNER JOIN tabProduct p ON p.ID = t.DuctId "
                           "WHERE t.GrupNum = :line AND t.finish <> 1 ORDER BY t.ID"),
        {{":line", lineId}});
    QList<TaskChoice> out;
    for (int i = 0; i < r.size(); ++i)
        out << TaskChoice{r.integer(i, 0), static_cast<int>(r.integer(i, 1)), r.text(i, 2), r.text(i, 3),
                          static_cast<int>(r.integer(i, 4))};
    return out;
}

// Works in three steps that each can end the scan: the batch is compared with the listed rows, its
// code is looked up to find the material, and the process file is searched for stations using that
// material. Only the last step fills rows, so every outcome but Added comes back with an empty
// list. Nothing is written here.
ScanOutcome buildRows(db::Database& db, int lineId, int productId, int quantity, const QString& batch,
                      const QList<LoadRow>& listed) {
    ScanOutcome out;
    const QString code = batch.trimmed();
    // Runs before any query. The rows built below keep the trimmed code, so a code scanned with
    // blanks around it still matches them.
    for (const LoadRow& r : listed) {
        if (r.batch == code) {
            out.kind = ScanOutcome::Kind::AlreadyListed;
            return out;
        }
    }
    const db::ResultSet m = db::query(
        db, QStringLiteral("SELECT c.DuctID, p.ProductNO, p.ProductName FROM tabCrtCode c "
                           "LEFT JOIN tabProduct p ON p.ID = c.DuctID WHERE c.TmpCode = :c"),
        {{":c", code}});
    // The left join keeps a code whose product row is missing, so an empty result means that the
    // code itself is unknown.
    if (m.isEmpty()) {
        out.kind = ScanOutcome::Kind::NotRegistered;
        return out;
    }
    const int material = static_cast<int>(m.integer(0, 0));
    // Only the file the stations work by counts: a product with several
    // editions must not have its batch loaded once per edition.
    const db::ResultSet lines = db::query(
        db, QStringLiteral("SELECT w.proworkID, w.OrderID, w.WorkNo, w.WorkName, s.Number FROM tabProFileSub s "
                           "INNER JOIN tabWorkFlow w ON w.ID = s.WorkID "
                           "WHERE s.PID = :f AND s.DuctID = :m ORDER BY w.OrderID, s.ID"),
        {{":f", db::fileInUse(db, productId).id}, {":m", material}});
    // Maps a station to its index in out.rows, so that a second file line for the same station
    // adds to the existing row.
    QMap<int, int> rowOfStation;
    for (int i = 0; i < lines.size(); ++i) {
        const int station = static_cast<int>(lines.integer(i, 0));
        // One file line's number times the pieces to make. With a quantity of 100, two lines of 2
        // and 3 for the same station give 200 first and then 500 in one merged row.
        const double need = static_cast<double>(lines.integer(i, 4)) * quantity;
        if (rowOfStation.contains(station)) {
            LoadRow& r = out.rows[rowOfStation[station]];
            r.need += need;
            // The proposed load follows the merged need. The stock already at the station is shown
            // in the row but not subtracted.
            r.load = r.need;
            continue;
        }
        LoadRow r;
        r.stationId = station;
        r.materialId = material;
        // Order and names come from the first line of a station. The query sorts by OrderID, so a
        // merged row keeps its lowest one.
        r.orderId = static_cast<int>(lines.integer(i, 1));
        r.workNo = lines.text(i, 2);
        r.workName = lines.text(i, 3);
        r.materialNo = m.text(0, 1);
        r.materialName = m.text(0, 2);
        r.need = need;
        r.load = need;
        r.batch = code;
        // Sums all batches of the material at this station. COALESCE turns the NULL that SUM gives
        // over no rows into 0.
        r.have = db::scalar(db, QStringLiteral("SELECT COALESCE(SUM(SNumber), 0) FROM tabWorkshopDuct "
                                               "WHERE LineID = :l AND ProWorkID = :s AND DuctID = :m"),
                            {{":l", lineId}, {":s", station}, {":m", material}})
                     .toDouble();
        // The index is noted before the row is appended, when the size still equals the position
        // the row will get.
        rowOfStation[station] = static_cast<int>(out.rows.size());
        out.rows << r;
    }
    out.kind = out.rows.isEmpty() ? ScanOutcome::Kind::NotInFile : ScanOutcome::Kind::Added;
    return out;
}

// All quantities are checked before the transaction opens, so a list with one bad row writes
// nothing. The test is written as not greater than zero so that a NaN is refused as well.
QString saveLoading(db::Database& db, int lineId, int productId, const QList<LoadRow>& rows, const QString& user) {
    if (rows.isEmpty()) return material_text::emptyList;
    for (const LoadRow& r : rows)
        if (!(r.load > 0)) return material_text::badLoad;
    db::inTransaction(db, [&] {
        // The line is the same for all rows and is checked once, while station and material are
        // checked per row.
        requireRow(db, db::RowKind::Line, lineId);
        for (const LoadRow& r : rows) {
            // The line, the station and the material stay while their stock
            // is loaded.
            requireRow(db, db::RowKind::Station, r.stationId);
            requireRow(db, db::RowKind::Product, r.materialId);
            db::proSaveWorkShopNum(db, {lineId, productId, r.stationId, r.materialId, r.load, r.batch, user, 0});
        }
    });
    return {};
}

// For an unknown code, or one whose product is missing, found stays false and the other fields
// keep their defaults. The stock counts this batch alone, unlike the figure in buildRows(): with 5
// of one batch and 7 of another at the station, this gives 5 for the first where buildRows() gives
// 12.
BatchStock batchStock(db::Database& db, int lineId, int stationId, const QString& batch) {
    BatchStock out;
    const db::ResultSet r = db::query(
        db, QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName FROM tabCrtCode c "
                           "INNER JOIN tabProduct p ON p.ID = c.DuctID WHERE c.TmpCode = :c"),
        {{":c", batch.trimmed()}});
    if (r.isEmpty()) return out;
    out.found = true;
    out.materialId = static_cast<int>(r.integer(0, 0));
    out.productNo = r.text(0, 1);
    out.productName = r.text(0, 2);
    out.have = db::scalar(db, QStringLiteral("SELECT COALESCE(SUM(SNumber), 0) FROM tabWorkshopDuct WHERE LineID = :l "
                                             "AND ProWorkID = :s AND DuctID = :m AND MBarCode = :b"),
                          {{":l", lineId}, {":s", stationId}, {":m", out.materialId}, {":b", batch.trimmed()}})
                   .toDouble();
    return out;
}

// The material comes from the batch that batchStock() looked up, so the caller has to make sure it
// was found. batch.have is not consulted, because it may be out of date by now; the answer rests
// on whether the booking itself succeeded.
ReturnResult returnMaterial(db::Database& db, int lineId, int stationId, const BatchStock& batch,
                            const QString& batchCode, double quantity, const QString& user) {
    if (!(quantity > 0)) return ReturnResult::NotPositive;
    // A return belongs to no product made, hence -1, and its quantity goes in negated: giving back
    // 5 books -5. The final 1 marks a return where saveLoading() passes 0.
    const bool taken = db::proSaveWorkShopNum(
        db, {lineId, -1, stationId, batch.materialId, -quantity, batchCode.trimmed(), user, 1});
    return taken ? ReturnResult::Returned : ReturnResult::MoreThanStock;
}

// Deletes the return's record and adds its quantity to the stock in one transaction, so neither
// change stands without the other. The xFlag condition keeps the ID of a loading from being
// deleted here.
bool undoReturn(db::Database& db, qint64 id) {
    return db::inTransaction(db, [&] {
        // Deleting the row is the claim: a second undo of it finds nothing.
        const db::ResultSet r = db::query(
            db, QStringLiteral("DELETE FROM tabAddMaterial WHERE ID = :id AND xFlag = 1 "
                               "RETURNING LineID, workID, MDuctID, barCode, SNumber"),
            {{":id", id}});
        if (r.isEmpty()) return false;
        // The stock goes back to a line, station and material still there.
        requireRow(db, db::RowKind::Line, r.integer(0, QStringLiteral("LineID")));
        requireRow(db, db::RowKind::Station, r.integer(0, QStringLiteral("workID")));
        requireRow(db, db::RowKind::Product, r.integer(0, QStringLiteral("MDuctID")));
        // The stored number is negative, so it is negated on the way back: a return of 5 is kept
        // as -5 and adds 5. A stock row holding 3 becomes 8, and if the row is gone a new one is
        // made with 5. ON CONFLICT depends on a unique key over exactly these four columns.
        db::exec(db, QStringLiteral(
                     "INSERT INTO tabWorkshopDuct (LineID, ProWorkID, DuctID, MBarCode, SNumber) "
                     "VALUES (:line, :work, :mat, :code, :num) "
                     "ON CONFLICT (LineID, ProWorkID, DuctID, MBarCode) "
                     "DO UPDATE SET SNumber = tabWorkshopDuct.SNumber + excluded.SNumber"),
                 {{":line", r.integer(0, 0)}, {":work", r.integer(0, 1)}, {":mat", r.integer(0, 2)},
                  {":code", r.text(0, 3)}, {":num", -r.number(0, QStringLiteral("SNumber"))}});
        return true;
    });
}

QString registerCaption(MaterialRegister kind) {
    switch (kind) {
    case MaterialRegister::Loadings: return QStringLiteral("生产上料一览表");
    case MaterialRegister::StockTotals: return QStringLiteral("工位物料库存表");
    case MaterialRegister::Shifts: return QStringLiteral("生产排班一览表");
    case MaterialRegister::Returns: return QStringLiteral("生产退料");
    case MaterialRegister::StockBatches: return QStringLiteral("工位物料批次一览表");
    }
    return {};
}

// Has to agree with registerRows(): these are the kinds whose queries use the date range.
bool registerHasDates(MaterialRegister kind) {
    return kind == MaterialRegister::Loadings || kind == MaterialRegister::Shifts || kind == MaterialRegister::Returns;
}

// The headings are more than labels. The register window finds its quantity columns by them and
// the record to undo by "ID", so a renamed alias also needs a change there. As an example of the
// range, a TO of 2024-03-31 gives the bound '2024-04-01', and '2024-03-31 23:59:59' sorts below
// it.
db::ResultSet registerRows(db::Database& db, MaterialRegister kind, const QDate& from, const QDate& to) {
    // Times are 'yyyy-MM-dd HH:mm:ss' text: the whole TO day is every text
    // below the next day.
    const db::Params range{{":from", day(from)}, {":to", day(to.addDays(1))}};
    switch (kind) {
    case MaterialRegister::Loadings:
    case MaterialRegister::Returns: {
        // Loadings and returns share one table, told apart by xFlag 0 and 1. The joins are left
        // joins, so a record still shows, with an empty name, after its line, station or product
        // was deleted.
        const bool loads = kind == MaterialRegister::Loadings;
        const QString sql = loads
            ? QStringLiteral("SELECT a.ID, a.Curdate AS 上料时间, l.lineName AS 流水线名称, w.WorkName AS 工位名称, "
                             "p.ProductNO AS 原料编号, p.ProductName AS 原料名称, a.barCode AS 批次条码, "
                             "a.SNumber AS 上料数量, a.manName AS 上料员 ")
            : QStringLiteral("SELECT a.ID, a.Curdate AS 退料时间, l.lineName AS 流水线名称, w.WorkName AS 工位名称, "
                             "p.ProductNO AS 原料编号, p.ProductName AS 原料名称, a.barCode AS 原料条码, "
                             "-a.SNumber AS 退料数量, a.manName AS 退料员 ");
        return db::query(db, sql + QStringLiteral(
                                 "FROM tabAddMaterial a LEFT JOIN tabLine l ON l.ID = a.LineID "
                                 "LEFT JOIN TabWorkProcedure w ON w.ID = a.workID "
                                 "LEFT JOIN tabProduct p ON p.ID = a.MDuctID "
                                 "WHERE a.xFlag = %1 AND a.Curdate >= :from AND a.Curdate < :to ORDER BY a.Curdate, a.ID")
                                 .arg(loads ? 0 : 1),
                         range);
    }
    // The stock kinds show the present state and ignore both dates.
    case MaterialRegister::StockTotals:
        return db::query(db, QStringLiteral(
            "SELECT l.lineName AS 流水线名称, w.WorkName AS 工位, p.ProductNO AS 原料编号, p.ProductName AS 原料名称, "
            "v.SNum AS 数量 FROM ViewWorkShopDuct v LEFT JOIN tabLine l ON l.ID = v.LineID "
            "LEFT JOIN TabWorkProcedure w ON w.ID = v.ProWorkID LEFT JOIN tabProduct p ON p.ID = v.DuctID "
            "ORDER BY l.LineNum, v.ProWorkID, p.ProductNO"));
    case MaterialRegister::StockBatches:
        return db::query(db, QStringLiteral(
            "SELECT l.lineName AS 流水线名称, w.WorkName AS 工位, p.ProductNO AS 原料编号, p.ProductName AS 原料名称, "
            "d.SNumber AS 数量, d.MBarCode AS 条码批次 FROM tabWorkshopDuct d LEFT JOIN tabLine l ON l.ID = d.LineID "
            "LEFT JOIN TabWorkProcedure w ON w.ID = d.ProWorkID LEFT JOIN tabProduct p ON p.ID = d.DuctID "
            "ORDER BY l.LineNum, d.ProWorkID, p.ProductNO, d.ID"));
    case MaterialRegister::Shifts:
        // Schedule rows name a product; the login rows of a shift do not.
        return db::query(db, QStringLiteral(
            "SELECT l.lineName AS 流水线名称, p.ProductName AS 产品名称, s.Curdate AS 排班时间, "
            "w.WorkName AS 工位名称, s.ManName AS 员工 FROM tabSetWrkGrp s "
            "LEFT JOIN tabLine l ON l.ID = s.GroupNo LEFT JOIN tabProduct p ON p.ID = s.DuctID "
            "LEFT JOIN TabWorkProcedure w ON CAST(w.ID AS TEXT) = s.WorkTxt "
            "WHERE s.DuctID IS NOT NULL AND s.ManName IS NOT NULL AND s.ManName <> '' AND s.Curdate >= :from AND s.Curdate < :to "
            "ORDER BY s.Curdate, l.lineName, s.ID"),
            range);
    }
    return {};
}

}  // namespace mes::production

/*
 * Runs the small queries behind the session set-up, with values bound as parameters. The functions
 * share no state beyond the database passed in, so they do not depend on each other's order. Only
 * RecordShiftLogin writes; it looks for a row first and chooses between insert and update by the
 * result.
 */
#include "station_setup.h"

#include "sql.h"

namespace mes {

StationNames lookUpStationNames(db::Database& db, int lineId, const QString& stationId) {
    StationNames n;
    n.lineName = db::scalar(db, QStringLiteral("SELECT lineName FROM tabLine WHERE ID = :id"),
                            {{QStringLiteral(":id"), lineId}})
                     .toString();
    bool ok = false;
    const int station = stationId.trimmed().toInt(&ok);
    // An empty or non-numeric station text leaves ok false, so the query is skipped and
    // stationName stays empty; " 7 " is trimmed and looks up ID 7.
    if (ok)
        n.stationName = db::scalar(db, QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :id"),
                                   {{QStringLiteral(":id"), station}})
                            .toString();
    return n;
}

int countLines(db::Database& db) {
    return db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tabLine")).toInt();
}

UserRights readUserRights(db::Database& db, const QString& id) {
    UserRights r;
    const db::ResultSet q = db::query(db, QStringLiteral("SELECT Qx, Acct FROM tabPower WHERE ID = :id"),
                                      {{QStringLiteral(":id"), id.toLongLong()}});
    if (q.isEmpty()) return r;
    r.found = true;
    r.qx = q.text(0, QStringLiteral("Qx"));
    r.account = q.text(0, QStringLiteral("Acct"));
    return r;
}

void RecordShiftLogin(db::Database& db, const QDate& day, int lineId, const QString& stationId, const QString& user) {
    // Day, station text and line together identify the shift row. The station text is compared as
    // given, without the trimming that lookUpStationNames does.
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QVariant row = db::scalar(
        db, QStringLiteral("SELECT ID FROM tabSetWrkGrp WHERE Curdate = :d AND WorkTxt = :station AND GroupNo = :line"),
        {{QStringLiteral(":d"), d}, {QStringLiteral(":station"), stationId}, {QStringLiteral(":line"), lineId}});
    // An invalid value is taken as no row yet, so the first login of the day inserts. A later
    // login on the same line and station updates that row by its ID, and its user replaces the
    // earlier one.
    if (!row.isValid()) {
        db::exec(db,
                 QStringLiteral("INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName) "
                                "VALUES (:d, :station, :line, :man)"),
                 {{QStringLiteral(":d"), d},
                  {QStringLiteral(":station"), stationId},
                  {QStringLiteral(":line"), lineId},
                  {QStringLiteral(":man"), user}});
    } else {
        db::exec(db, QStringLiteral("UPDATE tabSetWrkGrp SET manName = :man WHERE ID = :id"),
                 {{QStringLiteral(":man"), user}, {QStringLiteral(":id"), row}});
    }
}

}  // namespace mes

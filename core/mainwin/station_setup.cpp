#include "station_setup.h"

#include "dm_public.h"
#include "session.h"


namespace mes {

StationNames lookUpStationNames(TdmPublic& dm) {
    StationNames n;
    const Session& s = session();
    db::ResultSet q;
    if (dm.ExecSql(QStringLiteral("Select lineName from tabLine where id = :id"), {{":id", s.CurLineID}}, &q) &&
        !q.isEmpty())
        n.lineName = q.text(0, 0);
    bool ok = false;
    const int station = s.CurStationID.trimmed().toInt(&ok);
    if (ok && dm.ExecSql(QStringLiteral("Select WorkName from TabWorkProcedure where id = :id"), {{":id", station}}, &q) &&
        !q.isEmpty())
        n.stationName = q.text(0, 0);
    return n;
}

int countLines(TdmPublic& dm) {
    db::ResultSet q;
    if (!dm.ExecSql(QStringLiteral("Select count(*) from  tabLine "), {}, &q) || q.isEmpty()) return 0;
    return static_cast<int>(q.integer(0, 0));
}

UserRights readUserRights(TdmPublic& dm, const QString& id) {
    UserRights r;
    db::ResultSet q;
    if (!dm.ExecSql(QStringLiteral("select Qx, Acct from tabPower where ID = :id"), {{":id", id.toLongLong()}}, &q) ||
        q.isEmpty())
        return r;
    r.found = true;
    r.qx = q.text(0, QStringLiteral("Qx"));
    r.account = q.text(0, QStringLiteral("Acct"));
    return r;
}

bool SyncServerClock(TdmPublic& dm) {
    const QDateTime t = dm.GetServerTime();
    if (!t.isValid()) return false;
    session().setServerTime(t);
    return true;
}

void RecordShiftLogin(TdmPublic& dm) {
    const Session& s = session();
    const QString d = s.ServerTime().toString(QStringLiteral("yyyy-MM-dd"));
    const db::Params key{{":d", d}, {":station", s.CurStationID}, {":line", s.CurLineID}};
    db::ResultSet q;
    if (!dm.ExecSql(QStringLiteral("Select iD from tabSetWrkGrp where Curdate = :d and WorkTxt = :station "
                                   "and GroupNo = :line"),
                    key, &q))
        return;
    if (q.isEmpty()) {
        dm.ExecSql(QStringLiteral("insert into tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName) "
                                  "values (:d, :station, :line, :man)"),
                   {{":d", d}, {":station", s.CurStationID}, {":line", s.CurLineID}, {":man", s.CurUser}});
    } else {
        dm.ExecSql(QStringLiteral("update tabSetWrkGrp set manName = :man where ID = :id"),
                   {{":man", s.CurUser}, {":id", q.integer(0, 0)}});
    }
}

}  // namespace mes

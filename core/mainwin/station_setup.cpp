#include "station_setup.h"

#include "dm_public.h"
#include "session.h"


namespace mes {

StationNames lookUpStationNames(TdmPublic& dm) {
    StationNames n;
    const Session& s = session();
    if (dm.ExecSql(QStringLiteral("Select lineName from tabLine where id = :id"), {{":id", s.CurLineID}}) &&
        !dm.qryCom1.isEmpty())
        n.lineName = dm.qryCom1.text(0, 0);
    bool ok = false;
    const int station = s.CurStationID.trimmed().toInt(&ok);
    if (ok && dm.ExecSql(QStringLiteral("Select WorkName from TabWorkProcedure where id = :id"), {{":id", station}}) &&
        !dm.qryCom1.isEmpty())
        n.stationName = dm.qryCom1.text(0, 0);
    return n;
}

int countLines(TdmPublic& dm) {
    if (!dm.ExecSql(QStringLiteral("Select count(*) from  tabLine ")) || dm.qryCom1.isEmpty()) return 0;
    return static_cast<int>(dm.qryCom1.integer(0, 0));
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
    if (!dm.ExecSql(QStringLiteral("Select iD from tabSetWrkGrp where Curdate = :d and WorkTxt = :station "
                                   "and GroupNo = :line"),
                    key))
        return;
    if (dm.qryCom1.isEmpty()) {
        dm.ExecSql(QStringLiteral("insert into tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName) "
                                  "values (:d, :station, :line, :man)"),
                   {{":d", d}, {":station", s.CurStationID}, {":line", s.CurLineID}, {":man", s.CurUser}},
                   TdmPublic::Exec);
    } else {
        dm.ExecSql(QStringLiteral("update tabSetWrkGrp set manName = :man where ID = :id"),
                   {{":man", s.CurUser}, {":id", dm.qryCom1.integer(0, 0)}}, TdmPublic::Exec);
    }
}

}  // namespace mes

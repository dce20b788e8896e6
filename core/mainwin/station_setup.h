// What the main window prepares after the login: the user's rights, the
// names of this PC's line and station, the line count and the shift record.
// Store functions over db::; each throws db::DbError.
#pragma once

#include "database.h"

#include <QDate>
#include <QString>

namespace mes {

// Names shown in the status bar for line LINEID and station STATIONID (the
// station file's texts); empty when no row holds them.
struct StationNames {
    QString lineName;
    QString stationName;
};
StationNames lookUpStationNames(db::Database& db, int lineId, const QString& stationId);
// The number of lines.
int countLines(db::Database& db);

// The rights list and account of the user with tabPower.ID ID; found false
// (empty texts) when no row holds it.
struct UserRights {
    bool found = false;
    QString qx;
    QString account;
};
UserRights readUserRights(db::Database& db, const QString& id);

// Records USER as the man of DAY's shift row of line LINEID and station
// STATIONID: updates the row, or inserts one.
void RecordShiftLogin(db::Database& db, const QDate& day, int lineId, const QString& stationId, const QString& user);

}  // namespace mes

// TdmPublic of Floorpost: the data module of TovicMES (connection, SQL
// helpers with their trace) with what a station adds: the run state every
// station window reads, the login with the account kept as the operator,
// the login log with this PC's name, the server clock and the two procedure
// calls of the station windows.
#pragma once

#include "dm_public.h"  // TovicMES's data module, in core/
#include "server_clock.h"
#include "station_types.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace mes::station {

// The run state of the station program; the server clock (setServerTime,
// ServerTime) comes from ServerClock.
struct StationRun : ServerClock {
    QString CurUser;       // the account that logged in
    int CurLineID = 0;     // station file, line 1
    QString CurStationID;  // station file, line 2
    QString StationText;   // station file, line 3
    WorkRec step;          // this station's step of the line's product
    int stationFunction = 0;
    bool deadEnd = false;  // the step has no step after it and is not the last
};

class TdmPublic {
public:
    explicit TdmPublic(const QString& home);

    // Config.ini; false when it is missing or empty (see LastError()).
    bool ReadConfig() { return base_.ReadConfig(); }
    // Opens the connection; false on any error, no message.
    bool OpenConnection() { return Connected = base_.OpenConnection(); }
    void Disconnect() { base_.Disconnect(); Connected = false; }
    const QString& LastError() const { return base_.LastError(); }

    QString NextId(const QString& table) { return base_.NextId(table); }

    // One TabOperRecord row: the operator, this PC's clock, this PC's name.
    void LogOperation(const QString& operType, const QString& winText, const QString& remark);
    // The server clock; an invalid time when the statement fails.
    QDateTime GetServerTime() { return base_.GetServerTime(); }

    // The login dialog. True after a successful login, with run.CurUser
    // the account; false when cancelled or after three failed tries.
    bool DoLogin(QWidget* parent);

    // The route record id of PRODUCT.BarCode, made when it has none.
    // Throws db::DbError.
    QString CallGetCodeBring(const CDuctRec& product, const QString& lineId);
    // Binds SUB to PARENT. Throws db::DbError.
    void CallSaveCodeRelation(const QString& parent, const QString& sub);
    // Message box with TEXT, caption kSystemCaption ("系统提示").
    static void ShowInfo(QWidget* parent, const QString& text);

    db::Database* acnDB() { return base_.acnDB(); }
    mes::TdmPublic& base() { return base_; }
    const QString& home() const { return home_; }

    bool Connected = false;
    StationRun run;

private:
    QString home_;
    mes::TdmPublic base_;
};

// This PC's name; "Unkown" when it cannot be read (the spelling both
// programs store).
QString GetLocalComputerName();

}  // namespace mes::station

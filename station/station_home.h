// A station PC's home folder as scripts/run-floorpost.sh makes it: its
// Config.ini on the office's database and its station file naming the line
// and the station. Station N is the Nth station as 生产工位定义 lists them
// (by id). A user's own factory is only read here; the demo factory alone
// gets its station set-up (the assembly station's process file and the
// codes it takes) and, for a measuring run, a station function for a while.
#pragma once

#include "database.h"

#include <QByteArray>
#include <QString>

namespace mes::station {

// The line and station a station PC serves.
struct StationPlace {
    qint64 lineId = 0;
    qint64 stationId = 0;
    QString lineName;
    QString stationName;
};

// True when DB holds the demo factory: its line "一号线" (remark
// "演示生产线"), its product P001 and its product barcode DEMO0001.
bool isDemoFactory(db::Database& db);

// Station N (from 1, as the station list orders them) on the line named
// LINENAME. Throws Refusal naming what is missing (the lines there are, or
// how many stations), db::DbError when the database cannot be read.
StationPlace stationOnLine(db::Database& db, const QString& lineName, int n);

// Station N (1 to 5) of the demo line; Refusal when DB is not the demo.
StationPlace demoStation(db::Database& db, int n);

// The demo's station set-up, once, in one transaction: station 2 assembles
// (one M001 per product, by an audited process file), with material
// batches LOT0001..LOT0003 and components PART0001..PART0020 registered.
// Refusal when DB is not the demo. Throws db::DbError.
void setUpDemoStations(db::Database& db);

// A route step's station function and measuring limits, as text.
struct StepFunction {
    int function = 0;
    QString min, max;
};
// The demo product's step at the demo's station N.
StepFunction demoStepFunction(db::Database& db, int n);
// Gives the demo product's step at station N the function F with its limits.
void setDemoStepFunction(db::Database& db, int n, const StepFunction& f);

// The first line of a station's Config.ini from the Config.ini of the
// office home OFFICEHOME: the same settings, with an SQLite database file
// named relative to the office home made absolute. Throws Refusal when that
// Config.ini is missing or cannot serve.
QByteArray stationConfigLine(const QString& officeHome);

// The station file's bytes (GBK, CRLF): line and station id, the status
// text "line station", the caption "Floorpost".
QByteArray stationFileBytes(const StationPlace& place);

}  // namespace mes::station

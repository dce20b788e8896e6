// Config.ini: the settings line both programs read at start. Only the first
// line counts: a list of Name=Value items separated by commas or runs of
// blanks, an item wholly in double quotes may hold both ("" is one quote).
#pragma once

#include "database.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mes {

// Splits the first line of CONTENT (the file's bytes) into its items.
// A UTF-8 byte-order mark before the line is dropped.
QList<QByteArray> parseConfigLine(const QByteArray& content);

// The value of the first item whose name is KEY (ASCII letters compared
// without case); empty when no item has that name.
QByteArray configValue(const QList<QByteArray>& items, const QByteArray& key);

// The settings of Config.ini that the programs use.
struct RecBook {
    QString BookNo, Company, StartDate, SvrName, SvrDB, SvrUser, SvrPass;
    // QSQLITE (default, also for files that predate the item) or QPSQL.
    QString SvrDriver;
    QString OraSvrName, OraSvrDB, OraUser, OraPass, OraDriver;
};

// Reads the items of CONTENT into a RecBook (texts are GBK in the file).
RecBook readBook(const QByteArray& content);

// Reads FILE. Returns false with a message naming FILE and its fault in
// ERROR when the file is missing or empty, its first line is blank or no
// GBK text (UTF-16, say), names an unknown driver, a server driver without
// server or database, a server without a driver, or no SQLite file.
bool loadBook(const QString& file, RecBook* book, QString* error);

// Connection settings for BOOK. A relative SQLite file lies in HOME;
// SvrName may carry a port as host:port.
db::ConnectionSettings connectionSettings(const RecBook& book, const QString& home);

}  // namespace mes

// A lost server connection: noticed when a statement fails, reconnected
// with a short back-off, and told once to whoever the program registered.
#pragma once

#include "database.h"
#include "db_error.h"

#include <QString>

#include <functional>

namespace mes::db {

// Called on the connection's thread after a lost connection was made good
// again, with a line for the status bar. The programs register one.
using ReconnectNotice = std::function<void(const QString& text)>;
void setReconnectNotice(ReconnectNotice notice);

// True when the failed call E on DB lost the connection (PostgreSQL; an
// embedded SQLite database has none to lose). Probes the connection.
bool connectionLost(Database& db, const DbError& e);

// Opens DB again, trying for a while with a growing pause; tells the
// notice once it is back. Throws DbError(Connection) when the server stays
// away.
void reconnect(Database& db);

}  // namespace mes::db

// What a PostgreSQL backup may bring into the database: pg_restore runs the
// statements an archive holds as they stand (function bodies, constraints,
// the search path, each table's COPY statement), so a foreign archive runs
// its code during the restore, before any check of the restored copy. The
// archive is read as pg_restore would run it and compared, object by
// object, with this system's schema at the archive's own version (a
// database built with those steps and dumped by the same tools).
#pragma once

#include "database.h"

#include <QString>

namespace mes {

// Empty when every statement of the pg_dump archive FILE is one this
// system's schema at the archive's version makes (tables may lack columns,
// the task table may hold station columns, data comes only through COPY
// into those tables and sequence values); otherwise one line naming the
// first object that is not, or why the archive could not be read. Builds a
// scratch database beside the one of SETTINGS for the comparison and drops
// it again.
QString foreignArchiveObjects(const db::ConnectionSettings& settings, const QString& file);

}  // namespace mes

// Backup and restore of the whole database. SQLite: VACUUM INTO a temporary
// file renamed over the backup when whole; restore, once the file is
// checked, through SQLite's online backup API, which replaces every page in
// one transaction under the database's own locks (all or nothing). PostgreSQL:
// pg_dump -Fc into a temporary file renamed when whole; restore with
// pg_restore into a new database that takes the old one's place only when
// the restore succeeded. The password reaches the client tools through
// their environment, never their command line.
#pragma once

#include "database.h"

#include <QString>

#include <functional>

namespace mes {

struct BackupOutcome {
    bool ok = false;
    QString error;  // what went wrong, for the log and the tests
};

// Writes a backup of the database of SETTINGS to FILE, replacing a file of
// that name only once the new backup is whole. The file is readable by its
// owner only (it holds the accounts). On SQLite a FILE that is the live
// database or one of the files beside it (-wal, -shm, -journal) is refused
// before anything is written. The error is the reason, one line.
BackupOutcome backupDatabase(const db::ConnectionSettings& settings, const QString& file);

// True when FILE is a backup this program can restore into the database
// of SETTINGS: on SQLite a file that passes SQLite's integrity check, holds
// this system's schema version row (no newer than this program) and every
// table and column of that version (checked on a private copy); on
// PostgreSQL an archive whose table of contents pg_restore reads whole,
// that holds this system's version table and its rows, and whose every
// statement this system's schema at the archive's version makes (see
// backup_archive.h), so nothing foreign runs in pg_restore. Never changes FILE.
// The error is one line: the file and the reason.
BackupOutcome checkBackupFile(const db::ConnectionSettings& settings, const QString& file);

// Replaces the database of SETTINGS by the backup FILE. The caller closes
// its own connections first. Checks FILE before changing anything (on
// PostgreSQL the restored copy's tables and columns too, before it takes
// the database's place; there the other sessions of the database are
// ended). A SQLite backup of another page size is rebuilt to the live one's
// on a private copy first. From before the checks to the end, other PCs'
// writes are refused with the reason (restore_hold.h); HELD (may be empty)
// is called once they are. On failure the database is as it was and the
// error is one line with the reason (pg_restore's own, when it failed).
BackupOutcome restoreDatabase(const db::ConnectionSettings& settings, const QString& file,
                              const std::function<void()>& held = {});

}  // namespace mes

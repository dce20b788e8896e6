#include "task_table.h"

#include "db_error.h"
#include "ids.h"
#include "schema.h"
#include "schema_defs.h"
#include "sql.h"
#include "transaction.h"

#include <QStringList>

namespace mes {
namespace {

// The schema's own statements that create the task table and its indexes,
// so the rebuilt table is the one a new database gets.
QStringList taskTableStatements(const db::Dialect& dialect) {
    QStringList out;
    for (const QString& s : db::schemaStatements(dialect)) {
        const QString simple = s.simplified();
        if (simple.startsWith(QLatin1String("CREATE TABLE IF NOT EXISTS tabCurTask "), Qt::CaseInsensitive) ||
            simple.startsWith(QLatin1String("CREATE TABLE tabCurTask "), Qt::CaseInsensitive) ||
            (simple.contains(QLatin1String("INDEX"), Qt::CaseInsensitive) &&
             simple.contains(QLatin1String(" ON tabCurTask "), Qt::CaseInsensitive)))
            out << s;
    }
    if (out.isEmpty() || !out.first().simplified().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
        throw db::DbError(db::DbError::Kind::Misuse, QStringLiteral("任务表的定义不在数据库结构中"));
    return out;
}

// The task table's own columns, from its CREATE TABLE statement.
QStringList fixedTaskColumns(const db::Dialect& dialect) {
    const QString create = taskTableStatements(dialect).first();
    const QString body = create.mid(create.indexOf(QLatin1Char('(')) + 1);
    QStringList out;
    for (const QString& part : body.split(QLatin1Char(','))) {
        const QString word = part.simplified().section(QLatin1Char(' '), 0, 0);
        if (!word.isEmpty() && db::Dialect::isPlainIdentifier(word)) out << word;
    }
    return out;
}

// Whether the task table has a column of station NAME. The drivers report
// quoted names without their quotes.
bool hasStationColumn(const QStringList& columns, const QString& name) {
    const QString bare = QString(name).remove(QLatin1Char('"'));
    for (const QString& c : columns)
        if (QString(c).remove(QLatin1Char('"')) == bare) return true;
    return false;
}

}  // namespace

QString AllocWholeNo(db::Database& db) { return QString::number(db::nextAuthorNum(db, 0)); }

QString taskColumn(const QString& column) {
    if (column.compare(QLatin1String("DoNumber"), Qt::CaseInsensitive) == 0) return QStringLiteral("DoNumber");
    return db::Dialect::quoteIdentifier(column);
}

namespace {

// The raise of task column C by one. The row is chosen once by the
// subquery; the repeated room test is checked again on the locked row, so a
// concurrent raise that filled it makes this statement change nothing
// instead of passing the count.
QString raiseText(const QString& c) {
    return QStringLiteral(
        "UPDATE tabCurTask SET %1 = COALESCE(%1, 0) + 1 "
        "WHERE ID = (SELECT MIN(ID) FROM tabCurTask WHERE finish <> 1 AND DuctId = :duct "
        "AND GrupNum = :line AND sNumber > COALESCE(%1, 0)) "
        "AND finish <> 1 AND sNumber > COALESCE(%1, 0)").arg(c);
}

}  // namespace

bool IncTaskCounter(db::Database& db, const QString& productId, const QString& column, int lineId) {
    const QString c = taskColumn(column);
    // The done count is raised with every finished product: its text is built once.
    static const QString doneRaise = raiseText(QStringLiteral("DoNumber"));
    const QString update = c == QLatin1String("DoNumber") ? doneRaise : raiseText(c);
    bool okNumber = false;
    const qint64 duct = productId.trimmed().toLongLong(&okNumber);
    if (!okNumber) return false;
    const db::Params params{{":duct", duct}, {":line", lineId}};
    for (int attempt = 1;; ++attempt) {
        if (db::exec(db, update, params) == 1) return true;
        // Another PC filled the chosen row between the choice and the lock:
        // try the next row that still has room.
        const QString room = QStringLiteral(
            "SELECT COUNT(*) FROM tabCurTask WHERE finish <> 1 AND DuctId = :duct AND GrupNum = :line "
            "AND sNumber > COALESCE(%1, 0)").arg(c);
        if (db::scalar(db, room, params).toLongLong() == 0) return false;
        if (attempt >= 1000) return false;
    }
}

int CloseFinishedTasks(db::Database& db) {
    return db::exec(db, QStringLiteral("UPDATE tabCurTask SET finish = 1 WHERE finish <> 1 AND DoNumber >= sNumber"));
}

bool TableExists(db::Database& db, const QString& name) {
    const QString sql = db.isPostgres()
        ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                         "WHERE table_schema = current_schema() AND lower(table_name) = lower(:name)")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                         "AND lower(name) = lower(:name)");
    try {
        return db::scalar(db, sql, {{":name", name}}).toLongLong() > 0;
    } catch (const db::DbError&) {
        return false;  // a failed look-up counts as missing
    }
}

void RebuildTaskTable(db::Database& db) {
    const QStringList create = taskTableStatements(db.dialect());
    db::inTransaction(db, [&] {
        db::exec(db, QStringLiteral("DROP TABLE IF EXISTS tabCurTask"));
        for (const QString& s : create) db::exec(db, s);
        const db::ResultSet names = db::query(
            db, QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE workFlag = 0 ORDER BY ID"));
        for (int i = 0; i < names.size(); ++i) {
            const QString name = names.text(i, 0);
            db::exec(db, QStringLiteral("ALTER TABLE tabCurTask ADD COLUMN %1 INTEGER DEFAULT 0")
                             .arg(db::Dialect::quoteIdentifier(name)));
        }
    });
}

namespace {

// Other PCs' station saves and deletes, and the stations' counter raises,
// wait here until the caller commits; on SQLite the write transaction
// already holds the whole database.
void lockTaskTable(db::Database& db) {
    if (db.isPostgres()) db::exec(db, QStringLiteral("LOCK TABLE tabCurTask IN ACCESS EXCLUSIVE MODE"));
}

QStringList taskTableColumns(db::Database& db) {
    const db::ResultSet probe = db::query(db, QStringLiteral("SELECT * FROM tabCurTask WHERE 1 = 0"));
    return probe.columns();
}

// NAME in the form SQLite compares column names in: ASCII letters folded.
QString asciiFolded(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 128) c = c.toLower();
    return out;
}

}  // namespace

QString stationNameFault(db::Database& db, const QString& name, qint64 self) {
    if (name.toUtf8().size() > db::Dialect::kMaxIdentifierBytes)
        return QStringLiteral("工序名称“%1”太长：最多%2个字节（21个汉字）！")
            .arg(name)
            .arg(db::Dialect::kMaxIdentifierBytes);
    for (const QString& fixed : fixedTaskColumns(db.dialect()))
        if (asciiFolded(fixed) == asciiFolded(name))
            return QStringLiteral("工序名称“%1”是任务表的列名，不能使用！").arg(name);
    const db::ResultSet others =
        db::query(db, QStringLiteral("SELECT ID, WorkName FROM TabWorkProcedure WHERE ID <> :id"),
                  {{QStringLiteral(":id"), self}});
    for (int i = 0; i < others.size(); ++i) {
        const QString other = others.text(i, 1);
        if (other != name && asciiFolded(other) == asciiFolded(name))
            return QStringLiteral("工序名称“%1”与工序“%2”只差大小写，不能使用！").arg(name, other);
    }
    return {};
}

bool dropStationColumn(db::Database& db, const QString& name) {
    return db::inTransaction(db, [&] {
        lockTaskTable(db);
        if (!hasStationColumn(taskTableColumns(db), name)) return true;
        const QString column = db::Dialect::quoteIdentifier(name);
        if (db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tabCurTask WHERE COALESCE(%1, 0) <> 0").arg(column))
                .toLongLong() > 0)
            return false;
        db::exec(db, QStringLiteral("ALTER TABLE tabCurTask DROP COLUMN %1").arg(column));
        return true;
    });
}

void SyncStationColumn(db::Database& db, const QString& oldName, const QString& name, bool sequenced) {
    db::inTransaction(db, [&] {
        lockTaskTable(db);
        const QStringList columns = taskTableColumns(db);
        const bool renamed = !oldName.isEmpty() && oldName != name && hasStationColumn(columns, oldName);
        if (!renamed && !sequenced) return;
        // SQLite compares column names without case: "remark" would be
        // taken for the task's own Remark.
        for (const QString& fixed : fixedTaskColumns(db.dialect()))
            if (fixed.compare(name, Qt::CaseInsensitive) == 0)
                throw db::DbError(db::DbError::Kind::Constraint,
                                  QStringLiteral("工序名称“%1”是任务表的列名，不能使用！").arg(name));
        const QString to = db::Dialect::quoteIdentifier(name);
        if (!renamed) {
            if (!hasStationColumn(columns, name))
                db::exec(db, QStringLiteral("ALTER TABLE tabCurTask ADD COLUMN %1 INTEGER DEFAULT 0").arg(to));
        } else if (hasStationColumn(columns, name)) {
            // A column left by a station deleted earlier: it takes this
            // station's counts, and the old column is no station's any more.
            db::exec(db, QStringLiteral("UPDATE tabCurTask SET %1 = %2")
                             .arg(to, db::Dialect::quoteIdentifier(oldName)));
        } else {
            db::exec(db, QStringLiteral("ALTER TABLE tabCurTask RENAME COLUMN %1 TO %2")
                             .arg(db::Dialect::quoteIdentifier(oldName), to));
        }
    });
}

}  // namespace mes

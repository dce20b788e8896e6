/*
 * Creates an SQLite file from a script and lets tests change it and point a configuration at it.
 * The constructor fixes the file's path first, because exec opens that path for each statement.
 * Every call uses a connection of its own and throws on failure, so a broken script stops the
 * fixture while it is being built.
 */
#include "erp_fixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace mes::test {

ErpFixture::ErpFixture() {
    file_ = dir_.filePath(QStringLiteral("erp.db"));
    QFile script(QStringLiteral(MES_TEST_DATA_DIR "/erp/erp.sql"));
    if (!script.open(QIODevice::ReadOnly)) throw std::runtime_error("erp.sql missing");
    QString sql;
    // Comment lines are dropped before the split, so a semicolon inside one cannot cut a statement
    // in two. A semicolon inside a string literal would still split.
    for (const QString& line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--"))) sql += line + QLatin1Char('\n');
    for (const QString& statement : sql.split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty()) exec(statement);
}

void ErpFixture::exec(const QString& sql) const {
    static std::atomic<int> serial{0};
    // Qt keeps connections by name for the whole process, so a counter gives each call a fresh
    // one.
    const QString name = QStringLiteral("erp-fixture-%1").arg(++serial);
    QString error;
    {
        // The inner block ends the life of the query and the handle before removeDatabase, which
        // expects no open use of the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file_);
        QSqlQuery q(db);
        if (!db.open() || !q.exec(sql)) error = q.lastError().text() + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

QString ErpFixture::writeConfig(const QString& password) const {
    const QString path = dir_.filePath(QStringLiteral("Config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Both database names are relative; erp.db is the file made by the constructor in this same
    // folder.
    f.write(QStringLiteral("SvrDriver=QSQLITE,SvrDB=mes.db,OraDriver=QSQLITE,OraSvrDB=erp.db,OraUser=lc,OraPass=%1\r\n")
                .arg(password)
                .toUtf8());
    return path;
}

}  // namespace mes::test

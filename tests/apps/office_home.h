// The homes the program tests start the real programs in, as scripts/run.sh
// makes them: Config.ini pointing at the test's database, and for the office
// PC the demo's DB files.
#pragma once

#include "database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace mes::test {

// The first line of Config.ini that points a program at S.
inline QString configLine(const db::ConnectionSettings& s) {
    if (s.driver == QLatin1String("QPSQL"))
        return QStringLiteral("BookNo=001,Company=Demo,SvrDriver=QPSQL,SvrName=%1:%2,SvrDB=%3,SvrUser=%4,SvrPass=%5")
            .arg(s.host)
            .arg(s.port)
            .arg(s.database, s.user, s.password);
    return QStringLiteral("BookNo=001,Company=Demo,SvrDriver=QSQLITE,SvrDB=%1").arg(s.database);
}

// Writes BYTES to PATH, making its folder.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// HOME as the office PC's home: Config.ini for S and the demo's DB files,
// @HOME@ replaced by HOME in every one but the station file. Callers check
// HasFatalFailure().
inline void makeOfficeHome(const QString& home, const db::ConnectionSettings& s) {
    writeFile(home + QStringLiteral("/Config.ini"), configLine(s).toUtf8() + "\r\n");
    const QDir demo(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB"));
    for (const QString& name : demo.entryList(QDir::Files)) {
        QFile f(demo.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QByteArray bytes = f.readAll();
        if (name != QLatin1String("inifile.txt")) bytes.replace("@HOME@", home.toUtf8());
        writeFile(home + QStringLiteral("/DB/") + name, bytes);
    }
}

}  // namespace mes::test

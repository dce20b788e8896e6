/*
 * Turns the first line of a settings file into a RecBook, and a RecBook into database connection
 * settings. loadBook reads the bytes, has faultOf judge them and fills the caller's record only
 * when no fault comes back. faultOf uses the same parseConfigLine and readBook that produce the
 * final record, so what is judged is what is delivered. Items stay GBK bytes until readBook
 * decodes their values.
 */
#include "config_ini.h"

#include "gbk.h"

#include <QDir>
#include <QFile>

namespace mes {
namespace {

// Bytes 1 to 32. GBK bytes above 127 fail the first test where char is signed and the second where
// it is unsigned.
bool isBlank(char c) { return c > 0 && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Splitting byte by byte works for GBK because the second byte of a character is 0x40 or higher,
// so it cannot pass for a comma, quote, '=' or blank.
QList<QByteArray> parseConfigLine(const QByteArray& content) {
    QByteArray line = content;
    if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < line.size(); ++i)
            if (line[i] == '\r' || line[i] == '\n' || line[i] == '\0') return i;
        return line.size();
    }();
    line.truncate(end);

    QList<QByteArray> items;
    qsizetype p = 0;
    const qsizetype n = line.size();
    auto skipBlanks = [&] { while (p < n && isBlank(line[p])) ++p; };
    skipBlanks();
    while (p < n) {
        QByteArray item;
        // Only a quote at the start of an item opens quoting. Name="a b" splits at the blank into
        // Name="a and b", quotes kept, while "Name=a b" is one item.
        if (line[p] == '"') {
            // Quoted item: runs to the closing quote; "" stands for one quote.
            ++p;
            while (p < n) {
                if (line[p] == '"') {
                    if (p + 1 < n && line[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += line[p++];
            }
        } else {
            // The item may be empty: in A=1,,B=2 the second comma is met at once, an empty item is
            // added, and the comma step below moves past it, so the loop still advances.
            const qsizetype start = p;
            while (p < n && !isBlank(line[p]) && line[p] != ',') ++p;
            item = line.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        if (p < n && line[p] == ',') {
            if (p + 1 == n) items << QByteArray();  // a trailing comma ends an empty item
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QByteArray configValue(const QList<QByteArray>& items, const QByteArray& key) {
    for (const QByteArray& item : items) {
        // The first '=' splits, so Name=a=b has the value a=b. The name is not trimmed, and
        // unquoted blanks break an item up: SvrDB = x becomes three items and leaves SvrDB without
        // a value.
        const qsizetype eq = item.indexOf('=');
        if (eq < 0) continue;
        if (item.left(eq).compare(key, Qt::CaseInsensitive) == 0) return item.mid(eq + 1);
    }
    return {};
}

RecBook readBook(const QByteArray& content) {
    const QList<QByteArray> items = parseConfigLine(content);
    auto v = [&](const char* key) { return fromGbk(configValue(items, key)); };
    RecBook b;
    b.BookNo = v("BookNo");
    b.Company = v("Company");
    b.StartDate = v("StartDate");
    b.SvrName = v("SvrName");
    b.SvrDB = v("SvrDB");
    b.SvrUser = v("SvrUser");
    b.SvrPass = v("SvrPass");
    b.SvrDriver = v("SvrDriver").toUpper();
    if (b.SvrDriver.isEmpty()) b.SvrDriver = QStringLiteral("QSQLITE");
    b.OraSvrName = v("OraSvrName");
    b.OraSvrDB = v("OraSvrDB");
    b.OraUser = v("OraUser");
    b.OraPass = v("OraPass");
    b.OraDriver = v("OraDriver");
    return b;
}

namespace {

// The first line of CONTENT as it stands, without a UTF-8 byte-order mark.
QByteArray firstLine(const QByteArray& content) {
    // Unlike parseConfigLine, this does not stop at a zero byte, so faultOf can still find one.
    QByteArray line = content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content;
    const qsizetype end = line.indexOf('\n');
    if (end >= 0) line.truncate(end);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

// Why CONTENT cannot serve as the settings line; empty when it can.
QString faultOf(const QByteArray& content) {
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return QStringLiteral("文件是 UTF-16 编码，不是 GBK 文本；请另存为 ANSI (GBK) 编码");
    const QByteArray line = firstLine(content);
    // Must come before parsing, which cuts the line at the first zero byte and would drop the
    // items after it unnoticed. ASCII text in UTF-16 has such a byte in each character, so this
    // catches it without a byte-order mark.
    if (line.contains('\0'))
        return QStringLiteral("第一行含有空字节（可能是 UTF-16 编码），不是 GBK 文本；请另存为 ANSI (GBK) 编码");
    if (line.trimmed().isEmpty()) return QStringLiteral("第一行是空的，设置必须写在第一行");
    if (fromGbk(line).contains(QChar::ReplacementCharacter))
        return QStringLiteral("第一行不是有效的 GBK 文本");
    const QList<QByteArray> items = parseConfigLine(content);
    const RecBook b = readBook(content);
    // readBook has already put QSQLITE in place of a missing driver, so only the raw items tell
    // whether the file named one.
    const bool driverGiven = !configValue(items, "SvrDriver").trimmed().isEmpty();
    if (b.SvrDriver != QLatin1String("QSQLITE") && b.SvrDriver != QLatin1String("QPSQL"))
        return QStringLiteral("未知的数据库驱动 SvrDriver=%1（可用 QSQLITE 或 QPSQL）").arg(b.SvrDriver);
    if (b.SvrDriver == QLatin1String("QPSQL")) {
        if (b.SvrName.trimmed().isEmpty()) return QStringLiteral("SvrDriver=QPSQL 需要服务器 SvrName");
        if (b.SvrDB.trimmed().isEmpty()) return QStringLiteral("SvrDriver=QPSQL 需要数据库名 SvrDB");
        return {};
    }
    // A local database only where the file names one: a line that names a
    // server but no driver was written for a server.
    if (!driverGiven && !b.SvrName.trimmed().isEmpty())
        return QStringLiteral("第一行指定了服务器 SvrName=%1 但没有 SvrDriver；请写明 SvrDriver=QPSQL 或 QSQLITE")
            .arg(b.SvrName);
    if (b.SvrDB.trimmed().isEmpty()) return QStringLiteral("没有指定数据库文件 SvrDB");
    return {};
}

}  // namespace

// BOOK must not be null and keeps its former values when loading fails; ERROR may be null and is
// written only on failure.
bool loadBook(const QString& file, RecBook* book, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开配置文件 %1: %2").arg(file, f.errorString());
        return false;
    }
    const QByteArray content = f.readAll();
    if (content.isEmpty()) {
        if (error) *error = QStringLiteral("配置文件 %1 是空的").arg(file);
        return false;
    }
    const QString fault = faultOf(content);
    if (!fault.isEmpty()) {
        if (error) *error = QStringLiteral("配置文件 %1 有误：%2").arg(file, fault);
        return false;
    }
    *book = readBook(content);
    return true;
}

db::ConnectionSettings connectionSettings(const RecBook& book, const QString& home) {
    db::ConnectionSettings s;
    s.driver = book.SvrDriver == QLatin1String("QPSQL") ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (s.driver == QLatin1String("QSQLITE")) {
        s.database = book.SvrDB;
        // ":memory:" would count as a relative path and become a file in HOME. With HOME /srv/app,
        // data.db becomes /srv/app/data.db.
        if (s.database != QLatin1String(":memory:") && QDir::isRelativePath(s.database))
            s.database = QDir(home).filePath(s.database);
        return s;
    }
    s.host = book.SvrName;
    const qsizetype colon = s.host.lastIndexOf(QLatin1Char(':'));
    // db1:5433 gives port 5433 and host db1. The port is read first because truncating drops its
    // digits; without a colon it keeps the default of ConnectionSettings.
    if (colon > 0) {
        s.port = s.host.mid(colon + 1).toInt();
        s.host.truncate(colon);
    }
    s.database = book.SvrDB;
    s.user = book.SvrUser;
    s.password = book.SvrPass;
    return s;
}

}  // namespace mes

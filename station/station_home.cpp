/*
 * Finds a line and its Nth station in the database, prepares and changes the demo factory's route
 * step, and builds the contents of a station's two files. The demo functions that write go through
 * demoLineId() before their first write, inside the transaction, so a database that is not the
 * demo is refused unchanged. The two file functions return bytes and write nothing themselves.
 * Input that cannot be served ends in a Refusal whose text tells the user what to do or what is
 * wrong.
 */
#include "station_home.h"

#include "action.h"
#include "config_ini.h"
#include "gbk.h"
#include "ids.h"
#include "sql.h"
#include "transaction.h"

#include <QDir>
#include <QFile>

namespace mes::station {
namespace {

// The demo's own marks: a user's factory that merely calls its line
// "一号线" or its product P001 is not the demo.
const QString kDemoLine = QStringLiteral(
    "SELECT l.ID FROM tabLine l WHERE l.LineNum = 1 AND l.lineName = '一号线' AND l.Remark = '演示生产线' "
    "AND EXISTS (SELECT 1 FROM tabCrtCode c JOIN tabProduct p ON p.ID = c.DuctID "
    "WHERE c.TmpCode = 'DEMO0001' AND p.ProductNO = 'P001') ORDER BY l.ID");
// Stations are not tied to a line here: each line sees the same list, and the order by ID is what
// gives station N its number.
const QString kStations = QStringLiteral("SELECT ID, WorkName FROM TabWorkProcedure ORDER BY ID");
const QString kDemoProduct = QStringLiteral("SELECT ID FROM tabProduct WHERE ProductNO = :no");
// The columns are read by position in demoStepId(). If the product passes a station more than
// once, the step with the lowest OrderID is the one used.
const QString kDemoStep = QStringLiteral(
    "SELECT ID, modelNO, MinNum, MaxNum FROM tabWorkFlow WHERE DuctID = :p AND proworkID = :s ORDER BY OrderID, ID");

// Serves as the demo check as well: callers that need no id still call it for the Refusal.
qint64 demoLineId(db::Database& db) {
    const db::ResultSet rs = db::query(db, kDemoLine);
    if (rs.isEmpty())
        throw Refusal(
            QStringLiteral("This database is not the demo factory: name the line, as in run-floorpost.sh N 一号线 "
                           "(N counts the stations as 生产工位定义 [302] lists them)."));
    return rs.integer(0, 0);
}

// Does not check for a missing product. For P001 the callers have passed demoLineId() first, whose
// query already requires that product.
qint64 productId(db::Database& db, const QString& number) {
    return db::scalar(db, kDemoProduct, {{QStringLiteral(":no"), number}}).toLongLong();
}

StationPlace nthStation(db::Database& db, qint64 lineId, const QString& lineName, int n) {
    const db::ResultSet rs = db::query(db, kStations);
    // Tested before any row is read: station N is row N - 1, so n = 3 reads row 2, and n = 0 would
    // ask for row -1.
    if (n < 1 || n > rs.size()) {
        if (rs.isEmpty())
            throw Refusal(QStringLiteral("The factory has no station yet: add them in 生产工位定义 [302]."));
        throw Refusal(QStringLiteral("The factory has %1 station(s) (生产工位定义 [302]): there is no station %2.")
                          .arg(rs.size())
                          .arg(n));
    }
    StationPlace p;
    p.lineId = lineId;
    p.lineName = lineName;
    p.stationId = rs.integer(n - 1, 0);
    p.stationName = rs.text(n - 1, 1);
    return p;
}

// NOW may be null when only the id is wanted. demoStation() comes first, so a wrong database or
// station number is refused before the step is looked up.
qint64 demoStepId(db::Database& db, int n, StepFunction* now = nullptr) {
    const StationPlace place = demoStation(db, n);
    const db::ResultSet rs = db::query(
        db, kDemoStep,
        {{QStringLiteral(":p"), productId(db, QStringLiteral("P001"))}, {QStringLiteral(":s"), place.stationId}});
    if (rs.isEmpty()) throw Refusal(QStringLiteral("The demo product has no step at station %1.").arg(n));
    if (now) {
        now->function = int(rs.integer(0, 1));
        now->min = rs.text(0, 2);
        now->max = rs.text(0, 3);
    }
    return rs.integer(0, 0);
}

// An item of the settings line as the reader takes it back: quoted when it
// holds a blank, a comma or a quote.
QByteArray quotedItem(const QByteArray& item) {
    bool plain = !item.contains('"') && !item.contains(',');
    // Bytes of GBK characters are negative where char is signed. The test c > 0 keeps them from
    // being taken for blanks; tabs and other control characters do count as blanks.
    for (char c : item)
        if (c > 0 && static_cast<unsigned char>(c) <= ' ') plain = false;
    if (plain) return item;
    QByteArray q = item;
    // An inner quote is doubled before the outer ones are added: a"b becomes "a""b".
    q.replace("\"", "\"\"");
    return '"' + q + '"';
}

}  // namespace

bool isDemoFactory(db::Database& db) { return !db::query(db, kDemoLine).isEmpty(); }

StationPlace stationOnLine(db::Database& db, const QString& lineName, int n) {
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT ID FROM tabLine WHERE lineName = :n ORDER BY ID"),
                                       {{QStringLiteral(":n"), lineName}});
    if (rs.isEmpty()) {
        // Read only for the message, so that the user can pick a name that exists.
        const db::ResultSet all = db::query(db, QStringLiteral("SELECT lineName FROM tabLine ORDER BY ID"));
        QStringList names;
        for (int i = 0; i < all.size(); ++i) names << all.text(i, 0);
        if (names.isEmpty())
            throw Refusal(QStringLiteral("The factory has no line yet: add it in 生产流水线定义 [301]."));
        throw Refusal(QStringLiteral("No line is named \"%1\"; the lines are: %2.")
                          .arg(lineName, names.join(QStringLiteral(", "))));
    }
    // The name is all the caller gives, so with two lines of one name there is no way to tell
    // which is meant.
    if (rs.size() > 1)
        throw Refusal(QStringLiteral("%1 lines are named \"%2\": rename all but one in 生产流水线定义 [301].")
                          .arg(rs.size())
                          .arg(lineName));
    return nthStation(db, rs.integer(0, 0), lineName, n);
}

StationPlace demoStation(db::Database& db, int n) {
    // Comes before the range check, so a user's own factory is told that it is not the demo,
    // whatever the number.
    const qint64 line = demoLineId(db);
    if (n < 1 || n > 5) throw Refusal(QStringLiteral("The demo line has stations 1, 2, 3, 4 and 5."));
    // Checks the number a second time against the stations that exist, as some of the five may
    // have been deleted.
    return nthStation(db, line, QStringLiteral("一号线"), n);
}

// The two halves have separate checks, process file and codes, so a second run adds nothing and a
// run with only one half present adds the other.
void setUpDemoStations(db::Database& db) {
    db::inTransaction(db, [&] {
        // Called only for its Refusal; the id is not needed.
        demoLineId(db);
        const qint64 product = productId(db, QStringLiteral("P001"));
        const qint64 material = productId(db, QStringLiteral("M001"));
        // The day comes from the database server's clock, not from this PC. The first ten
        // characters are the date when the text starts as yyyy-mm-dd.
        const QString today = db::scalar(db, QStringLiteral("SELECT ") + db.dialect().serverNow()).toString().left(10);
        const db::Params p{{QStringLiteral(":p"), product}};
        if (db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tabProFile WHERE DuctID = :p"), p).toInt() == 0) {
            // The second step assembles: one M001 per product, taken from
            // the station's stock by the audited process file.
            db::exec(
                db,
                QStringLiteral("UPDATE tabWorkFlow SET modelNO = 1 WHERE DuctID = :p AND OrderID = 2 AND modelNO = 2"),
                p);
            // Reserved beforehand because the rows of tabProFileSub below must name this file as
            // their PID.
            const qint64 file = db::reserveId(db, QStringLiteral("tabProFile"));
            db::exec(
                db,
                QStringLiteral("INSERT INTO tabProFile (ID, ProfileNO, DuctID, editionNO, isdel, AuditFlag, CurDate) "
                               "VALUES (:id, 'PF-DEMO', :p, 'V1.0', 0, 1, :d)"),
                {{QStringLiteral(":id"), file}, {QStringLiteral(":p"), product}, {QStringLiteral(":d"), today}});
            // Takes the step's id straight from the route, so the entry belongs to the same step
            // that the update above addresses.
            db::exec(db,
                     QStringLiteral("INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto) "
                                    "SELECT :f, ID, :m, 1, 1 FROM tabWorkFlow WHERE DuctID = :p AND OrderID = 2"),
                     {{QStringLiteral(":f"), file}, {QStringLiteral(":m"), material}, {QStringLiteral(":p"), product}});
        }
        // LOT0001 stands for all 23 codes. They are added in one transaction, so either all of
        // them were written or none.
        if (db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = 'LOT0001'")).toInt() == 0)
            for (int i = 1; i <= 23; ++i) {
                // The first three numbers are batches, the rest components: i = 3 gives LOT0003, i
                // = 4 gives PART0001 and i = 23 gives PART0020.
                const QString code = i <= 3 ? QStringLiteral("LOT%1").arg(i, 4, 10, QLatin1Char('0'))
                                            : QStringLiteral("PART%1").arg(i - 3, 4, 10, QLatin1Char('0'));
                db::exec(
                    db,
                    QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, :d, :m, 0)"),
                    {{QStringLiteral(":c"), code}, {QStringLiteral(":d"), today}, {QStringLiteral(":m"), material}});
            }
    });
}

StepFunction demoStepFunction(db::Database& db, int n) {
    StepFunction f;
    demoStepId(db, n, &f);
    return f;
}

void setDemoStepFunction(db::Database& db, int n, const StepFunction& f) {
    // Finding the step and changing it share one transaction, and the update goes by the step's
    // own id, so other steps keep their limits.
    db::inTransaction(db, [&] {
        const qint64 step = demoStepId(db, n);
        db::exec(db, QStringLiteral("UPDATE tabWorkFlow SET modelNO = :f, MinNum = :min, MaxNum = :max WHERE ID = :id"),
                 {{QStringLiteral(":f"), f.function},
                  {QStringLiteral(":min"), f.min.toDouble()},
                  {QStringLiteral(":max"), f.max.toDouble()},
                  {QStringLiteral(":id"), step}});
    });
}

QByteArray stationConfigLine(const QString& officeHome) {
    const QString path = QDir(officeHome).filePath(QStringLiteral("Config.ini"));
    RecBook book;
    QString error;
    // Loaded as settings first, so a file that cannot serve is refused. The raw bytes are then
    // read again, because the items must be passed on in their own order and encoding.
    if (!loadBook(path, &book, &error)) throw Refusal(error);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(f.errorString());
    const QList<QByteArray> items = parseConfigLine(f.readAll());
    const db::ConnectionSettings where = connectionSettings(book, officeHome);
    QList<QByteArray> out;
    for (const QByteArray& item : items) {
        const qsizetype eq = item.indexOf('=');
        // The item name is compared without regard to letter case. With another driver the value
        // is no file path, so the item is passed on unchanged.
        const bool isDb = eq > 0 && item.left(eq).compare("SvrDB", Qt::CaseInsensitive) == 0;
        // The station's home is another folder: its database file is named whole.
        if (isDb && where.driver == QLatin1String("QSQLITE"))
            out << quotedItem("SvrDB=" + toGbk(QDir::cleanPath(where.database)));
        else
            out << quotedItem(item);
    }
    return out.join(',');
}

QByteArray stationFileBytes(const StationPlace& place) {
    // The two names go in through one arg() call, which fills %3 and %4 in a single pass, so a
    // line name that contains "%4" is not filled in again.
    return toGbk(QStringLiteral("%1\r\n%2\r\n%3 %4\r\nFloorpost\r\n")
                     .arg(place.lineId)
                     .arg(place.stationId)
                     .arg(place.lineName, place.stationName));
}

}  // namespace mes::station

#include "procedures.h"

#include "db_error.h"
#include "sql.h"
#include "transaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace mes::db {

bool proSaveWorkShopNum(Database& db, const WorkShopNum& m) {
    const QString now = db.dialect().serverNow();
    return inTransaction(db, [&] {
        if (m.quantity < 0) {
            // The check and the take are one statement: a station consuming
            // the same row at the same time cannot slip in between.
            const int taken = exec(db, QStringLiteral(
                "UPDATE tabWorkshopDuct SET SNumber = SNumber - :take WHERE LineID = :line AND ProWorkID = :work "
                "AND DuctID = :mat AND MBarCode = :code AND SNumber >= :need"),
                {{":line", m.lineId}, {":work", m.stationId}, {":mat", m.materialId},
                 {":code", m.batchCode}, {":take", -m.quantity}, {":need", -m.quantity}});
            if (taken == 0) return false;
        } else {
            // Relative update on a unique row: concurrent movements never lose one another.
            exec(db, QStringLiteral(
                     "INSERT INTO tabWorkshopDuct (LineID, ProWorkID, DuctID, MBarCode, SNumber) "
                     "VALUES (:line, :work, :mat, :code, :num) "
                     "ON CONFLICT (LineID, ProWorkID, DuctID, MBarCode) "
                     "DO UPDATE SET SNumber = tabWorkshopDuct.SNumber + excluded.SNumber"),
                 {{":line", m.lineId}, {":work", m.stationId}, {":mat", m.materialId},
                  {":code", m.batchCode}, {":num", m.quantity}});
        }
        exec(db, QStringLiteral(
                 "INSERT INTO tabAddMaterial (Curdate, LineID, workID, MDuctID, barCode, SNumber, manName, xFlag) "
                 "VALUES (%1, :line, :work, :mat, :code, :num, :man, :flag)").arg(now),
             {{":line", m.lineId}, {":work", m.stationId}, {":mat", m.materialId},
              {":code", m.batchCode}, {":num", m.quantity}, {":man", m.manName}, {":flag", m.xFlag}});
        return true;
    });
}

QString normaliseDateTime(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 addBarCode(Database& db, const QString& crtDate, int ductId, const QString& tmpCode,
                  int iflag, const QString& clientNo) {
    const QString date = normaliseDateTime(crtDate);
    if (date.isEmpty())
        throw DbError(DbError::Kind::Statement, QStringLiteral("条码日期无效: %1").arg(crtDate));
    // The client column holds the client's id: a caller's text is taken as
    // that id, or else as the client's number; no such client is NULL.
    const QString client = clientNo.trimmed();
    bool numeric = false;
    const qint64 asId = client.toLongLong(&numeric);
    const QVariant idParam = numeric ? QVariant(asId) : QVariant(QMetaType(QMetaType::LongLong));
    return inTransaction(db, [&] {
        QVariant clientId;
        if (!client.isEmpty())
            clientId = scalar(db, QStringLiteral(
                "SELECT ID FROM tabClient WHERE ID = :id OR ClientNO = :no "
                "ORDER BY CASE WHEN ID = :id2 THEN 0 ELSE 1 END, ID"),
                {{":id", idParam}, {":no", client}, {":id2", idParam}});
        if (!clientId.isValid()) clientId = QVariant(QMetaType(QMetaType::LongLong));
        return scalar(db, QStringLiteral(
                   "INSERT INTO tabCrtCode (CrtDate, DuctID, TmpCode, iflag, ClientNo, Printdate) "
                   "VALUES (:d, :p, :c, :f, :cl, %1) RETURNING ID").arg(db.dialect().serverNow()),
               {{":d", date}, {":p", ductId}, {":c", tmpCode}, {":f", iflag}, {":cl", clientId}})
            .toLongLong();
    });
}

namespace {
// A retired code gets no record and no binding: the stations' message.
void refuseIfRetired(Database& db, const QString& code) {
    if (const QString why = retiredCodeRefusal(db, code); !why.isEmpty())
        throw DbError(DbError::Kind::Statement, why);
}
}  // namespace

namespace {

// A set of statement texts TEXTS builds for an engine, built once per
// engine and shared by every connection.
template <typename Texts>
const Texts& textsFor(const Dialect& d) {
    static const Texts postgres{Dialect(Engine::PostgreSQL)};
    static const Texts sqlite{Dialect(Engine::SQLite)};
    return d.isPostgres() ? postgres : sqlite;
}

// The record's texts of each engine, built once: every new product's first
// station makes its record. A record made for a product in store starts as
// stored.
struct RecordTexts {
    QString find, findOrMake, make;
    explicit RecordTexts(const Dialect& d) {
        const QString now = d.serverNow();
        find = QStringLiteral("SELECT ID FROM tabCodeBring WHERE CrtCode = :c");
        findOrMake =
            QStringLiteral(
                "WITH found AS (SELECT ID FROM tabCodeBring WHERE CrtCode = :c), "
                "made AS (INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                "SELECT CAST(:c2 AS TEXT), CAST(:p AS INTEGER), %1, 0, CAST(:g AS INTEGER), "
                "CASE WHEN EXISTS (SELECT 1 FROM tabProEnter WHERE BarCode = :c4) THEN 1 ELSE 0 END, "
                "CAST(:e AS TEXT) "
                "WHERE NOT EXISTS (SELECT 1 FROM found) AND NOT EXISTS (SELECT 1 FROM tabReplaceCode "
                "WHERE iFlag = 2 AND oldCode = :c3) ON CONFLICT (CrtCode) DO NOTHING RETURNING ID) "
                "SELECT ID FROM found UNION ALL SELECT ID FROM made")
                .arg(now);
        make = QStringLiteral(
                   "INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                   "VALUES (:c, :p, %1, 0, :g, CASE WHEN EXISTS (SELECT 1 FROM tabProEnter WHERE BarCode = :c2) "
                   "THEN 1 ELSE 0 END, :e) ON CONFLICT (CrtCode) DO NOTHING RETURNING ID")
                   .arg(now);
    }
};

}  // namespace

void lockProductCode(Database& db, const QString& code) {
    // SQLite's write transaction holds the whole database already.
    if (!db.isPostgres()) return;
    static const QString sql = QStringLiteral("SELECT ID FROM tabCrtCode WHERE TmpCode = :c") + db.dialect().forUpdate();
    scalar(db, sql, {{":c", code}});
}

qint64 getCodeBring(Database& db, const QString& ductId, const QString& groupNum,
                    const QString& barCode, const QString& editionNo) {
    const RecordTexts& texts = textsFor<RecordTexts>(db.dialect());
    return inTransaction(db, [&] {
        QVariant id;
        if (db.isPostgres()) {
            // A store entry of the product at the same time locks its code
            // too: the record below then sees it, or the entry sees the record.
            lockProductCode(db, barCode);
            // Found or made in one round trip: the insert runs only when the
            // record is not there, so a found one uses no id.
            id = scalar(db, texts.findOrMake,
                        {{":c", barCode},
                         {":c2", barCode},
                         {":c3", barCode},
                         {":c4", barCode},
                         {":p", ductId.toInt()},
                         {":g", groupNum.toInt()},
                         {":e", editionNo}});
        } else {
            // Most scans find the record; only a product's first station makes it.
            id = scalar(db, texts.find, {{":c", barCode}});
            if (id.isValid()) return id.toLongLong();
            refuseIfRetired(db, barCode);
            id = scalar(db, texts.make,
                        {{":c", barCode},
                         {":c2", barCode},
                         {":p", ductId.toInt()},
                         {":g", groupNum.toInt()},
                         {":e", editionNo}});
        }
        // The unique barcode makes a concurrent second insert a no-op; the
        // select then sees the winner's row.
        if (!id.isValid()) id = scalar(db, texts.find, {{":c", barCode}});
        if (!id.isValid()) {
            // Not made: the code is retired (PostgreSQL's insert skips it).
            refuseIfRetired(db, barCode);
            throw DbError(DbError::Kind::Statement, QStringLiteral("没有找到条码记录: %1").arg(barCode));
        }
        return id.toLongLong();
    });
}

namespace {

// The step save's texts of each engine, built once: a station saves a step
// with every scan.
struct StepSaveTexts {
    QString lock, both, clear, insert;
    explicit StepSaveTexts(const Dialect& d) {
        const QString now = d.serverNow();
        lock = QStringLiteral("SELECT ID FROM tabCodeBring WHERE ID = :p%1").arg(d.forUpdate());
        // The old latest step cleared and the new one added in one round
        // trip: the insert takes its row only after the update has run whole
        // (the count), so the one-latest index never sees two.
        both = QStringLiteral(
                   "WITH cleared AS (UPDATE tabCodeBringSub SET isEnd = 0 WHERE pID = :p0 AND isEnd = 1 RETURNING 1) "
                   "INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, "
                   "ToWork, ToworkID, iState, isEnd, nValue) "
                   "SELECT CAST(:p AS INTEGER), %1, CAST(:r AS TEXT), CAST(:wt AS TEXT), CAST(:w AS INTEGER), "
                   "CAST(:m AS TEXT), CAST(:rm AS TEXT), CAST(:tw AS TEXT), CAST(:twid AS INTEGER), "
                   "CAST(:st AS SMALLINT), 1, CAST(:v AS DOUBLE PRECISION) "
                   "FROM (SELECT COUNT(*) FROM cleared) AS done RETURNING ID").arg(now);
        clear = QStringLiteral("UPDATE tabCodeBringSub SET isEnd = 0 WHERE pID = :p AND isEnd = 1");
        insert = QStringLiteral(
                     "INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, "
                     "ToWork, ToworkID, iState, isEnd, nValue) "
                     "VALUES (:p, %1, :r, :wt, :w, :m, :rm, :tw, :twid, :st, 1, :v) RETURNING ID").arg(now);
    }
};

}  // namespace

qint64 saveCodeBringSub(Database& db, const CodeBringStep& s) {
    const StepSaveTexts& texts = textsFor<StepSaveTexts>(db.dialect());
    return inTransaction(db, [&] {
        // The record's lock makes concurrent steps of one product queue, so
        // each sees the latest step of the one before.
        if (!s.recordLocked) {
            const QVariant rec = scalar(db, texts.lock, {{":p", s.pid}});
            if (!rec.isValid())
                throw DbError(DbError::Kind::Statement, QStringLiteral("条码记录不存在: %1").arg(s.pid));
        }
        Params values{{":p", s.pid}, {":r", s.routNo}, {":wt", s.workName}, {":w", s.workId},
                      {":m", s.manName}, {":rm", s.remark}, {":tw", s.nextWorkName},
                      {":twid", s.toWorkId.trimmed().toInt()}, {":st", s.iState}, {":v", s.nValue}};
        if (db.isPostgres()) return scalar(db, texts.both, values.add(":p0", s.pid)).toLongLong();
        exec(db, texts.clear, {{":p", s.pid}});
        return scalar(db, texts.insert, values).toLongLong();
    });
}

void saveCodeRelation(Database& db, const QString& pBarCode, const QString& subBarCode) {
    inTransaction(db, [&] {
        // Neither code may be retired; only a refused insert looks up why.
        if (exec(db, QStringLiteral("INSERT INTO tabCodeRelation (ptCode, cldCode) SELECT CAST(:p AS TEXT), "
                                    "CAST(:c AS TEXT) WHERE NOT EXISTS (SELECT 1 FROM tabReplaceCode "
                                    "WHERE iFlag = 2 AND oldCode IN (:p2, :c2)) "
                                    "ON CONFLICT (ptCode, cldCode) DO NOTHING"),
                 {{":p", pBarCode}, {":c", subBarCode}, {":p2", pBarCode}, {":c2", subBarCode}}) > 0)
            return;
        for (const QString& code : {pBarCode, subBarCode}) refuseIfRetired(db, code);
    });
}

QList<ClaimedEntry> claimPackingList(Database& db, const QString& place) {
    return inTransaction(db, [&] {
        // The listed products' codes are locked first, in one order, as a
        // station listing or finishing one of them locks it: the claim below
        // then sees every store entry made before it. A row listed meanwhile
        // stays for the next claim, and a row of a code that was never
        // registered has nothing to lock.
        if (db.isPostgres())
            query(db,
                  QStringLiteral("SELECT ID FROM tabCrtCode WHERE TmpCode IN "
                                 "(SELECT barcode FROM tempEnter WHERE PlaceID = :place) ORDER BY TmpCode") +
                      db.dialect().forUpdate(),
                  {{":place", place}});
        // Taking the rows off the list is the claim: a concurrent call on
        // the same place finds them gone.
        const ResultSet rows = query(
            db,
            QStringLiteral(
                "DELETE FROM tempEnter WHERE PlaceID = :place RETURNING ID, barcode, DuctNO, Ductname, "
                "CASE WHEN EXISTS (SELECT 1 FROM tabProEnter e WHERE e.BarCode = tempEnter.barcode) THEN 1 ELSE 0 END "
                "AS Stored"),
            {{":place", place}});
        QList<std::pair<qint64, ClaimedEntry>> byId;
        for (int i = 0; i < rows.size(); ++i)
            byId.append({rows.integer(i, QStringLiteral("ID")),
                         ClaimedEntry{rows.text(i, QStringLiteral("barcode")), rows.text(i, QStringLiteral("DuctNO")),
                                      rows.text(i, QStringLiteral("Ductname")),
                                      rows.integer(i, QStringLiteral("Stored")) != 0}});
        std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<ClaimedEntry> out;
        for (const auto& [id, row] : byId) out << row;
        return out;
    });
}

QStringList bookIntoStore(Database& db, const QString& cCode, const QList<ClaimedEntry>& rows,
                          QStringList* alreadyStored) {
    const QString now = db.dialect().serverNow();
    return inTransaction(db, [&] {
        QStringList booked;
        for (const ClaimedEntry& row : rows) {
            // A product in store keeps its one entry: it only leaves the list.
            const bool entered =
                !row.stored &&
                scalar(db,
                       QStringLiteral("INSERT INTO tabProEnter (BarCode, FCode, EnterDate, DuctNO, DuctName) "
                                      "VALUES (:b, :f, %1, :no, :name) ON CONFLICT (BarCode) DO NOTHING "
                                      "RETURNING ID")
                           .arg(now),
                       {{":b", row.barcode}, {":f", cCode}, {":no", row.ductNo}, {":name", row.ductName}})
                    .isValid();
            if (!entered) {
                if (alreadyStored) *alreadyStored << row.barcode;
                continue;
            }
            exec(db, QStringLiteral("UPDATE tabCodeBring SET Instore = 1 WHERE CrtCode = :b"), {{":b", row.barcode}});
            booked << row.barcode;
        }
        return booked;
    });
}

QStringList addStore(Database& db, const QString& cCode, const QString& place, QStringList* alreadyStored) {
    return inTransaction(db, [&] { return bookIntoStore(db, cCode, claimPackingList(db, place), alreadyStored); });
}

ProcessFile fileInUse(Database& db, qint64 productId) {
    const ResultSet f = query(db, QStringLiteral("SELECT ID, editionNO FROM tabProFile WHERE DuctID = :p AND isdel = 0 "
                                                 "AND AuditFlag = 1 ORDER BY ID LIMIT 1"),
                              {{":p", productId}});
    if (f.isEmpty()) return {};
    return {f.integer(0, 0), f.text(0, 1)};
}

}  // namespace mes::db

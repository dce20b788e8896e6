#include "route_store.h"

#include "sql.h"
#include "transaction.h"

#include <QSet>
#include <QStringList>

namespace mes::route {
namespace {

// The step columns, in the order both reads of a step list them:
// ID, pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, ToWork,
// ToworkID, iState.
const QString kStepColumns = QStringLiteral("ID, pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, ToWork, "
                                            "ToworkID, iState");

// The step whose columns (as kStepColumns lists them) start at column FIRST.
Step stepFrom(const db::ResultSet& r, int row, int first) {
    Step s;
    s.id = r.integer(row, first);
    s.pid = r.integer(row, first + 1);
    s.curDate = r.text(row, first + 2);
    s.routNo = r.text(row, first + 3);
    s.workTxt = r.text(row, first + 4);
    s.workId = static_cast<int>(r.integer(row, first + 5));
    s.manName = r.text(row, first + 6);
    s.remark = r.text(row, first + 7);
    s.toWork = r.text(row, first + 8);
    s.toWorkId = static_cast<int>(r.integer(row, first + 9));
    s.iState = static_cast<int>(r.integer(row, first + 10));
    return s;
}

// The texts of the order read (see orderOfRecord), built once: the record
// by its id or by its barcode (:k), with or without the product of a next
// step (:n). A re-check (BRIEF) reads only what its verdict and a refusal
// need: the record's state and the latest step's id, station text and
// where it leads.
const QString& orderText(bool byCode, bool next, bool brief) {
    static const auto make = [](bool byCode, bool next, bool brief) {
        QString sql = brief ? QStringLiteral("SELECT b.iType AS RecordState, s.ID, s.WorkTxt, s.ToWork, s.ToworkID")
                            : QStringLiteral("SELECT b.ID AS RecordID, b.iType AS RecordState, s.") +
                                  QString(kStepColumns).replace(QLatin1String(", "), QLatin1String(", s."));
        if (next) sql += QStringLiteral(", (SELECT DuctID FROM tabWorkFlow WHERE ID = :n) AS NextDuct");
        sql += QStringLiteral(" FROM tabCodeBring b LEFT JOIN tabCodeBringSub s ON s.pID = b.ID AND s.isEnd = 1 WHERE ");
        sql += byCode ? QStringLiteral("b.CrtCode = :k") : QStringLiteral("b.ID = :k");
        return sql;
    };
    static const QString texts[8] = {make(false, false, false), make(false, false, true), make(false, true, false),
                                     make(false, true, true),   make(true, false, false), make(true, false, true),
                                     make(true, true, false),   make(true, true, true)};
    return texts[(byCode ? 4 : 0) + (next ? 2 : 0) + (brief ? 1 : 0)];
}

// The record's texts of each engine, built once.
struct RecordTexts {
    QString lock, findAndLock;
    explicit RecordTexts(const db::Dialect& d)
        : lock(QStringLiteral("SELECT ID FROM tabCodeBring WHERE ID = :p") + d.forUpdate()),
          findAndLock(QStringLiteral("SELECT ID FROM tabCodeBring WHERE CrtCode = :c") + d.forUpdate()) {}
};

const RecordTexts& recordTexts(const db::Dialect& d) {
    static const RecordTexts postgres{db::Dialect(db::Engine::PostgreSQL)};
    static const RecordTexts sqlite{db::Dialect(db::Engine::SQLite)};
    return d.isPostgres() ? postgres : sqlite;
}

}  // namespace

qint64 RouteStore::findRecord(const QString& barcode) {
    const QVariant id = db::scalar(db_, QStringLiteral("SELECT ID FROM tabCodeBring WHERE CrtCode = :c"),
                                   {{":c", barcode}});
    return id.isValid() ? id.toLongLong() : 0;
}

qint64 RouteStore::getOrCreateRecord(const QString& barcode, int productId, int lineId, const QString& edition) {
    return db::getCodeBring(db_, QString::number(productId), QString::number(lineId), barcode, edition);
}

bool RouteStore::lockRecord(qint64 pid) {
    return db::scalar(db_, recordTexts(db_.dialect()).lock, {{":p", pid}}).isValid();
}

qint64 RouteStore::findAndLockRecord(const QString& barcode) {
    const QVariant id = db::scalar(db_, recordTexts(db_.dialect()).findAndLock, {{":c", barcode}});
    return id.isValid() ? id.toLongLong() : 0;
}

void RouteStore::lockProduct(const QString& barcode) { db::lockProductCode(db_, barcode); }

void RouteStore::lockProductOf(qint64 pid) {
    if (!db_.isPostgres()) return;  // the write transaction holds everything
    lockProduct(
        db::scalar(db_, QStringLiteral("SELECT CrtCode FROM tabCodeBring WHERE ID = :p"), {{":p", pid}}).toString());
}

std::optional<Step> RouteStore::latestStep(qint64 pid) {
    static const QString sql =
        QStringLiteral("SELECT ") + kStepColumns + QStringLiteral(" FROM tabCodeBringSub WHERE pID = :p AND isEnd = 1");
    const db::ResultSet r = db::query(db_, sql, {{":p", pid}});
    if (r.isEmpty()) return std::nullopt;
    return stepFrom(r, 0, 0);
}

std::optional<RouteStep> RouteStore::firstStep(int productId) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT ID, WorkNo FROM tabWorkFlow WHERE DuctID = :p AND workFlag = 0 "
                            "ORDER BY OrderID, ID LIMIT 1"),
        {{":p", productId}});
    if (r.isEmpty()) return std::nullopt;
    return RouteStep{static_cast<int>(r.integer(0, QStringLiteral("ID"))), r.text(0, QStringLiteral("WorkNo"))};
}

OrderCheck RouteStore::checkStationOrder(qint64 recordId, int stepId, int productId, int nextStepId) {
    if (recordId <= 0) return orderOf(0, false, std::nullopt, stepId, productId);
    return orderOfRecord(false, recordId, recordId, stepId, productId, nextStepId, false);
}

OrderCheck RouteStore::recheckStationOrder(qint64 recordId, int stepId, int productId, int nextStepId) {
    if (recordId <= 0) return orderOf(0, false, std::nullopt, stepId, productId);
    return orderOfRecord(false, recordId, recordId, stepId, productId, nextStepId, true);
}

std::optional<ScanRead> RouteStore::readScan(const QString& barcode, int stepId, int productId) {
    // The barcode is unique among registered codes and records: one row at most.
    static const QString sql =
        QStringLiteral("SELECT p.ID AS DuctID, p.ProductNO, p.ProductName, b.ID AS RecordID, b.iType AS RecordState, s.") +
        QString(kStepColumns).replace(QLatin1String(", "), QLatin1String(", s.")) +
        QStringLiteral(" FROM tabCrtCode c INNER JOIN tabProduct p ON c.DuctID = p.ID "
                       "LEFT JOIN tabCodeBring b ON b.CrtCode = c.TmpCode "
                       "LEFT JOIN tabCodeBringSub s ON s.pID = b.ID AND s.isEnd = 1 "
                       "WHERE c.TmpCode = :c AND c.iflag = 1");
    const db::ResultSet r = db::query(db_, sql, {{":c", barcode}});
    if (r.isEmpty()) return std::nullopt;
    ScanRead read;
    read.productId = static_cast<int>(r.integer(0, 0));
    read.productNo = r.text(0, 1);
    read.productName = r.text(0, 2);
    if (read.productId != productId) return read;
    // Columns from 3: RecordID, RecordState, then the step's.
    if (r.value(0, 3).isNull()) {
        read.check = orderOf(0, false, std::nullopt, stepId, productId);
        return read;
    }
    const bool scrapped = r.integer(0, 4) == Scrapped;
    const bool stepped = !r.value(0, 5).isNull();
    read.check = orderOf(r.integer(0, 3), scrapped, stepped ? std::optional<Step>(stepFrom(r, 0, 5)) : std::nullopt,
                         stepId, productId);
    return read;
}

OrderCheck RouteStore::checkStationOrderOf(const QString& barcode, int stepId, int productId) {
    return orderOfRecord(true, barcode, 0, stepId, productId, 0, false);
}

// The record, its state and its latest step in one read: the scan and the
// save's re-check under the lock each cost one round trip.
OrderCheck RouteStore::orderOfRecord(bool byCode, const QVariant& key, qint64 knownId, int stepId, int productId,
                                     int nextStepId, bool brief) {
    const bool next = nextStepId > 0;
    db::Params params{{":k", key}};
    if (next) params.add(QStringLiteral(":n"), nextStepId);
    const db::ResultSet r = db::query(db_, orderText(byCode, next, brief), params);
    if (r.isEmpty()) return orderOf(knownId, false, std::nullopt, stepId, productId);
    // Columns: [RecordID,] RecordState, then the step's.
    const int state = brief ? 0 : 1;
    const qint64 recordId = brief ? knownId : r.integer(0, 0);
    const bool scrapped = r.integer(0, state) == Scrapped;
    const bool stepped = !r.value(0, state + 1).isNull();
    std::optional<Step> latest;
    if (stepped && brief) {
        latest.emplace();
        latest->id = r.integer(0, state + 1);
        latest->pid = recordId;
        latest->workTxt = r.text(0, state + 2);
        latest->toWork = r.text(0, state + 3);
        latest->toWorkId = static_cast<int>(r.integer(0, state + 4));
    } else if (stepped) {
        latest = stepFrom(r, 0, state + 1);
    }
    OrderCheck c = orderOf(recordId, scrapped, std::move(latest), stepId, productId);
    if (next) {
        c.nextRead = true;
        c.nextProduct = static_cast<int>(r.integer(0, r.columnCount() - 1));
    }
    return c;
}

OrderCheck RouteStore::orderOf(qint64 recordId, bool scrapped, std::optional<Step> latest, int stepId,
                               int productId) {
    OrderCheck c;
    c.recordId = recordId;
    if (recordId > 0) {
        if (scrapped) {
            c.verdict = OrderCheck::Verdict::Scrapped;
            return c;
        }
        c.latest = std::move(latest);
        if (c.latest) {
            c.verdict = c.latest->toWorkId == stepId ? OrderCheck::Verdict::Accepted
                                                     : OrderCheck::Verdict::WrongStation;
            c.rightStation = c.latest->toWork;
            return c;
        }
        // A record whose steps were all undone (or whose maker has not yet
        // committed its first step): the product starts again as new.
        c.stepless = true;
    }
    const std::optional<RouteStep> first = firstStep(productId);
    if (!first) {
        c.verdict = OrderCheck::Verdict::NoRoute;
        return c;
    }
    c.rightStation = first->workNo;
    c.verdict = first->id == stepId ? OrderCheck::Verdict::Accepted : OrderCheck::Verdict::WrongStation;
    return c;
}

qint64 RouteStore::appendStep(const db::CodeBringStep& step) { return db::saveCodeBringSub(db_, step); }

bool RouteStore::undoStep(qint64 stepId) {
    return db::inTransaction(db_, [&] {
        const QVariant pidValue =
            db::scalar(db_, QStringLiteral("SELECT pID FROM tabCodeBringSub WHERE ID = :id"), {{":id", stepId}});
        if (!pidValue.isValid()) return false;
        const qint64 pid = pidValue.toLongLong();
        // The product's code before its record, as a store entry takes them:
        // the store state read below is then the committed one.
        lockProductOf(pid);
        lockRecord(pid);
        const db::ResultSet r = db::query(
            db_, QStringLiteral("SELECT isEnd FROM tabCodeBringSub WHERE ID = :id"), {{":id", stepId}});
        if (r.isEmpty()) return false;  // removed by another PC meanwhile
        const bool wasLatest = r.integer(0, QStringLiteral("isEnd")) == 1;
        db::exec(db_, QStringLiteral("DELETE FROM tabCodeBringSub WHERE ID = :id"), {{":id", stepId}});
        if (wasLatest) {
            db::exec(db_, QStringLiteral("UPDATE tabCodeBringSub SET isEnd = 1 WHERE ID = "
                                         "(SELECT MAX(ID) FROM tabCodeBringSub WHERE pID = :p)"),
                     {{":p", pid}});
            const db::ResultSet rec = db::query(
                db_, QStringLiteral("SELECT iType, DuctID, GroupNo, CrtCode FROM tabCodeBring WHERE ID = :p"),
                {{":p", pid}});
            const int state = rec.isEmpty() ? Open : static_cast<int>(rec.integer(0, QStringLiteral("iType")));
            // A stored product keeps its one count, whoever gave it.
            if (state == Finished && !inStore(pid)) takeBackDoneCount(rec.integer(0, QStringLiteral("DuctID")),
                                                     rec.integer(0, QStringLiteral("GroupNo")));
            if (state == Scrapped)
                db::exec(db_, QStringLiteral("UPDATE tabCrtCode SET IsScrap = 0 WHERE TmpCode = :c"),
                         {{":c", rec.text(0, QStringLiteral("CrtCode"))}});
            db::exec(db_, QStringLiteral("UPDATE tabCodeBring SET Instore = CASE WHEN iType = 2 THEN 0 ELSE Instore END, "
                                         "iType = 0 WHERE ID = :p"),
                     {{":p", pid}});
        }
        return true;
    });
}

bool RouteStore::finish(qint64 pid) {
    db::exec(db_, QStringLiteral("UPDATE tabCodeBring SET iType = 1 WHERE ID = :p"), {{":p", pid}});
    return !inStore(pid);
}

bool RouteStore::inStore(qint64 pid) {
    // Instore marks a store entry (and a scrap, which no station finishes);
    // a product stored before its record was made has only the entry.
    return db::scalar(db_, QStringLiteral("SELECT b.ID FROM tabCodeBring b WHERE b.ID = :p AND (b.Instore = 1 OR "
                                          "EXISTS (SELECT 1 FROM tabProEnter e WHERE e.BarCode = b.CrtCode))"),
                      {{":p", pid}})
        .isValid();
}

void RouteStore::takeBackDoneCount(qint64 productId, qint64 lineId) {
    // The finish raised the lowest open task with room, so its count sits in
    // the newest task of the product and line that holds one; a task that
    // the count had closed opens again. One statement, so concurrent undos
    // never take one count twice.
    db::exec(db_, QStringLiteral(
        "UPDATE tabCurTask SET DoNumber = DoNumber - 1, "
        "finish = CASE WHEN finish = 1 AND DoNumber >= sNumber AND DoNumber - 1 < sNumber THEN 0 ELSE finish END "
        "WHERE ID = (SELECT MAX(ID) FROM tabCurTask WHERE DuctId = :d AND GrupNum = :l AND DoNumber > 0) "
        "AND DoNumber > 0"),
        {{":d", productId}, {":l", lineId}});
}

void RouteStore::scrap(qint64 pid) {
    db::inTransaction(db_, [&] {
        // The code before the record, in the order every store entry locks them.
        lockProductOf(pid);
        if (!lockRecord(pid)) return;
        db::exec(db_, QStringLiteral("UPDATE tabCodeBring SET iType = 2, Instore = 1 WHERE ID = :p"), {{":p", pid}});
        db::exec(db_, QStringLiteral("UPDATE tabCrtCode SET IsScrap = 1 WHERE TmpCode = "
                                     "(SELECT CrtCode FROM tabCodeBring WHERE ID = :p)"),
                 {{":p", pid}});
    });
}

void RouteStore::bind(const QString& parent, const QString& child) { db::saveCodeRelation(db_, parent, child); }

bool RouteStore::contains(const QString& outer, const QString& inner) {
    if (outer == inner) return true;
    // Walk down from OUTER through its contents, each code once.
    QSet<QString> seen{outer};
    QStringList level{outer};
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& code : level) {
            const db::ResultSet r = db::query(
                db_, QStringLiteral("SELECT cldCode FROM tabCodeRelation WHERE ptCode = :p"), {{":p", code}});
            for (int i = 0; i < r.size(); ++i) {
                const QString c = r.text(i, 0);
                if (c == inner) return true;
                if (!seen.contains(c)) {
                    seen.insert(c);
                    next << c;
                }
            }
        }
        level = next;
    }
    return false;
}

bool RouteStore::bindUnlessReverse(const QString& parent, const QString& child) {
    if (parent == child) return false;
    return db::inTransaction(db_, [&] {
        // Binders take turns, so two opposite bindings cannot both pass the
        // walk below (SQLite's write transaction already serialises them).
        if (db_.isPostgres())
            db::exec(db_, QStringLiteral("LOCK TABLE tabCodeRelation IN SHARE ROW EXCLUSIVE MODE"));
        // When the parent is among the child's contents, the binding would
        // close a cycle.
        if (contains(child, parent)) return false;
        db::saveCodeRelation(db_, parent, child);
        return true;
    });
}

}  // namespace mes::route

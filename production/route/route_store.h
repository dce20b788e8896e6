// The route records of products and their station steps, and the bindings of
// components to products: the one service through which both programs read
// and write them. Every writer keeps the same rules: one record per barcode,
// exactly one latest step per record and it is the newest, a station takes a
// product only when its latest step points there (or, for a new product,
// when the station is the route's first), and no binding makes a cycle.
// Each call takes the caller's connection and runs in the caller's
// transaction when one is open. Failures throw db::DbError.
#pragma once

#include "database.h"
#include "procedures.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace mes::route {

// One station step of a route record (tabCodeBringSub).
struct Step {
    qint64 id = 0;
    qint64 pid = 0;
    QString curDate;
    QString routNo;
    QString workTxt;
    int workId = 0;
    QString manName;
    QString remark;
    QString toWork;
    int toWorkId = -1;  // zero or below: no station follows
    int iState = 0;     // 1 pass, 0 fail
};

// The station step that a route makes: its id and station texts.
struct RouteStep {
    int id = 0;
    QString workNo;
};

// The answer of the station-order check.
struct OrderCheck {
    enum class Verdict {
        Accepted,      // the product belongs at this station now
        WrongStation,  // it belongs elsewhere: `rightStation` names where
        NoRoute,       // the product has no sequenced step: "商品工序没有定义"
        Scrapped,      // the product was scrapped: no station takes it again
    };
    Verdict verdict = Verdict::NoRoute;
    qint64 recordId = 0;            // 0 when the barcode has no record
    std::optional<Step> latest;     // the record's latest step, when it has one
    bool stepless = false;          // a record without steps, taken as a new product
    QString rightStation;           // ToWork of the latest step, or the first step's WorkNo
    bool nextRead = false;          // the check was asked for a next step's product
    int nextProduct = 0;            // that step's product; 0 when the step does not exist
    bool accepted() const { return verdict == Verdict::Accepted; }
};

// What a station's scan reads of a barcode in one round trip: the product
// it is registered for and, when that is the product asked for, the
// station-order check of its record.
struct ScanRead {
    int productId = 0;
    QString productNo;
    QString productName;
    OrderCheck check;  // read only when productId is the product asked for
};

// Record states of tabCodeBring.iType.
enum RecordState { Open = 0, Finished = 1, Scrapped = 2 };

// What every place that takes products says of a scrapped one: the
// stations' words.
inline const QString kScrappedText = QStringLiteral("该产品已报废，不能再过站");

class RouteStore {
public:
    explicit RouteStore(db::Database& db) : db_(db) {}

    // The route record id of BARCODE; 0 when it has none.
    qint64 findRecord(const QString& barcode);
    // The record of BARCODE, made for product PRODUCTID on line LINEID with
    // process-file edition EDITION when it has none. One record per barcode
    // under any number of concurrent callers.
    qint64 getOrCreateRecord(const QString& barcode, int productId, int lineId, const QString& edition);
    // Locks record PID until the caller's transaction ends (PostgreSQL; the
    // SQLite write transaction holds the whole database already). False
    // when the record does not exist.
    bool lockRecord(qint64 pid);
    // The route record id of BARCODE, locked as lockRecord does; 0 when it
    // has none. One round trip for the two.
    qint64 findAndLockRecord(const QString& barcode);
    // Locks the product's barcode row (db::lockProductCode) until the
    // caller's transaction ends. A step whose save reads or changes whether
    // the product is in store (the route's end, a packing list) takes it
    // before the record's lock, as a store entry does before its bookings.
    void lockProduct(const QString& barcode);

    // The latest step of record PID (isEnd 1), if it has one.
    std::optional<Step> latestStep(qint64 pid);
    // The first sequenced step (workFlag 0, lowest OrderID) of PRODUCTID's route.
    std::optional<RouteStep> firstStep(int productId);

    // Whether route step STEPID of PRODUCTID's route takes the product of
    // record RECORDID (0: no record) now. A record without steps counts as a
    // new product and is left in place; a scrapped record is taken nowhere.
    // NEXTSTEPID above 0 also reads the product of that route step in the
    // same round trip (`nextRead`, `nextProduct`).
    OrderCheck checkStationOrder(qint64 recordId, int stepId, int productId, int nextStepId = 0);
    // The product of BARCODE, a registered product barcode (tabCrtCode kind
    // 1), and, when it is PRODUCTID, checkStationOrderOf(BARCODE, STEPID,
    // PRODUCTID), all read together; nothing when BARCODE is no registered
    // product barcode.
    std::optional<ScanRead> readScan(const QString& barcode, int stepId, int productId);
    // The same as checkStationOrder, for a save's re-check under the record's lock: the latest
    // step holds only its id, record, station text (workTxt) and where it
    // leads (toWork, toWorkId), all a verdict or a refusal tells.
    OrderCheck recheckStationOrder(qint64 recordId, int stepId, int productId, int nextStepId = 0);
    // The same for the record of BARCODE (none: a new product), its record
    // and latest step read together.
    OrderCheck checkStationOrderOf(const QString& barcode, int stepId, int productId);

    // Appends STEP as the record's latest step; returns its id.
    qint64 appendStep(const db::CodeBringStep& step);

    // Removes step STEPID. The record's remaining newest step becomes its
    // latest. When the removed step was the latest, the record is open
    // again (iType 0): a finished record not in store gives its done count
    // back to the newest task of its product and line that holds one
    // (reopening it when it drops below plan; a stored product keeps its
    // count), a scrapped one loses its scrap mark; all in the
    // same transaction. Removing an earlier step leaves the state alone.
    // Returns false when the step does not exist.
    bool undoStep(qint64 stepId);

    // Sets the record's state: finished (iType 1) after its last station.
    // Returns whether the finish counts the product in its task: not when it
    // is in store already, where its store entry counted it. The caller
    // holds the record's lock.
    bool finish(qint64 pid);
    // Whether record PID's product is in store.
    bool inStore(qint64 pid);
    // Scraps record PID: iType 2, Instore 1 and the barcode's IsScrap, at once.
    void scrap(qint64 pid);

    // Binds CHILD to PARENT (the same pair again changes nothing).
    void bind(const QString& parent, const QString& child);
    // Whether INNER lies inside OUTER at any depth of the bindings (or is it).
    bool contains(const QString& outer, const QString& inner);
    // Binds CHILD to PARENT unless PARENT is already inside CHILD at any
    // depth (or they are the same code), which would close a cycle. Returns
    // false when refused.
    bool bindUnlessReverse(const QString& parent, const QString& child);

private:
    // The verdict once the record, its state and its latest step are known.
    OrderCheck orderOf(qint64 recordId, bool scrapped, std::optional<Step> latest, int stepId, int productId);
    // Reads the record by its id or (BYCODE) its barcode, KEY, with its
    // latest step (BRIEF: only what recheckStationOrder tells); KNOWNID is
    // the record id kept when none matches.
    OrderCheck orderOfRecord(bool byCode, const QVariant& key, qint64 knownId, int stepId, int productId,
                             int nextStepId, bool brief);
    void takeBackDoneCount(qint64 productId, qint64 lineId);
    // lockProduct for the barcode of record PID.
    void lockProductOf(qint64 pid);

    db::Database& db_;
};

}  // namespace mes::route

// The database's stored procedures, and the one read of a rule both
// programs share (the process file in use), as functions of ours. Each runs in its
// caller's transaction when one is open, in its own otherwise; a failure
// throws DbError and leaves nothing behind.
#pragma once

#include "database.h"
#include "retired_codes.h"

#include <QList>
#include <QString>

namespace mes::db {

// Loading (xFlag 0) or return (xFlag 1, negative quantity) of a material
// batch at a station: one loading-register row, and the quantity added to
// the station's stock row of that line, station, material and batch.
// A negative quantity takes stock out only as far as the batch's row holds
// it, checked and taken in one guarded update, so it never goes below zero
// however many stations consume at once.
struct WorkShopNum {
    int lineId = 0;
    int productId = 0;   // the product being made (kept by the caller only)
    int stationId = 0;
    int materialId = 0;
    double quantity = 0;
    QString batchCode;
    QString manName;
    int xFlag = 0;
};
// Returns false, writing nothing, when a negative quantity is more than the
// row holds (or the row is missing).
bool proSaveWorkShopNum(Database& db, const WorkShopNum& m);

// Registers barcode TMPCODE of kind IFLAG for product DUCTID and client
// CLIENTNO. CRTDATE may come in any of the forms callers use (a date, a date
// and time, with '/' or '-'); it is stored as 'yyyy-MM-dd HH:mm:ss', and
// Printdate as the registration's server time in the same form. The client
// is stored as its id: CLIENTNO is a client's id or its number; empty or
// no such client is NULL. Returns the new row's ID. A code already
// registered throws DbError(Constraint).
qint64 addBarCode(Database& db, const QString& crtDate, int ductId, const QString& tmpCode,
                  int iflag, const QString& clientNo);

// Locks the row of the registered barcode CODE in tabCrtCode until the
// caller's transaction ends (PostgreSQL; SQLite's write transaction holds
// the whole database already). Every place that reads or changes whether a
// product is in store takes it first, before the product's route record or
// packing-list row: listing the product, booking it into store, finishing it
// at its route's last station, making its route record. Of two places acting
// on one product the second then waits for the first and sees what it did.
void lockProductCode(Database& db, const QString& code);

// The route record id of BARCODE, made when it has none (product DUCTID on
// line GROUPNUM, process-file edition EDITIONNO). Safe under concurrent
// callers: one record per barcode. A record made for a product already in
// store starts as stored (Instore 1); the barcode's code row is locked for
// that (lockProductCode). A code retired by a replacement gets no record
// (DbError naming the code that replaced it).
qint64 getCodeBring(Database& db, const QString& ductId, const QString& groupNum,
                    const QString& barCode, const QString& editionNo);

// One station step of route record PID. It becomes the record's latest step
// (isEnd 1) and the step that was latest gets isEnd 0; the record's row is
// locked first, so concurrent savers queue and exactly one latest step stays.
struct CodeBringStep {
    qint64 pid = 0;
    QString routNo;
    int workId = 0;
    QString workName;
    QString toWorkId = QStringLiteral("-1");
    QString nextWorkName;
    QString remark;
    QString manName;
    int iState = 1;
    double nValue = 0;
    // The caller's transaction holds the record's row lock already (it
    // locked it to check the station order): no second lock is taken.
    bool recordLocked = false;
};
// Returns the new step's ID.
qint64 saveCodeBringSub(Database& db, const CodeBringStep& step);

// Binds component or batch SUBBARCODE to product PBARCODE; binding the same
// pair again changes nothing. A code retired by a replacement is refused
// (DbError naming the code that replaced it).
void saveCodeRelation(Database& db, const QString& pBarCode, const QString& subBarCode);

// Books every product of PLACE's packing list into store under CCODE (may be
// empty): a store entry each, Instore 1 on its route record, the list rows
// gone. Only rows this call takes off the list are booked, so concurrent
// calls never book a product twice. A listed product that is in store
// already keeps its entry and only leaves the list (its barcode goes to
// ALREADYSTORED when given). Returns the barcodes booked.
QStringList addStore(Database& db, const QString& cCode, const QString& place, QStringList* alreadyStored = nullptr);

// One packing-list row taken off the list.
struct ClaimedEntry {
    QString barcode;
    QString ductNo;
    QString ductName;
    bool stored = false;  // the product has a store entry already
};
// Takes every row of PLACE's packing list off it and returns them: the claim
// that addStore makes first. The products' code rows are locked first
// (lockProductCode), so `stored` is what the last store entry of each left.
// Inside the caller's transaction the rows stay the caller's; a concurrent
// claim of the same place waits and gets none.
QList<ClaimedEntry> claimPackingList(Database& db, const QString& place);
// Books the claimed ROWS into store under CCODE as addStore does; returns
// their barcodes. A row stored already is not booked again: its barcode goes
// to ALREADYSTORED when given.
QStringList bookIntoStore(Database& db, const QString& cCode, const QList<ClaimedEntry>& rows,
                          QStringList* alreadyStored = nullptr);

// Normalises the date texts callers pass ('2024-3-5', '2024/03/05 8:01:02',
// ...) to 'yyyy-MM-dd HH:mm:ss'; empty when TEXT holds no date.
QString normaliseDateTime(const QString& text);

// The process file PRODUCT is made by: its first (by ID) audited file that
// is not stopped. The loading window spreads material by it and the
// stations take by it; id 0 when there is none.
struct ProcessFile {
    qint64 id = 0;
    QString edition;
};
ProcessFile fileInUse(Database& db, qint64 productId);

}  // namespace mes::db

// The rules of the generic edit dialog (TfrmDBEdit), apart from its
// widgets: the page values by control name, the checks run on OK, the bill
// number proposal, and the reads and writes of each kind.
#pragma once

#include "codes/code_store.h"
#include "database.h"
#include "pickers/picker_store.h"
#include "row_stamp.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace mes::dbtab {

enum EditKind { kClient = 7, kPartner = 8, kStation = 11, kRouting = 19, kErrBill = 81 };

QString editCaption(int kind);

// A page's entries by control name ("edtCNO", ...); a drop-down list gives
// the position of its entry ("-1" none), an editable one its text.
using PageValues = QHash<QString, QString>;

// What the dialog knows of the row besides the entries.
struct EditState {
    bool isNew = true;
    qint64 id = 0;
    QString loadedNo, loadedName;  // as loaded; empty for a new row
    int csFlag = 1;                // kind 8: the loaded row's own flag
    qint64 classId = 0;            // kind 7: the client class
    bool audited = false;          // kind 81: the loaded bill is audited
    bool productFound = true;      // kind 81: the product box names a product
    QString stamp;                 // the row as loaded (or last saved): rowStamp over stampOf(kind)
};

// The columns whose stored values make the stamp of a row of KIND (what the
// page shows and writes): a change is saved only over the row as loaded.
const StampedRow& stampOf(int kind);
// What a change over a row another PC changed or deleted since says.
QString changedElsewhere(int kind);

// Whether a value is taken already: WHAT is "client.no", "client.name",
// "supplier.no", "supplier.name", "station.name", "routing.no",
// "routing.name", "bill.no". A failed read counts as taken.
using TakenLookup = std::function<bool(const QString& what, const QString& value, const EditState& state)>;

struct BrokenRule {
    QString message;
    QString caption;
    QString focus;  // control name; empty when none
    bool isEmpty() const { return message.isEmpty(); }
};

// The first rule of KIND that the entries break; empty when all pass.
BrokenRule validatePage(int kind, const PageValues& v, const EditState& state, const TakenLookup& taken);

// The first uniqueness rule of KIND that the entries break (the "taken"
// rules of validatePage alone); empty when none. A save that a unique
// index refused asks it again, so a race lost to another PC is told as the
// check would have told it.
BrokenRule brokenUniqueRule(int kind, const PageValues& v, const EditState& state, const TakenLookup& taken);

// The database side of the uniqueness checks.
bool valueTaken(db::Database& db, const QString& what, const QString& value, const EditState& state);

// The proposed number of a new defective-goods bill: "J", yy, "-", MM, "-"
// and one more than the largest running part among NUMBERS of that form
// (at least three digits; numbers of another form are passed over).
QString nextErrDuctNo(const QStringList& numbers, const QDate& today);
QString proposeErrDuctNo(db::Database& db, const QDate& today);

// Loads row ID of KIND into V and STATE (its stamp too); false when there
// is no such row.
bool loadRecord(db::Database& db, int kind, qint64 id, PageValues& v, EditState& state);

// Inserts (STATE.isNew; STATE.id is set) or updates the row, in one
// transaction (a routing code and its registered barcode together).
// Returns the log remark of the save, empty for a change that logs
// nothing; STATE.stamp is the saved row's. A change over a row another PC
// changed or deleted since STATE.stamp was read, a row the page names that
// another PC deleted, and a value another PC took first (under a unique
// index; a partner's number or name under the partners' save turn) are
// refused (Refusal, in the page's own words); other failures
// throw DbError. Nothing is written then. Each kind's own save, over named
// fields, is in record_save.h.
QString saveRecord(db::Database& db, int kind, const PageValues& v, EditState& state, const QDate& today);

// Route steps by ID (kind 19); the partners and staff of kind 81 come from
// pickers/picker_store.h and staff/org_store.h.
PickList stepList(db::Database& db);

// "转向下一工位": the next-step entry with code -1.
QString nextStationText();
QStringList routingStates();  // "异常", "正常", ""

}  // namespace mes::dbtab

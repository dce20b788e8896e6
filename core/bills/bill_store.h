// The plain side of every bill window: a bill's header and lines written in
// one transaction, keys from the database, bill numbers from the counter
// rows of TabAuthor, and a lock that makes "is this number free?" and the
// insert one step when several PCs save at once.
//
// A save runs as
//
//     db::inTransaction(db, [&] {
//         lockBillNumbers(db, row);                 // first: PCs queue here
//         if (newBill && numberTaken) throw Refusal(...);
//         id = insertReturningId(db, "INSERT ... RETURNING ID", params);
//         writeLines(db, lines, {insert, update, remove});
//     });
//
// and any failed statement rolls the whole bill back: nothing half-written
// stays, and the window says "数据保存失败!" with the database's text. A
// header or line another PC changed or removed since the window read it is
// refused (row_stamp.h): "该单据已被其他电脑修改或删除", the rule's own
// warning, and nothing is written.
#pragma once

#include "bill_lines.h"
#include "database.h"
#include "db_error.h"
#include "row_stamp.h"
#include "sql.h"

#include <QDate>
#include <QString>

#include <functional>

namespace mes::bills {

// "PREFIX" + DATE_PART + "-" + COUNTER, the counter zero-padded to WIDTH
// (a longer counter keeps its last WIDTH digits): ("RK-", "20240105", 12345,
// 4) gives "RK-20240105-2345".
QString formatBillNo(const QString& prefix, const QString& datePart, qint64 counter, int width);

// The value of counter row ROW of TabAuthor without raising it; 0 when the
// row is missing. Throws db::DbError.
qint64 peekCounter(db::Database& db, int row);

// Raises counter row ROW by one and returns the new value, atomically (the
// row is made when missing). Inside the caller's transaction the raise is
// undone with it. Throws db::DbError.
qint64 takeCounter(db::Database& db, int row);

// Locks counter row ROW for the rest of the caller's transaction, so savers
// of bills numbered from it queue here: a number checked free stays free
// until the insert. Call it first in the save's transaction. Throws
// db::DbError.
void lockBillNumbers(db::Database& db, int row);

// Runs an INSERT ... RETURNING <key> and returns the key the database gave.
// Throws db::DbError when the statement fails or returns no key.
qint64 insertReturningId(db::Database& db, const QString& sql, const db::Params& params);

// Runs an UPDATE or DELETE that must change exactly one row. A row that is
// gone (another PC deleted the bill or line meanwhile) throws mes::Refusal
// "该单据已被其他电脑修改或删除", so the save rolls back rather than
// reporting a write that did not happen. Throws db::DbError on a failed
// statement.
void execOne(db::Database& db, const QString& sql, const db::Params& params);

// Refuses (mes::Refusal "该单据已被其他电脑修改或删除") a save that would
// change or delete line L when its row changed or went since it was read:
// checkStamp() of L's row by its key and loaded stamp. New and unchanged
// lines pass. Call in the line writer, before the write.
template <class Line>
void checkLineStamp(db::Database& db, const StampedRow& kind, const Line& l) {
    if (l.state == LineState::Changed || l.state == LineState::Deleted) checkStamp(db, kind, l.id, l.stamp);
}

// After writeLines(): each written line takes the stamp of its row as now
// stored, so the open bill can be saved on without a reload. Throws
// db::DbError.
template <class Line>
void restampLines(db::Database& db, const StampedRow& kind, BillLines<Line>& lines) {
    for (Line& l : lines.all())
        if (l.state == LineState::New || l.state == LineState::Changed)
            l.stamp = lockedStamp(db, kind, l.id).value_or(QString());
}

// How a save writes one line by its state. INSERT returns the new row's
// key; UPDATE and REMOVE write the row of line.id (execOne() suits them).
// Each may complete the line it writes (a key it looked up), which stays
// on the line.
template <class Line>
struct LineWriter {
    std::function<qint64(Line&)> insert;
    std::function<void(Line&)> update;
    std::function<void(Line&)> remove;
};

// Writes LINES by state, in list order: new lines inserted (their key is
// kept on the line), changed ones updated, deleted ones removed, unchanged
// ones left alone. Run inside the save's transaction; the lines' states are
// left as they were (a saved bill is read back, or its lines settle()d).
template <class Line>
void writeLines(BillLines<Line>& lines, const LineWriter<Line>& w) {
    for (Line& l : lines.all()) {
        switch (l.state) {
        case LineState::New: l.id = w.insert(l); break;
        case LineState::Changed: w.update(l); break;
        case LineState::Deleted: w.remove(l); break;
        case LineState::Unchanged: break;
        }
    }
}

// A date as the bills store it: "yyyy-MM-dd".
inline QString billDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace mes::bills

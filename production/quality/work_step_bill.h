// The work-step bill of one barcode: its route record, its station steps in
// order and the components bound into it; and the guarded step delete.
// Plain reads and one transaction over the caller's connection; failures
// throw db::DbError.
#pragma once

#include "database.h"

#include <QList>
#include <QString>

#include <optional>

namespace mes::quality {

struct BillHeader {
    qint64 id = 0;
    QString code;
    QString curDate;
    int iType = 0;
    QString productNo;
    QString productName;
    QString editionNo;
};

struct BillStep {
    qint64 id = 0;
    QString curDate;
    QString manName;
    int iState = 0;
    QString workTxt;
    QString routNo;
    QString remark;
    QString toWork;
};

struct ComponentRow {
    QString code;
    QString productNo;
    QString productName;
};

struct WorkStepBill {
    std::optional<BillHeader> header;  // none: the barcode has no route record
    QList<BillStep> steps;             // by step id
    QList<ComponentRow> components;    // bound into the barcode, whether or not it has a record
};

// The bill of CODE; of the code that replaced it when CODE was replaced
// (the header names that code).
WorkStepBill loadWorkStepBill(db::Database& db, const QString& code);

// Words of the bill: the record's state and a step's state.
QString recordStateWord(int iType);  // 未完工 / 已完工 / 已报废
QString stepStateWord(int iState);   // 异常 / 正常

// True when TYPED opens the "admin" account (its Argon2id hash); false
// when it does not or there is no such account.
bool adminPasswordMatches(db::Database& db, const QString& typed);

// Deletes step STEPID of record BILLID in one transaction: the record is
// open again (iType 0) and its newest remaining step is its latest. False
// when the step is no longer there (another PC removed it): nothing changed.
bool deleteBillStep(db::Database& db, qint64 billId, qint64 stepId);

}  // namespace mes::quality

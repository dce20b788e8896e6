// The after-sales bills the repair rule tests build alike.
#pragma once

#include "after_sales_store.h"
#include "repair_record_store.h"

#include <QDate>
#include <QStringList>

namespace mes::test {

// Receipt NO of client CLIENT, received on DAY and due a week later: one
// line of PRODUCT per code of CODES, each "不通电".
inline repair::ReceiptBill receiptOf(const QString& no, qint64 client, qint64 product, const QStringList& codes,
                                     const QDate& day) {
    repair::ReceiptBill b;
    b.no = no;
    b.clientId = client;
    b.comeDate = day;
    b.completeDate = day.addDays(7);
    for (const QString& c : codes) {
        repair::ReceiptLine l;
        l.productId = product;
        l.barcode = c;
        l.reason = "不通电";
        b.lines.add(l);
    }
    return b;
}

// An after-sales record NO of CODE on DAY: "内修", "换电源板".
inline repair::RepairRecordBill afterSalesRecordOf(const QString& no, const QString& code, const QDate& day) {
    repair::RepairRecordBill r;
    r.header.billNo = no;
    r.header.barcode = code;
    r.header.repairType = "内修";
    r.header.date = day;
    r.header.remark = "换电源板";
    return r;
}

}  // namespace mes::test

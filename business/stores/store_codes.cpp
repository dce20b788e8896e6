/*
 * Turns codes into bill lines and gives saved in-bill lines their batch codes. A scan is first
 * checked against retired codes, then its iflag in tabCrtCode picks the query whose rows lineOf
 * maps. For printing, prepareBatchLabels fills in absent batch codes under the bill lock and
 * returns the labels; countLabelPrint is a separate step that raises the print count. Rules that
 * refuse a request are thrown as Refusal, so callers need a handler that shows them.
 */
#include "store_codes.h"

#include "barcode_maker.h"
#include "bill_store.h"
#include "procedures.h"
#include "row_stamp.h"
#include "retired_code.h"
#include "sql.h"
#include "transaction.h"
#include "action.h"

namespace mes::stores {

namespace {

// Both queries must select these column names. Amount equals price because quantity is fixed at 1.
StoreLine lineOf(const db::ResultSet& rs, int i, const QString& code) {
    StoreLine l;
    l.productId = rs.value(i, "DuctID").toLongLong();
    l.productNo = rs.text(i, "ProductNO");
    l.productName = rs.text(i, "ProductName");
    l.specs = rs.text(i, "specs");
    l.unit = rs.text(i, "CUnit");
    l.price = rs.value(i, "CostPrice").toDouble();
    l.quantity = 1;
    l.amount = l.price;
    l.barcode = code;
    return l;
}

}  // namespace

QList<StoreLine> linesOfBarcode(db::Database& db, const QString& scanned) {
    const QString code = scanned.trimmed();
    refuseRetiredCode(db, code);
    const QVariant kind =
        db::scalar(db, QStringLiteral("SELECT iflag FROM tabCrtCode WHERE TmpCode = :c"), {{":c", code}});
    if (!kind.isValid()) throw Refusal(QStringLiteral("该条码对应的商品不存在!"));
    QList<StoreLine> out;
    switch (kind.toInt()) {
    case 0:
    case 1: {
        // The LEFT JOIN keeps a registered code whose product row is absent, so it still yields a
        // line, with the product fields blank.
        const db::ResultSet rs = db::query(db, QStringLiteral(
            "SELECT c.DuctID, p.ProductNO, p.ProductName, p.specs, p.CUnit, p.CostPrice FROM tabCrtCode c "
            "LEFT JOIN tabProduct p ON p.ID = c.DuctID WHERE c.TmpCode = :c"), {{":c", code}});
        for (int i = 0; i < rs.size(); ++i) out << lineOf(rs, i, code);
        break;
    }
    case 2: {
        const db::ResultSet rs = db::query(db, QStringLiteral(
            "SELECT r.cldCode, c.DuctID, p.ProductNO, p.ProductName, p.specs, p.CUnit, p.CostPrice "
            "FROM tabCodeRelation2 r LEFT JOIN tabCrtCode c ON c.TmpCode = r.cldCode "
            "LEFT JOIN tabProduct p ON p.ID = c.DuctID WHERE r.ptCode = :c ORDER BY r.cldCode"), {{":c", code}});
        // Each line carries its own cldCode, not the scanned code; scanBarcode tells a packing
        // code by that difference.
        for (int i = 0; i < rs.size(); ++i) out << lineOf(rs, i, rs.text(i, "cldCode"));
        break;
    }
    default: break;
    }
    return out;
}

QList<BatchLabel> prepareBatchLabels(db::Database& db, qint64 wholeNo, const QDateTime& now) {
    return db::inTransaction(db, [&] {
        // The lock comes before the read, so a second print that waited here finds the BatchCode
        // values already filled in and keeps them.
        bills::lockBillNumbers(db, 1);  // store bill writers queue here: one print makes the codes
        const db::ResultSet rs = db::query(db, QStringLiteral(
            "SELECT s.ID, s.DuctID, s.Curdate, s.ClientID, s.AllMoney, s.BatchCode, p.ProductNO, p.ProductName "
            "FROM TovicStore s LEFT JOIN tabProduct p ON p.ID = s.DuctID "
            "WHERE s.wholeNO = :w AND s.WinFlag = 1 ORDER BY s.ID"),
            {{":w", wholeNo}});
        if (rs.size() == 0) throw Refusal(QStringLiteral("请先保存入库单!"));
        QList<BatchLabel> labels;
        for (int i = 0; i < rs.size(); ++i) {
            QString code = rs.text(i, "BatchCode");
            if (code.isEmpty()) {
                // Only the first ten characters are parsed: "2024-03-05 08:30:00" gives
                // 2024-03-05. Text that is no date falls back to the day of now, since
                // makeMaterialBarcode throws on an invalid date.
                const QDate date = QDate::fromString(rs.text(i, "Curdate").left(10), QStringLiteral("yyyy-MM-dd"));
                code = makeMaterialBarcode(db, rs.text(i, "ProductNO"), date.isValid() ? date : now.date());
                db::addBarCode(db, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), rs.value(i, "DuctID").toInt(),
                               code, 0, rs.text(i, "ClientID"));
                bills::execOne(db, QStringLiteral("UPDATE TovicStore SET BatchCode = :c WHERE ID = :id"),
                               {{":c", code}, {":id", rs.value(i, "ID")}});
            }
            // The cast drops the fraction: an AllMoney of 12.7 gives 12 copies.
            labels.append({code, rs.text(i, "ProductName"), static_cast<int>(rs.value(i, "AllMoney").toDouble())});
        }
        return labels;
    });
}

void countLabelPrint(db::Database& db, qint64 wholeNo) {
    // No row changed means the bill has no line with WinFlag 1 left, which is refused rather than
    // passed over.
    if (db::exec(db, QStringLiteral("UPDATE TovicStore SET isSend = isSend + 1 WHERE wholeNO = :w AND WinFlag = 1"),
                 {{":w", wholeNo}}) == 0)
        throw Refusal(kChangedElsewhere);
}

}  // namespace mes::stores

/*
 * Replaces one barcode by another in two ways: swapping a part inside a parent product, or giving
 * a finished product a new code throughout its history. Both trim their input, refuse by throwing
 * RepairRefusal with the field concerned, and do their writing inside one transaction that ends
 * with a row in tabReplaceCode. A part swap changes a single relation row, while a finished
 * replacement renames the code across many tables and retires the old one. The old and new codes
 * must belong to the same product in both cases.
 */
#include "barcode_replacement.h"

#include "procedures.h"
#include "repair_record_store.h"
#include "retired_code.h"
#include "route_store.h"
#include "sql.h"
#include "transaction.h"

#include <QDate>

namespace mes::repair {

using Field = RepairRefusal::Field;

// Three labelled parts parted by a bare carriage return, with none after the last.
QString ReplacedProduct::info() const {
    return QStringLiteral("   商品编号") + productNo + QLatin1Char('\r') + QStringLiteral("   商品名称") + productName +
           QLatin1Char('\r') + QStringLiteral("   商品类别") + typeName;
}

// Only words the result the caller passes in. It trims the codes as the replacing methods do, so
// the message names them as they were used.
QString BarcodeReplacement::outcome(const QString& oldCode, const QString& newCode, bool ok) {
    return QStringLiteral("将条码") + oldCode.trimmed() + QStringLiteral("代替为条码") + newCode.trimmed() +
           (ok ? QStringLiteral("成功!") : QStringLiteral("失败!"));
}

// A product without a type is still found, thanks to the LEFT JOIN; a code without a product is
// not. On false, *out is left untouched.
bool BarcodeReplacement::productOf(const QString& code, ReplacedProduct* out) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName, t.prdtName FROM tabCrtCode c "
                            "INNER JOIN tabProduct p ON p.ID = c.DuctID "
                            "LEFT JOIN tabPrdtType t ON t.PrdtTypeId = p.TypeID WHERE c.TmpCode = :c"),
        {{":c", code}});
    if (r.isEmpty()) return false;
    out->id = r.integer(0, 0);
    out->productNo = r.text(0, 1);
    out->productName = r.text(0, 2);
    out->typeName = r.text(0, 3);
    return true;
}

// Opens no transaction of its own, so the row stands or falls with the caller's. Flag 1 marks a
// part swapped inside a parent and flag 2 a finished product, for which parent is empty.
void BarcodeReplacement::log(const QString& parent, const QString& oldCode, const QString& newCode, int flag) {
    db::exec(db_, QStringLiteral("INSERT INTO tabReplaceCode (rpDate, fuCode, oldCode, newCode, iFlag) "
                                 "VALUES (:d, :f, :o, :n, :k)"),
             {{":d", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
              {":f", parent},
              {":o", oldCode},
              {":n", newCode},
              {":k", flag}});
}

// Checks without writing and returns the product both codes share. Whether the old code really
// sits in the parent is left to replaceInside, which tests it under the lock.
ReplacedProduct BarcodeReplacement::checkInside(const QString& parentText, const QString& oldText,
                                                const QString& newText) {
    const QString parent = parentText.trimmed(), oldCode = oldText.trimmed(), newCode = newText.trimmed();
    if (parent.isEmpty()) throw RepairRefusal(replace_text::parentEmpty, Field::Barcode);
    if (oldCode.isEmpty()) throw RepairRefusal(replace_text::oldEmpty, Field::Barcode);
    if (newCode.isEmpty()) throw RepairRefusal(replace_text::newEmpty, Field::Barcode);
    for (const QString& code : {parent, oldCode, newCode}) refuseRetired(db_, code);
    ReplacedProduct a, b;
    // The IDs are compared only once both lookups have filled them. A code missing from tabCrtCode
    // gets the same refusal as one of another product.
    if (!productOf(oldCode, &a) || !productOf(newCode, &b) || a.id != b.id)
        throw RepairRefusal(replace_text::otherProduct, Field::Barcode);
    if (oldCode == newCode) throw RepairRefusal(replace_text::sameCode, Field::Barcode);
    return a;
}

// Refuses early through checkInside, then tests the relation rows inside the transaction, where no
// other binder can change them between test and update.
ReplacedProduct BarcodeReplacement::replaceInside(const QString& parentText, const QString& oldText,
                                                  const QString& newText) {
    const QString parent = parentText.trimmed(), oldCode = oldText.trimmed(), newCode = newText.trimmed();
    ReplacedProduct product = checkInside(parent, oldCode, newCode);
    db::inTransaction(db_, [&] {
        // Binders take turns, as the station's binding does, so the checks
        // below still hold when the row changes.
        if (db_.isPostgres()) db::exec(db_, QStringLiteral("LOCK TABLE tabCodeRelation IN SHARE ROW EXCLUSIVE MODE"));
        // MIN picks a single row should the pair be stored twice, so one call swaps one part. An
        // aggregate returns a row even without a match, holding NULL, hence the null test below.
        const QVariant row = db::scalar(
            db_, QStringLiteral("SELECT MIN(ID) FROM tabCodeRelation WHERE ptCode = :p AND cldCode = :o"),
            {{":p", parent}, {":o", oldCode}});
        if (!row.isValid() || row.isNull()) throw RepairRefusal(replace_text::notInside, Field::Barcode);
        // A code sits in one product at a time, and never inside its own contents.
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = :n"),
                       {{":n", newCode}})
                    .toLongLong() > 0 ||
            route::RouteStore(db_).contains(newCode, parent))
            throw RepairRefusal(replace_text::newInUse, Field::Barcode);
        // Anything but one changed row means the relation is no longer there; the throw comes
        // before the log row is written.
        if (db::exec(db_, QStringLiteral("UPDATE tabCodeRelation SET cldCode = :n WHERE ID = :id"),
                     {{":n", newCode}, {":id", row.toLongLong()}}) != 1)
            throw RepairRefusal(replace_text::notInside, Field::Barcode);
        log(parent, oldCode, newCode, 1);
    });
    return product;
}

// Field::Barcode points at the old code and Field::BillNo at the new one, so each refusal names
// the input to correct.
void BarcodeReplacement::replaceFinished(const QString& oldText, const QString& newText) {
    const QString oldCode = oldText.trimmed(), newCode = newText.trimmed();
    if (oldCode.isEmpty()) throw RepairRefusal(replace_text::finishedOldEmpty, Field::Barcode);
    if (newCode.isEmpty()) throw RepairRefusal(replace_text::finishedNewEmpty, Field::BillNo);
    db::inTransaction(db_, [&] {
        // In PostgreSQL this mode shuts out other writers and other holders of the same lock until
        // the transaction ends, while plain reads go on. It is taken before any check so that the
        // answers stay true for the updates.
        if (db_.isPostgres()) db::exec(db_, QStringLiteral("LOCK TABLE tabCodeRelation IN SHARE ROW EXCLUSIVE MODE"));
        // The old code's row is held first: an entry that is writing the old
        // code (a sale, a receipt, a record) holds it too and finishes
        // before its bills are moved below; a later one sees it retired.
        db::lockProductCode(db_, oldCode);
        refuseRetiredCode<RepairRefusal>(db_, oldCode, Field::Barcode);
        refuseRetiredCode<RepairRefusal>(db_, newCode, Field::BillNo);
        // The old code must be the parent of at least one part; a code that is only a part of
        // something else is refused here.
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :o"), {{":o", oldCode}})
                .toLongLong() == 0)
            throw RepairRefusal(replace_text::oldUnknown, Field::Barcode);
        ReplacedProduct a, b;
        if (!productOf(newCode, &b)) throw RepairRefusal(replace_text::newUnknown, Field::BillNo);
        if (!productOf(oldCode, &a) || a.id != b.id) throw RepairRefusal(replace_text::otherProduct, Field::BillNo);
        // Must stand before the history check: the old code has relation rows, so an identical new
        // code would otherwise be reported as in use.
        if (oldCode == newCode) throw RepairRefusal(replace_text::sameCode, Field::BillNo);
        // The new code must have no history of its own (nor be a retired
        // one), or two products' histories would merge.
        const QString used = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM tabCodeBring WHERE CrtCode = :n1) + "
            "(SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :n2 OR cldCode = :n3) + "
            "(SELECT COUNT(*) FROM tabCodeRelation2 WHERE ptCode = :n4 OR cldCode = :n5) + "
            "(SELECT COUNT(*) FROM tabProEnter WHERE BarCode = :n6) + "
            "(SELECT COUNT(*) FROM TovicStore WHERE BarCode = :n7) + "
            "(SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :n8) + "
            "(SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = :n9) + "
            "(SELECT COUNT(*) FROM tabReplaceCode WHERE iFlag = 2 AND oldCode = :n10)");
        // Each place in the query has its own parameter name, all bound to the new code. The eight
        // counts are added up, so a single row is enough to refuse: 0 + 2 + 0 and so on gives 2.
        if (db::scalar(db_, used, {{":n1", newCode}, {":n2", newCode}, {":n3", newCode}, {":n4", newCode},
                                   {":n5", newCode}, {":n6", newCode}, {":n7", newCode}, {":n8", newCode},
                                   {":n9", newCode}, {":n10", newCode}})
                .toLongLong() > 0)
            throw RepairRefusal(replace_text::newInUse, Field::BillNo);
        const db::Params p{{":o", oldCode}, {":n", newCode}};
        // changed adds up this update and the next two only. One bring row, six parts and no
        // parent make 1 + 6 + 0 = 7.
        int changed = db::exec(db_, QStringLiteral("UPDATE tabCodeBring SET CrtCode = :n WHERE CrtCode = :o"), p);
        changed += db::exec(db_, QStringLiteral("UPDATE tabCodeRelation SET ptCode = :n WHERE ptCode = :o"), p);
        // The finished product may itself sit inside another one, so its row as a child is renamed
        // too.
        changed += db::exec(db_, QStringLiteral("UPDATE tabCodeRelation SET cldCode = :n WHERE cldCode = :o"), p);
        db::exec(db_, QStringLiteral("UPDATE tabCodeRelation2 SET ptCode = :n WHERE ptCode = :o"), p);
        db::exec(db_, QStringLiteral("UPDATE tabCodeRelation2 SET cldCode = :n WHERE cldCode = :o"), p);
        db::exec(db_, QStringLiteral("UPDATE tabProEnter SET BarCode = :n WHERE BarCode = :o"), p);
        // The results of the updates on tabCodeRelation2 and tabProEnter are not counted, as a
        // product may have no rows there.
        if (changed == 0) throw RepairRefusal(replace_text::oldUnknown, Field::Barcode);
        // The product's sales, returns and repairs go with it: every view
        // keyed by barcode finds its whole life under the code it carries.
        db::exec(db_, QStringLiteral("UPDATE TovicStore SET BarCode = :n WHERE BarCode = :o"), p);
        db::exec(db_, QStringLiteral("UPDATE tabRepairComeinSub SET MachineBarCode = :n WHERE MachineBarCode = :o"), p);
        db::exec(db_, QStringLiteral("UPDATE tabRepairOutSub SET MachineBarCode = :n WHERE MachineBarCode = :o"), p);
        db::exec(db_, QStringLiteral("UPDATE tabRepairRecord SET MachineBarCode = :n WHERE MachineBarCode = :o"), p);
        // Carries the old code's ClientNo over only where the new code has none; a number the new
        // code already holds is kept.
        db::exec(db_, QStringLiteral("UPDATE tabCrtCode SET ClientNo = (SELECT ClientNo FROM tabCrtCode WHERE "
                                     "TmpCode = :o) WHERE TmpCode = :n AND ClientNo IS NULL"),
                 p);
        // The log row retires the old code in this same transaction: stations
        // and bindings refuse it from now on, naming the new code.
        log(QStringLiteral(""), oldCode, newCode, 2);  // a finished product has no parent: empty, not NULL
    });
}

}  // namespace mes::repair

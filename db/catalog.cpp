/*
 * Writes one product or partner per call and reports whether the row was inserted, updated or
 * refused. Both upserts take the same path inside inTransaction: an UPDATE by the business key
 * and, if no row came back, a reserved ID and an INSERT whose ON CONFLICT clause absorbs a row
 * that appeared meanwhile. AddClient puts one more check between the two, against local rows that
 * hold the number. A refusal comes back as a result with its reason, not as an exception.
 */
#include "catalog.h"

#include "ids.h"
#include "sql.h"
#include "transaction.h"

namespace mes::db {
namespace {

// Binds the eight texts under the names that both statements of AddProduct use, so a placeholder
// renamed here must change in both. The insert adds :id itself, since the update has no such
// placeholder.
Params productParams(const ProductFields& g) {
    return {{":no", g.productNo},     {":name", g.productName}, {":specs", g.specs},
            {":unit", g.cUnit},       {":class", g.ductClass},  {":ccode", g.cCode},
            {":barcode", g.barCode},  {":remark", g.remark}};
}

// The type position of REGION among the client (0) or supplier (1) types;
// invalid when no type carries that name.
QVariant typeOfRegion(Database& db, const QString& region, int csFlag) {
    // A blank region gives an invalid value without a query, so it can never match a type whose
    // MyCode is empty.
    if (region.trimmed().isEmpty()) return {};
    // Where several types share a code, the lowest ID wins, which keeps repeated imports on the
    // same type.
    return scalar(db, QStringLiteral("SELECT RecordID FROM TabGramCode WHERE TypeID = :f AND MyCode = :r "
                                     "ORDER BY ID LIMIT 1"),
                  {{":f", csFlag}, {":r", region.trimmed()}});
}

}  // namespace

CatalogResult AddProduct(Database& db, const ProductFields& good) {
    CatalogResult out;
    ProductFields g = good;
    // Trimmed before the check and the binding, so " P001 " and "P001" reach the same row and a
    // number of blanks counts as empty.
    g.productNo = g.productNo.trimmed();
    if (g.productNo.isEmpty()) {
        out.reason = QStringLiteral("商品编号为空");
        return out;
    }
    return inTransaction(db, [&] {
        // RETURNING ID doubles as the test for a match: an empty result means that no product has
        // this number, and only then is an id reserved.
        const ResultSet updated = query(
            db,
            QStringLiteral("UPDATE tabProduct SET ProductName = :name, specs = :specs, CUnit = :unit, "
                           "DuctClass = :class, Ccode = :ccode, BarCode = :barcode, Remark = :remark "
                           "WHERE ProductNO = :no RETURNING ID"),
            productParams(g));
        CatalogResult r;
        if (!updated.isEmpty()) {
            r.outcome = CatalogResult::Updated;
            r.id = updated.integer(0, 0);
            return r;
        }
        // Another PC may insert the number in between: the unique number
        // turns this insert into the same update.
        const qint64 id = reserveId(db, QStringLiteral("tabProduct"));
        Params p = productParams(g);
        p.add(QStringLiteral(":id"), id);
        r.id = scalar(db,
                      QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, specs, CUnit, DuctClass, "
                                     "Ccode, BarCode, Remark) VALUES (:id, :no, :name, :specs, :unit, :class, "
                                     ":ccode, :barcode, :remark) ON CONFLICT (ProductNO) DO UPDATE SET "
                                     "ProductName = excluded.ProductName, specs = excluded.specs, "
                                     "CUnit = excluded.CUnit, DuctClass = excluded.DuctClass, "
                                     "Ccode = excluded.Ccode, BarCode = excluded.BarCode, "
                                     "Remark = excluded.Remark RETURNING ID"),
                      p)
                   .toLongLong();
        // The returned ID tells the two endings apart. With 57 reserved, a plain insert returns
        // 57; a conflict with existing row 41 returns 41 and counts as Updated.
        r.outcome = r.id == id ? CatalogResult::Inserted : CatalogResult::Updated;
        return r;
    });
}

CatalogResult AddClient(Database& db, const ClientFields& partner) {
    const QString number = QString::number(partner.partnerNo);
    return inTransaction(db, [&] {
        const QVariant type = typeOfRegion(db, partner.region, partner.csFlag);
        Params p{{":erp", partner.partnerNo},     {":no", number},
                 {":name", partner.clientName},   {":flag", partner.csFlag},
                 {":grade", partner.clGrdId},     {":man", partner.manName},
                 {":phone", partner.phone},       {":commerce", partner.commerce}};
        // Without a matching type the column is left out of the SET list, so the row keeps the
        // TypeID it has instead of losing it.
        const QString typeSet = type.isValid() ? QStringLiteral("TypeID = :type, ") : QString();
        if (type.isValid()) p.add(QStringLiteral(":type"), type.toLongLong());
        CatalogResult r;
        const ResultSet updated = query(
            db,
            QStringLiteral("UPDATE tabClient SET ") + typeSet +
                QStringLiteral("ClientNO = :no, ClientName = :name, CSFlag = :flag, ClGrdID = :grade, "
                               "ManName = :man, Phone = :phone, Commerce = :commerce "
                               "WHERE ErpNo = :erp RETURNING ID"),
            p);
        if (!updated.isEmpty()) {
            r.outcome = CatalogResult::Updated;
            r.id = updated.integer(0, 0);
            return r;
        }
        // Must stay between the update and the insert. For partner 1024, a row with ErpNo 1024 has
        // been updated by now; a row with ClientNO "1024" and no ErpNo ends the call here, with
        // outcome still Refused and no id reserved.
        const ResultSet local = query(
            db, QStringLiteral("SELECT ID, ClientName FROM tabClient WHERE ClientNO = :no AND ErpNo IS NULL "
                               "ORDER BY ID LIMIT 1"),
            {{":no", number}});
        if (!local.isEmpty()) {
            r.reason = QStringLiteral("编号 %1 已属于本地往来单位“%2”").arg(number, local.text(0, 1));
            return r;
        }
        // Another PC may import the same partner in between: the unique ERP
        // number turns this insert into the same update, so a partner that
        // lands is never reported as refused.
        const qint64 id = reserveId(db, QStringLiteral("tabClient"));
        p.add(QStringLiteral(":id"), id);
        const QString typeColumn = type.isValid() ? QStringLiteral(", TypeID") : QString();
        // With a type, the three markers add the TypeID column, its :type value and its assignment
        // on conflict; without one all three are empty. They must change together, or the column
        // and value lists no longer match.
        r.id = scalar(db,
                      QStringLiteral("INSERT INTO tabClient (ID, ErpNo, ClientNO, ClientName, CSFlag, ClGrdID, ManName, "
                                     "Phone, Commerce%1) VALUES (:id, :erp, :no, :name, :flag, :grade, :man, :phone, "
                                     ":commerce%2) ON CONFLICT (ErpNo) DO UPDATE SET %3ClientNO = excluded.ClientNO, "
                                     "ClientName = excluded.ClientName, CSFlag = excluded.CSFlag, "
                                     "ClGrdID = excluded.ClGrdID, ManName = excluded.ManName, "
                                     "Phone = excluded.Phone, Commerce = excluded.Commerce RETURNING ID")
                          .arg(typeColumn, type.isValid() ? QStringLiteral(", :type") : QString(),
                               type.isValid() ? QStringLiteral("TypeID = excluded.TypeID, ") : QString()),
                      p)
                   .toLongLong();
        r.outcome = r.id == id ? CatalogResult::Inserted : CatalogResult::Updated;
        return r;
    });
}

}  // namespace mes::db

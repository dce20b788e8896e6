// The register upserts the ERP import calls once per row: goods into
// tabProduct, trading partners into tabClient. Each runs in its caller's
// transaction when one is open, in its own otherwise, and throws DbError on
// a database failure.
#pragma once

#include "database.h"

#include <QString>

namespace mes::db {

// The default supplier and client that every database holds from its
// start: the pick lists offer them, and no register deletes or renumbers
// them.
constexpr qint64 kDefaultSupplierId = 1;
constexpr qint64 kDefaultClientId = 2;
inline bool isDefaultPartner(qint64 id) { return id == kDefaultSupplierId || id == kDefaultClientId; }

// How one row ended.
struct CatalogResult {
    enum Outcome { Inserted, Updated, Refused };
    Outcome outcome = Refused;
    qint64 id = 0;   // the register row's ID (0 when refused)
    QString reason;  // why a row was refused
};

// One good. PRODUCTNO is its key in both systems.
struct ProductFields {
    QString productNo, productName, specs, cUnit, ductClass, cCode, barCode, remark;
};

// The good under its number: a product of that number keeps its ID and
// takes the new texts (name, size (规格), unit, class, classification
// code, barcode, remark); its category, prices, limits and picture stay.
// A new number gets the next id of tabProduct. Two PCs importing at once
// end with one row per number. An empty number is refused.
CatalogResult AddProduct(Database& db, const ProductFields& good);

// One trading partner of the ERP, by its partner number.
struct ClientFields {
    qint64 partnerNo = 0;
    QString clientName, region, commerce, phone, clGrdId, manName;
    int csFlag = 0;  // 0 client, 1 supplier
};

// The partner under its ERP number (tabClient.ErpNo): a row imported
// before keeps its ID and takes the new texts; a new partner gets an id of
// our own, never its ERP number, so it can collide with no local client.
// The client number is the partner number as text; a local row (one not
// imported) that already carries that number is never overwritten: the
// partner is refused with the reason. Region codes that name a client or
// supplier type (TabGramCode.MyCode of the category CSFLAG) set TypeID.
CatalogResult AddClient(Database& db, const ClientFields& partner);

}  // namespace mes::db

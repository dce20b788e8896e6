/*
 * Fills an empty store database with partners, products and barcodes, and makes bill lines that
 * match them. build inserts the partners and products first, because the barcodes refer to the
 * product's new ID, and returns the IDs the tests need. line then works on those IDs without
 * reading the database, so its texts and prices have to be kept equal to the inserted ones.
 */
#include "store_fixture.h"

#include "sql.h"

namespace mes::test {

StoreFixture StoreFixture::build(db::Database& db) {
    StoreFixture f;
    // CSFlag 1 marks a supplier and 0 a client; both live in tabClient.
    f.supplier = db::scalar(db, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag, ErpNo) VALUES ('S1', '宏达电子', 1, 2) RETURNING ID").toLongLong();
    f.client = db::scalar(db, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag, ErpNo) VALUES ('C1', '华电客户', 0, 1001) RETURNING ID").toLongLong();
    f.meter = db::scalar(db, "INSERT INTO tabProduct (ProductNO, ProductName, CUnit, specs, CostPrice, SellPrice) "
                             "VALUES ('M100', '智能电表', '台', 'DDS-1', 120, 150) RETURNING ID").toLongLong();
    f.shell = db::scalar(db, "INSERT INTO tabProduct (ProductNO, ProductName, CUnit, specs, CostPrice, SellPrice) "
                             "VALUES ('S200', '外壳', '个', 'K2', 3.5, 4) RETURNING ID").toLongLong();
    // ERP goods 1001 and 1003 are known here under their ERP numbers.
    db::exec(db, "INSERT INTO tabProduct (ProductNO, ProductName, CUnit) VALUES ('1001', '电能表外壳', '个')");
    // The IDs of these two goods are not kept; a test finds them by ProductNO.
    db::exec(db, "INSERT INTO tabProduct (ProductNO, ProductName, CUnit) VALUES ('1003', '智能电表', '台')");
    for (const char* code : {"SN0001", "SN0002", "SN0003", "SN0004"})
        db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2024-01-02 08:00:00', :d, 1)",
                 {{":c", QString::fromLatin1(code)}, {":d", f.meter}});
    // Registered like the four codes above but with IsScrap set, for the cases where a code exists
    // and may not be used.
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag, IsScrap) VALUES ('SN0009', '2024-01-02', :d, 1, 1)",
             {{":d", f.meter}});
    // A packing code stands in the same table as the product codes and differs by iflag 2.
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('PK0001', '2024-01-02', :d, 2)",
             {{":d", f.meter}});
    // SN0004 goes in before SN0003, so the order of insertion is not the order of the codes.
    db::exec(db, "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('PK0001', 'SN0004')");
    db::exec(db, "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('PK0001', 'SN0003')");
    return f;
}

stores::StoreLine StoreFixture::line(qint64 product, double quantity, const QString& barcode) const {
    stores::StoreLine l;
    l.productId = product;
    // Any ID other than the meter's is treated as the shell.
    l.productNo = product == meter ? "M100" : "S200";
    l.productName = product == meter ? "智能电表" : "外壳";
    l.quantity = quantity;
    l.price = product == meter ? 120 : 3.5;
    // The amount follows from the cost price: two meters give 120 * 2 = 240, two shells 3.5 * 2 =
    // 7.
    l.amount = l.price * quantity;
    l.barcode = barcode;
    return l;
}

}  // namespace mes::test

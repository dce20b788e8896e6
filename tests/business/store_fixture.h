// A small store: a supplier (ERP partner 2) and a client (ERP partner 1001),
// the ERP goods 1001 and 1003, two products, product barcodes
// SN0001..SN0004 of the first product, SN0009 scrapped, and a packing code
// PK0001 holding SN0003 and SN0004.
#pragma once

#include "database.h"
#include "store_bill.h"

namespace mes::test {

struct StoreFixture {
    qint64 supplier = 0;
    qint64 client = 0;
    qint64 meter = 0;  // product M100 "智能电表", CostPrice 120
    qint64 shell = 0;  // product S200 "外壳", CostPrice 3.5

    static StoreFixture build(db::Database& db);
    stores::StoreLine line(qint64 product, double quantity, const QString& barcode = {}) const;
};

}  // namespace mes::test

#include "picker_store.h"

namespace mes {
namespace {

const QString kSelect = QStringLiteral("SELECT Id,ProductNO, ProductName, CUnit, specs ,BarCode FROM tabProduct ");
const QString kSelectPrice =
    QStringLiteral("SELECT ID, ProductNO, ProductName, CUnit, specs, BarCode, CostPrice FROM tabProduct ");
const QString kSelectStock = QStringLiteral(
    "SELECT tabProduct.ID, tabProduct.ProductNO, tabProduct.ProductName, tabProduct.CUnit, tabProduct.specs, "
    "tabProduct.BarCode, tabProduct.CostPrice FROM tabProduct INNER JOIN tabStorage ON tabStorage.ProductID = "
    "tabProduct.ID ");
const QString kSelectStockDistinct = QStringLiteral(
    "SELECT DISTINCT tabProduct.ID, tabProduct.ProductNO, tabProduct.ProductName, tabProduct.CUnit, "
    "tabProduct.specs, tabProduct.BarCode, tabProduct.CostPrice FROM tabProduct INNER JOIN tabStorage ON "
    "tabStorage.ProductID = tabProduct.ID ");

PickList pickList(const db::ResultSet& rs) {
    PickList out;
    for (int i = 0; i < rs.size(); ++i) {
        out.keys << rs.integer(i, 0);
        out.texts << rs.text(i, 1);
    }
    return out;
}

}  // namespace

PickList partnersById(db::Database& db) {
    return pickList(db::query(db, QStringLiteral("SELECT ID, ClientName FROM tabClient ORDER BY ID")));
}

PickList partnersByName(db::Database& db) {
    return pickList(db::query(db, QStringLiteral("SELECT ID, ClientName FROM tabClient ORDER BY ClientName, ID")));
}

PickList partnersOfFlag(db::Database& db, int csFlag) {
    return pickList(db::query(db, QStringLiteral("SELECT ID, ClientName FROM tabClient WHERE CSFlag = :f ORDER BY ID"),
                              {{":f", csFlag}}));
}

PickList clientsOfClass(db::Database& db, qint64 classId) {
    return pickList(db::query(db,
                              QStringLiteral("SELECT ID, ClientName FROM tabClient WHERE (CSFlag = 0 AND classID = :t) "
                                             "OR ID = 2 ORDER BY ID"),
                              {{":t", classId}}));
}

QString readColflag(db::Database& db, int winFlag) {
    return db::scalar(db, QStringLiteral("Select ColFlag from tabvisible where WinFlag = :w"), {{":w", winFlag}})
        .toString();
}

void writeColflag(db::Database& db, int winFlag, const QString& colflag) {
    db::exec(db,
             QStringLiteral("Insert into tabvisible (Winflag, Colflag) values (:w, :c) "
                            "ON CONFLICT (WinFlag) DO UPDATE SET Colflag = excluded.Colflag"),
             {{":w", winFlag}, {":c", colflag}});
}

QString productSelect(ProductSelect select, const QString& filter) {
    switch (select) {
    case ProductSelect::Plain: return kSelect + filter;
    case ProductSelect::WithPrice: return kSelectPrice + filter;
    case ProductSelect::InStock: return kSelectStock + filter;
    case ProductSelect::InStockDistinct: return kSelectStockDistinct + filter;
    }
    return kSelect + filter;
}

db::ResultSet queryProducts(db::Database& db, ProductSelect select, const QString& filter, const db::Params& params) {
    return db::query(db, productSelect(select, filter), params);
}

}  // namespace mes

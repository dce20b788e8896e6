// The barcode register for the barcode windows.
#include "crt_code_service.h"

#include "barcode_maker.h"
#include "db_error.h"
#include "procedures.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

#include <stdexcept>

namespace mes::production {
namespace {

// Column names here must match those read in productAt. The constant has to stand before kById,
// which is built from it when the file's statics are initialised in order of definition.
const QString kProductColumns = QStringLiteral(
    "SELECT ID, ProductNO, ProductName, CUnit, specs, BarCode, DuctClass FROM tabProduct");
const QString kById = kProductColumns + QStringLiteral(" WHERE ID = :id");
// The id breaks ties between clients of the same name, so the order is stable from one load to the
// next.
const QString kClients = QStringLiteral("SELECT ID, ClientName, DutiesNo FROM tabClient ORDER BY ClientName, ID");
const QString kRegistered = QStringLiteral("SELECT 1 FROM tabCrtCode WHERE TmpCode = :c");

ProductRow productAt(const db::ResultSet& rs, int row) {
    ProductRow p;
    p.id = rs.integer(row, QStringLiteral("ID"));
    p.productNo = rs.text(row, QStringLiteral("ProductNO"));
    p.productName = rs.text(row, QStringLiteral("ProductName"));
    p.unit = rs.text(row, QStringLiteral("CUnit"));
    p.specs = rs.text(row, QStringLiteral("specs"));
    p.barCode = rs.text(row, QStringLiteral("BarCode"));
    p.ductClass = rs.text(row, QStringLiteral("DuctClass"));
    return p;
}

// The client column holds the client's id; no client is NULL.
QString clientText(qint64 clientId) { return clientId > 0 ? QString::number(clientId) : QString(); }

// The product (and the client) a code is registered for stay until the
// registration commits: another PC's delete waits for it, or came first
// and is told.
void holdNamed(db::Database& db, qint64 productId, qint64 clientId) {
    requireRow(db, db::RowKind::Product, productId);
    if (clientId > 0) requireRow(db, db::RowKind::Partner, clientId);
}

}  // namespace

// Items 3 and 4 both reach the default: packing labels are made for finished products, so item 4
// offers the same products as item 3.
QString productClassOfKind(int kindItem) {
    switch (kindItem) {
    case 0: return QStringLiteral("原材料");
    case 1: return QStringLiteral("组件");
    case 2: return QStringLiteral("半成品");
    default: return QStringLiteral("成品");
    }
}

// Takes an index of the five-item group only. The three-item group of the dialog "条码登记" already
// yields register kinds; passing its packing index 2 through here would turn it into 1.
int codeKindOfKind(int kindItem) {
    if (kindItem == 0) return 0;
    return kindItem == 4 ? 2 : 1;
}

ProductRow CrtCodeService::product(qint64 id) {
    const db::ResultSet rs = db::query(db_, kById, {{":id", id}});
    return rs.isEmpty() ? ProductRow{} : productAt(rs, 0);
}

QList<ClientRow> CrtCodeService::clients() {
    const db::ResultSet rs = db::query(db_, kClients);
    QList<ClientRow> out;
    for (int i = 0; i < rs.size(); ++i)
        out << ClientRow{rs.integer(i, QStringLiteral("ID")), rs.text(i, QStringLiteral("ClientName")),
                         rs.text(i, QStringLiteral("DutiesNo"))};
    return out;
}

bool CrtCodeService::isRegistered(const QString& code) {
    // A found row yields the constant 1; without a row the value is expected to be invalid, so
    // validity alone answers the question.
    return db::scalar(db_, kRegistered, {{":c", code}}).isValid();
}

QString CrtCodeService::serverNow() {
    return db::scalar(db_, QStringLiteral("SELECT ") + db_.dialect().serverNow()).toString();
}

QString CrtCodeService::makeCode(const MakeRequest& r) {
    // Both checks come before the transaction, so a bad request neither reserves a serial nor
    // holds any row.
    if (!r.date.isValid()) throw std::invalid_argument("barcode date is not a valid date");
    // Kind 0 builds its code from the product number and therefore needs no barCode; the other
    // kinds put barCode into the code itself.
    if (r.codeKind != 0 && r.product.barCode.isEmpty())
        throw std::invalid_argument("the product has no code of its own");
    const QString date = r.date.toString(QStringLiteral("yyyy-MM-dd"));
    // The serial's reservation commits only with the code's registration:
    // either both stand or neither does.
    return db::inTransaction(db_, [&] {
        // The rows are held before the code is made, so a product or client that is gone ends the
        // work before a serial is taken.
        holdNamed(db_, r.product.id, r.client.id);
        const QString code = r.codeKind == 0
            ? makeMaterialBarcode(db_, r.product.productNo, r.date)
            : makeProductBarcode(db_, r.client.dutiesNo, r.product.barCode, r.date);
        // The code is inserted in the same transaction that made it. If the insert throws, the
        // exception leaves the lambda and the code is not returned.
        db::addBarCode(db_, date, static_cast<int>(r.product.id), code, r.codeKind, clientText(r.client.id));
        return code;
    });
}

// The insert is attempted without asking first. A check beforehand would leave a gap in which
// another PC could register the same code; here the database decides and the register is only read
// after a refusal.
bool CrtCodeService::registerOnce(const QString& crtDate, qint64 productId, const QString& code,
                                  int codeKind, qint64 clientId) {
    try {
        db::inTransaction(db_, [&] {
            holdNamed(db_, productId, clientId);
            db::addBarCode(db_, crtDate, static_cast<int>(productId), code, codeKind, clientText(clientId));
        });
        return true;
    } catch (const db::DbError& e) {
        // The unique code refuses a second registration, also one racing
        // this one from another PC.
        if (e.kind() == db::DbError::Kind::Constraint && isRegistered(code)) return false;
        // A constraint failure with the code absent from the register has some other cause, and
        // reporting it as a duplicate would mislead. It goes to the caller like every other
        // database error.
        throw;
    }
}

// The server's text includes the time of day, whereas registerExisting passes a date alone.
bool CrtCodeService::registerCustom(const QString& code, qint64 productId, int codeKind, qint64 clientId) {
    return registerOnce(serverNow(), productId, code, codeKind, clientId);
}

bool CrtCodeService::registerExisting(const QString& code, qint64 productId, const QDate& date,
                                      int codeKind) {
    if (!date.isValid()) throw std::invalid_argument("registration date is not a valid date");
    return registerOnce(date.toString(QStringLiteral("yyyy-MM-dd")), productId, code, codeKind, 0);
}

}  // namespace mes::production

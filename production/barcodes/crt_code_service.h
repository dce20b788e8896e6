// The barcode register's side of the windows "打印条码" and "条码登记":
// products and clients to choose from, making and registering codes, and
// registering codes made elsewhere. Plain class over one connection; every
// database failure throws db::DbError unless a method says otherwise.
#pragma once

#include "database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace mes::production {

// The five items of the kind group, in order: 原料, 组件, 半成品, 成品, 包装.
inline constexpr int kKindItems = 5;
// The products a kind item offers (tabProduct.DuctClass).
QString productClassOfKind(int kindItem);
// The register kind (tabCrtCode.iflag) of a kind item: 0, 1, 1, 1, 2.
int codeKindOfKind(int kindItem);

struct ProductRow {
    qint64 id = 0;
    QString productNo;
    QString productName;
    QString unit;
    QString specs;
    QString barCode;    // the product's own code, part of product barcodes
    QString ductClass;
};

struct ClientRow {
    qint64 id = 0;
    QString name;
    QString dutiesNo;   // prefix of product barcodes
};

// What one "生成条码" makes.
struct MakeRequest {
    int codeKind = 0;   // 0 material, 1 product, 2 packing
    ProductRow product;
    ClientRow client;
    QDate date;
};

class CrtCodeService {
public:
    explicit CrtCodeService(db::Database& db) : db_(db) {}
    db::Database& database() const { return db_; }

    // The product of id ID; a zero id when there is none.
    ProductRow product(qint64 id);
    // Every client, by name.
    QList<ClientRow> clients();

    // True when CODE stands in the register.
    bool isRegistered(const QString& code);
    // The server's clock ('yyyy-MM-dd HH:mm:ss').
    QString serverNow();

    // Makes one code of R and registers it (date R.date, client R.client.id,
    // none when 0). The serial is reserved and the code registered in one
    // transaction, so a code is never handed out unregistered and two PCs
    // never make the same one. Throws std::invalid_argument for an invalid
    // date or a product without its own code where the kind needs one.
    QString makeCode(const MakeRequest& r);

    // Registers a code typed by hand: now on the server's clock, client
    // CLIENT_ID (none when 0). Returns false, registering nothing, when the
    // code is registered already.
    bool registerCustom(const QString& code, qint64 productId, int codeKind, qint64 clientId);

    // Registers an existing CODE for PRODUCT_ID on DATE with kind CODE_KIND
    // and no client ("条码登记"). Returns false when it is registered already.
    bool registerExisting(const QString& code, qint64 productId, const QDate& date, int codeKind);

private:
    bool registerOnce(const QString& crtDate, qint64 productId, const QString& code, int codeKind,
                      qint64 clientId);
    db::Database& db_;
};

}  // namespace mes::production

// Traceability over the bindings (tabCodeRelation): down from a product to
// its components, up from a component to the products it went into, and the
// sales trace from a code (or a batch prefix) to the finished products that
// contain it and their customers. Every walk keeps a visited set, so corrupt
// bindings that close a loop end the walk instead of hanging it; scanned
// text reaches a pattern only with its wildcards escaped.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mes::quality {

enum class TraceDirection { Down, Up };  // 由上往下 (components), 由下往上 (parents)

// The code a quality search takes for TEXT: a replaced code stands for the
// code that replaced it; a 4-character text that is not a registered code
// itself stands for the first registered code (by id) that contains it; any
// other text is taken as typed.
QString resolveSearchCode(db::Database& db, const QString& text);

// The codes one step away from CODE, in binding order.
QStringList neighbours(db::Database& db, const QString& code, TraceDirection dir);
bool hasNeighbours(db::Database& db, const QString& code, TraceDirection dir);

struct ProductInfo {
    bool found = false;
    QString productNo, productName, specs, ductClass;
};
// The product registered for CODE.
ProductInfo productOfCode(db::Database& db, const QString& code);

// The in-store bills (WinFlag 1) and sales bills (WinFlag 2) naming CODE,
// each bill once, in bill order.
QStringList purchaseBills(db::Database& db, const QString& code);
QStringList salesBills(db::Database& db, const QString& code);
// "ClientNo ClientName" of the first store row of BILL (of WINFLAG, or of any
// kind when WINFLAG is 0); empty when none.
QString billClient(db::Database& db, const QString& bill, int winFlag);

struct KeyPart {
    QString code, productNo, productName;  // name with "(specs)" when it has specs
};
QList<KeyPart> keyParts(db::Database& db, const QString& code, TraceDirection dir);

// How the sales trace reads the bindings.
class RelationLookup {
public:
    virtual ~RelationLookup() = default;
    // Parents of components whose code begins with PREFIX (exactly, no wildcards).
    virtual QStringList parentsOfPrefix(const QString& prefix) = 0;
    // Parents of exactly CODE.
    virtual QStringList parentsOf(const QString& code) = 0;
};

class DbRelationLookup : public RelationLookup {
public:
    explicit DbRelationLookup(db::Database& db) : db_(db) {}
    QStringList parentsOfPrefix(const QString& prefix) override;
    QStringList parentsOf(const QString& code) override;

private:
    db::Database& db_;
};

// The top products containing CODE: start from the parents of every
// component whose code begins with CODE (or CODE itself when none), walk up
// to products without parent; each once, in the order first found.
QStringList traceTopProducts(const QString& code, RelationLookup& lookup);

// The sales header of CODE: 销售单号 (billNO), 销售日期 (Curdate), 销售数量
// (number) of its sales out-bill row, 单位名称 and 单位地址 of its customer,
// 商品编号 and 商品名称, read under the code that replaced CODE when it was
// replaced. Empty when CODE is no registered code with a product.
db::ResultSet salesHeader(db::Database& db, const QString& code);
// The grid of the sales trace: the registered products (iflag 1) among
// CODES with their customer and sales bill, in CODES' order.
db::ResultSet salesGrid(db::Database& db, const QStringList& codes);

}  // namespace mes::quality

// Binding components to a product barcode (tabCodeRelation) for the office
// assembly window and the assembly station. All bindings of one product go
// in one transaction (the caller's when it has one); a pair is bound once;
// a binding that would close a cycle at any depth is refused.
#pragma once

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mes::assembly {

namespace bind_text {
inline const QString cycle = QStringLiteral("组件条码关联错误！可能产生循环！");
inline const QString noProduct = QStringLiteral("请先扫描商品条码");
inline QString otherParent(const QString& component, const QString& parent) {
    return QStringLiteral("组件条码 %1 已关联到商品条码 %2").arg(component, parent);
}
}  // namespace bind_text

struct BindOutcome {
    enum class Kind {
        Bound,         // a new binding
        AlreadyBound,  // the pair was bound before: nothing changed
        Cycle,         // the component contains the product: refused
    };
    QString component;
    Kind kind = Kind::Bound;
    QString otherParent;  // another product the component is bound to, if any
};

class BindingService {
public:
    explicit BindingService(db::Database& db) : db_(db) {}

    // Components of COMPONENTS that would close a cycle under PRODUCT (read
    // only; the binding checks again under its lock).
    QStringList cycles(const QString& product, const QStringList& components);
    // Binds every component to PRODUCT in list order, one outcome each.
    // Throws db::DbError (nothing bound then); an empty PRODUCT throws
    // db::DbError(Misuse).
    QList<BindOutcome> bindAll(const QString& product, const QStringList& components);

private:
    db::Database& db_;
};

}  // namespace mes::assembly

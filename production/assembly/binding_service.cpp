/*
 * Writes the links between a product barcode and its component barcodes, and reports what happened
 * to each component. RouteStore answers the questions about containment and does the guarded
 * insert, while direct queries find links that exist already. cycles() only reads, so its answer
 * can be out of date by the time bindAll() runs.
 */
#include "binding_service.h"

#include "db_error.h"
#include "route_store.h"
#include "sql.h"
#include "transaction.h"

namespace mes::assembly {

QStringList BindingService::cycles(const QString& product, const QStringList& components) {
    QStringList out;
    route::RouteStore store(db_);
    for (const QString& c : components)
        if (store.contains(c, product)) out << c;
    return out;
}

QList<BindOutcome> BindingService::bindAll(const QString& product, const QStringList& components) {
    if (product.trimmed().isEmpty()) throw db::DbError(db::DbError::Kind::Misuse, bind_text::noProduct);
    return db::inTransaction(db_, [&] {
        QList<BindOutcome> out;
        route::RouteStore store(db_);
        for (const QString& c : components) {
            BindOutcome o;
            o.component = c;
            // Another parent does not stop the binding, it is only reported. With A already under
            // P2, binding A to P1 gives Bound with otherParent P2.
            o.otherParent = db::scalar(db_, QStringLiteral("SELECT ptCode FROM tabCodeRelation WHERE cldCode = :c "
                                                           "AND ptCode <> :p ORDER BY ID LIMIT 1"),
                                       {{":c", c}, {":p", product}})
                                .toString();
            const bool had = db::scalar(db_, QStringLiteral("SELECT ID FROM tabCodeRelation WHERE ptCode = :p "
                                                            "AND cldCode = :c"),
                                        {{":p", product}, {":c", c}})
                                 .isValid();
            // An existing pair is settled first, so it is neither inserted again nor reported as a
            // cycle.
            if (had)
                o.kind = BindOutcome::Kind::AlreadyBound;
            else if (!store.bindUnlessReverse(product, c))
                o.kind = BindOutcome::Kind::Cycle;
            out << o;
        }
        return out;
    });
}

}  // namespace mes::assembly

#include "packing_service.h"

#include "barcode_maker.h"
#include "db_error.h"
#include "task_table.h"
#include "procedures.h"
#include "route_store.h"
#include "sql.h"
#include "transaction.h"

#include <QDate>

namespace mes::packing {
namespace {

// A clash of a fresh packing code with a registered one (its serial wrapped
// at four digits) takes the next serial; past this many the register is
// plainly full for today.
constexpr int kCodeAttempts = 50;


}  // namespace

QString officePlace() { return QStringLiteral("main"); }

QString stationPlace(int lineId, const QString& stationId) {
    return QString::number(lineId) + QLatin1Char('/') + stationId.trimmed();
}

PackingService::PackingService(db::Database& db, QString place, int fallbackLine)
    : db_(db), place_(std::move(place)), fallbackLine_(fallbackLine) {}

Standing PackingService::standing(const QString& code) {
    const QString c = code.trimmed();
    if (db::scalar(db_, QStringLiteral("SELECT ID FROM tempEnter WHERE barcode = :b"), {{":b", c}}).isValid())
        return Standing::Listed;
    if (db::scalar(db_, QStringLiteral("SELECT ID FROM tabProEnter WHERE BarCode = :b"), {{":b", c}}).isValid())
        return Standing::Stored;
    return Standing::Free;
}

std::optional<CodeInfo> PackingService::lookup(const QString& code) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT tabProduct.ID, tabProduct.ProductNO, tabProduct.ProductName, tabCrtCode.iflag "
                            "FROM tabCrtCode INNER JOIN tabProduct ON tabCrtCode.DuctID = tabProduct.ID "
                            "WHERE tabCrtCode.TmpCode = :c"),
        {{":c", code.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return CodeInfo{r.integer(0, QStringLiteral("ID")), r.text(0, QStringLiteral("ProductNO")),
                    r.text(0, QStringLiteral("ProductName")), static_cast<int>(r.integer(0, QStringLiteral("iflag")))};
}

QString PackingService::refusal(const QString& code) {
    const QString retired = db::retiredCodeRefusal(db_, code.trimmed());
    if (!retired.isEmpty()) return retired;
    return scrapped(code) ? route::kScrappedText : QString();
}

bool PackingService::scrapped(const QString& code) {
    // The scrap marks the route record and the code at once; either says it.
    return db::scalar(db_,
                      QStringLiteral("SELECT COUNT(*) FROM tabCrtCode c WHERE c.TmpCode = :b AND (c.IsScrap = 1 "
                                     "OR EXISTS (SELECT 1 FROM tabCodeBring r WHERE r.CrtCode = c.TmpCode "
                                     "AND r.iType = :s))"),
                      {{":b", code.trimmed()}, {":s", int(route::Scrapped)}})
               .toLongLong() > 0;
}

QList<ListRow> PackingService::list() {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT ID, DuctID, DuctNO, Ductname, barcode FROM tempEnter WHERE PlaceID = :p ORDER BY ID"),
        {{":p", place_}});
    QList<ListRow> rows;
    for (int i = 0; i < r.size(); ++i)
        rows << ListRow{r.integer(i, QStringLiteral("ID")), r.integer(i, QStringLiteral("DuctID")),
                        r.text(i, QStringLiteral("DuctNO")), r.text(i, QStringLiteral("Ductname")),
                        r.text(i, QStringLiteral("barcode"))};
    return rows;
}

Listing PackingService::addEntry(const QString& barcode, const CodeInfo& product) {
    const QString code = barcode.trimmed();
    return db::inTransaction(db_, [&] {
        // A store entry locks the code before it books: one that came first
        // is seen here, one that comes after finds the product listed.
        db::lockProductCode(db_, code);
        if (db::scalar(db_, QStringLiteral("SELECT ID FROM tabProEnter WHERE BarCode = :b"), {{":b", code}}).isValid())
            return Listing::Stored;
        // A repair bench that scrapped the product since the scan came first.
        if (scrapped(code)) return Listing::Scrapped;
        // The barcode is unique on the lists: a second scan, here or at
        // another place, adds nothing.
        const int added = db::exec(
            db_,
            QStringLiteral("INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, finFlag, PlaceID) "
                           "VALUES (substr(") +
                db_.dialect().serverNow() +
                QStringLiteral(", 1, 10), :d, :no, :name, :b, 0, :p) ON CONFLICT (barcode) DO NOTHING"),
            {{":d", product.productId},
             {":no", product.productNo},
             {":name", product.productName},
             {":b", code},
             {":p", place_}});
        return added == 1 ? Listing::Added : Listing::Listed;
    });
}

void PackingService::removeEntry(qint64 id) {
    db::inTransaction(db_, [&] {
        const db::ResultSet r = db::query(
            db_, QStringLiteral("DELETE FROM tempEnter WHERE ID = :id AND PlaceID = :p RETURNING barcode"),
            {{":id", id}, {":p", place_}});
        if (r.isEmpty()) return;
        db::exec(db_, QStringLiteral("DELETE FROM tabCodeRelation2 WHERE cldCode = :b"),
                 {{":b", r.text(0, QStringLiteral("barcode"))}});
    });
}

QStringList PackingService::packageContents(const QString& packCode) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT cldCode FROM tabCodeRelation2 WHERE ptCode = :p ORDER BY ID"),
        {{":p", packCode.trimmed()}});
    QStringList codes;
    for (int i = 0; i < r.size(); ++i) codes << r.text(i, QStringLiteral("cldCode"));
    return codes;
}

QStringList PackingService::savePackage(const QString& packCode, const QStringList& codes) {
    const QString pack = packCode.trimmed();
    return db::inTransaction(db_, [&] {
        QStringList refused;
        for (const QString& raw : codes) {
            const QString code = raw.trimmed();
            if (code.isEmpty()) continue;
            const Standing s = standing(code);
            if (s == Standing::Stored) refused << code;
            const bool bound = db::scalar(db_, QStringLiteral("SELECT ID FROM tabCodeRelation2 WHERE ptCode = :p AND cldCode = :c"),
                                          {{":p", pack}, {":c", code}}).isValid();
            // The package's own contents keep their bindings; a code listed,
            // stored or packed elsewhere is passed over and not bound.
            if (s != Standing::Free) continue;
            if (!bound && db::scalar(db_, QStringLiteral("SELECT ID FROM tabCodeRelation2 WHERE cldCode = :c"),
                                     {{":c", code}}).isValid())
                continue;
            const std::optional<CodeInfo> info = lookup(code);
            if (!info || !refusal(code).isEmpty()) continue;
            // The list's unique barcode is the claim: of two packages filled
            // with one code at once, only the one that listed it binds it.
            const Listing listed = addEntry(code, *info);
            if (listed == Listing::Stored) refused << code;
            if (listed != Listing::Added || bound) continue;
            db::exec(db_, QStringLiteral("INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES (:p, :c)"),
                     {{":p", pack}, {":c", code}});
        }
        return refused;
    });
}

StoreOutcome PackingService::countBooked(const QStringList& booked) {
    StoreOutcome out;
    out.booked = booked;
    for (const QString& b : booked) {
        // The booking above set Instore on the product's record, which holds
        // its lock now: a last station finishing it at the same time either
        // finished it before (iType 1 seen here, counted there) or sees it
        // stored and leaves the count to this entry. Scrap is never counted.
        const db::ResultSet rec = db::query(
            db_, QStringLiteral("SELECT DuctID, GroupNo, iType FROM tabCodeBring WHERE CrtCode = :b"), {{":b", b}});
        qint64 product = 0;
        int line = fallbackLine_;
        if (!rec.isEmpty()) {
            if (rec.integer(0, QStringLiteral("iType")) != route::Open) continue;
            product = rec.integer(0, QStringLiteral("DuctID"));
            if (rec.integer(0, QStringLiteral("GroupNo")) > 0) line = static_cast<int>(rec.integer(0, QStringLiteral("GroupNo")));
        }
        if (product == 0)
            product = db::scalar(db_, QStringLiteral("SELECT DuctID FROM tabCrtCode WHERE TmpCode = :b"), {{":b", b}})
                          .toLongLong();
        if (IncTaskCounter(db_, QString::number(product), QStringLiteral("DoNumber"), line)) ++out.counted;
    }
    if (!booked.isEmpty()) CloseFinishedTasks(db_);
    return out;
}

StoreOutcome PackingService::storeEntry(const QString& code) {
    return db::inTransaction(db_, [&] {
        QStringList dropped;
        StoreOutcome o = countBooked(db::addStore(db_, code, place_, &dropped));
        o.dropped = dropped;
        return o;
    });
}

QString PackingService::pack(qint64 productId, const QString& ownCode, StoreOutcome* outcome) {
    struct Overtaken {};
    const QString own = ownCode.trimmed().isEmpty() ? QStringLiteral("000001") : ownCode.trimmed();
    if (outcome) *outcome = {};
    try {
        return db::inTransaction(db_, [&] {
            if (outcome) *outcome = {};
            // The rows are claimed before a code is made: a pack of the same
            // place that ran meanwhile leaves this one nothing, and then no
            // empty package is registered. Rows of products in store already
            // leave the list with the claim and are not booked again.
            QList<db::ClaimedEntry> fresh;
            QStringList dropped;
            for (const db::ClaimedEntry& row : db::claimPackingList(db_, place_)) {
                if (row.stored)
                    dropped << row.barcode;
                else
                    fresh << row;
            }
            if (outcome) outcome->dropped = dropped;
            if (fresh.isEmpty()) return QString();
            const QString now = db::scalar(db_, QStringLiteral("SELECT ") + db_.dialect().serverNow()).toString();
            const QDate today = QDate::fromString(now.left(10), Qt::ISODate);
            QString code;
            for (int attempt = 1;; ++attempt) {
                code = makeProductBarcode(db_, QStringLiteral("BZ"), own, today);
                try {
                    db::addBarCode(db_, now, static_cast<int>(productId), code, 2, QString());
                    break;
                } catch (const db::DbError& e) {
                    if (e.kind() != db::DbError::Kind::Constraint || attempt >= kCodeAttempts) throw;
                }
            }
            StoreOutcome o = countBooked(db::bookIntoStore(db_, code, fresh, &dropped));
            // Every row was booked by another entry in the instant between the
            // claim and the booking: no empty package; the list stays as it
            // was for the next pack.
            if (o.booked.isEmpty()) throw Overtaken{};
            o.dropped = dropped;
            if (outcome) *outcome = o;
            return code;
        });
    } catch (const Overtaken&) {
        if (outcome) *outcome = {};
        return {};
    }
}

}  // namespace mes::packing

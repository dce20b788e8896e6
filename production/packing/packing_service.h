// Packing and store entry without widgets, shared by the office window and
// the packing station: the packing list of one packing place, the checks of
// a scanned code, package contents, and the store entry. A store entry is
// one transaction: the place's rows are taken off the list, booked into
// store, and each booked product counted once in its task; a failure leaves
// nothing booked and nothing counted. Database failures throw db::DbError.
#pragma once

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mes::packing {

namespace packing_text {
inline const QString stored = QStringLiteral("该产品已经入库！");
inline const QString nothing = QStringLiteral("没有产品可以入库！");
inline const QString saved = QStringLiteral("数据保存保存完毕！");
inline const QString packageFilled = QStringLiteral("包装完成待入库");
// Before the barcodes of listed products found in store at a store entry:
// they left the list and kept their earlier entry.
inline const QString droppedStored = QStringLiteral("以下产品已经入库，已从包装列表中删除：");
}  // namespace packing_text

// The packing place of the office window; a station's place is its line and
// station ("line/station").
QString officePlace();
QString stationPlace(int lineId, const QString& stationId);

// One row of a packing list.
struct ListRow {
    qint64 id = 0;
    qint64 productId = 0;
    QString productNo;
    QString productName;
    QString barcode;
};

// A registered code and its product.
struct CodeInfo {
    qint64 productId = 0;
    QString productNo;
    QString productName;
    int kind = 0;  // tabCrtCode.iflag: 1 product, 2 packing
};

// Where a scanned code stands already.
enum class Standing { Free, Listed, Stored };

// What listing a product did.
enum class Listing {
    Added,     // on this place's list now
    Listed,    // on a list already (any place): nothing added
    Stored,    // in store already: nothing added
    Scrapped,  // scrapped (route::kScrappedText): nothing added
};

// What one store entry did.
struct StoreOutcome {
    QStringList booked;   // barcodes booked into store
    QStringList dropped;  // listed products found in store already: off the list, not booked again
    int counted = 0;      // products counted in a task
};

class PackingService {
public:
    // PLACE names the packing list; FALLBACKLINE is the line a product is
    // counted on when it has no route record to say where it was made.
    PackingService(db::Database& db, QString place, int fallbackLine);

    db::Database& database() const { return db_; }
    const QString& place() const { return place_; }

    // Is CODE (trimmed) on any packing list, or in store?
    Standing standing(const QString& code);
    // The registered code CODE (trimmed) with its product.
    std::optional<CodeInfo> lookup(const QString& code);
    // Why CODE (trimmed) is packed nowhere: a code retired by a replacement
    // (its product is stored under the code that replaced it), or a
    // scrapped product (route::kScrappedText); empty when it may be packed.
    QString refusal(const QString& code);
    // Was the product of CODE (trimmed) scrapped?
    bool scrapped(const QString& code);

    // This place's packing list by row id.
    QList<ListRow> list();
    // Adds BARCODE of PRODUCT to this place's list with today's server date,
    // unless it is on a list already (any place), in store or scrapped: all
    // are read again under the product's code lock (db::lockProductCode), in the
    // caller's transaction when there is one, so a store entry of the
    // product committed before is seen and one after finds it listed.
    Listing addEntry(const QString& barcode, const CodeInfo& product);
    // Removes row ID of this place's list, and the product's binding to a
    // package, which no longer holds it.
    void removeEntry(qint64 id);

    // The products bound to package PACKCODE, in binding order.
    QStringList packageContents(const QString& packCode);
    // Fills package PACKCODE with CODES: each code that is neither listed
    // nor stored nor in another package joins the list and is bound to the
    // package; the others are passed over and not bound. Existing bindings
    // are kept. Returns the codes refused as stored.
    QStringList savePackage(const QString& packCode, const QStringList& codes);

    // Books this place's whole list into store under CODE (may be empty);
    // the outcome names what it booked, which is nothing when another entry
    // of this place took the rows first, and the listed products it found in
    // store already, which leave the list without a second entry: one such
    // row never stops the rest. Throws DbError; nothing is booked or counted
    // then.
    StoreOutcome storeEntry(const QString& code);

    // The station's packing: claims the list, registers a fresh packing code
    // ("BZ", the product's own code OWNCODE, today) for PRODUCTID and books
    // the claimed rows under it, in one transaction; claimed rows already in
    // store leave the list (OUTCOME's `dropped`). Returns the code; empty
    // when nothing was left to book (then no code is registered).
    QString pack(qint64 productId, const QString& ownCode, StoreOutcome* outcome = nullptr);

private:
    // Counts each of the BOOKED products in its task once: not when its
    // route's last station finished (and counted) it, nor when scrapped.
    StoreOutcome countBooked(const QStringList& booked);

    db::Database& db_;
    QString place_;
    int fallbackLine_;
};

}  // namespace mes::packing

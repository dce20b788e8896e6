// Repair record bills (tabRepairRecord and its lines) and what a repair
// does to the product's route record. Production records (WinFlag 0) close a
// repair in one of two ways: "repair done" sends the product back to the
// station that sent it, "scrap" ends it. After-sales records (WinFlag 1) mark
// the machine's open receipt line as repaired. Every call that writes runs in
// one transaction: a refusal or a database error leaves nothing behind.
// Refusals throw RepairRefusal with the system's message; database failures
// throw db::DbError.
#pragma once

#include "database.h"
#include "repair_lines.h"
#include "action.h"

#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>

namespace mes::repair {

// A refusal of the rules, with the message to show and the box it
// concerns; the bill windows show it as the system's warning.
class RepairRefusal : public Refusal {
public:
    enum class Field { None, Barcode, BillNo, Remark, Man };
    explicit RepairRefusal(const QString& message, Field field = Field::None)
        : Refusal(message, kSystemCaption, static_cast<int>(field)) {}
    const QString& message() const { return text(); }
    Field field() const { return static_cast<Field>(Refusal::field()); }
};

struct RepairRecordHeader {
    qint64 id = 0;  // 0 for a bill not stored yet
    QString billNo;
    QString barcode;     // MachineBarCode
    QString repairType;  // 维修/报废 (production), 内修/外修 (after-sales)
    QDate date;
    QString reMan;
    QString reason;
    QString remark;
    QString clientName;
    QString workPlace;   // after-sales: the repair man
    QString stamp;       // the stored header as loaded (row_stamp.h)
};

struct RepairRecordBill {
    RepairRecordHeader header;
    LineList<RepairRecordLine> lines;
    QString productNo;  // ProductNO of the product registered for the barcode
};

// What scanning a product into a production record finds.
struct ProductScan {
    QString productNo;
    qint64 recordId = 0;       // its route record
    bool waiting = true;       // its latest step sends it to repair (or it has none)
    QString latestToWork;      // where its latest step sends it
    QString defect;            // the latest step's remark when it waits for repair
};

// The product a registered barcode belongs to, as a repair line names it.
struct CodeProduct {
    qint64 id = 0;
    QString number;  // ProductNO
    QString name;    // ProductName
};
// The product of registered code CODE; none when it is not registered (with
// LIVEONLY also when its iflag is 2 or more). A code retired by a
// replacement is refused (refuseRetired).
std::optional<CodeProduct> productOfCode(db::Database& db, const QString& code, bool liveOnly);

// Throws RepairRefusal (Field::Barcode) with the stations' message when
// CODE was retired by a finished product's replacement: the one check of
// every barcode the repair bills take (db/retired_codes.h).
void refuseRetired(db::Database& db, const QString& code);

// The products a repair window's model box offers, by ProductNO: the
// finished products (DuctClass "成品") with FINISHED_ONLY, else all of them.
QList<CodeProduct> repairModels(db::Database& db, bool finishedOnly);
// The code of a part of product PART_PRODUCT inside component COMPONENT
// (its first binding in tabCodeRelation), if any: what a repair line
// proposes for the exchanged part.
std::optional<QString> partCodeIn(db::Database& db, const QString& component, qint64 partProduct);

class RepairRecordStore {
public:
    // WINFLAG 0: production records, 1: after-sales records.
    RepairRecordStore(db::Database& db, int winFlag) : db_(db), winFlag_(winFlag) {}

    // Raises counter row 33 and returns the next bill number of TODAY,
    // "WXR-yyyy-mm-NNN" with the raised counter (NNN: its last three
    // digits). Production and after-sales records share the row and the
    // format, so neither kind repeats or skips the other's numbers.
    QString nextBillNo(const QDate& today);
    static QString billNo(const QDate& today, qint64 counter);
    bool billNoTaken(const QString& billNo);

    // Production: the product of BARCODE and whether it waits for repair.
    // Refuses an unregistered barcode and one never checked in.
    ProductScan scanProduct(const QString& barcode);
    // The name of the staff member whose badge is BADGE, if any.
    std::optional<QString> manByBadge(const QString& badge);

    // Saves BILL (new or loaded) after the checks; returns its id. The
    // lines' states are written (added, changed, deleted) and reset. A
    // header or line another PC changed or removed since BILL was loaded is
    // refused ("该单据已被其他电脑修改或删除").
    qint64 save(RepairRecordBill& bill);
    // Production: checks that the product waits for repair, saves the bill
    // and sends the product back to the station that sent it.
    qint64 repairDone(RepairRecordBill& bill);
    // Production: checks that the product waits for repair, saves the bill
    // with its lines as "报废" and scraps the product.
    qint64 scrap(RepairRecordBill& bill);

    // The bill ID of this kind; nullopt when there is none.
    std::optional<RepairRecordBill> load(qint64 id);
    // The next bill of this kind after ID (FORWARD) or before it.
    std::optional<qint64> neighbour(qint64 id, bool forward);
    // One more than the largest id of this kind (1 on none).
    qint64 startId();
    // Deletes the bill ID with its lines, unless it is referenced (FinFlag).
    // After-sales: the receipt line the record names (ComeId) goes back to
    // "not repaired" when no other record names it and it is not issued.
    void remove(qint64 id);

private:
    // repairDone and scrap: one transaction that checks, saves the bill and
    // routes the product on (SCRAPIT: nowhere).
    qint64 close(RepairRecordBill& bill, bool scrapIt);
    void checkWaiting(qint64 recordId, struct LatestStep* latest);
    qint64 write(RepairRecordBill& bill);
    qint64 recordOf(const QString& barcode);

    db::Database& db_;
    int winFlag_;
};

}  // namespace mes::repair

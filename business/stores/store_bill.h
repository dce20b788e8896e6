// Store bills in TovicStore: in-bills (WinFlag 1, xFlag 1) and out-bills
// (WinFlag 2, xFlag -1). A bill is the rows of one wholeNO; each row is a
// line and repeats the header. StoreBillRepo reads, saves and deletes a
// bill as one transaction; the windows only show and collect.
#pragma once

#include "bill_lines.h"
#include "database.h"
#include "pickers/picker_store.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace mes::stores {

enum class BillKind { In = 1, Out = 2 };

// The most copies of one batch label a line may ask for: a label run is a
// roll, not a typo's hundred million sheets.
inline constexpr int kMaxLabelCount = 999;

// One line (tagStore). Quantities and prices carry four decimals.
struct StoreLine {
    bills::LineState state = bills::LineState::New;
    qint64 id = 0;  // TovicStore.ID
    qint64 productId = 0;
    QString productNo, productName, unit, specs;
    double price = 0;
    double quantity = 0;
    QString productBarcode;  // tabProduct.BarCode, shown nowhere
    QString barcode;         // the line's barcode or batch text
    double amount = 0;       // out-bills: quantity times price
    int labelCount = 1;      // in-bills: copies of each batch label, 0 to kMaxLabelCount
    QString remark;
    QString batchCode;       // in-bills: the batch code its labels carry, once printed
    QString stamp;           // the stored line as loaded; a save refuses a line changed since
};

struct StoreHeader {
    qint64 wholeNo = 0;  // the bill's key; 0 before its first save
    QString billNo;
    QDate date;
    QString place;       // the store's name
    qint64 clientId = 0; // tabClient.ID; 0 none
    QString inOutType;
    QString man;
    QString billType;    // stored in Remark
    int printCount = 0;  // isSend
    QString erpSerial;   // the ERP bill taken over (its serial, ErpSerial); empty for a typed bill
    QString stamp;       // the stored header as loaded; a save refuses a header changed since
};

struct StoreBill {
    StoreHeader header;
    QList<StoreLine> lines;
};

// "RK-"/"CK-" + yyyymmdd + "-" + four digits.
QString billPrefix(BillKind kind);
QString billNoFor(BillKind kind, const QDate& date, qint64 counter);
// The counter row of TabAuthor that numbers KIND (1 in-bills, 2 out-bills).
int counterRow(BillKind kind);
// A number text in shortest form ("2", "2.5").
QString numberText(double v);
// The sales price (tabProduct.SellPrice) of product PRODUCT_ID: the price a
// line typed in the line editor takes; 0 when there is none. Throws
// db::DbError.
double sellPriceOf(db::Database& db, qint64 productId);

class StoreBillRepo {
public:
    StoreBillRepo(db::Database& db, BillKind kind) : db_(db), kind_(kind) {}

    // The number a new bill of DATE proposes: the counter plus one, not
    // reserved. Throws db::DbError.
    QString proposeBillNo(const QDate& date);

    // The bill of WHOLE_NO or of BILL_NO, of this kind; none when no row.
    // Lines of products since deleted are kept (shown without name).
    std::optional<StoreBill> loadByWholeNo(qint64 wholeNo);
    std::optional<StoreBill> loadByBillNo(const QString& billNo);
    // The bill of this kind that took over the ERP bill of SERIAL, if any.
    std::optional<StoreBill> loadByErpSerial(const QString& serial);
    // The nearest bill of this kind below (NEXT false) or above WHOLE_NO.
    std::optional<qint64> neighbour(qint64 wholeNo, bool next);
    // True when any store bill (in or out) has BILL_NO.
    bool billNoExists(const QString& billNo);
    // The in- or out-kinds a bill of this kind may name (TabGramCode type 20
    // for in-bills, 19 for out-bills; keys RecordID) in RecordID order.
    PickList inOutTypes();

    // Saves a bill in one transaction and returns its wholeNO. A new bill
    // takes its wholeNO from the database; when its number is still
    // PROPOSAL it takes the counter's next number at this moment (so two
    // PCs never share one), a typed number raises nothing. A loaded bill
    // keeps its keys: changed lines are updated, removed ones deleted; it is
    // refused ("该单据已被其他电脑修改或删除") when it is gone, its stored
    // header is no longer the one it was loaded with, or a line it changes
    // or deletes is. For out-bills every line barcode gets the client
    // (tabCrtCode.ClientNo) and barcodes no longer on the bill lose it again.
    // The client and the products of the lines it writes are held against
    // another PC's delete until it commits; one already deleted is refused
    // ("所选往来单位已被其他电脑删除，不能保存！", the same for a product).
    //
    // A bill that took over an ERP bill (header.erpSerial) keeps it: a new
    // one is refused when another bill took that ERP bill over ("该出库单
    // 已经引用过!"), a loaded one keeps its number. An out-bill's stored
    // lines, after the save, must match ERP_LINES (the lines of that ERP
    // bill, product ids set) as checkAgainstErp() says. Throws mes::Refusal
    // for a check (the system's messages), db::DbError for a failed
    // statement; nothing is written then.
    qint64 save(StoreHeader& header, bills::BillLines<StoreLine>& lines, bool newBill, const QString& proposal,
                const QList<StoreLine>& erpLines = {});

    // Deletes the bill of WHOLE_NO (refused for a printed in-bill). An
    // out-bill's barcodes lose their client unless another out-bill holds
    // them. Throws mes::Refusal or db::DbError.
    void remove(qint64 wholeNo);

private:
    std::optional<StoreBill> load(const QString& where, const QVariant& key);
    void checkSold(qint64 wholeNo, const QList<StoreLine>& lines);
    void checkErpQuantities(qint64 wholeNo, const QList<StoreLine>& erpLines);
    void releaseCodes(const QStringList& codes, qint64 clientId, qint64 wholeNo);

    db::Database& db_;
    BillKind kind_;
};

}  // namespace mes::stores

// Purchase receipts (tabComeIn, tabComeInSub): made from an inspection
// request's open lines, saved in one transaction with the quantities
// booked back to the request lines, audited into stock and un-audited.
// Plain class over a database handle; the window shows and collects.
//
// Nothing else in the system writes inspection requests or stock, so this
// unit holds the least of both a receipt needs: createInspectionRequest()
// registers a request with its passed quantities, and the audit books a
// receipt's quantities into tabStorage (the un-audit takes them out again).
#pragma once

#include "bill_lines.h"
#include "database.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace mes::stores {

// Function numbers of the receipt actions.
inline constexpr char kRightReceiptLine[] = "100001";
inline constexpr char kRightReceiptAudit[] = "100002";
inline constexpr char kRightReceiptUnaudit[] = "100003";

struct ReceiptLine {
    bills::LineState state = bills::LineState::New;
    qint64 id = 0;  // tabComeInSub.ID
    qint64 productId = 0;
    QString productNo, productName, unit, specs;
    double quantity = 0;
    double price = 0;
    double taxRate = 0;  // a fraction: 0.17
    double amount = 0;   // quantity x price, 2 decimals
    double tax = 0;      // amount x rate, 2 decimals
    double total = 0;    // amount + tax
    double returned = 0; // BackNum
    QString barcode;
    qint64 inspectionLineId = 0;  // tabToTestSub.ID
    QString inspectionNo;
    qint64 orderLineId = 0;
    QString orderNo;
    double quantityRead = 0;  // the quantity when read (0 for a new line)
    QString stamp;            // the stored line as loaded; a save refuses a line changed since
};

struct ReceiptHeader {
    qint64 id = 0;  // ComeInID; 0 before the first save
    QString no;
    QDate date;
    qint64 supplierId = 0;
    int payMode = 0;
    QString manId;
    QString remark;
    QDate payDate;
    bool paid = false;
    QString contract;  // the inspection request's number
    qint64 placeId = 0;
    qint64 wholeNo = 0;
    bool audited = false;
    QString stamp;  // the stored header as loaded; a save refuses a header changed since
};

struct Receipt {
    ReceiptHeader header;
    QList<ReceiptLine> lines;
};

// Amount, tax and total of L from its quantity, price and rate.
void priceLine(ReceiptLine& l);
// What saving L moves its inspection line's taken quantity by: + quantity
// (new), quantity - quantity read (changed), - quantity read (deleted).
double receiptDelta(const ReceiptLine& l);
// "CG-" + yy-MM + "-" + the counter in three digits.
QString receiptNo(const QDate& date, qint64 counter);

struct InspectionLine {
    qint64 productId = 0;
    double passed = 0;  // RecNumber
    double price = 0;
    double taxRate = 0;
    qint64 orderLineId = 0;
    QString orderNo;
};
// The product a scanned barcode is registered for.
struct CodeProduct {
    qint64 id = 0;
    QString productNo, productName, unit, specs;
};

struct InspectionRequest {
    qint64 id = 0;
    QString no;
};

class ReceiptService {
public:
    explicit ReceiptService(db::Database& db) : db_(db) {}

    // Registers inspection request NO with LINES; returns its id.
    qint64 createInspectionRequest(const QString& no, const QList<InspectionLine>& lines);
    // Requests with a line not yet fully received, by number.
    QList<InspectionRequest> openRequests();
    // The open lines of request ID as new receipt lines (the rest to take).
    QList<ReceiptLine> importRequest(qint64 id, const QString& no);

    // The product registered for barcode CODE (trimmed); nullopt when the
    // code is not registered. A code retired by a replacement is refused
    // (mes::Refusal, the stations' message). Throws db::DbError.
    std::optional<CodeProduct> productOfBarcode(const QString& code);

    // The number of a new receipt of DATE: counter row 2 raised now.
    QString newReceiptNo(const QDate& date);
    std::optional<Receipt> load(qint64 id);
    // The nearest receipt (StrikeFlag 0) below (NEXT false) or above ID;
    // ID 0 stands beyond the last.
    std::optional<qint64> neighbour(qint64 id, bool next);

    // Saves in one transaction and returns the receipt's id. Refuses
    // (mes::Refusal, the system's messages) an audited receipt, missing
    // lines, number, request, store, salesman or supplier, a number in use,
    // a quantity beyond what the inspection passed, a line's barcode
    // retired by a replacement, a supplier or a line's product that another
    // PC deleted (both are held against a delete until the save ends), and
    // a header or a line
    // it changes or deletes that another PC changed or removed since it was
    // loaded ("该单据已被其他电脑修改或删除"). Throws db::DbError on a failed
    // statement: nothing is written then.
    qint64 save(ReceiptHeader& header, bills::BillLines<ReceiptLine>& lines, bool newReceipt);
    // Deletes receipt ID and gives its quantities back to the request.
    void remove(qint64 id);
    // Audits receipt ID into stock; un-audits it out again.
    void audit(qint64 id);
    void unaudit(qint64 id);

private:
    void bookToRequest(const ReceiptLine& l, double delta);
    void moveStock(qint64 place, qint64 product, double by);

    db::Database& db_;
};

}  // namespace mes::stores

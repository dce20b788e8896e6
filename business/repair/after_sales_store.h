// After-sales repair receipts and issue bills. A receipt line is the state
// of one returned machine: CSflag 0 waiting for repair, 1 repaired (an
// after-sales record exists), 2 issued (FinFlag 1). An issue line names the
// receipt line it issues (ComeId) and marks only that line; deleting issue
// lines or bills gives their receipt lines back. Audited bills are read-only.
// Every save runs in one transaction; refusals throw RepairRefusal, and a
// save over a header or line another PC changed or removed since it was
// loaded is refused with "该单据已被其他电脑修改或删除" (row_stamp.h).
#pragma once

#include "database.h"
#include "repair_lines.h"

#include <QDate>
#include <QString>

#include <optional>

namespace mes::repair {

namespace after_sales_text {
inline const QString noLines = QStringLiteral("单据无明细不需要保存!");
inline const QString receiptNoTaken = QStringLiteral("有相同的单号存在!");
inline const QString issueNoTaken = QStringLiteral("单号已存在,请输入新的单号!");
inline const QString audited = QStringLiteral("单据已审核，不能修改!");
inline const QString nothingToAudit = QStringLiteral("单据尚未保存，不能审核!");
inline const QString auditDone = QStringLiteral("审 核 完 毕 ！");
inline const QString unauditDone = QStringLiteral("销 审 完 毕 ！");
inline const QString notReady = QStringLiteral("该机器不在维修库或尚未维修完成，不能出库: ");
inline const QString lineInUse = QStringLiteral("该机器已有维修记录或已出库，不能删除: ");
// A machine is on one open receipt line at a time: "条码" + code + this + bill + stillOpenEnd.
inline const QString stillOpen = QStringLiteral("已在维修入库单");
inline const QString stillOpenEnd = QStringLiteral("中尚未出库，不能重复入库!");
inline const QString stateWaiting = QStringLiteral("待维修");
inline const QString stateRepaired = QStringLiteral("维修完成");
inline const QString stateIssued = QStringLiteral("出 库");
}  // namespace after_sales_text

// The shown text of a receipt line's CSflag.
QString receiptStateText(int csFlag);

// Receipt numbers "WX-yyyy-mm-NNN": the sequence continues from the last
// receipt's number (its characters 12 to 14) across months, 999 followed by
// 000; counter row 31 keeps two PCs from building the same number.
struct RepairReceiptNo {
    // The sequence in LASTNO; nullopt when it holds none.
    static std::optional<int> sequenceOf(const QString& lastNo);
    // The number of TODAY with sequence COUNTER (its last three digits).
    static QString make(const QDate& today, qint64 counter);
};

struct ReceiptLine {
    qint64 id = 0;
    LineState state = LineState::New;
    qint64 productId = 0;
    QString barcode;
    QString productName, productNo, typeName;  // shown
    QString clientModel;
    QString reason;                            // ComeReason
    QString remark;
    int csFlag = 0;
    int isok = 0;  // 1: the machine failed at unpacking (see README)
    int finFlag = 0;
    QString stamp;  // the stored line as loaded (row_stamp.h)
};

struct ReceiptBill {
    qint64 id = 0;
    QString no;
    qint64 clientId = 2;
    QString clientName;  // shown
    QString billman;
    QDate comeDate, completeDate;
    QString remark;
    QString wgoto = QStringLiteral("退厂");
    bool audited = false;
    QString stamp;  // the stored header as loaded (row_stamp.h)
    LineList<ReceiptLine> lines;
};

struct IssueLine {
    qint64 id = 0;
    LineState state = LineState::New;
    QString barcode;
    QString remark;
    qint64 comeId = 0;  // the receipt line issued
    QString productName, productNo, typeName, clientModel, reason, clientName;  // shown
    QString stamp;  // the stored line as loaded (row_stamp.h)
};

struct IssueBill {
    qint64 id = 0;
    QString no;
    qint64 clientId = 2;
    QString clientName;  // shown
    QString gotoWhere = QStringLiteral("退厂");
    QDate outDate;
    QString place;  // store place, only for "退库"
    QString remark;
    QString billMan;
    bool audited = false;
    QString stamp;  // the stored header as loaded (row_stamp.h)
    LineList<IssueLine> lines;
};

// The product registered for a machine's barcode (a receipt line's).
struct MachineProduct {
    qint64 productId = 0;
    QString productNo, typeName;
};

// A machine found on a receipt line that can be issued.
struct ReceivedMachine {
    qint64 lineId = 0;
    qint64 productId = 0;
    QString productNo, productName, typeName, clientModel, reason, clientName;
    qint64 clientId = 0;
    int csFlag = 0;
    int finFlag = 0;
};

class AfterSalesStore {
public:
    explicit AfterSalesStore(db::Database& db) : db_(db) {}

    QString nextReceiptNo(const QDate& today);
    QString nextIssueNo(const QDate& today);

    qint64 saveReceipt(ReceiptBill& bill);
    std::optional<ReceiptBill> loadReceipt(qint64 id);
    void removeReceipt(qint64 id);

    qint64 saveIssue(IssueBill& bill);
    std::optional<IssueBill> loadIssue(qint64 id);
    void removeIssue(qint64 id);

    // The product registered for BARCODE (trimmed), if any: a machine
    // scanned into a receipt. A retired barcode is refused.
    std::optional<MachineProduct> machineProduct(const QString& barcode);
    // The receipt line of BARCODE (trimmed) that is open, else its newest
    // one; none when it was never received. A retired barcode is refused.
    std::optional<ReceivedMachine> receivedMachine(const QString& barcode);
    // receivedMachine for an issue line: also refuses, as the issue's save
    // would, a machine whose line is not repaired or is issued already,
    // unless it is OWNLINE (the line the issue line being changed holds).
    std::optional<ReceivedMachine> machineToIssue(const QString& barcode, qint64 ownLine = 0);

    // Audits (true) or un-audits bill ID of the receipts (RECEIPT) or issues.
    void setAudited(bool receipt, qint64 id, bool audited);

    // The neighbour bill id of a kind, as the repair records move.
    std::optional<qint64> neighbour(bool receipt, qint64 id, bool forward);
    // One more than the largest id of the receipts (RECEIPT) or the issue
    // bills (1 on none): where a new bill stands, so "向前" shows the newest.
    qint64 startId(bool receipt);

private:
    void giveBack(qint64 receiptLineId);
    void takeForIssue(qint64 receiptLineId, const QString& barcode);
    bool isAudited(const QString& table, qint64 id);

    db::Database& db_;
};

}  // namespace mes::repair

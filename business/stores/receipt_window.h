// "采购入库单" (TfrmComeInBill): purchase receipts on the bill-window base.
// A receipt takes over an inspection request's open lines, is saved,
// printed (DB/ComeInBill.html), audited and un-audited. An audited receipt
// is read-only. The rules live in ReceiptService.
#pragma once

#include "bill_lines.h"
#include "bill_window.h"
#include "receipt_service.h"
#include "report_template.h"
#include "window_context.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace mes::stores {

class TfrmComeInBill : public bills::BillWindow {
    Q_OBJECT
public:
    explicit TfrmComeInBill(WindowContext context, QWidget* parent = nullptr);

    // The window's operations other windows and tests call.
    void AddLine(const ReceiptLine& line);
    void UpdateLine(int row, const ReceiptLine& line);
    // Every saved line (state 0 or 2) of PRODUCT gets CODE as its barcode.
    void FillBarcode(qint64 product, const QString& code);
    // "选择定单...": takes over the open lines of an inspection request.
    void importRequest();
    void auditReceipt();
    void unauditReceipt();
    QString reportHtml();
    bool printToPdf(const QString& path);
    void setCurrentRow(int row);

    // Chooses an inspection request (the program shows the list of open
    // requests; tests replace it). None when cancelled.
    std::function<std::optional<InspectionRequest>(TfrmComeInBill&)> requestPicker;

    const bills::BillLines<ReceiptLine>& lines() const { return lines_; }
    const ReceiptHeader& header() const { return header_; }
    QLineEdit* numberBox() const { return number_; }
    QComboBox* placeBox() const { return place_; }
    QComboBox* manBox() const { return man_; }
    QComboBox* supplierBox() const { return supplier_; }
    QTableWidget* grid() const { return grid_; }
    QAction* importAction() const { return import_; }
    QAction* auditAction() const { return audit_; }
    QAction* unauditAction() const { return unaudit_; }
    QAction* fillBarcodeAction() const { return fillBarcode_; }

protected:
    bills::BillSnapshot currentSnapshot() const override;
    QString changedQuestion() const override { return QStringLiteral("采购单发生变化，是否保存？"); }
    void startNewBill() override;
    bool saveBill() override;
    bool moveBill(bool next) override;
    void refreshBill() override;
    void deleteBill() override;
    void newLine() override;
    void editLine() override;
    void deleteLine() override;
    void printBill() override;

private:
    void fillLists();
    void show(const Receipt& r);
    bool loadId(qint64 id);
    void showLines();
    void collectHeader();

    WindowContext ctx_;
    ReceiptService service_;
    ReceiptHeader header_;
    bills::BillLines<ReceiptLine> lines_;

    QComboBox* supplier_ = nullptr;
    QLineEdit* number_ = nullptr;
    QComboBox* place_ = nullptr;
    QComboBox* man_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* contract_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QCheckBox* paid_ = nullptr;
    QCheckBox* audited_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QAction* import_ = nullptr;
    QAction* audit_ = nullptr;
    QAction* unaudit_ = nullptr;
    QAction* fillBarcode_ = nullptr;
};

// The receipt template: DB/ComeInBill.html in the home folder.
QString receiptTemplatePath(const QString& home);

}  // namespace mes::stores

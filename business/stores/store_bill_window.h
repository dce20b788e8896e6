// The store bill windows "采购入库单" (TfrmInStore) and "销售出库单"
// (TfrmOutStore) on the bill-window base: header, line grid, the line
// editor, print from the store bill template, ERP take-over, batch labels
// (in-bills) and scanned totals checked against the ERP bill (out-bills).
// The rules live in StoreBillRepo and store_codes.h; this form shows and
// collects.
#pragma once

#include "bill_lines.h"
#include "bill_window.h"
#include "erp_store_bills.h"
#include "out_bill_rules.h"
#include "report_template.h"
#include "store_bill.h"
#include "window_context.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace mes::stores {

class StoreBillWindow : public bills::BillWindow {
    Q_OBJECT
public:
    StoreBillWindow(BillKind kind, WindowContext context, QWidget* parent = nullptr);

    BillKind kind() const { return kind_; }
    // Loads the bill with that number; true when it has rows. Invokable: the
    // quality trace opens a bill by name, knowing nothing of this class.
    Q_INVOKABLE bool LoadBill(const QString& billNo);
    // The line editor's calls. AddLine drops a line whose barcode the bill
    // holds already (saying so); lines without barcode are all kept.
    void AddLine(const StoreLine& line);
    void UpdateLine(int row, const StoreLine& line);

    // Takes over an ERP bill (the import's steps after the picker).
    void importErpBill(const ErpStoreBill& bill);
    // Makes, registers and prints the batch labels of the saved bill (in-bills).
    void printBatchLabels();
    // The bill as the store bill template shows it.
    QString reportHtml();
    // The bill's report into a PDF file; false when it cannot be written.
    bool printToPdf(const QString& path);

    // For tests and the trace window: what the window holds.
    const bills::BillLines<StoreLine>& lines() const { return lines_; }
    const StoreHeader& header() const { return header_; }
    const QList<StoreLine>& erpLines() const { return erpLines_; }
    const ScannedTotals& totals() const { return totals_; }
    QTableWidget* grid() const { return grid_; }
    QComboBox* clientBox() const { return client_; }
    QLineEdit* numberBox() const { return number_; }
    QLineEdit* placeBox() const { return place_; }
    QDateEdit* dateBox() const { return date_; }
    QLineEdit* billTypeBox() const { return billType_; }
    QAction* batchLabelAction() const { return batchLabels_; }
    QAction* erpAction() const { return erpImport_; }
    // The row the line actions work on.
    void setCurrentRow(int row);

    // The ERP import's reader and picker (the program's ERP link sets it):
    // returns the chosen ERP bill, or one with found false when cancelled.
    std::function<ErpStoreBill(StoreBillWindow& window)> erpSource;
    // Reads the ERP bill of a serial (the program reads it through the ERP
    // link of Config.ini): a loaded out-bill that took one over is checked
    // against it at every save.
    std::function<ErpStoreBill(StoreBillWindow& window, const QString& serial)> erpReader;
    // The line editor (tests replace it): opens it for a new line (ROW -1)
    // or on grid row ROW.
    std::function<void(StoreBillWindow& window, int row)> lineEditor;

protected:
    bills::BillSnapshot currentSnapshot() const override;
    QString changedQuestion() const override;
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
    void buildHeader();
    void buildGrid();
    void fillLists();
    void show(const StoreBill& bill);
    bool loadWholeNo(qint64 wholeNo);
    void showLines();
    void postLabelCounts();
    void collectHeader();
    QString kindText() const;
    // The lines of ERP bill BILL with our product ids; the first goods we do
    // not have, by name, in MISSING.
    QList<StoreLine> erpStoreLines(const ErpStoreBill& bill, QString* missing) const;
    // ERP lines of SERIAL become the window's ERP lines and list.
    void takeErpLines(const QString& serial, const QList<StoreLine>& lines);
    // The ERP lines a save of this bill is checked against.
    QList<StoreLine> erpLinesForSave();
    grid::ReportData reportData() const;
    void countLabelRun();

    BillKind kind_;
    WindowContext ctx_;
    StoreBillRepo repo_;
    StoreHeader header_;
    QString proposal_;
    bills::BillLines<StoreLine> lines_;
    QList<StoreLine> erpLines_;
    QString erpSerial_;  // the ERP bill erpLines_ belong to
    ScannedTotals totals_;
    // The batch label print under way: the bill, its codes in order, how
    // many labels went out and whether the print was counted. A print that
    // stopped goes on at its first label that did not go out.
    struct LabelRun {
        qint64 wholeNo = 0;
        QStringList codes;
        int printed = 0;
        bool counted = false;
    };
    LabelRun labelRun_;

    QComboBox* client_ = nullptr;
    QLineEdit* billType_ = nullptr;
    QLineEdit* place_ = nullptr;
    QLineEdit* number_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLabel* printCount_ = nullptr;
    QComboBox* man_ = nullptr;
    QComboBox* inOutType_ = nullptr;
    QLineEdit* contract_ = nullptr;
    QTableWidget* erpList_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QAction* batchLabels_ = nullptr;
    QAction* erpImport_ = nullptr;
    bool filling_ = false;
};

class TfrmInStore : public StoreBillWindow {
    Q_OBJECT
public:
    explicit TfrmInStore(WindowContext context, QWidget* parent = nullptr)
        : StoreBillWindow(BillKind::In, std::move(context), parent) {}
};

class TfrmOutStore : public StoreBillWindow {
    Q_OBJECT
public:
    explicit TfrmOutStore(WindowContext context, QWidget* parent = nullptr)
        : StoreBillWindow(BillKind::Out, std::move(context), parent) {}
};

// The store bill template: DB/StoreBill.html in the home folder.
QString storeBillTemplatePath(const QString& home);

}  // namespace mes::stores

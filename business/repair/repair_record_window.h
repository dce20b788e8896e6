// The repair record windows on the bill base: "生产维修记录"
// (TfrmpRepairRecord, production records: a product a station sent to
// repair is closed with "维修完成", back to that station, or "产品报废") and
// "售后维修记录单" (TfrmRepairRecord, after-sales records of returned
// machines). Both keep the repair lines of the line dialog (mode 1) and
// offer the barcode replacement inside a product (right 504).
#pragma once

#include "bill_window.h"
#include "repair_record_store.h"
#include "window_context.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mes::repair {

class RepairRecordWindow : public bills::BillWindow {
    Q_OBJECT
public:
    RepairRecordWindow(WindowContext ctx, int winFlag, QWidget* parent = nullptr);

    // The line dialog hands its lines back here (INDEX -1: a new line).
    void AddLine(const RepairRecordLine& line);
    void UpdateLine(int index, const RepairRecordLine& line);
    // Loads bill ID of this kind; false when there is none.
    bool LoadBill(qint64 id);

    // Enter in the barcode box: the product (production) or machine (after-sales).
    void scanBarcode();
    // Enter in the repair man box: the name of the badge.
    void scanMan();
    // Production: "维修完成" and "产品报废".
    bool repairDone();
    bool scrapProduct();
    // "条码替换": the replacement inside a product, with right 504.
    void replaceCode();

    const RepairRecordBill& bill() const { return bill_; }
    qint64 billId() const { return bill_.header.id; }
    QLineEdit* billNo() const { return billNo_; }
    QDateEdit* date() const { return date_; }
    QLineEdit* barcode() const { return barcode_; }
    QComboBox* model() const { return model_; }
    QLineEdit* man() const { return man_; }
    QComboBox* reason() const { return reason_; }
    QLineEdit* remark() const { return remark_; }
    QComboBox* repairKind() const { return kind_; }
    QComboBox* client() const { return client_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* scrapButton() const { return scrap_; }
    QAction* replaceAction() const { return replace_; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void collectHeader();
    void showBill();
    void showLines();
    void fillLists();

    WindowContext ctx_;
    int winFlag_;
    RepairRecordStore store_;
    RepairRecordBill bill_;
    qint64 shownId_ = 0;  // where the moves start from
    QLineEdit *billNo_, *barcode_, *man_, *remark_;
    QDateEdit* date_;
    QComboBox *model_, *reason_, *kind_ = nullptr, *client_ = nullptr;
    QPushButton *done_ = nullptr, *scrap_ = nullptr;
    QAction* replace_;
    QTableWidget* grid_;
};

class TfrmpRepairRecord : public RepairRecordWindow {
    Q_OBJECT
public:
    explicit TfrmpRepairRecord(WindowContext ctx, QWidget* parent = nullptr)
        : RepairRecordWindow(std::move(ctx), 0, parent) {}
};

class TfrmRepairRecord : public RepairRecordWindow {
    Q_OBJECT
public:
    explicit TfrmRepairRecord(WindowContext ctx, QWidget* parent = nullptr)
        : RepairRecordWindow(std::move(ctx), 1, parent) {}
};

}  // namespace mes::repair

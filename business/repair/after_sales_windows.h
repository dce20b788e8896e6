// The after-sales bill windows on the bill base: "售后维修入库单"
// (TfrmRepairComein, returned machines received) and "售后维修出库单"
// (TfrmRepairOut, repaired machines issued back to the factory or to a
// store place). Lines come from the line dialog (mode 0); audit and
// un-audit need right 11001; a new bill has nothing to audit; the print
// fills the templates DB/RepairComein.html and DB/Repairout.html.
#pragma once

#include "after_sales_store.h"
#include "bill_window.h"
#include "category_store.h"
#include "report_template.h"
#include "window_context.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace mes::repair {

class AfterSalesBillWindow : public bills::BillWindow {
    Q_OBJECT
public:
    AfterSalesBillWindow(WindowContext ctx, bool receipt, QWidget* parent = nullptr);

    bool LoadBill(qint64 id);
    // "审核" (true) and "销审".
    bool audit(bool on);
    // The print's named values and one record per line.
    grid::ReportData reportData() const;
    QString templatePath() const;
    // The bill rendered from its template (empty, with the warning, when the
    // template is missing), and the same printed to a PDF file.
    QString reportHtml();
    bool printToPdf(const QString& path);

    qint64 billId() const;
    QLineEdit* billNo() const { return billNo_; }
    QDateEdit* date() const { return date_; }
    QComboBox* client() const { return client_; }
    // "商户类型": the client types as a tree; choosing one refills the client box.
    QComboBox* clientType() const { return clientType_; }
    QComboBox* receiver() const { return man_; }
    QComboBox* destination() const { return goto_; }
    QComboBox* place() const { return place_; }
    QLineEdit* remark() const { return remark_; }
    QTableWidget* grid() const { return grid_; }
    QAction* auditAction() const { return audit_; }
    QAction* unauditAction() const { return unaudit_; }
    // "查看客户资料..." (receipt only): shown while the window has a way to
    // open the client register, given where the window is registered.
    QAction* clientsAction() const { return clients_; }
    void setClientViewer(std::function<void(qint64 clientId)> viewer);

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
    void fillClients();
    void nameBoxEnter(QComboBox* box, QWidget* next);
    void showClient(const QString& name);
    void showLines();
    void openLineDialog(int row);
    QStringList cells(int row) const;

    WindowContext ctx_;
    bool receipt_;
    AfterSalesStore store_;
    ReceiptBill in_;
    IssueBill out_;
    qint64 shownId_ = 0;
    QLineEdit *billNo_, *remark_;
    QDateEdit *date_, *willDate_ = nullptr;
    QComboBox *client_, *clientType_, *man_, *goto_, *place_ = nullptr;
    QList<registers::Category> clientTypes_;
    std::function<void(qint64)> clientViewer_;
    QAction* clients_ = nullptr;
    QTableWidget* grid_;
    QAction *audit_, *unaudit_;
};

class TfrmRepairComein : public AfterSalesBillWindow {
    Q_OBJECT
public:
    explicit TfrmRepairComein(WindowContext ctx, QWidget* parent = nullptr)
        : AfterSalesBillWindow(std::move(ctx), true, parent) {}
};

class TfrmRepairOut : public AfterSalesBillWindow {
    Q_OBJECT
public:
    explicit TfrmRepairOut(WindowContext ctx, QWidget* parent = nullptr)
        : AfterSalesBillWindow(std::move(ctx), false, parent) {}
};

}  // namespace mes::repair

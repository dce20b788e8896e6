// TfrmRepairEdit: the repair line dialog and the barcode replacement, one
// modal dialog with four pages chosen by the mode:
//   0 a returned machine as a line of a receipt (owner Receipt) or an issue
//     bill (owner Issue; a barcode found on a receipt line is taken at once),
//   1 a repair line of a repair record (component, exchanged part, defect),
//   2 replacing a component's barcode inside a product (right 504),
//   3 replacing a finished product's own barcode (right 503).
// Finished lines go back to the owner window through its callbacks; a new
// line keeps the dialog open for the next one, a changed one closes it.
#pragma once

#include "after_sales_store.h"
#include "repair_lines.h"
#include "repair_record_store.h"
#include "window_context.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace mes {
class ProductBox;
}

namespace mes::repair {

class TfrmRepairEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { MachineLine = 0, RecordLine = 1, ReplaceInside = 2, ReplaceFinished = 3 };
    enum class Owner { Receipt, Issue, Record };

    explicit TfrmRepairEdit(WindowContext ctx, QWidget* parent = nullptr);

    // Shows the page of MODE for a new line (INDEX -1) or grid row INDEX.
    void SetupMode(Mode mode, int index, Owner owner);
    // Opens a replacement page after checking its right (504 inside a
    // product, 503 a finished product); false, with the message, without it.
    static bool openReplacement(WindowContext ctx, Mode mode, QWidget* parent);
    // The right a replacement page needs.
    static QString rightOf(Mode mode);

    // Mode 1 change: the line being changed.
    void LoadRecordLine(const RepairRecordLine& line);
    // Mode 0 change: the receipt line being changed.
    void LoadProductLine(const ReceiptLine& line);
    // Mode 0 change of an issue line: its machine, whose receipt line it
    // holds already (a scan takes that line again).
    void LoadIssueLine(const IssueLine& line);
    // Mode 0 for an issue: the receipt lines the bill's other lines hold
    // (a machine on the bill already is refused at the scan).
    void setLinesOnBill(const QList<qint64>& receiptLines) { linesOnBill_ = receiptLines; }

    // Hand-backs to the owner: INDEX -1 adds a line.
    std::function<void(int index, const RepairRecordLine& line)> onRecordLine;
    std::function<void(int index, const ReceiptLine& line)> onReceiptLine;
    std::function<void(int index, const IssueLine& line)> onIssueLine;

    Mode mode() const { return mode_; }
    // Boxes, for the window tests.
    QLineEdit* machineBarcode() const { return machine_; }
    QComboBox* machineModel() const { return model_; }
    QComboBox* productType() const { return type_; }
    QLineEdit* clientModel() const { return clientModel_; }
    QComboBox* repairContent() const { return content_; }
    QCheckBox* unpackedOk() const { return unpackedOk_; }
    QLineEdit* componentBarcode() const { return component_; }
    ProductBox* componentModel() const { return componentModel_; }
    QLineEdit* partBarcode() const { return partBarcode_; }
    ProductBox* partModel() const { return partModel_; }
    QLineEdit* partQuantity() const { return partQty_; }
    QLineEdit* partStation() const { return partStation_; }
    QComboBox* defectStation() const { return defectStation_; }
    QComboBox* defectProcess() const { return defectProcess_; }
    QComboBox* responsibility() const { return responsibility_; }
    QLineEdit* defectQuantity() const { return defectQty_; }
    QLineEdit* parentCode() const { return parent_; }
    QLineEdit* oldCode() const { return old_; }
    QLineEdit* newCode() const { return new_; }
    QLabel* info() const { return info_; }
    QLineEdit* finishedOld() const { return finishedOld_; }
    QLineEdit* finishedNew() const { return finishedNew_; }

    // The buttons' actions.
    void scanMachine();
    void confirmMachine();
    void scanComponent();
    void scanPart();
    void confirmPart();      // "确定" of "更换元件": the component stays for the next part
    void confirmRecordLine();
    bool checkReplacement();
    void replaceInside();
    void replaceFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The product of the code in BOX (trimmed), read through the one error
    // path; none, with the box cleared and a warning, for an unknown code.
    std::optional<CodeProduct> productOfBox(QLineEdit* box, bool liveOnly);
    // The receipt line an issue may take for CODE, through the one error
    // path; none, with the refusal or "条码输入错误!" shown, when there is
    // none to take.
    std::optional<ReceivedMachine> machineToIssue(const QString& code);
    QWidget* machinePage();
    QWidget* recordPage();
    QWidget* insidePage();
    QWidget* finishedPage();
    // A page's 确定 (running ON_OK) and 取消 (closing the dialog), right-aligned.
    QHBoxLayout* okCancelRow(QWidget* page, void (TfrmRepairEdit::*onOk)());
    void clearMachinePage();
    void clearParts();
    void clearRecordPage();
    bool collectRecordLine();
    void handBack();
    QStringList codes(int type);
    void warn(const QString& text);

    WindowContext ctx_;
    Mode mode_ = RecordLine;
    Owner owner_ = Owner::Record;
    int index_ = -1;
    RepairRecordLine line_;
    ReceiptLine machineLine_;
    qint64 comeId_ = 0;
    qint64 ownLine_ = 0;          // the receipt line of the issue line being changed
    QList<qint64> linesOnBill_;   // the receipt lines of the issue's other lines
    QString comeClient_;  // the client of the receipt line found
    QStackedWidget* pages_;
    // mode 0
    QLineEdit *machine_, *clientModel_;
    QComboBox *model_, *type_, *content_;
    QPlainTextEdit* remark_;
    QCheckBox* unpackedOk_;
    // mode 1
    QLineEdit *component_, *partBarcode_, *partQty_, *partStation_, *defectQty_;
    ProductBox *componentModel_, *partModel_;
    QComboBox *man_, *defectStation_, *defectProcess_, *responsibility_;
    QDateEdit* repairDate_;
    // mode 2, 3
    QLineEdit *parent_, *old_, *new_, *finishedOld_, *finishedNew_;
    QLabel* info_;
};

}  // namespace mes::repair

/*
 * Runs one modal dialog whose four stacked pages are all built by the constructor; SetupMode then
 * shows one of them, fills its lists and clears it. A Load method for an existing line has to come
 * after SetupMode, which would otherwise wipe what was loaded. Enter in a barcode box reaches the
 * scan methods through eventFilter, and they fill the boxes and the pending line. The confirm
 * methods read the boxes into a line and pass it to the owner's callback, with index_ deciding
 * whether the dialog closes or is emptied for another line. The two replacement pages use no
 * callback and change the database through BarcodeReplacement.
 */
#include "repair_edit_dialog.h"

#include "action.h"
#include "barcode_replacement.h"
#include "codes/code_store.h"
#include "dialogs.h"
#include "pickers/product_box.h"
#include "repair_action.h"
#include "repair_record_store.h"
#include "repair_text.h"
#include "type_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mes::repair {

namespace {
const QString kEmptyMachine = QStringLiteral("维修机器条码不能为空!");
const QString kNoModel = QStringLiteral("编号不能为空！");
// Shown by productOfBox for an unknown component code as well as for an unknown part code.
const QString kBadPart = QStringLiteral("条码不正确，请重新输入!");
const QString kNotDigit = QStringLiteral("输入非数字");
const QString kEmptyLine = QStringLiteral("组件条码和组件型号不能都为空!");

// Push buttons in a QDialog are auto-default, so Enter in a line edit would press one of them.
// Barcode boxes use Enter to end a scan, and with this off Enter cannot also confirm or cancel the
// page.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// The member pointer lets each page bind its own confirm method to the same row. Cancel only
// rejects the dialog: lines already handed to the owner in this session are not taken back.
QHBoxLayout* TfrmRepairEdit::okCancelRow(QWidget* page, void (TfrmRepairEdit::*onOk)()) {
    auto* ok = button(QStringLiteral("确定"), page);
    auto* cancel = button(QStringLiteral("取消"), page);
    connect(ok, &QPushButton::clicked, this, onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Any mode but ReplaceFinished yields 504, the two line modes included, so the result means
// something only for the replacement modes.
QString TfrmRepairEdit::rightOf(Mode mode) {
    return mode == ReplaceFinished ? QStringLiteral("503") : QStringLiteral("504");
}

// The right is tested before ctx is moved into the dialog. True means that the dialog was shown,
// not that a barcode was replaced. Owner::Record is only a filler here, since owner_ is read on
// the machine page alone.
bool TfrmRepairEdit::openReplacement(WindowContext ctx, Mode mode, QWidget* parent) {
    if (!ctx.right(rightOf(mode))) {
        Dialogs::warning(parent, text::caption, text::noRight);
        return false;
    }
    TfrmRepairEdit dialog(std::move(ctx), parent);
    dialog.SetupMode(mode, -1, Owner::Record);
    Dialogs::run(dialog);
    return true;
}

// ctx_ has to be set before the pages are built, because recordPage dereferences ctx_.db for its
// product boxes.
TfrmRepairEdit::TfrmRepairEdit(WindowContext ctx, QWidget* parent) : QDialog(parent), ctx_(std::move(ctx)) {
    pages_ = new QStackedWidget(this);
    // The order of these four calls must match the values of Mode: SetupMode passes the mode
    // straight to the stack as a page index.
    pages_->addWidget(machinePage());
    pages_->addWidget(recordPage());
    pages_->addWidget(insidePage());
    pages_->addWidget(finishedPage());
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pages_);
}

void TfrmRepairEdit::warn(const QString& message) { Dialogs::warning(this, text::caption, message); }

// A failed read leaves the list empty, so the caller fills its box with nothing and the dialog
// still opens.
QStringList TfrmRepairEdit::codes(int type) {
    QStringList out;
    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        out = codeTexts(*ctx_.db, type);
    });
    return out;
}

QWidget* TfrmRepairEdit::machinePage() {
    auto* page = new QWidget(this);
    machine_ = new QLineEdit(page);
    model_ = new QComboBox(page);
    type_ = new QComboBox(page);
    clientModel_ = new QLineEdit(page);
    content_ = new QComboBox(page);
    // Editable, so a reason that is not in the list can be typed; confirmMachine takes the text,
    // not the list index.
    content_->setEditable(true);
    remark_ = new QPlainTextEdit(page);
    unpackedOk_ = new QCheckBox(QStringLiteral("开箱合格"), page);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("机器条码:"), machine_);
    form->addRow(QStringLiteral("产品型号:"), model_);
    form->addRow(QStringLiteral("产品类别:"), type_);
    form->addRow(QStringLiteral("厂家型号:"), clientModel_);
    form->addRow(QStringLiteral("返修内容:"), content_);
    form->addRow(QStringLiteral("备    注:"), remark_);
    form->addRow(QString(), unpackedOk_);
    machine_->installEventFilter(this);
    QHBoxLayout* buttons = okCancelRow(page, &TfrmRepairEdit::confirmMachine);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(form);
    lay->addLayout(buttons);
    return page;
}

// Builds the page for a repair line. Its product boxes write the chosen product into line_ as soon
// as it is picked; collectRecordLine later reads the remaining boxes and only checks whether the
// product boxes still hold something.
QWidget* TfrmRepairEdit::recordPage() {
    auto* page = new QWidget(this);
    component_ = new QLineEdit(page);
    componentModel_ = new ProductBox(*ctx_.db, page);
    componentModel_->setFilter(QStringLiteral("DuctClass = :c"), {{":c", QStringLiteral("组件")}});
    // Hidden and not placed in any form row, yet still in use: it is filled from the code list,
    // and collectRecordLine stores its current text as the repair man. A new line therefore gets
    // the first entry of the list.
    man_ = new QComboBox(page);
    man_->setVisible(false);
    repairDate_ = new QDateEdit(page);
    repairDate_->setCalendarPopup(true);
    repairDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    partModel_ = new ProductBox(*ctx_.db, page);
    partModel_->setFilter(QStringLiteral("DuctClass = :c"), {{":c", QStringLiteral("原材料")}});
    partModel_->setShowName(true);
    partStation_ = new QLineEdit(page);
    partBarcode_ = new QLineEdit(page);
    partQty_ = new QLineEdit(page);
    // Digits only; editing keys (backspace too) work as usual.
    partQty_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), partQty_));
    defectStation_ = new QComboBox(page);
    defectProcess_ = new QComboBox(page);
    responsibility_ = new QComboBox(page);
    // Only the length is limited here; typed characters are checked in eventFilter, which can show
    // a warning where a validator would silently drop the key.
    defectQty_ = new QLineEdit(page);
    defectQty_->setMaxLength(10);
    // The two barcode boxes need the filter for Enter as the end of a scan, the quantity box for
    // its digit check.
    for (QLineEdit* e : {component_, partBarcode_, defectQty_}) e->installEventFilter(this);
    componentModel_->onChosen = [this](const ProductHit& p, bool) {
        line_.componentProduct = p.id;
        line_.componentModel = p.no;
    };
    // Besides storing the part, this tries to find its barcode from the component, which spares
    // the user a scan.
    partModel_->onChosen = [this](const ProductHit& p, bool) {
        line_.partProduct = p.id;
        line_.partName = p.name;
        line_.partModel = p.no;
        // The part's code inside the component, when the component is known.
        const QString comp = component_->text().trimmed();
        // Without a component there is nothing to search in, and a part code already scanned or
        // typed must not be overwritten.
        if (comp.isEmpty() || !partBarcode_->text().trimmed().isEmpty()) return;
        runAction(this, QStringLiteral("数据读取失败！"), [&] {
            if (const std::optional<QString> c = partCodeIn(*ctx_.db, comp, p.id)) partBarcode_->setText(*c);
        });
    };

    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("组件条码:"), component_);
    head->addRow(QStringLiteral("组件型号:"), componentModel_);
    head->addRow(QStringLiteral("维修日期:"), repairDate_);
    auto* parts = new QGroupBox(QStringLiteral("更换元件"), page);
    auto* pf = new QFormLayout(parts);
    pf->addRow(QStringLiteral("元件型号:"), partModel_);
    pf->addRow(QStringLiteral("元件工位:"), partStation_);
    pf->addRow(QStringLiteral("元件条码:"), partBarcode_);
    pf->addRow(QStringLiteral("数    量:"), partQty_);
    auto* partOk = button(QStringLiteral("确定"), parts);
    pf->addRow(QString(), partOk);
    // This button sits inside the part group and differs from the one at the foot of the page: it
    // keeps the component for a further part.
    connect(partOk, &QPushButton::clicked, this, &TfrmRepairEdit::confirmPart);
    auto* defects = new QGroupBox(QStringLiteral("组装焊接缺陷"), page);
    auto* df = new QFormLayout(defects);
    df->addRow(QStringLiteral("缺陷工位:"), defectStation_);
    df->addRow(QStringLiteral("工艺缺陷:"), defectProcess_);
    df->addRow(QStringLiteral("责任归属:"), responsibility_);
    df->addRow(QStringLiteral("数    量:"), defectQty_);
    QHBoxLayout* buttons = okCancelRow(page, &TfrmRepairEdit::confirmRecordLine);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(head);
    lay->addWidget(parts);
    lay->addWidget(defects);
    lay->addLayout(buttons);
    return page;
}

QWidget* TfrmRepairEdit::insidePage() {
    auto* page = new QWidget(this);
    parent_ = new QLineEdit(page);
    old_ = new QLineEdit(page);
    new_ = new QLineEdit(page);
    // Shows the product after a successful check and the outcome line after a replacement attempt.
    info_ = new QLabel(page);
    for (QLineEdit* e : {parent_, old_, new_}) e->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("父条码:"), parent_);
    form->addRow(QStringLiteral("旧条码:"), old_);
    form->addRow(QStringLiteral("新条码:"), new_);
    form->addRow(QStringLiteral("商品信息:"), info_);
    QHBoxLayout* buttons = okCancelRow(page, &TfrmRepairEdit::replaceInside);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(form);
    lay->addLayout(buttons);
    return page;
}

// These boxes have no event filter, so Enter starts nothing here; the replacement is run by the
// button.
QWidget* TfrmRepairEdit::finishedPage() {
    auto* page = new QWidget(this);
    finishedOld_ = new QLineEdit(page);
    finishedNew_ = new QLineEdit(page);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧条码："), finishedOld_);
    form->addRow(QStringLiteral("新条码："), finishedNew_);
    QHBoxLayout* buttons = okCancelRow(page, &TfrmRepairEdit::replaceFinished);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(form);
    lay->addLayout(buttons);
    return page;
}

// Must run before a Load method and before the dialog is shown. It checks no right:
// openReplacement does that beforehand, and the replace methods do it again. The lists are read
// afresh on each call.
void TfrmRepairEdit::SetupMode(Mode mode, int index, Owner owner) {
    mode_ = mode;
    index_ = index;
    owner_ = owner;
    pages_->setCurrentIndex(mode);
    const bool adding = index < 0;
    // Indexed by Mode, for example RecordLine (1) gives a height of 500. A new mode needs an entry
    // here as well as a page in the stack.
    static const int heights[] = {320, 500, 300, 200};
    resize(460, heights[mode]);
    switch (mode) {
    case MachineLine: {
        setWindowTitle(adding ? QStringLiteral("增加维修产品") : QStringLiteral("修改维修产品"));
        model_->clear();
        // Both lists are read in one action, so if the models cannot be read the categories are
        // not filled either. Each model carries its id and name as item data, in the order
        // confirmMachine expects: value 0 is the id, value 1 the name.
        runAction(this, QStringLiteral("数据读取失败！"), [&] {
            for (const CodeProduct& p : repairModels(*ctx_.db, true))
                model_->addItem(p.number, QVariantList{p.id, p.name});
            fillCategoryBox(type_, registers::readCategories(*ctx_.db, registers::productCategories()));
        });
        content_->clear();
        content_->addItems(codes(12));
        // Comes after the lists are filled, because it selects the first model and type, which
        // needs entries to select.
        clearMachinePage();
        machine_->setFocus();
        break;
    }
    case RecordLine:
        setWindowTitle(adding ? QStringLiteral("增加维修记录") : QStringLiteral("修改维修记录"));
        man_->clear();
        man_->addItems(codes(11));
        defectStation_->clear();
        defectStation_->addItems(codes(15));
        defectProcess_->clear();
        defectProcess_->addItems(codes(14));
        responsibility_->clear();
        responsibility_->addItems(codes(16));
        // Comes after the lists are filled for the same reason: the first repair man can be
        // preselected only once the list has entries.
        clearRecordPage();
        component_->setFocus();
        break;
    case ReplaceInside:
        setWindowTitle(QStringLiteral("非成品条码替换"));
        parent_->setFocus();
        break;
    case ReplaceFinished:
        setWindowTitle(QStringLiteral("成品条码替换"));
        finishedOld_->setFocus();
        break;
    }
}

// Gets the page ready for a new machine. ownLine_ and linesOnBill_ are left alone; the list of
// lines on the bill changes only through setLinesOnBill.
void TfrmRepairEdit::clearMachinePage() {
    machine_->clear();
    machine_->setReadOnly(false);
    clientModel_->clear();
    remark_->clear();
    model_->setCurrentIndex(model_->count() > 0 ? 0 : -1);
    type_->setCurrentIndex(type_->count() > 0 ? 0 : -1);
    // Unlike model and type, the repair content starts with nothing chosen, so the first list
    // entry is not stored as a reason by default.
    content_->setCurrentIndex(-1);
    content_->setEditText(QString());
    unpackedOk_->setChecked(true);
    machineLine_ = {};
    // Zero means that no receipt line has been found yet; confirmMachine then looks one up before
    // it builds an issue line.
    comeId_ = 0;
    comeClient_.clear();
}

// The whole line is kept in machineLine_, and confirmMachine starts from that copy, so fields
// without a box on this page go back to the owner unchanged.
void TfrmRepairEdit::LoadProductLine(const ReceiptLine& line) {
    machineLine_ = line;
    machine_->setText(line.barcode);
    machine_->setReadOnly(true);
    // A model missing from the list gives index -1, and confirmMachine then refuses the line until
    // a model is chosen.
    model_->setCurrentIndex(model_->findText(line.productNo));
    type_->setCurrentIndex(findCategory(type_, line.typeName));
    clientModel_->setText(line.clientModel);
    content_->setEditText(line.reason);
    remark_->setPlainText(line.remark);
    // The stored flag runs opposite to the check box: 0 is a machine that was fine when unpacked,
    // 1 one that was not. confirmMachine converts it back the same way.
    unpackedOk_->setChecked(line.isok == 0);
}

// Sets only the barcode and the receipt line already held. comeId_ is still 0 after SetupMode, so
// the machine is looked up again on a scan or a confirm, and ownLine_ lets that look-up accept its
// own line.
void TfrmRepairEdit::LoadIssueLine(const IssueLine& line) {
    machine_->setText(line.barcode);
    ownLine_ = line.comeId;
}

std::optional<ReceivedMachine> TfrmRepairEdit::machineToIssue(const QString& code) {
    std::optional<ReceivedMachine> m;
    // A refused or failed look-up confirms nothing.
    if (!runRepairAction(this, QStringLiteral("数据读取失败！"), [&] {
            m = AfterSalesStore(*ctx_.db).machineToIssue(code, ownLine_);
            // On this bill already: the save would refuse the second line.
            if (m && m->lineId != ownLine_ && linesOnBill_.contains(m->lineId))
                throw RepairRefusal(after_sales_text::notReady + code, RepairRefusal::Field::Barcode);
        }))
        return std::nullopt;
    // Reached only when the look-up ran without a refusal but found nothing; in the other failing
    // cases a message has been shown already, so a second one is avoided.
    if (!m) warn(text::badScan);
    return m;
}

// The two owners differ: for an issue the receipt line supplies every value and the line is
// confirmed at once, while for a receipt only model and type are known and the user goes on
// filling in the page.
void TfrmRepairEdit::scanMachine() {
    const QString code = machine_->text().trimmed();
    if (code.isEmpty()) return;
    if (owner_ == Owner::Issue) {
        const std::optional<ReceivedMachine> m = machineToIssue(code);
        if (!m) return;
        // Set before confirmMachine is called, which then skips its own look-up.
        comeId_ = m->lineId;
        comeClient_ = m->clientName;
        model_->setCurrentIndex(model_->findText(m->productNo));
        clientModel_->setText(m->clientModel);
        content_->setEditText(m->reason);
        type_->setCurrentIndex(findCategory(type_, m->typeName));
        confirmMachine();
        return;
    }
    std::optional<MachineProduct> p;
    if (!runRepairAction(this, QStringLiteral("数据读取失败！"),
                         [&] { p = AfterSalesStore(*ctx_.db).machineProduct(code); }))
        return;
    if (!p) {
        warn(QStringLiteral("条码输入错误！"));
        return;
    }
    model_->setCurrentIndex(model_->findText(p->productNo));
    type_->setCurrentIndex(findCategory(type_, p->typeName));
    machineLine_.typeName = p->typeName;
    clientModel_->setFocus();
}

// Serves the button and the issue scan alike. Each early return leaves the boxes as they are, so
// the user can correct the input and confirm again.
void TfrmRepairEdit::confirmMachine() {
    const QString code = machine_->text().trimmed();
    if (code.isEmpty()) {
        warn(kEmptyMachine);
        machine_->setFocus();
        return;
    }
    // A typed barcode confirmed by hand: never a retired one.
    if (owner_ == Owner::Receipt &&
        !runRepairAction(this, QStringLiteral("数据读取失败！"), [&] { refuseRetired(*ctx_.db, code); }))
        return;
    if (model_->currentIndex() < 0) {
        Dialogs::warning(this, QStringLiteral("错误"), kNoModel);
        return;
    }
    const QVariantList item = model_->currentData().toList();
    if (owner_ == Owner::Issue) {
        if (comeId_ == 0) {
            // A typed barcode confirmed by hand: it must be on a receipt line.
            const std::optional<ReceivedMachine> m = machineToIssue(code);
            if (!m) return;
            comeId_ = m->lineId;
            comeClient_ = m->clientName;
        }
        // An issue line is built from scratch, with comeId as its link to the receipt line,
        // whereas a receipt line below starts from the loaded one.
        IssueLine l;
        l.clientName = comeClient_;
        l.barcode = code;
        l.comeId = comeId_;
        l.remark = remark_->toPlainText();
        l.productNo = model_->currentText();
        l.productName = item.value(1).toString();
        l.typeName = categoryName(type_);
        l.clientModel = clientModel_->text();
        l.reason = content_->currentText();
        if (onIssueLine) onIssueLine(index_, l);
    } else {
        ReceiptLine l = machineLine_;
        l.barcode = code;
        l.productId = item.value(0).toLongLong();
        l.productNo = model_->currentText();
        l.productName = item.value(1).toString();
        l.typeName = categoryName(type_);
        l.clientModel = clientModel_->text();
        l.reason = content_->currentText();
        l.remark = remark_->toPlainText();
        l.isok = unpackedOk_->isChecked() ? 0 : 1;
        if (onReceiptLine) onReceiptLine(index_, l);
    }
    // An index of 0 or more is an existing grid row: one confirmation finishes it. With -1 the
    // page is cleared for the next machine, which also resets comeId_, so the next barcode is
    // looked up anew.
    if (index_ >= 0) {
        accept();
        return;
    }
    clearMachinePage();
    machine_->setFocus();
}

// Empties the part and defect inputs but leaves component, date and repair man, which confirmPart
// relies on for a second part. The part fields of line_ go with the box, or the old product would
// stay in the pending line.
void TfrmRepairEdit::clearParts() {
    partBarcode_->clear();
    partStation_->clear();
    partModel_->clearProduct();
    line_.partProduct = 0;
    line_.partName.clear();
    line_.partModel.clear();
    partQty_->setText(QStringLiteral("0"));
    defectQty_->setText(QStringLiteral("0"));
    defectStation_->setCurrentIndex(-1);
    defectProcess_->setCurrentIndex(-1);
    responsibility_->setCurrentIndex(-1);
}

// line_ is reset first, so no component, part or other value of the previous line reaches the next
// one.
void TfrmRepairEdit::clearRecordPage() {
    line_ = {};
    component_->clear();
    componentModel_->clearProduct();
    man_->setCurrentIndex(man_->count() > 0 ? 0 : -1);
    repairDate_->setDate(ctx_.today());
    clearParts();
}

void TfrmRepairEdit::LoadRecordLine(const RepairRecordLine& line) {
    line_ = line;
    component_->setText(line.componentBarcode);
    if (line.componentProduct > 0) componentModel_->setProduct(ProductHit{line.componentProduct, line.componentModel, {}});
    // A repair man no longer in the code list is added to the box. Otherwise findText would give
    // -1, and confirming the change would store an empty name.
    if (man_->findText(line.repairMan) < 0 && !line.repairMan.isEmpty()) man_->addItem(line.repairMan);
    man_->setCurrentIndex(man_->findText(line.repairMan));
    // A line without a valid date shows today, and that date is stored when the change is
    // confirmed.
    repairDate_->setDate(line.repairDate.isValid() ? line.repairDate : ctx_.today());
    partBarcode_->setText(line.partBarcode);
    if (!line.partStation.isEmpty()) partStation_->setText(line.partStation);
    if (line.partProduct > 0) partModel_->setProduct(ProductHit{line.partProduct, line.partModel, line.partName});
    partQty_->setText(line.partQuantity);
    defectStation_->setCurrentIndex(defectStation_->findText(line.defectStation));
    defectProcess_->setCurrentIndex(defectProcess_->findText(line.defectProcess));
    responsibility_->setCurrentIndex(responsibility_->findText(line.responsibility));
    defectQty_->setText(line.defectQuantity);
}

// An empty box returns nothing and shows no message. An unknown or refused code is cleared for a
// new scan, but after any other failure, such as a failed read, the code stays so that Enter can
// be pressed again.
std::optional<CodeProduct> TfrmRepairEdit::productOfBox(QLineEdit* box, bool liveOnly) {
    const QString code = box->text().trimmed();
    if (code.isEmpty()) return std::nullopt;
    std::optional<CodeProduct> hit;
    std::optional<RepairRefusal> refused;
    if (!runRepairAction(this, QStringLiteral("数据读取失败！"),
                         [&] { hit = productOfCode(*ctx_.db, code, liveOnly); }, &refused)) {
        if (refused) box->clear();
        return std::nullopt;
    }
    if (!hit) {
        warn(kBadPart);
        box->clear();
    }
    return hit;
}

// Writes the product into line_ directly as well as into the box. The text is set last and joins
// number and name, for example A1 and Board give A1(Board).
void TfrmRepairEdit::scanComponent() {
    const std::optional<CodeProduct> hit = productOfBox(component_, true);
    if (!hit) return;
    line_.componentProduct = hit->id;
    line_.componentModel = hit->number;
    componentModel_->setProduct(ProductHit{hit->id, hit->number, hit->name});
    componentModel_->setText(hit->number + QLatin1Char('(') + hit->name + QLatin1Char(')'));
    repairDate_->setFocus();
}

// Passes false for liveOnly, unlike the component scan, so the two look-ups may accept different
// codes.
void TfrmRepairEdit::scanPart() {
    const std::optional<CodeProduct> hit = productOfBox(partBarcode_, false);
    if (!hit) return;
    line_.partProduct = hit->id;
    line_.partModel = hit->number;
    line_.partName = hit->name;
    partModel_->setProduct(ProductHit{line_.partProduct, line_.partModel, line_.partName});
    partQty_->setFocus();
}

// Moves the page into line_. On false nothing has been handed back, though line_ may already be
// partly updated; the next attempt reads the boxes again.
bool TfrmRepairEdit::collectRecordLine() {
    line_.componentBarcode = component_->text().trimmed();
    // The user may have emptied the box after a product was picked or scanned; the id and model
    // remembered in line_ must then go too.
    if (!componentModel_->hasProduct()) {
        line_.componentProduct = 0;
        line_.componentModel.clear();
    }
    // Either one is enough: a barcode without a model passes, and so does a model without a
    // barcode.
    if (line_.componentBarcode.isEmpty() && line_.componentProduct == 0) {
        warn(kEmptyLine);
        component_->setFocus();
        return false;
    }
    if (!partModel_->hasProduct()) {
        line_.partProduct = 0;
        line_.partName.clear();
        line_.partModel.clear();
    }
    line_.repairMan = man_->currentText();
    line_.repairDate = repairDate_->date();
    line_.partStation = partStation_->text().trimmed();
    line_.partBarcode = partBarcode_->text().trimmed();
    line_.partQuantity = partQty_->text();
    line_.defectStation = defectStation_->currentText();
    line_.defectProcess = defectProcess_->currentText();
    line_.responsibility = responsibility_->currentText();
    line_.defectQuantity = defectQty_->text();
    // Has to stay after the assignments, since it works on the values just taken from the boxes.
    line_.cutToWidths();
    return true;
}

// The callback gets a reference to line_, which the callers clear right afterwards for a new line,
// so an owner that keeps the line must copy it during the call.
void TfrmRepairEdit::handBack() {
    if (onRecordLine) onRecordLine(index_, line_);
}

// Confirming two parts in a row for a new line calls the owner twice with the same component,
// since clearParts keeps the component fields and boxes between the calls.
void TfrmRepairEdit::confirmPart() {
    if (!collectRecordLine()) return;
    handBack();
    if (index_ >= 0) {
        accept();
        return;
    }
    clearParts();
    partModel_->setFocus();
}

// Differs from confirmPart only in what follows for a new line: the component is cleared too, and
// the focus returns to it.
void TfrmRepairEdit::confirmRecordLine() {
    if (!collectRecordLine()) return;
    handBack();
    if (index_ >= 0) {
        accept();
        return;
    }
    clearRecordPage();
    component_->setFocus();
}

// Writes nothing, so Enter in the new-code box can run it freely. After a refusal the info label
// keeps its earlier text.
bool TfrmRepairEdit::checkReplacement() {
    ReplacedProduct p;
    if (!runRepairAction(this, QStringLiteral("数据读取失败！"), [&] {
            p = BarcodeReplacement(*ctx_.db).checkInside(parent_->text(), old_->text(), new_->text());
        }))
        return false;
    info_->setText(p.info());
    return true;
}

// The right is tested here too, because the page can also be reached through SetupMode, which does
// not test it.
void TfrmRepairEdit::replaceInside() {
    if (!ctx_.right(rightOf(ReplaceInside))) {
        warn(text::noRight);
        return;
    }
    // Shows the product and stops a refused pair before any write is tried.
    if (!checkReplacement()) return;
    const bool ok = runRepairAction(this, BarcodeReplacement::outcome(old_->text(), new_->text(), false),
                                    [&] { BarcodeReplacement(*ctx_.db).replaceInside(parent_->text(), old_->text(), new_->text()); });
    // Both results appear in the label. On failure the method ends here with the three codes still
    // in their boxes; on success the same text goes into the log, so the logging must precede any
    // change to the label.
    info_->setText(BarcodeReplacement::outcome(old_->text(), new_->text(), ok));
    if (!ok) return;
    if (ctx_.log) ctx_.log(QStringLiteral("修改"), windowTitle(), info_->text());
    parent_->clear();
    old_->clear();
    new_->clear();
    parent_->setFocus();
}

void TfrmRepairEdit::replaceFinished() {
    if (!ctx_.right(rightOf(ReplaceFinished))) {
        warn(text::noRight);
        return;
    }
    std::optional<RepairRefusal> refused;
    if (!runRepairAction(this, QStringLiteral("条码替换失败！"),
                         [&] { BarcodeReplacement(*ctx_.db).replaceFinished(finishedOld_->text(), finishedNew_->text()); },
                         &refused)) {
        // refused is filled only by a repair rule. Its field picks the box to correct: Barcode
        // means the old code, any other field the new one. After other failures the focus is left
        // where it was.
        if (refused) (refused->field() == RepairRefusal::Field::Barcode ? finishedOld_ : finishedNew_)->setFocus();
        return;
    }
    // Reads the boxes, so it must come before they are cleared. Old code A1 and new code A2 are
    // logged as A1 -> A2.
    if (ctx_.log)
        ctx_.log(QStringLiteral("修改"), windowTitle(), finishedOld_->text().trimmed() + QStringLiteral(" -> ") +
                                                          finishedNew_->text().trimmed());
    warn(replace_text::done);
    finishedOld_->clear();
    finishedNew_->clear();
    finishedOld_->setFocus();
}

// Returning true swallows the key, so neither the box nor the dialog sees it. Enter on the main
// keys and on the keypad both count as the end of a scan.
bool TfrmRepairEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // A typed 5 passes, while a typed x is reported and dropped. Arrow keys carry no text and
    // backspace is not printable, so editing keys still work.
    if (watched == defectQty_ && !enter && !key->text().isEmpty() && !key->text().at(0).isDigit() &&
        key->text().at(0).isPrint()) {
        warn(kNotDigit);
        return true;
    }
    if (!enter) return QDialog::eventFilter(watched, event);
    if (watched == machine_) scanMachine();
    else if (watched == component_) scanComponent();
    else if (watched == partBarcode_) scanPart();
    else if (watched == parent_ || watched == old_) {
        // Enter walks from parent to old to new code, but not while the parent is blank. In the
        // new-code box it only runs the check; the replacement itself still needs the button.
        if (parent_->text().trimmed().isEmpty()) warn(replace_text::parentEmpty);
        else (watched == parent_ ? old_ : new_)->setFocus();
    } else if (watched == new_) checkReplacement();
    else return QDialog::eventFilter(watched, event);
    return true;
}

}  // namespace mes::repair

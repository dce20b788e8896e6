/*
 * Shows one purchase receipt in a window, collects the edits and passes them to ReceiptService,
 * which does the storing. The header travels from the input boxes into header_ just before a save,
 * while the lines live in lines_ and the grid is redrawn from them after a change. Loading,
 * saving, auditing and un-auditing end in loadId and show, so the window goes back to the stored
 * state and its fresh stamps. The line editor and the barcode dialog are given the window itself;
 * AddLine, UpdateLine and FillBarcode change the lines without touching the database. Grid row and
 * visible line share one index, and the row-based methods depend on that.
 */
#include "receipt_window.h"

#include "action.h"
#include "bill_header.h"
#include "dialogs.h"
#include "pickers/picker_store.h"
#include "printer_check.h"
#include "receipt_input_dialog.h"
#include "staff/org_store.h"
#include "users/user_store.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace mes::stores {

namespace {

// Display text with two decimals. The snapshot and the grid use this text, while the unrounded
// price stays in the line.
QString money(double v) { return QStringLiteral("￥") + QString::number(v, 'f', 2); }

// The local list of open inspection requests (the bill picker's mode 23).
std::optional<InspectionRequest> pickRequest(QWidget* parent, const QList<InspectionRequest>& open) {
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("选择送检单"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* list = new QListWidget(&dlg);
    for (const InspectionRequest& r : open) list->addItem(r.no);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    // Pressing OK with no row selected counts as a cancel, which also covers an empty list.
    if (Dialogs::run(dlg) != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    // The row serves as an index into the requests because the items were added in the same order;
    // sorting the list widget would return the wrong request.
    return open[list->currentRow()];
}

}  // namespace

QString receiptTemplatePath(const QString& home) { return QDir(home).filePath(QStringLiteral("DB/ComeInBill.html")); }

// service_ keeps a reference to the database behind ctx_.db, so ctx_ has to be declared before
// service_ in the class, and the database must outlive the window.
TfrmComeInBill::TfrmComeInBill(WindowContext context, QWidget* parent)
    : BillWindow(parent), ctx_(std::move(context)), service_(*ctx_.db) {
    setWindowTitle(QStringLiteral("采购入库单"));
    action(NewBill)->setText(QStringLiteral("新建采购入库单(Ctrl+N)"));
    action(SaveBill)->setText(QStringLiteral("确认采购入库单(Ctrl+S)"));
    action(RefreshBill)->setText(QStringLiteral("刷新采购入库单(Ctrl+Z)"));
    action(DeleteBill)->setText(QStringLiteral("删除采购入库单"));
    action(PriorBill)->setText(QStringLiteral("上一张(F3)"));
    action(NextBill)->setText(QStringLiteral("下一张(F4)"));
    action(NewLine)->setText(QStringLiteral("新建进货明细记录(Alt+A)"));
    action(EditLine)->setText(QStringLiteral("修改进货明细记录(Alt+E)"));
    action(DeleteLine)->setText(QStringLiteral("删除进货明细记录(Alt+D)"));
    action(PrintBill)->setText(QStringLiteral("打印(Ctrl+P)"));
    hideButton(NewLine);  // lines come from the inspection request; Alt+A still opens the editor

    auto* panel = new bills::BillHeaderPanel(this);
    auto* outer = new QVBoxLayout(panel);
    outer->addWidget(newTitle(QStringLiteral("采购入库单"), panel));
    auto* row = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    supplier_ = new QComboBox(panel);
    number_ = new QLineEdit(panel);
    place_ = new QComboBox(panel);
    man_ = new QComboBox(panel);
    date_ = newDateBox(panel);
    contract_ = new QLineEdit(panel);
    contract_->setReadOnly(true);
    remark_ = new QLineEdit(panel);
    paid_ = new QCheckBox(QStringLiteral("款项已结清"), panel);
    paid_->setEnabled(false);
    audited_ = new QCheckBox(QStringLiteral("已审核入库"), panel);
    audited_->setEnabled(false);
    left->addRow(QStringLiteral("名称:"), supplier_);
    left->addRow(QStringLiteral("入库单号:"), number_);
    left->addRow(QStringLiteral("入库仓库:"), place_);
    left->addRow(QStringLiteral("业 务 员:"), man_);
    right->addRow(QStringLiteral("入库日期:"), date_);
    right->addRow(QStringLiteral("送检单号:"), contract_);
    right->addRow(QStringLiteral("备    注:"), remark_);
    right->addRow(paid_, audited_);
    row->addLayout(left);
    row->addLayout(right);
    outer->addLayout(row);
    body()->addWidget(panel);

    grid_ = new QTableWidget(0, 13, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("商品型号"), QStringLiteral("商品名称（规格）"), QStringLiteral("单位"),
                                      QStringLiteral("单价"), QStringLiteral("税率"), QStringLiteral("数量"),
                                      QStringLiteral("订单号"), QStringLiteral("金额"), QStringLiteral("税额"),
                                      QStringLiteral("价税合计"), QStringLiteral("条码"), QStringLiteral("退货数量"),
                                      QStringLiteral("库存数")});
    // Price, tax rate, amount, tax, total and returned quantity are hidden but still filled. All
    // of them except the returned quantity are read back by currentSnapshot, so an edit that
    // alters a hidden price still shows up there.
    for (int c : {3, 4, 7, 8, 9, 11}) grid_->setColumnHidden(c, true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(grid_, 1);

    import_ = toolBar()->addAction(QStringLiteral("选择定单..."));
    audit_ = toolBar()->addAction(QStringLiteral("审核"));
    unaudit_ = toolBar()->addAction(QStringLiteral("销审"));
    fillBarcode_ = toolBar()->addAction(QStringLiteral("填充条码"));
    addLockedAction(import_);
    addLockedAction(fillBarcode_);
    // The handler tests the lock itself, as the import handler does, so a locked receipt is
    // refused here whatever state the action is in.
    connect(fillBarcode_, &QAction::triggered, this, [this] {
        if (isLocked()) return;
        TaddBarcode dlg(*ctx_.db, *this, this);
        Dialogs::run(dlg);
    });
    // Triggers the action instead of calling editLine, so a double click takes the same route as
    // the toolbar command.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { action(EditLine)->trigger(); });
    addLockedAction(action(NewBill));  // as the receipt shows it: an audited one is read-only
    connect(import_, &QAction::triggered, this, [this] {
        if (!isLocked()) run(QString(), [this] { importRequest(); });
    });
    connect(audit_, &QAction::triggered, this, [this] {
        if (allowed(QString::fromLatin1(kRightReceiptAudit))) run(QString(), [this] { auditReceipt(); });
    });
    connect(unaudit_, &QAction::triggered, this, [this] {
        if (allowed(QString::fromLatin1(kRightReceiptUnaudit))) run(QString(), [this] { unauditReceipt(); });
    });
    setRightCheck(ctx_.hasRight, {});
    // A new receipt selects the first supplier and looks up the account among the salesmen, so the
    // boxes must be filled before it starts.
    fillLists();
    newBillCommand();
}

// Each entry carries its key as item data: show finds entries by that key and collectHeader reads
// it back. A stored key that is not in the list leaves the box without a selection, which
// collectHeader turns into 0 or an empty string.
void TfrmComeInBill::fillLists() {
    const PickList s = partnersOfFlag(*ctx_.db, 1);
    for (int i = 0; i < s.keys.size(); ++i) supplier_->addItem(s.texts.at(i), s.keys.at(i));
    for (const Place& p : storesOfAccount(*ctx_.db, ctx_.account)) place_->addItem(p.name, p.id);
    for (const StaffRef& m : staffByName(*ctx_.db, true)) man_->addItem(m.name, m.id);
}

// Captures the state as displayed text, header first and then columns 0 to 10 of each row.
// Returned quantity and stock, columns 11 and 12, are left out. A new header box or an inserted
// column has to be taken into account here.
bills::BillSnapshot TfrmComeInBill::currentSnapshot() const {
    bills::BillSnapshot s;
    s.header << supplier_->currentText() << number_->text() << date_->date().toString(Qt::ISODate)
             << place_->currentText() << man_->currentText() << contract_->text() << remark_->text();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c <= 10; ++c) cells << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
        s.rows << cells;
    }
    return s;
}

void TfrmComeInBill::startNewBill() {
    // The fresh header has id 0 and an empty stamp, so nothing of the receipt shown before can
    // reach the next save.
    header_ = ReceiptHeader{};
    header_.date = ctx_.today();
    date_->setDate(header_.date);
    number_->setText(service_.newReceiptNo(header_.date));  // every new receipt raises counter row 2
    // No store is preselected: the user has to choose one, and importRequest refuses to run until
    // that is done.
    place_->setCurrentIndex(-1);
    // Matches the account against the staff names shown. Without a match findText gives -1 and the
    // box stays empty.
    man_->setCurrentIndex(man_->findText(ctx_.account));
    contract_->clear();
    remark_->clear();
    paid_->setChecked(false);
    audited_->setChecked(false);
    supplier_->setCurrentIndex(supplier_->count() > 0 ? 0 : -1);
    lines_.clear();
    showLines();
    setHint(QStringLiteral("状态: 新建采购单"));
}

void TfrmComeInBill::show(const Receipt& r) {
    header_ = r.header;
    number_->setText(header_.no);
    date_->setDate(header_.date);
    supplier_->setCurrentIndex(supplier_->findData(header_.supplierId));
    place_->setCurrentIndex(place_->findData(header_.placeId));
    man_->setCurrentIndex(man_->findData(header_.manId));
    contract_->setText(header_.contract);
    remark_->setText(header_.remark);
    paid_->setChecked(header_.paid);
    audited_->setChecked(header_.audited);
    lines_.setLoaded(r.lines);
    showLines();
    setNewBill(false);
    setLocked(header_.audited);
    // Must follow setLocked, because NewBill was registered with addLockedAction and would
    // otherwise follow the lock of an audited receipt.
    action(NewBill)->setEnabled(true);  // a new receipt is always editable
    setHint(QStringLiteral("状态:查阅历史"));
    // Comes last because the snapshot is built from the boxes and the grid; taken earlier, it
    // would hold the previous receipt's values.
    takeSnapshot();
}

// Returns false and leaves the window as it was when the receipt no longer exists.
bool TfrmComeInBill::loadId(qint64 id) {
    const std::optional<Receipt> r = service_.load(id);
    if (!r) return false;
    show(*r);
    return true;
}

// Rebuilds the whole grid from the visible lines, so row r is always visible line r. Every cell
// gets an item, which reportHtml needs because it reads the items without a null check.
void TfrmComeInBill::showLines() {
    const QList<ReceiptLine> shown = lines_.visible();
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const ReceiptLine& l = shown[r];
        const QString name = l.specs.isEmpty() ? l.productName : l.productName + QStringLiteral("  (") + l.specs + u')';
        // The rate is stored as a fraction, so 0.17 is shown as 17.0%.
        const QStringList cells{l.productNo, name, l.unit, money(l.price), QString::number(l.taxRate * 100, 'f', 1) + u'%',
                                QString::number(l.quantity, 'f', 0), l.orderNo, money(l.amount), money(l.tax),
                                money(l.total), l.barcode, QString::number(l.returned, 'f', 0), QStringLiteral("0")};
        for (int c = 0; c < cells.size(); ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TfrmComeInBill::setCurrentRow(int row) { grid_->setCurrentCell(row, 0); }

// Overwrites just the editable fields. The id, stamp and audited flag stay as loaded, since the
// save compares them with the stored receipt. The pay date follows the receipt date, and an empty
// selection becomes 0 or an empty string, which the save refuses.
void TfrmComeInBill::collectHeader() {
    header_.no = number_->text().trimmed();
    header_.date = date_->date();
    header_.payDate = header_.date;
    header_.supplierId = supplier_->currentIndex() >= 0 ? supplier_->currentData().toLongLong() : 0;
    header_.placeId = place_->currentIndex() >= 0 ? place_->currentData().toLongLong() : 0;
    header_.manId = man_->currentIndex() >= 0 ? man_->currentData().toString() : QString();
    header_.contract = contract_->text();
    header_.remark = remark_->text();
}

bool TfrmComeInBill::saveBill() {
    collectHeader();
    const qint64 id = service_.save(header_, lines_, isNewBill());
    // The transaction has ended by now, so this error means the read-back failed, not the save.
    // Reading back brings in the new stamps and read quantities that the next save is measured
    // against, and ends the new-receipt state.
    if (!loadId(id)) throw std::runtime_error("保存后读不到单据");
    Dialogs::information(this, kSystemCaption, QStringLiteral("数据保存完毕!"));
    return true;
}

bool TfrmComeInBill::moveBill(bool next) {
    // A new receipt has no id yet and passes 0, which stands beyond the last one: going back opens
    // the last receipt, going forward finds none.
    const std::optional<qint64> id = service_.neighbour(isNewBill() ? 0 : header_.id, next);
    return id && loadId(*id);
}

void TfrmComeInBill::refreshBill() {
    refreshTypedOrLoaded(number_, [this] { return loadId(header_.id); });
}

void TfrmComeInBill::deleteBill() {
    // An unsaved receipt has nothing stored, so it is dropped without a question.
    if (isNewBill()) {
        resetToNewBill();
        return;
    }
    if (!Dialogs::question(this, kSystemCaption,
                           QStringLiteral("是否确认删除采购开单号为: ") + header_.no + QStringLiteral(" 的记录?")))
        return;
    // If this throws, the reset below is skipped and the receipt stays on screen.
    service_.remove(header_.id);
    resetToNewBill();
}

void TfrmComeInBill::newLine() {
    // A line of its own needs right 100001, checked whole.
    if (!allowed(QString::fromLatin1(kRightReceiptLine))) return;
    TfrmComeInBillInput editor(*ctx_.db, *this, this);
    Dialogs::run(editor);
}

void TfrmComeInBill::editLine() {
    const int row = grid_->currentRow();
    // Covers a grid with no current row, where currentRow gives -1.
    if (row < 0 || row >= lines_.visibleCount()) return;
    TfrmComeInBillInput editor(*ctx_.db, *this, this);
    editor.EditLine(row, lines_.at(row));
    Dialogs::run(editor);
}

void TfrmComeInBill::deleteLine() {
    const int row = grid_->currentRow();
    if (grid_->rowCount() > 0 && row >= 0 && row < lines_.visibleCount() &&
        Dialogs::question(this, kSystemCaption,
                          QStringLiteral("是否确认删除商品 [") + grid_->item(row, 1)->text() + QStringLiteral("] 的记录?")))
        lines_.remove(row);
    showLines();
}

void TfrmComeInBill::AddLine(const ReceiptLine& line) {
    ReceiptLine l = line;
    // Nothing of this line is stored yet, so nothing may count as read: a quantity of 10 books the
    // full 10 to the request line at the save.
    l.quantityRead = 0;
    lines_.add(l);
    showLines();
    grid_->setCurrentCell(grid_->rowCount() - 1, 0);
}

void TfrmComeInBill::UpdateLine(int row, const ReceiptLine& line) {
    if (row < 0 || row >= lines_.visibleCount()) return;
    // Starts from the held line so that its id, stamp, request link and read quantity survive the
    // edit. With 10 read and 12 entered, the save moves the request line by 2.
    ReceiptLine l = lines_.at(row);
    l.productId = line.productId;
    l.productNo = line.productNo;
    l.productName = line.productName;
    l.unit = line.unit;
    l.specs = line.specs;
    l.quantity = line.quantity;
    l.price = line.price;
    l.taxRate = line.taxRate;
    l.barcode = line.barcode;
    // Amount, tax and total must be derived again after the inputs change: 3 at 10.00 with rate
    // 0.17 gives 30.00, 5.10 and 35.10.
    priceLine(l);
    lines_.update(row, l);
    showLines();
}

void TfrmComeInBill::FillBarcode(qint64 product, const QString& code) {
    for (int r = 0; r < lines_.visibleCount(); ++r) {
        ReceiptLine l = lines_.at(r);
        // Every matching line gets the code, not just the first, but lines in state New are passed
        // over. The codes reach the database with the next save.
        if (l.productId != product || l.state == bills::LineState::New) continue;
        l.barcode = code;
        lines_.update(r, l);
    }
    showLines();
}

void TfrmComeInBill::importRequest() {
    if (place_->currentIndex() < 0) throw Refusal(QStringLiteral("请选择先仓库！"));
    if (grid_->rowCount() > 0 &&
        !Dialogs::question(this, kSystemCaption, QStringLiteral("是否要重新引入商品！")))
        return;
    // A requestPicker, when set, replaces the dialog. Cancelling leaves the receipt untouched,
    // because its lines are removed further down.
    const std::optional<InspectionRequest> req =
        requestPicker ? requestPicker(*this) : pickRequest(this, service_.openRequests());
    if (!req) return;
    contract_->setText(req->no);
    while (lines_.visibleCount() > 0) lines_.remove(0);  // saved lines are deleted at the save
    for (const ReceiptLine& l : service_.importRequest(req->id, req->no)) lines_.add(l);
    showLines();
}

void TfrmComeInBill::auditReceipt() {
    if (isNewBill()) throw Refusal(QStringLiteral("请先保存采购单!"));
    // Works on the stored receipt by its id, not on the boxes. The reload then replaces what is
    // shown, picks up the new audit state and locks the window.
    service_.audit(header_.id);
    loadId(header_.id);
    Dialogs::warning(this, kSystemCaption, QStringLiteral("审核完毕！"));
}

void TfrmComeInBill::unauditReceipt() {
    if (isNewBill()) throw Refusal(QStringLiteral("此采购单没有审核！"));
    service_.unaudit(header_.id);
    // Reloading clears the audited mark and with it the lock, so the receipt can be edited again.
    loadId(header_.id);
    Dialogs::warning(this, kSystemCaption, QStringLiteral("销审完毕！"));
}

// Fills the template from the boxes and the grid, so the print shows what is on screen, saved or
// not. An empty result means the template could not be loaded; the user has been told by then, and
// the callers just stop.
QString TfrmComeInBill::reportHtml() {
    grid::ReportTemplate t;
    if (!t.load(receiptTemplatePath(ctx_.home))) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("报表模板文件不存在!"));
        return {};
    }
    grid::ReportData d;
    d.variables[QStringLiteral("supplyName")] = supplier_->currentText();
    d.variables[QStringLiteral("Client")] = supplier_->currentText();
    d.variables[QStringLiteral("ComeInNo")] = number_->text();
    d.variables[QStringLiteral("Caption")] = QStringLiteral("采购入库单");
    d.variables[QStringLiteral("Place")] = place_->currentText();
    d.variables[QStringLiteral("manName")] = man_->currentText();
    d.variables[QStringLiteral("ComeInTime")] = date_->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.variables[QStringLiteral("Remark")] = remark_->text();
    d.variables[QStringLiteral("useName")] = ctx_.account;
    // The column numbers follow the grid's order, with 5 being the quantity as shown, without
    // decimals. Rearranging the columns means changing them here too.
    for (int r = 0; r < grid_->rowCount(); ++r)
        d.records << QMap<QString, QString>{{QStringLiteral("ProductNo"), grid_->item(r, 0)->text()},
                                            {QStringLiteral("ProductName"), grid_->item(r, 1)->text()},
                                            {QStringLiteral("CUnit"), grid_->item(r, 2)->text()},
                                            {QStringLiteral("PNumber"), grid_->item(r, 5)->text()}};
    return t.render(d);
}

// Needs no printer check, as it writes to a file. False means a missing template or a failed
// write.
bool TfrmComeInBill::printToPdf(const QString& path) {
    const QString html = reportHtml();
    return !html.isEmpty() && grid::printReportToPdf(html, path);
}

void TfrmComeInBill::printBill() {
    if (!checkPrinter(this)) return;
    const QString html = reportHtml();
    if (!html.isEmpty()) grid::previewReport(this, html);
}

}  // namespace mes::stores

/*
 * Runs one bill window in two forms, and the receipt_ flag set at construction picks the boxes,
 * columns, store calls and print template. The header lives in the boxes and the lines live in in_
 * (receipt) or out_ (issue), with the grid redrawn from them by showLines. Saving copies the boxes
 * into that bill, hands it to the store and loads the result back through LoadBill. The line
 * dialog reports into the same bill through callbacks. The client type must be settled before the
 * clients are filled, and the destination before the store place.
 */
#include "after_sales_windows.h"

#include "bill_header.h"
#include "dialogs.h"
#include "pickers/picker_store.h"
#include "printer_check.h"
#include "repair_edit_dialog.h"
#include "repair_text.h"
#include "staff/org_store.h"
#include "type_box.h"
#include "users/user_store.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>

namespace mes::repair {

namespace {
// The order must match the receipt branch of cells(), which fills the grid by position: nine
// titles, nine cells.
const QStringList kReceiptColumns{QStringLiteral("机器条码"), QStringLiteral("产品名称"), QStringLiteral("产品型号"),
                                  QStringLiteral("产品类别"), QStringLiteral("厂家型号"), QStringLiteral("返修内容"),
                                  QStringLiteral("备注"),     QStringLiteral("状态"),     QStringLiteral("开箱合格")};
// Follows the issue branch of cells(). The client name comes first here, so every shared column
// sits one place further right than on a receipt: the barcode is column 1, not 0.
const QStringList kIssueColumns{QStringLiteral("客户名称"), QStringLiteral("机器条码"), QStringLiteral("产品名称"),
                                QStringLiteral("产品型号"), QStringLiteral("产品类别"), QStringLiteral("厂家型号"),
                                QStringLiteral("返修内容"), QStringLiteral("备注")};
// Shared by the destination list and the handler that enables the store place, so both compare the
// same text.
const QString kRefund = QStringLiteral("退库");

// The chosen item's own text: an editable name box may show typed text
// that names no item.
QString chosenText(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->itemText(box->currentIndex()); }
}  // namespace

// store_ is built from the member ctx_, not from the ctx argument, which has been moved from by
// then. This relies on ctx_ being declared before store_ in the class.
AfterSalesBillWindow::AfterSalesBillWindow(WindowContext ctx, bool receipt, QWidget* parent)
    : BillWindow(parent), ctx_(std::move(ctx)), receipt_(receipt), store_(*ctx_.db) {
    setWindowTitle(receipt_ ? QStringLiteral("售后维修入库单") : QStringLiteral("售后维修出库单"));
    // Qt deletes the window once it is closed, so a pointer kept by a caller is dangling
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    action(NewLine)->setText(QStringLiteral("新建维修明细记录(Alt+A)"));
    action(EditLine)->setText(QStringLiteral("修改维修明细记录(Alt+E)"));
    action(DeleteLine)->setText(QStringLiteral("删除维修明细记录(Alt+D)"));
    action(PrintBill)->setText(QStringLiteral("打印(Ctrl+P)"));
    // Neither of these two actions is handed to addLockedAction below, unlike the line and refresh
    // actions.
    audit_ = toolBar()->addAction(QStringLiteral("审核"), this, [this] { audit(true); });
    unaudit_ = toolBar()->addAction(QStringLiteral("销审"), this, [this] { audit(false); });
    // An audited bill is read-only: its lines, save and delete stay off until "销审".
    for (Action a : {NewLine, EditLine, DeleteLine, RefreshBill}) addLockedAction(action(a));

    billNo_ = new QLineEdit(this);
    date_ = newDateBox(this);
    client_ = new QComboBox(this);
    clientType_ = new QComboBox(this);
    man_ = new QComboBox(this);
    // The name boxes take a typed name or its pinyin initials (Enter).
    for (QComboBox* b : {client_, man_}) {
        // Must come before nameBoxEnter, which connects to lineEdit(): a box that is not editable
        // has none and returns null.
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
        // An editable box brings its own completer, which would complete item texts by prefix
        // while the user is still typing initials.
        b->setCompleter(nullptr);
    }
    goto_ = new QComboBox(this);
    goto_->addItems({QStringLiteral("退厂"), kRefund});
    remark_ = new QLineEdit(this);
    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const QString& label, QWidget* w) { putLabelled(head, r, c, label, w); };
    put(0, 0, QStringLiteral("单    号："), billNo_);
    put(0, 1, QStringLiteral("客户名称："), client_);
    put(0, 2, receipt_ ? QStringLiteral("到货日期：") : QStringLiteral("发货日期："), date_);
    if (receipt_) {
        willDate_ = newDateBox(this);
        put(1, 0, QStringLiteral("要求完成日期："), willDate_);
        put(1, 1, QStringLiteral("接 收 人："), man_);
        put(1, 2, QStringLiteral("去   向："), goto_);
    } else {
        place_ = new QComboBox(this);
        put(1, 0, QStringLiteral("发 货 人："), man_);
        put(1, 1, QStringLiteral("去    向："), goto_);
        put(1, 2, QStringLiteral("所退仓库："), place_);
        // Only a return to stock names a store place.
        connect(goto_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
            // Any other destination also empties the place, so a place picked earlier is not saved
            // with a bill that goes to the factory.
            place_->setEnabled(t == kRefund);
            if (t != kRefund) place_->setCurrentIndex(-1);
        });
    }
    put(2, 0, QStringLiteral("备    注："), remark_);
    put(2, 1, QStringLiteral("商户类型："), clientType_);
    nameBoxEnter(client_, remark_);
    // Runs after the branch above because willDate_ is created there. The cast gives both arms of
    // the choice one type, as QDateEdit* and QLineEdit* do not convert to each other.
    nameBoxEnter(man_, receipt_ ? static_cast<QWidget*>(willDate_) : remark_);
    connect(clientType_, &QComboBox::currentIndexChanged, this,
            [this] { run(QStringLiteral("数据读取失败！"), [this] { fillClients(); }); });
    if (receipt_) {
        clients_ = toolBar()->addAction(QStringLiteral("查看客户资料..."), this, [this] {
            // With no list item chosen, the viewer opens on client 2, the same fallback saveBill
            // uses.
            if (clientViewer_) clientViewer_(client_->currentIndex() >= 0 ? client_->currentData().toLongLong() : 2);
        });
        clients_->setVisible(false);
    }
    const QStringList& columns = receipt_ ? kReceiptColumns : kIssueColumns;
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(int(columns.size()));
    grid_->setHorizontalHeaderLabels(columns);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setToolTip(QStringLiteral("双击一行编辑"));
    // Goes through the action instead of calling editLine directly: Qt ignores trigger() on an
    // action that was disabled, so a locked bill does not open its lines by double click.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { action(EditLine)->trigger(); });
    auto* header = new bills::BillHeaderPanel(this);
    header->setLayout(head);
    body()->addWidget(header);
    body()->addWidget(grid_, 1);
    // Receipts and issues each have their own right number, so a user can hold one without the
    // other.
    setRightCheck(ctx_.hasRight, receipt_ ? QStringLiteral("508") : QStringLiteral("510"));

    run(QStringLiteral("数据读取失败！"), [this] {
        // The types are read first because fillClients looks at the type box to decide which
        // clients to list.
        clientTypes_ = registers::readCategories(*ctx_.db, registers::clientCategories());
        fillCategoryBox(clientType_, clientTypes_);
        clientType_->setCurrentIndex(clientType_->count() > 0 ? 0 : -1);
        // Called explicitly because the type box signals only when its index changes; if it
        // already stood at 0, the line above would fill nothing.
        fillClients();
        for (const StaffRef& m : staffByName(*ctx_.db, false)) man_->addItem(m.name);
        if (place_) {
            for (const Place& p : storeList(*ctx_.db, StoreOrder::ByPlaceNo)) place_->addItem(p.name);
        }
    });
    // Comes after the lists are filled, since startNewBill picks the first client and the first
    // person from them.
    run(QString(), [this] { resetToNewBill(); });
}

void AfterSalesBillWindow::setClientViewer(std::function<void(qint64 clientId)> viewer) {
    clientViewer_ = std::move(viewer);
    // Only a receipt has this action. An empty function hides it again.
    if (clients_) clients_->setVisible(bool(clientViewer_));
}

void AfterSalesBillWindow::fillClients() {
    // The root type lists every client; another type its own clients and
    // the general client (ID 2).
    const bool all = clientType_->currentIndex() <= 0;
    // Index 0 is the root type, and -1 (no types at all) is treated the same way, so the client
    // list does not depend on types being present.
    const PickList c = all ? partnersOfFlag(*ctx_.db, 0) : clientsOfClass(*ctx_.db, clientType_->currentData().toLongLong());
    // Clearing and refilling would otherwise signal a change of client for the intermediate
    // states.
    const QSignalBlocker quiet(client_);
    client_->clear();
    for (int i = 0; i < c.keys.size(); ++i) client_->addItem(c.texts.at(i), c.keys.at(i));
    // A refill drops the earlier choice and takes the first client, or none when the list is
    // empty.
    client_->setCurrentIndex(client_->count() > 0 ? 0 : -1);
}

// Enter resolves the typed text through selectTyped and moves on to next only if that succeeds;
// otherwise the focus stays so that the user can correct it.
void AfterSalesBillWindow::nameBoxEnter(QComboBox* box, QWidget* next) {
    connect(box->lineEdit(), &QLineEdit::returnPressed, this, [box, next] {
        if (selectTyped(box) && next) next->setFocus();
    });
    // Leaving the box keeps only a name of its list.
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [box] {
        // Text that already equals the chosen item needs no lookup, so passing through an
        // untouched box changes nothing.
        if (box->currentText() == chosenText(box)) return;
        // Unresolved text is put back to the last chosen item. With item A chosen and "zzz" typed,
        // the box shows A again; with nothing chosen it becomes empty.
        if (!selectTyped(box)) box->setEditText(chosenText(box));
    });
}

void AfterSalesBillWindow::showClient(const QString& name) {
    // A bill of a client outside the chosen type shows every client again.
    if (client_->findText(name) < 0 && clientType_->currentIndex() > 0) clientType_->setCurrentIndex(0);
    // Searched again on purpose: switching the type above refills the list through its signal
    // before this line runs, so a name missing a moment ago can now be found.
    client_->setCurrentIndex(client_->findText(name));
    if (client_->currentIndex() < 0) client_->setEditText(QString());
}

// Taken from the bill object, while shownId_ is the position moveBill steps from. On a new bill
// the two differ in origin: shownId_ then comes from store_.startId.
qint64 AfterSalesBillWindow::billId() const { return receipt_ ? in_.id : out_.id; }

QString AfterSalesBillWindow::changedQuestion() const {
    return receipt_ ? QStringLiteral("维修记录通知单发生变化，是否保存？") : QStringLiteral("维修后处理单发生变化，是否保存？");
}

// Both bills are cleared whatever the form, so no line or ID of the previous bill survives into
// the next save.
void AfterSalesBillWindow::startNewBill() {
    in_ = {};
    out_ = {};
    // Gives moveBill a starting point even though no stored bill is shown.
    shownId_ = store_.startId(receipt_);
    billNo_->setText(receipt_ ? store_.nextReceiptNo(ctx_.today()) : store_.nextIssueNo(ctx_.today()));
    date_->setDate(ctx_.today());
    if (willDate_) willDate_->setDate(ctx_.today());
    client_->setCurrentIndex(client_->count() > 0 ? 0 : -1);
    // An issue bill skips this and keeps the person of the bill shown before.
    if (receipt_) man_->setCurrentIndex(man_->count() > 0 ? 0 : -1);
    goto_->setCurrentIndex(0);
    if (place_) place_->setCurrentIndex(-1);
    remark_->clear();
    showLines();
    setHint(QStringLiteral("状态: 新建维修通知单"));
}

// Builds one row's texts in the order of the column lists. The row indexes the bill's lines and
// must be below visibleCount().
QStringList AfterSalesBillWindow::cells(int row) const {
    if (receipt_) {
        const ReceiptLine& l = in_.lines.at(row);
        // Zero is the passing value here: isok == 0 shows the tick, any other number leaves the
        // cell empty.
        return {l.barcode,     l.productName, l.productNo,  l.typeName,         l.clientModel,
                l.reason,      l.remark,      receiptStateText(l.csFlag), l.isok == 0 ? QStringLiteral("√") : QString()};
    }
    const IssueLine& l = out_.lines.at(row);
    return {l.clientName, l.barcode, l.productName, l.productNo, l.typeName, l.clientModel, l.reason, l.remark};
}

// Rebuilds the grid so that grid row r is line r of the bill; editLine and deleteLine rely on this
// when they use the current row as a line index.
void AfterSalesBillWindow::showLines() {
    const int n = receipt_ ? in_.lines.visibleCount() : out_.lines.visibleCount();
    grid_->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const QStringList c = cells(r);
        // The grid owns its items and deletes the one it replaces, so redrawing over old rows does
        // not leak.
        for (int k = 0; k < c.size(); ++k) grid_->setItem(r, k, new QTableWidgetItem(c[k]));
    }
}

bills::BillSnapshot AfterSalesBillWindow::currentSnapshot() const {
    bills::BillSnapshot s;
    // The two name boxes go in by chosen item, as saveBill writes them, so half-typed text does
    // not count as a change.
    s.header = {billNo_->text(), date_->date().toString(Qt::ISODate), chosenText(client_), chosenText(man_),
                goto_->currentText(), remark_->text()};
    if (willDate_) s.header << willDate_->date().toString(Qt::ISODate);
    if (place_) s.header << place_->currentText();
    const int n = receipt_ ? in_.lines.visibleCount() : out_.lines.visibleCount();
    for (int r = 0; r < n; ++r) s.rows << cells(r).mid(0, 7);
    return s;
}

bool AfterSalesBillWindow::saveBill() {
    // 2 is the general client, used when no item of the list is chosen.
    const qint64 clientId = client_->currentIndex() >= 0 ? client_->currentData().toLongLong() : 2;
    qint64 id = 0;
    if (receipt_) {
        in_.no = billNo_->text();
        in_.clientId = clientId;
        in_.billman = chosenText(man_);
        in_.comeDate = date_->date();
        in_.completeDate = willDate_->date();
        in_.remark = remark_->text();
        in_.wgoto = goto_->currentText();
        id = store_.saveReceipt(in_);
    } else {
        out_.no = billNo_->text();
        out_.clientId = clientId;
        out_.billMan = chosenText(man_);
        out_.outDate = date_->date();
        out_.gotoWhere = goto_->currentText();
        out_.place = place_->currentText();
        out_.remark = remark_->text();
        id = store_.saveIssue(out_);
    }
    // Reading the bill back puts the stored ID and values into in_ or out_, so the window goes on
    // with the stored bill and a later save carries its ID.
    LoadBill(id);
    Dialogs::information(this, text::caption, text::saved);
    return true;
}

// Returns false before any box or member is touched when the store has no such bill, so the window
// keeps what it was showing.
bool AfterSalesBillWindow::LoadBill(qint64 id) {
    bool audited = false;
    if (receipt_) {
        std::optional<ReceiptBill> b = store_.loadReceipt(id);
        if (!b) return false;
        in_ = *b;
        billNo_->setText(in_.no);
        showClient(in_.clientName);
        man_->setCurrentIndex(man_->findText(in_.billman));
        // A date box ignores an invalid date and would go on showing the previous bill's date, so
        // today is put in instead.
        date_->setDate(in_.comeDate.isValid() ? in_.comeDate : ctx_.today());
        willDate_->setDate(in_.completeDate.isValid() ? in_.completeDate : ctx_.today());
        goto_->setCurrentIndex(goto_->findText(in_.wgoto));
        remark_->setText(in_.remark);
        audited = in_.audited;
    } else {
        std::optional<IssueBill> b = store_.loadIssue(id);
        if (!b) return false;
        out_ = *b;
        billNo_->setText(out_.no);
        showClient(out_.clientName);
        man_->setCurrentIndex(man_->findText(out_.billMan));
        date_->setDate(out_.outDate.isValid() ? out_.outDate : ctx_.today());
        goto_->setCurrentIndex(goto_->findText(out_.gotoWhere));  // before the place: it clears the place
        place_->setCurrentIndex(place_->findText(out_.place));
        remark_->setText(out_.remark);
        audited = out_.audited;
    }
    shownId_ = id;
    showLines();
    showLoadedBill(audited, QStringLiteral("查阅历史"));
    return true;
}

// False means either that there is no neighbour or that it could not be loaded; shownId_ stays put
// in both cases.
bool AfterSalesBillWindow::moveBill(bool next) {
    const std::optional<qint64> id = store_.neighbour(receipt_, shownId_, next);
    return id && LoadBill(*id);
}

void AfterSalesBillWindow::refreshBill() {
    if (isNewBill()) resetToNewBill();
    else LoadBill(billId());
}

// A new bill has nothing stored, so it is just cleared without a question. A stored one is removed
// by its ID; the number in the box serves only for the wording.
void AfterSalesBillWindow::deleteBill() {
    if (isNewBill()) {
        resetToNewBill();
        return;
    }
    const QString ask = (receipt_ ? QStringLiteral("是否确认删除维修通知单号为: ") : QStringLiteral("是否确认删除维修处理单号为: ")) +
                        billNo_->text() + QStringLiteral(" 的记录?");
    if (!Dialogs::question(this, text::caption, ask)) return;
    if (receipt_) store_.removeReceipt(billId());
    else store_.removeIssue(billId());
    resetToNewBill();
}

bool AfterSalesBillWindow::audit(bool on) {
    if (!allowed(QStringLiteral("11001"))) return false;
    if (isNewBill()) {
        Dialogs::warning(this, text::caption, after_sales_text::nothingToAudit);
        return false;
    }
    // On failure the method leaves here, so the lock below changes only after the store has taken
    // the new state.
    if (!run(QStringLiteral("审核失败！"), [&] { store_.setAudited(receipt_, billId(), on); })) return false;
    Dialogs::information(this, text::caption, on ? after_sales_text::auditDone : after_sales_text::unauditDone);
    setLocked(on);
    return true;
}

// A row of -1 means a new line; otherwise the dialog is preloaded with that line. It is a local
// object, so its handlers must be set before Dialogs::run.
void AfterSalesBillWindow::openLineDialog(int row) {
    TfrmRepairEdit dialog(ctx_, this);
    dialog.SetupMode(TfrmRepairEdit::MachineLine, row, receipt_ ? TfrmRepairEdit::Owner::Receipt : TfrmRepairEdit::Owner::Issue);
    if (receipt_ && row >= 0) dialog.LoadProductLine(in_.lines.at(row));
    if (!receipt_) {
        if (row >= 0) dialog.LoadIssueLine(out_.lines.at(row));
        QList<qint64> onBill;
        // The line being edited is left out so that it does not clash with itself. With comeIds 7,
        // 8, 9 and row 1 the dialog gets 7 and 9; with row -1 it gets all three.
        for (int i = 0; i < out_.lines.visibleCount(); ++i)
            if (i != row) onBill << out_.lines.at(i).comeId;
        dialog.setLinesOnBill(onBill);
    }
    // A negative index adds, any other replaces that line. The void casts let both arms share a
    // type whatever add and update return.
    dialog.onReceiptLine = [this](int index, const ReceiptLine& l) {
        index < 0 ? void(in_.lines.add(l)) : void(in_.lines.update(index, l));
        showLines();
    };
    dialog.onIssueLine = [this](int index, const IssueLine& l) {
        index < 0 ? void(out_.lines.add(l)) : void(out_.lines.update(index, l));
        showLines();
    };
    Dialogs::run(dialog);
}

void AfterSalesBillWindow::newLine() { openLineDialog(-1); }

void AfterSalesBillWindow::editLine() {
    // An empty grid or one without a selection gives -1, which must not reach openLineDialog,
    // where it would mean a new line.
    const int row = grid_->currentRow();
    if (row >= 0 && row < grid_->rowCount()) openLineDialog(row);
}

void AfterSalesBillWindow::deleteLine() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= grid_->rowCount()) return;
    const QString what = grid_->item(row, 1) ? grid_->item(row, 1)->text() : QString();
    if (!Dialogs::question(this, text::caption, QStringLiteral("是否确认删除产品 [") + what + QStringLiteral("] 的记录?")))
        return;
    if (receipt_) in_.lines.remove(row);
    else out_.lines.remove(row);
    showLines();
}

QString AfterSalesBillWindow::templatePath() const {
    return QDir(ctx_.home).filePath(receipt_ ? QStringLiteral("DB/RepairComein.html") : QStringLiteral("DB/Repairout.html"));
}

// Takes the header from the boxes and the lines from the bill object, so unsaved changes are
// printed too. The key names are what the template refers to; renaming one here means changing the
// templates as well.
grid::ReportData AfterSalesBillWindow::reportData() const {
    grid::ReportData d;
    d.variables[QStringLiteral("ClientName")] = chosenText(client_);
    d.variables[QStringLiteral("BillNo")] = billNo_->text();
    d.variables[QStringLiteral("BillDate")] = date_->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.variables[QStringLiteral("Remark")] = remark_->text();
    if (receipt_) {
        d.variables[QStringLiteral("WillDate")] = willDate_->date().toString(QStringLiteral("yyyy-MM-dd"));
        d.variables[QStringLiteral("man")] = chosenText(man_);
    } else {
        d.variables[QStringLiteral("goWhere")] = goto_->currentText();
        d.variables[QStringLiteral("ToPlace")] = place_->currentText();
    }
    const int n = receipt_ ? in_.lines.visibleCount() : out_.lines.visibleCount();
    for (int r = 0; r < n; ++r) {
        QMap<QString, QString> rec;
        if (receipt_) {
            const ReceiptLine& l = in_.lines.at(r);
            rec = {{QStringLiteral("cBarcode"), l.barcode},      {QStringLiteral("ProductName"), l.productName},
                   {QStringLiteral("ProductNo"), l.productNo},   {QStringLiteral("PType"), l.typeName},
                   {QStringLiteral("CModel"), l.clientModel},    {QStringLiteral("ComeReason"), l.reason},
                   {QStringLiteral("Remark"), l.remark},         {QStringLiteral("state"), receiptStateText(l.csFlag)}};
        } else {
            const IssueLine& l = out_.lines.at(r);
            rec = {{QStringLiteral("cBarcode"), l.barcode},    {QStringLiteral("ProductName"), l.productName},
                   {QStringLiteral("ProductNo"), l.productNo}, {QStringLiteral("PType"), l.typeName},
                   {QStringLiteral("CModel"), l.clientModel},  {QStringLiteral("ComeReason"), l.reason},
                   {QStringLiteral("Remark"), l.remark}};
        }
        d.records << rec;
    }
    return d;
}

// The template is read again on each call, so an edited file takes effect at the next print.
// Callers need only test for empty, as the user has already been told.
QString AfterSalesBillWindow::reportHtml() {
    grid::ReportTemplate t;
    if (!t.load(templatePath())) {
        Dialogs::warning(this, text::caption, QStringLiteral("报表模板文件不存在!"));
        return {};
    }
    return t.render(reportData());
}

bool AfterSalesBillWindow::printToPdf(const QString& path) {
    const QString html = reportHtml();
    return !html.isEmpty() && grid::printReportToPdf(html, path);
}

// The printer is checked before rendering, so without one the user gets no message about the
// template. printToPdf skips this check.
void AfterSalesBillWindow::printBill() {
    if (!checkPrinter(this)) return;
    const QString html = reportHtml();
    if (!html.isEmpty()) grid::previewReport(this, html);
}

}  // namespace mes::repair

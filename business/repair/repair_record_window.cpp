/*
 * Drives one bill form for two kinds of repair record, chosen by winFlag_: 0 for production, 1 for
 * after-sales. The working copy is bill_. Its lines change at once through the line dialog's
 * callbacks, while the header boxes reach it through collectHeader when a save, a completion or a
 * scrapping starts. Loading runs the other way: LoadBill replaces bill_ from store_, fills the
 * boxes and redraws the grid. Enter in the barcode and man boxes arrives through eventFilter, and
 * the scans prefill other boxes. startNewBill and LoadBill set shownId_, from which moveBill looks
 * for the neighbouring bill.
 */
#include "repair_record_window.h"

#include "after_sales_store.h"
#include "bill_header.h"
#include "codes/code_store.h"
#include "dialogs.h"
#include "pickers/picker_store.h"
#include "repair_action.h"
#include "repair_edit_dialog.h"
#include "repair_text.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

namespace mes::repair {

namespace {
// The 13 headings match the cells of cellsOf by position alone, so a column added or moved here
// must be added or moved there too. The heading 数量 stands twice: index 8 is the part quantity,
// index 12 the defect quantity.
const QStringList kColumns{QStringLiteral("所在组件"), QStringLiteral("组件条码"), QStringLiteral("维修人"),
                           QStringLiteral("维修日期"), QStringLiteral("元件工位"), QStringLiteral("元件名称"),
                           QStringLiteral("元件条码"), QStringLiteral("型号"),     QStringLiteral("数量"),
                           QStringLiteral("缺陷工位"), QStringLiteral("工艺缺陷"), QStringLiteral("责任归属"),
                           QStringLiteral("数量")};

// Gives the cells of one line in kColumns order. The grid and currentSnapshot both use it, so a
// field left out here is neither shown nor compared when the bill is checked for changes.
QStringList cellsOf(const RepairRecordLine& l) {
    return {l.componentModel, l.componentBarcode, l.repairMan, l.repairDate.toString(QStringLiteral("yyyy-MM-dd")),
            l.partStation,    l.partName,         l.partBarcode, l.partModel, l.partQuantity,
            l.defectStation,  l.defectProcess,    l.responsibility, l.defectQuantity};
}
}  // namespace

// store_ is built from ctx_.db, so ctx_ must stay declared before store_ in the class and its db
// pointer must be set.
RepairRecordWindow::RepairRecordWindow(WindowContext ctx, int winFlag, QWidget* parent)
    : BillWindow(parent), ctx_(std::move(ctx)), winFlag_(winFlag), store_(*ctx_.db, winFlag) {
    const bool production = winFlag_ == 0;
    setWindowTitle(production ? QStringLiteral("生产维修记录") : QStringLiteral("售后维修记录单"));
    // Qt deletes the window when it closes, so it has to be created with new, and a plain pointer
    // to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    if (production) {
        action(NewLine)->setText(QStringLiteral("新建维修明细"));
        action(EditLine)->setText(QStringLiteral("修改维修明细"));
        action(DeleteLine)->setText(QStringLiteral("删除维修明细"));
        // The production bill is saved by closing the repair (or the save question).
        action(SaveBill)->setVisible(false);
    } else {
        action(NewBill)->setText(QStringLiteral("新建维修记录单"));
        action(SaveBill)->setText(QStringLiteral("确认维修记录单"));
        action(RefreshBill)->setText(QStringLiteral("刷新维修记录单"));
        action(DeleteBill)->setText(QStringLiteral("删除维修记录"));
        action(NewLine)->setText(QStringLiteral("新建维修记录明细"));
        action(EditLine)->setText(QStringLiteral("修改维修记录明细"));
        action(DeleteLine)->setText(QStringLiteral("删除维修记录明细"));
    }
    action(PrintBill)->setVisible(false);
    // The repair record windows name no keys but "向前(F3)" and "向后(F4)":
    // the other bill windows' keys are not theirs.
    for (Action a : {NewBill, SaveBill, RefreshBill, NewLine, EditLine, DeleteLine, PrintBill})
        action(a)->setShortcut(QKeySequence());
    replace_ = toolBar()->addAction(production ? QStringLiteral("条码替换") : QStringLiteral("元件替换条码"), this,
                                    [this] { replaceCode(); });

    billNo_ = new QLineEdit(this);
    date_ = newDateBox(this);
    barcode_ = new QLineEdit(this);
    model_ = new QComboBox(this);
    man_ = new QLineEdit(this);
    reason_ = new QComboBox(this);
    reason_->setEditable(true);
    remark_ = new QLineEdit(this);
    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const QString& label, QWidget* w) { putLabelled(head, r, c, label, w); };
    put(0, 0, QStringLiteral("单    号："), billNo_);
    put(0, 1, QStringLiteral("日    期："), date_);
    put(0, 2, production ? QStringLiteral("条    码：") : QStringLiteral("机器条码："), barcode_);
    put(1, 0, production ? QStringLiteral("产品编号：") : QStringLiteral("产品型号："), model_);
    put(1, 1, QStringLiteral("维 修 人："), man_);
    put(1, 2, production ? QStringLiteral("描    述：") : QStringLiteral("不合格现象："), reason_);
    put(2, 0, QStringLiteral("备    注："), remark_);
    // Each kind creates its own extra widgets: done_ and scrap_ for production, kind_ and client_
    // for after-sales. The other pair stays null, and so do the accessors that return it.
    if (production) {
        done_ = new QPushButton(QStringLiteral("维修完成"), this);
        scrap_ = new QPushButton(QStringLiteral("产品报废"), this);
        connect(done_, &QPushButton::clicked, this, [this] { repairDone(); });
        connect(scrap_, &QPushButton::clicked, this, [this] { scrapProduct(); });
        head->addWidget(done_, 2, 3);
        head->addWidget(scrap_, 2, 5);
    } else {
        kind_ = new QComboBox(this);
        kind_->addItems({QStringLiteral("内修"), QStringLiteral("外修")});
        client_ = new QComboBox(this);
        client_->setEditable(true);
        put(2, 1, QStringLiteral("维修类别："), kind_);
        put(2, 2, QStringLiteral("客户名称："), client_);
    }
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(int(kColumns.size()));
    grid_->setHorizontalHeaderLabels(kColumns);
    // Column 2 is the repair man. It is hidden rather than left out, so the cells of cellsOf keep
    // their positions, and a changed repair man still counts in the snapshot.
    grid_->setColumnHidden(2, true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setToolTip(QStringLiteral("双击一行编辑"));
    // Going through the action instead of calling editLine directly makes a double click follow
    // the same path as the toolbar. An action switched off with setEnabled(false) ignores the
    // trigger.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { action(EditLine)->trigger(); });
    auto* header = new bills::BillHeaderPanel(this);
    header->setLayout(head);
    body()->addWidget(header);
    body()->addWidget(grid_, 1);
    // eventFilter tells these three boxes apart by pointer. A further box that should react to
    // Enter needs both the filter here and a branch there.
    for (QLineEdit* e : {billNo_, barcode_, man_}) e->installEventFilter(this);
    setRightCheck(ctx_.hasRight, production ? QStringLiteral("507") : QStringLiteral("509"));

    // The lists come first because startNewBill selects entries in them: on empty combo boxes the
    // after-sales window would start without a model and a client.
    fillLists();
    run(QString(), [this] { resetToNewBill(); });
}

// Fills the choices from the database. The production window gets models only and its reason box
// is left empty for typing or the scan, while after-sales also gets the reason texts and the
// clients, with each partner's key as item data.
void RepairRecordWindow::fillLists() {
    run(QStringLiteral("数据读取失败！"), [this] {
        model_->clear();
        for (const CodeProduct& p : repairModels(*ctx_.db, winFlag_ == 0)) model_->addItem(p.number, p.id);
        reason_->clear();
        if (winFlag_ == 1) {
            reason_->addItems(codeTexts(*ctx_.db, 12));
            client_->clear();
            const PickList k = partnersOfFlag(*ctx_.db, 0);
            for (int i = 0; i < k.keys.size(); ++i) client_->addItem(k.texts.at(i), k.keys.at(i));
        }
    });
}

// Empties bill_ and all boxes for a bill that is not stored yet. The number from nextBillNo is a
// proposal, and the box is made writable again because LoadBill locks it in the production window.
void RepairRecordWindow::startNewBill() {
    bill_ = {};
    // "向前" from a new bill shows the newest bill of this kind.
    shownId_ = store_.startId();
    bill_.header.billNo = store_.nextBillNo(ctx_.today());
    billNo_->setText(bill_.header.billNo);
    billNo_->setReadOnly(false);
    barcode_->clear();
    date_->setDate(ctx_.today());
    // Production starts without a model, since the barcode scan sets it. After-sales preselects
    // the first model, or none (-1) when the list is empty.
    model_->setCurrentIndex(winFlag_ == 0 || model_->count() == 0 ? -1 : 0);
    man_->clear();
    reason_->setCurrentIndex(-1);
    reason_->setEditText(QString());
    remark_->clear();
    // Both pointers are null in the production window.
    if (kind_) kind_->setCurrentIndex(0);
    if (client_) client_->setCurrentIndex(client_->count() > 0 ? 0 : -1);
    showLines();
    setHint(winFlag_ == 0 ? QStringLiteral("状态：新建维修记录单") : QStringLiteral("状态: 新建维修记录单"));
    barcode_->setFocus();
}

// Copies the boxes into bill_.header and has to run before the header is handed to the store, as
// typing alone does not change bill_. The man box has two meanings: reMan in production and
// workPlace in after-sales, and LoadBill reads them back the same way.
void RepairRecordWindow::collectHeader() {
    RepairRecordHeader& h = bill_.header;
    h.billNo = billNo_->text().trimmed();
    h.barcode = barcode_->text().trimmed();
    h.date = date_->date();
    h.remark = remark_->text();
    if (winFlag_ == 0) {
        h.reMan = man_->text().trimmed();
        h.reason = reason_->currentText();
    } else {
        h.workPlace = man_->text().trimmed();
        h.repairType = kind_->currentText();
        h.clientName = client_->currentText();
    }
}

// Takes the header from the boxes, because bill_.header lags behind them until collectHeader runs,
// and the lines from bill_, which the line dialog changes directly.
bills::BillSnapshot RepairRecordWindow::currentSnapshot() const {
    bills::BillSnapshot s;
    s.header = {billNo_->text(), barcode_->text(), date_->date().toString(Qt::ISODate), model_->currentText(),
                man_->text(), reason_->currentText(), remark_->text()};
    if (kind_) s.header << kind_->currentText() << client_->currentText();
    for (const RepairRecordLine& l : bill_.lines.visible()) s.rows << cellsOf(l);
    return s;
}

QString RepairRecordWindow::changedQuestion() const { return text::askChanged; }

// Loads the bill again under the id the store returned, so the form and shownId_ now refer to the
// stored record.
bool RepairRecordWindow::saveBill() {
    collectHeader();
    const qint64 id = store_.save(bill_);
    LoadBill(id);
    Dialogs::information(this, text::caption, text::saved);
    return true;
}

// The button calls this directly, so the lock and right 507 are checked here. Without a hasRight
// function in the context the right is not checked. If the store fails, the form keeps its
// contents and the result is false; after success the window turns to a new bill.
bool RepairRecordWindow::repairDone() {
    if (isLocked() || (ctx_.hasRight && !allowed(QStringLiteral("507")))) return false;
    collectHeader();
    if (!run(saveFailedText(), [this] { store_.repairDone(bill_); })) return false;
    Dialogs::information(this, text::caption, text::saved);
    run(QString(), [this] { resetToNewBill(); });
    return true;
}

// Checks lock and right as repairDone does, then the remark, then the barcode, and asks last, so
// the user is not asked about a bill that would be turned down anyway. Answering no returns false
// and leaves the form as it is.
bool RepairRecordWindow::scrapProduct() {
    if (isLocked() || (ctx_.hasRight && !allowed(QStringLiteral("507")))) return false;
    collectHeader();
    // The cheap checks before the question; the store checks everything again.
    if (bill_.header.remark.trimmed().isEmpty()) {
        Dialogs::warning(this, text::caption, text::remarkEmpty);
        return false;
    }
    if (bill_.header.barcode.isEmpty()) {
        Dialogs::warning(this, text::caption, text::scanFirst);
        return false;
    }
    if (!Dialogs::question(this, text::caption, text::askScrap)) return false;
    if (!run(saveFailedText(), [this] { store_.scrap(bill_); })) return false;
    Dialogs::information(this, text::caption, text::saved);
    run(QString(), [this] { resetToNewBill(); });
    return true;
}

// Nothing is touched until the store has found the bill, so a false result leaves the shown bill
// and shownId_ as they were.
bool RepairRecordWindow::LoadBill(qint64 id) {
    std::optional<RepairRecordBill> b = store_.load(id);
    if (!b) return false;
    bill_ = *b;
    shownId_ = id;
    billNo_->setText(bill_.header.billNo);
    billNo_->setReadOnly(winFlag_ == 0);
    barcode_->setText(bill_.header.barcode);
    // A product that is not in the list gives findText -1, which leaves the model box without a
    // selection.
    model_->setCurrentIndex(model_->findText(b->productNo));
    // A record without a valid date shows today, and collectHeader would then take that date over
    // at the next save.
    date_->setDate(bill_.header.date.isValid() ? bill_.header.date : ctx_.today());
    remark_->setText(bill_.header.remark);
    if (winFlag_ == 0) {
        man_->setText(bill_.header.reMan);
        reason_->setEditText(bill_.header.reason);
    } else {
        man_->setText(bill_.header.workPlace);
        kind_->setCurrentIndex(kind_->findText(bill_.header.repairType.trimmed()));
        client_->setEditText(bill_.header.clientName);
    }
    showLines();
    showLoadedBill(false, QStringLiteral("状态：查阅历史"));
    return true;
}

// Without a neighbour the result is false and nothing changes. shownId_ moves on inside LoadBill,
// so only a bill that really loaded becomes the next starting point.
bool RepairRecordWindow::moveBill(bool next) {
    const std::optional<qint64> id = store_.neighbour(shownId_, next);
    return id && LoadBill(*id);
}

// On a new bill there is nothing to read again, so the form is emptied but the typed number
// survives. The second snapshot is needed because the number is put back after the reset;
// otherwise it would look like an unsaved change.
void RepairRecordWindow::refreshBill() {
    if (isNewBill()) {
        const QString typed = billNo_->text();
        resetToNewBill();
        billNo_->setText(typed);
        takeSnapshot();
        return;
    }
    LoadBill(bill_.header.id);
}

// A new bill has no stored record, so it is just cleared, without a question. A stored one is
// removed by its id after the question, and the form then starts a new bill.
void RepairRecordWindow::deleteBill() {
    if (isNewBill()) {
        resetToNewBill();
        return;
    }
    const QString ask = (winFlag_ == 0 ? QStringLiteral("是否确认删除维修处理单号为: ")
                                       : QStringLiteral("是否确认删除维修记录单号为: ")) +
                        bill_.header.billNo + QStringLiteral(" 的记录?");
    if (!Dialogs::question(this, text::caption, ask)) return;
    store_.remove(bill_.header.id);
    resetToNewBill();
}

// Redraws the whole grid. Row r is index r of the visible lines, and editLine and deleteLine rely
// on that when they pass the current row to bill_.lines, so the grid must not be sorted on its
// own.
void RepairRecordWindow::showLines() {
    const QList<RepairRecordLine> lines = bill_.lines.visible();
    grid_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = cellsOf(lines[r]);
        // The table owns the items and deletes the one it replaces.
        for (int c = 0; c < cells.size(); ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void RepairRecordWindow::AddLine(const RepairRecordLine& line) {
    bill_.lines.add(line);
    showLines();
}

void RepairRecordWindow::UpdateLine(int index, const RepairRecordLine& line) {
    bill_.lines.update(index, line);
    showLines();
}

// Index -1 marks a new line. The dialog passes the index to the callback, which sends a negative
// one to AddLine and others to UpdateLine. The callback must be set before the dialog runs.
void RepairRecordWindow::newLine() {
    TfrmRepairEdit dialog(ctx_, this);
    dialog.SetupMode(TfrmRepairEdit::RecordLine, -1, TfrmRepairEdit::Owner::Record);
    dialog.onRecordLine = [this](int index, const RepairRecordLine& l) { index < 0 ? AddLine(l) : UpdateLine(index, l); };
    Dialogs::run(dialog);
}

void RepairRecordWindow::editLine() {
    const int row = grid_->currentRow();
    // currentRow is -1 when no row is current.
    if (row < 0 || row >= bill_.lines.visibleCount()) return;
    TfrmRepairEdit dialog(ctx_, this);
    dialog.SetupMode(TfrmRepairEdit::RecordLine, row, TfrmRepairEdit::Owner::Record);
    dialog.LoadRecordLine(bill_.lines.at(row));
    dialog.onRecordLine = [this](int index, const RepairRecordLine& l) { index < 0 ? AddLine(l) : UpdateLine(index, l); };
    Dialogs::run(dialog);
}

// Changes the lines in bill_ and the grid; the store is not called here, so the deletion reaches
// the database with a later save.
void RepairRecordWindow::deleteLine() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= bill_.lines.visibleCount()) return;
    if (!Dialogs::question(this, text::caption, QStringLiteral("是否确认删除组件 [") + bill_.lines.at(row).componentBarcode +
                                                    QStringLiteral("] 的维修记录?")))
        return;
    bill_.lines.remove(row);
    showLines();
}

void RepairRecordWindow::replaceCode() {
    TfrmRepairEdit::openReplacement(ctx_, TfrmRepairEdit::ReplaceInside, this);
}

// After-sales looks up the received machine and fills model, reason and client; production asks
// the store for the product and fills model and defect. An empty box does nothing.
void RepairRecordWindow::scanBarcode() {
    const QString code = barcode_->text().trimmed();
    if (code.isEmpty()) return;
    if (winFlag_ == 1) {
        std::optional<ReceivedMachine> m;
        std::optional<RepairRefusal> refused;
        if (!runRepairAction(this, QStringLiteral("数据读取失败！"),
                             [&] { m = AfterSalesStore(*ctx_.db).receivedMachine(code); }, &refused)) {
            // After another kind of failure, such as a failed read, the code stays in the box and
            // can be tried again with Enter.
            if (refused) barcode_->clear();  // a retired code
            return;
        }
        if (!m) {
            Dialogs::warning(this, text::caption, text::scanNotOnReceipt);
            barcode_->clear();
        } else {
            model_->setCurrentIndex(model_->findText(m->productNo));
            reason_->setEditText(m->reason);
            client_->setCurrentIndex(client_->findText(m->clientName));
        }
        man_->setFocus();
        return;
    }
    std::optional<ProductScan> scan;
    std::optional<RepairRefusal> refused;
    // The inner catch keeps a copy of the refusal and throws it on, so run still handles the error
    // while the code below can tell a refused barcode from another failure.
    run(QString(), [&] {
        try {
            scan = store_.scanProduct(code);
        } catch (const RepairRefusal& r) {
            refused = r;
            throw;
        }
    });
    if (refused) {
        barcode_->clear();
        return;
    }
    // Empty here means a failure that was not a refusal; the code stays in the box for another
    // try.
    if (!scan) return;
    model_->setCurrentIndex(model_->findText(scan->productNo));
    if (!scan->waiting) {
        // Not waiting for repair: nothing to close for it here.
        Dialogs::warning(this, text::caption, text::notForRepair + scan->latestToWork);
        barcode_->clear();
        return;
    }
    reason_->setEditText(scan->defect);
    // The logged-in account is only a default and does not replace a name already entered.
    if (man_->text().trimmed().isEmpty()) man_->setText(ctx_.account);
    remark_->setFocus();
}

// Replaces the badge in the box by the man's name. A failed lookup keeps the text and moves on, so
// a database error does not hold up the entry, while an unknown badge clears the box and keeps the
// focus there.
void RepairRecordWindow::scanMan() {
    const QString badge = man_->text().trimmed();
    if (badge.isEmpty()) return;
    std::optional<QString> name;
    if (!run(QStringLiteral("数据读取失败！"), [&] { name = store_.manByBadge(badge); })) {
        focusNextChild();
        return;
    }
    if (!name) {
        Dialogs::warning(this, QString(), text::noSuchMan);
        man_->clear();
        return;
    }
    man_->setText(*name);
    focusNextChild();
}

// Handles Enter from the main keys and the keypad in the three boxes; other events and objects go
// to the base class. Returning true ends the key press here, so the box itself does not see it.
bool RepairRecordWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return BillWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return BillWindow::eventFilter(watched, event);
    if (watched == barcode_) {
        scanBarcode();
    } else if (watched == man_) {
        scanMan();
    } else if (watched == billNo_) {
        // Only a new bill is checked for a number in use, as a stored bill would find its own. If
        // the lookup fails, taken stays false and the focus moves on.
        bool taken = false;
        if (isNewBill()) run(QString(), [&] { taken = store_.billNoTaken(billNo_->text()); });
        if (taken) Dialogs::warning(this, text::caption, text::billNoExists);
        else focusNextChild();
    } else {
        return BillWindow::eventFilter(watched, event);
    }
    return true;
}

}  // namespace mes::repair

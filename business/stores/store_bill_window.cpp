/*
 * Runs the purchase-in and sales-out bill windows as one class, with the bill kind deciding
 * columns, fields, rights and checks. The header widgets are collected into header_ only when
 * saving, while grid rows are redrawn from lines_ after each line change, with totals_ kept in
 * step. Loading, moving, saving and label counting end in show(), which refills the window, sets
 * the lock and takes the snapshot that later edits are compared with. An ERP take-over fills an
 * in-bill's lines directly, but for an out-bill it only supplies the list that scanned totals must
 * match before a save.
 */
#include "store_bill_window.h"

#include "action.h"
#include "bill_header.h"
#include "dialogs.h"
#include "fun_com.h"
#include "pickers/picker_store.h"
#include "printer_check.h"
#include "staff/org_store.h"
#include "store_codes.h"
#include "store_input_dialog.h"
#include "tec_print_barcode.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>

#include <limits>
#include <stdexcept>

namespace mes::stores {

namespace {

// Formats with a currency sign and two decimals, so 12.5 becomes "￥12.50". The result is display
// text and is not parsed back here.
QString money(double v) { return QStringLiteral("￥") + QString::number(v, 'f', 2); }

QStringList inHeaders() {
    return {QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("单位"), QStringLiteral("规格"),
            QStringLiteral("条码或批次"), QStringLiteral("数量"), QStringLiteral("相同签数")};
}
// The order is a contract: showLines fills cells by position, buildGrid hides column 7, and
// reportData maps columns to template fields by index. Moving a heading means changing all three.
QStringList outHeaders() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("规格"),
            QStringLiteral("条码"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额")};
}

}  // namespace

QString storeBillTemplatePath(const QString& home) { return QDir(home).filePath(QStringLiteral("DB/StoreBill.html")); }

// The context is moved into ctx_ first and repo_ is then built from ctx_.db, which relies on ctx_
// being declared before repo_. The lists are filled before the first new bill because startNewBill
// looks up its default partner in them.
StoreBillWindow::StoreBillWindow(BillKind kind, WindowContext context, QWidget* parent)
    : BillWindow(parent), kind_(kind), ctx_(std::move(context)), repo_(*ctx_.db, kind) {
    setWindowTitle(kind_ == BillKind::In ? QStringLiteral("采购入库单") : QStringLiteral("销售出库单"));
    buildHeader();
    buildGrid();
    if (kind_ == BillKind::In) {
        erpImport_ = toolBar()->addAction(QStringLiteral("从ERP导入入库单"));
        batchLabels_ = toolBar()->addAction(QStringLiteral("打印原料批次条码"));
        connect(batchLabels_, &QAction::triggered, this, [this] { run(QString(), [this] { printBatchLabels(); }); });
        addLockedAction(erpImport_);  // a printed bill is not taken over again
    } else {
        erpImport_ = toolBar()->addAction(QStringLiteral("从ERP导入出库单"));
    }
    connect(erpImport_, &QAction::triggered, this, [this] {
        // Lock and right are tested again on each click, whatever the state of the button. The
        // out-bill's import action is not registered as a locked action, so for it this test is
        // the one made here.
        if (isLocked() || !allowed(kind_ == BillKind::In ? QStringLiteral("604") : QStringLiteral("605"))) return;
        run(QString(), [this] {
            // The current bill is offered for saving before the ERP bill is chosen, because a
            // successful take-over replaces everything in the window. A refusal here leaves the
            // bill as it is.
            if (!askSave()) return;
            const ErpStoreBill b = erpSource ? erpSource(*this)
                                             : chooseErpStoreBill(this, QDir(ctx_.home).filePath(QStringLiteral("Config.ini")),
                                                                  kind_ == BillKind::Out);
            if (b.found) importErpBill(b);
        });
    });
    setRightCheck(ctx_.hasRight, kind_ == BillKind::In ? QStringLiteral("604") : QStringLiteral("605"));
    fillLists();
    newBillCommand();
}

void StoreBillWindow::buildHeader() {
    auto* panel = new bills::BillHeaderPanel(this);
    auto* outer = new QVBoxLayout(panel);
    outer->addWidget(
        newTitle(kind_ == BillKind::In ? QStringLiteral("采 购 入 库 单") : QStringLiteral("销 售 出 库 单"), panel));
    auto* row = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    client_ = new QComboBox(panel);
    billType_ = new QLineEdit(panel);
    place_ = new QLineEdit(panel);
    number_ = new QLineEdit(panel);
    date_ = newDateBox(panel);
    printCount_ = new QLabel(QStringLiteral("0"), panel);
    man_ = new QComboBox(panel);
    inOutType_ = new QComboBox(panel);
    contract_ = new QLineEdit(panel);
    // These two boxes are never laid out or shown, but they stay in use: show() fills them,
    // collectHeader stores their text and the snapshot and report read them.
    man_->hide();
    inOutType_->hide();
    const bool in = kind_ == BillKind::In;
    left->addRow(in ? QStringLiteral("往来单位：") : QStringLiteral("往来单位:"), client_);
    left->addRow(in ? QStringLiteral("票据类型：") : QStringLiteral("票据类型:"), billType_);
    left->addRow(in ? QStringLiteral("仓    库：") : QStringLiteral("仓    库:"), place_);
    right->addRow(in ? QStringLiteral("入库单号:") : QStringLiteral("出库单号:"), number_);
    right->addRow(in ? QStringLiteral("入库日期:") : QStringLiteral("出库日期:"), date_);
    if (in)
        right->addRow(QStringLiteral("打印次数: "), printCount_);
    else
        right->addRow(QStringLiteral("合同号:"), contract_);
    // Both widgets exist for both kinds so that startNewBill and show() can set them without
    // asking the kind. The one that got no form row is hidden, since it would otherwise float in
    // the panel's corner.
    if (in) contract_->hide();
    if (!in) printCount_->hide();
    row->addLayout(left);
    row->addLayout(right);
    outer->addLayout(row);
    body()->addWidget(panel);
}

void StoreBillWindow::buildGrid() {
    grid_ = new QTableWidget(this);
    grid_->setToolTip(QStringLiteral("双击一行编辑"));
    const QStringList headers = kind_ == BillKind::In ? inHeaders() : outHeaders();
    grid_->setColumnCount(headers.size());
    grid_->setHorizontalHeaderLabels(headers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The amount column is hidden but still filled, so the snapshot and the report keep reading it
    // at index 7.
    if (kind_ == BillKind::Out) grid_->setColumnHidden(7, true);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { action(EditLine)->trigger(); });
    // Only out-bills get the ERP list beside the grid. For in-bills erpList_ stays null, which
    // takeErpLines tests before filling it.
    if (kind_ == BillKind::Out) {
        erpList_ = new QTableWidget(0, 3, this);
        erpList_->setHorizontalHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量")});
        erpList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        erpList_->setToolTip(QStringLiteral(" ERP出库单明细"));
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->addWidget(grid_);
        split->addWidget(erpList_);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 1);
        body()->addWidget(split, 1);
    } else {
        body()->addWidget(grid_, 1);
    }
}

// Each entry carries its key as item data, which is how show() and importErpBill find a partner.
// The staff and type boxes begin with an empty entry, so index 0 means "none" there; the partner
// box has no such entry and uses index -1 instead.
void StoreBillWindow::fillLists() {
    const PickList clients = partnersById(*ctx_.db);
    for (int i = 0; i < clients.keys.size(); ++i) client_->addItem(clients.texts.at(i), clients.keys.at(i));
    man_->addItem(QString());
    for (const StaffRef& m : staffByName(*ctx_.db, false)) man_->addItem(m.name, m.id);
    const PickList kinds = repo_.inOutTypes();
    inOutType_->addItem(QString());
    for (int i = 0; i < kinds.keys.size(); ++i) inOutType_->addItem(kinds.texts.at(i), kinds.keys.at(i));
}

QString StoreBillWindow::kindText() const {
    return kind_ == BillKind::In ? QStringLiteral("入库单") : QStringLiteral("出库单");
}

// The snapshot is made of the displayed texts, not of header_ and lines_, so edits not yet
// collected count as changes too. A cell without an item is taken as empty text.
bills::BillSnapshot StoreBillWindow::currentSnapshot() const {
    bills::BillSnapshot s;
    s.header << client_->currentText() << number_->text() << date_->date().toString(Qt::ISODate) << place_->text()
             << man_->currentText() << billType_->text() << contract_->text();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid_->columnCount(); ++c) cells << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
        s.rows << cells;
    }
    return s;
}

QString StoreBillWindow::changedQuestion() const { return kindText() + QStringLiteral("发生变化，是否保存？"); }

void StoreBillWindow::startNewBill() {
    header_ = StoreHeader{};
    header_.date = ctx_.today();
    date_->setDate(header_.date);
    // The proposed number is remembered apart from the number box. saveBill hands both to the
    // store, which can thus tell a number left as proposed from one the user typed.
    proposal_ = repo_.proposeBillNo(header_.date);
    number_->setText(proposal_);
    number_->setReadOnly(false);
    place_->clear();
    place_->setReadOnly(false);
    billType_->clear();
    contract_->clear();
    // An in-bill opens on the default supplier (ID 1), an out-bill on the
    // default client (ID 2); the first partner when that one is gone.
    const int partner = client_->findData(qint64(kind_ == BillKind::In ? 1 : 2));
    client_->setCurrentIndex(partner >= 0 ? partner : (client_->count() > 0 ? 0 : -1));
    man_->setCurrentIndex(0);
    inOutType_->setCurrentIndex(0);
    printCount_->setText(QStringLiteral("0"));
    lines_.clear();
    totals_.clear();
    // ERP lines belong to the bill that took them over: a new bill (or a
    // take-over that failed) delivers no ERP bill until one is taken over.
    takeErpLines(QString(), {});
    showLines();
    setHint(QStringLiteral("状态: 新建单据"));
}

// The order matters: the lock is set before showLines, which reads it to decide whether label
// counts can be typed, and the snapshot comes last so that filling the fields is not taken for an
// edit. An in-bill with print count 1 opens locked; an out-bill with the same count does not.
void StoreBillWindow::show(const StoreBill& bill) {
    header_ = bill.header;
    number_->setText(header_.billNo);
    // A bill that took over an ERP bill keeps its number: the ERP knows it by it.
    number_->setReadOnly(!header_.erpSerial.isEmpty());
    date_->setDate(header_.date.isValid() ? header_.date : ctx_.today());
    place_->setText(header_.place);
    billType_->setText(header_.billType);
    client_->setCurrentIndex(client_->findData(header_.clientId));
    // findText gives -1 for a text that is not in the list; max turns that into 0, the empty
    // entry.
    man_->setCurrentIndex(std::max(0, man_->findText(header_.man)));
    inOutType_->setCurrentIndex(std::max(0, inOutType_->findText(header_.inOutType)));
    printCount_->setText(QString::number(header_.printCount));
    lines_.setLoaded(bill.lines);
    // Totals are rebuilt from the loaded lines, so nothing scanned for the previous bill remains
    // in them.
    totals_.clear();
    for (const StoreLine& l : bill.lines) totals_.add(l);
    setNewBill(false);
    setLocked(kind_ == BillKind::In && header_.printCount > 0);
    showLines();
    setHint(QString());
    takeSnapshot();
}

bool StoreBillWindow::loadWholeNo(qint64 wholeNo) {
    const std::optional<StoreBill> b = repo_.loadByWholeNo(wholeNo);
    // When the bill is not found the window keeps what it was showing; callers only learn it from
    // the result.
    if (!b) return false;
    show(*b);
    return true;
}

bool StoreBillWindow::LoadBill(const QString& billNo) {
    bool found = false;
    run(QString(), [&] {
        const std::optional<StoreBill> b = repo_.loadByBillNo(billNo);
        if (!b) return;
        show(*b);
        // Set only after show() has finished, so a load that breaks off on the way is reported as
        // not found.
        found = true;
    });
    return found;
}

// Rebuilds the whole grid from the visible lines. Grid row r is therefore line r of lines_, and
// editLine, deleteLine and postLabelCounts depend on that match, so the grid must not be sorted or
// filtered on its own.
void StoreBillWindow::showLines() {
    filling_ = true;
    const QList<StoreLine> shown = lines_.visible();
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const StoreLine& l = shown[r];
        // The first five cells are common to both kinds; the rest follow the kind's headings. For
        // an out-line with price 3.5 and amount 7.4 the cells read "￥3.50" and "7", so the grid
        // text is less exact than the line itself.
        QStringList cells{l.productNo, l.productName, l.unit, l.specs, l.barcode};
        if (kind_ == BillKind::In)
            cells << QString::number(l.quantity, 'f', 2) << QString::number(l.labelCount);
        else
            cells << money(l.price) << numberText(l.quantity) << QString::number(l.amount, 'f', 0);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // 相同签数 is typed in the grid, unless the bill is locked.
            const bool editable = kind_ == BillKind::In && c == 6 && !isLocked();
            if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    }
    filling_ = false;
}

void StoreBillWindow::setCurrentRow(int row) { grid_->setCurrentCell(row, 0); }

// Brings the label counts typed in the grid into lines_, as nothing else here copies them. Zero is
// accepted; empty text, non-numbers, negatives and values above kMaxLabelCount are refused. Rows
// are numbered from 1 in the message, so bad text at r = 2 is reported as row 3. Rows before the
// bad one have already been posted by then.
void StoreBillWindow::postLabelCounts() {
    if (kind_ != BillKind::In) return;
    // Text still being typed lives in the cell editor, not in the item. Taking the focus away
    // makes the editor hand it over before the items are read below.
    if (QWidget* editor = grid_->focusWidget(); editor && editor != grid_) grid_->setFocus();  // closes an open edit
    for (int r = 0; r < lines_.visibleCount(); ++r) {
        const QString text = grid_->item(r, 6) ? grid_->item(r, 6)->text().trimmed() : QString();
        bool ok = false;
        const int count = text.toInt(&ok);
        if (!ok || count < 0)
            throw Refusal(QStringLiteral("第%1行的相同签数不是有效的整数!").arg(r + 1));
        if (count > kMaxLabelCount)
            throw Refusal(QStringLiteral("第%1行的相同签数不能超过%2!").arg(r + 1).arg(kMaxLabelCount));
        if (count != lines_.at(r).labelCount) {
            StoreLine l = lines_.at(r);
            l.labelCount = count;
            lines_.update(r, l);
        }
    }
}

// Overwrites only what the user can edit or choose. The internal number, print count and ERP
// serial in header_ stay as loaded or taken over, and saving depends on them. No chosen partner is
// stored as id 0.
void StoreBillWindow::collectHeader() {
    header_.billNo = number_->text().trimmed();
    header_.date = date_->date();
    header_.place = place_->text().trimmed();
    header_.billType = billType_->text().trimmed();
    header_.clientId = client_->currentIndex() >= 0 ? client_->currentData().toLongLong() : 0;
    header_.man = man_->currentText();
    header_.inOutType = inOutType_->currentText();
}

// Typed counts and header fields are collected first, then an out-bill is checked, and only then
// is the store called, so a refusal up to that point leaves the stored bill untouched. Afterwards
// the bill is loaded again, which shows what was really stored and turns a new bill into a loaded
// one.
bool StoreBillWindow::saveBill() {
    postLabelCounts();
    collectHeader();
    // An out-bill delivers an ERP bill: what was scanned must match it, at
    // the first save and at every later one (the store checks the bill's
    // stored lines again). Bills saved before bills kept their ERP bill have
    // none to match.
    QList<StoreLine> erp;
    // A loaded out-bill without an ERP serial skips the check and passes an empty ERP list to the
    // store. A new out-bill is checked even when nothing was taken over; its ERP list is then
    // empty.
    if (kind_ == BillKind::Out && (isNewBill() || !header_.erpSerial.isEmpty())) {
        erp = erpLinesForSave();
        if (const auto wrong = checkAgainstErp(totals_.totals(), erp)) throw Refusal(*wrong);
    }
    const qint64 wholeNo = repo_.save(header_, lines_, isNewBill(), proposal_, erp);
    if (!loadWholeNo(wholeNo)) throw std::runtime_error("保存后读不到单据");
    Dialogs::information(this, kSystemCaption, QStringLiteral("数据保存完毕!"));
    if (ctx_.log) ctx_.log(QStringLiteral("保存"), windowTitle(), header_.billNo);
    return true;
}

bool StoreBillWindow::moveBill(bool next) {
    // A new bill has no place among the stored ones, so 0 stands in for its number. With no
    // neighbour the result is false and the window does not change.
    const std::optional<qint64> w = repo_.neighbour(isNewBill() ? 0 : header_.wholeNo, next);
    return w && loadWholeNo(*w);
}

void StoreBillWindow::refreshBill() {
    refreshTypedOrLoaded(number_, [this] { return loadWholeNo(header_.wholeNo); });
}

void StoreBillWindow::deleteBill() {
    // A new bill has nothing stored to remove, so it is cleared without a question.
    if (isNewBill()) {
        resetToNewBill();
        return;
    }
    if (!Dialogs::question(this, kSystemCaption,
                           QStringLiteral("是否确认删除") + kindText() + QStringLiteral("号为: ") + header_.billNo +
                               QStringLiteral(" 的记录?")))
        return;
    repo_.remove(header_.wholeNo);
    // The log entry is written before the reset, because the reset replaces header_ and with it
    // the number being logged.
    if (ctx_.log) ctx_.log(QStringLiteral("删除"), windowTitle(), header_.billNo);
    resetToNewBill();
}

void StoreBillWindow::AddLine(const StoreLine& line) {
    StoreLine l = line;
    // An in-line starts with one label and no batch code, whatever the caller passed in.
    if (kind_ == BillKind::In) {
        l.labelCount = 1;
        l.batchCode.clear();
    }
    // The barcode is compared exactly, and only with visible lines. Lines without a barcode skip
    // the test, so several of them can stand in one bill.
    if (!l.barcode.isEmpty()) {
        for (const StoreLine& have : lines_.visible()) {
            if (have.barcode == l.barcode) {
                Dialogs::warning(this, kSystemCaption, QStringLiteral("条码") + l.barcode + QStringLiteral("已在单据中!"));
                return;
            }
        }
    }
    // lines_ and totals_ must change together: the ERP check looks at the totals alone, so a line
    // added to only one of them would make it judge the wrong quantities.
    lines_.add(l);
    totals_.add(l);
    showLines();
}

// Starts from the line already held and overwrites only the editor's fields, so the label count,
// batch code and remark survive an edit. The old line is kept for the totals: changing a quantity
// from 5 to 8 has to take back the 5 as well as add the 8. A row out of range is ignored.
void StoreBillWindow::UpdateLine(int row, const StoreLine& line) {
    if (row < 0 || row >= lines_.visibleCount()) return;
    const StoreLine old = lines_.at(row);
    StoreLine l = old;
    l.productId = line.productId;
    l.productNo = line.productNo;
    l.productName = line.productName;
    l.unit = line.unit;
    l.specs = line.specs;
    l.price = line.price;
    l.quantity = line.quantity;
    l.amount = line.amount;
    l.barcode = line.barcode;
    lines_.update(row, l);
    totals_.replace(old, l);
    showLines();
}

void StoreBillWindow::newLine() {
    // A set lineEditor replaces the built-in dialog entirely. Row -1 tells it that the line is
    // new.
    if (lineEditor) {
        lineEditor(*this, -1);
        return;
    }
    TfrmStoreInput editor(*ctx_.db, *this, this);
    editor.Open(kind_ == BillKind::In ? 0 : 2);
    Dialogs::run(editor);
}

void StoreBillWindow::editLine() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= lines_.visibleCount()) return;
    if (lineEditor) {
        lineEditor(*this, row);
        return;
    }
    TfrmStoreInput editor(*ctx_.db, *this, this);
    editor.Open(kind_ == BillKind::In ? 0 : 2);
    editor.EditLine(row, lines_.at(row));
    Dialogs::run(editor);
}

void StoreBillWindow::deleteLine() {
    const int row = grid_->currentRow();
    if (grid_->rowCount() > 0 && row >= 0 && row < lines_.visibleCount()) {
        // Copied before the removal, since afterwards the same row means the next line or none,
        // while the totals still need the removed line's values.
        const StoreLine l = lines_.at(row);
        if (Dialogs::question(this, kSystemCaption,
                              QStringLiteral("是否确认删除从仓库 [") + place_->text() + QStringLiteral("] 入库货商品 [") +
                                  l.productName + QStringLiteral("] 的记录?"))) {
            lines_.remove(row);
            totals_.remove(l);
        }
    }
    showLines();
}

// Prints the labels of a stored, unchanged in-bill and remembers in labelRun_ how far it got. If
// the third of five labels fails, printed stays at 2, the message says 2 of 5 went out, and the
// next call with the same codes starts at index 2. The bill is counted once per run, either at
// such a stop or at the end.
void StoreBillWindow::printBatchLabels() {
    if (kind_ != BillKind::In) return;
    // Labels are made from the saved bill only: unsaved edits get none.
    if (isNewBill() || header_.wholeNo == 0) throw Refusal(QStringLiteral("请先保存入库单!"));
    if (isChanged()) throw Refusal(QStringLiteral("入库单已修改，请先保存入库单!"));
    const QDateTime now = ctx_.serverNow ? ctx_.serverNow() : QDateTime::currentDateTime();
    const QList<BatchLabel> labels = prepareBatchLabels(*ctx_.db, header_.wholeNo, now);
    QStringList codes;
    for (const BatchLabel& l : labels) codes << l.code;
    // The same bill with the same codes continues the print that stopped;
    // anything else is a new print of the bill.
    if (labelRun_.wholeNo != header_.wholeNo || labelRun_.codes != codes)
        labelRun_ = {header_.wholeNo, codes, 0, false};
    // The counter moves on only after a label has gone out, so at a failure it points at the label
    // to start with next time. It counts label entries; the copies of one entry are not counted
    // separately.
    for (; labelRun_.printed < labels.size(); ++labelRun_.printed) {
        const BatchLabel& l = labels.at(labelRun_.printed);
        if (PrintTecLabel(0, l.code, l.name, l.copies)) continue;
        QString failure = QStringLiteral("批次条码%1打印失败: %2\n已打印 %3 个，共 %4 个；再次打印从批次条码%1开始。")
                              .arg(l.code, lastLabelError())
                              .arg(labelRun_.printed)
                              .arg(labels.size());
        if (labelRun_.printed > 0) {
            // Labels of the bill are out: it counts as printed (and locks)
            // now, and the rest of the run does not count it again.
            try {
                countLabelRun();
            } catch (...) {
                traceActionError(QStringLiteral("打印次数没有记下"), std::current_exception());
                failure += QStringLiteral("\n打印次数没有记下: ") + actionErrorText(std::current_exception());
            }
        }
        throw std::runtime_error(failure.toStdString());
    }
    // The run is cleared only after counting succeeded. If counting throws here, printed already
    // equals the number of labels, so a repeat with the same codes prints nothing and only makes
    // up the count.
    countLabelRun();
    labelRun_ = {};
}

// The flag is set after the count is stored but before the reload: a failed count can be repeated,
// while a failed reload does not lead to a second count. The reload brings in the new print count
// and through show() locks the bill.
void StoreBillWindow::countLabelRun() {
    if (labelRun_.counted) return;
    countLabelPrint(*ctx_.db, labelRun_.wholeNo);
    labelRun_.counted = true;
    loadWholeNo(labelRun_.wholeNo);
}

// Works from the widgets, so the report shows what is on the screen, including edits not saved
// yet.
grid::ReportData StoreBillWindow::reportData() const {
    grid::ReportData d;
    d.variables[QStringLiteral("fzkb")] = place_->text();
    d.variables[QStringLiteral("km")] = billType_->text();
    d.variables[QStringLiteral("rkrq")] = date_->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.variables[QStringLiteral("dfkm")] = inOutType_->currentText();
    d.variables[QStringLiteral("gly")] = man_->currentText();
    d.variables[QStringLiteral("rkdw")] = client_->currentText();
    d.variables[QStringLiteral("djbh")] = number_->text();
    // Template fields are tied to grid columns by position, so a field's content depends on the
    // bill kind. "dw", index 5, receives the quantity of an in-bill but the unit price of an
    // out-bill. Indexes past the last cell give empty text: an in-bill has seven cells, so "sl",
    // "je" and "bz" stay empty.
    static const char* names[] = {"bfbh", "bfmc", "fzlb", "xb", "fzxh", "dw", "dj", "sl", "je", "bz"};
    const QList<StoreLine> shown = lines_.visible();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid_->columnCount(); ++c) cells << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
        if (kind_ == BillKind::Out && r < shown.size()) cells << shown[r].remark;  // cell 8: the line remark
        QMap<QString, QString> rec;
        for (int c = 0; c < 10; ++c) rec[QString::fromLatin1(names[c])] = cells.value(c);
        d.records << rec;
    }
    return d;
}

// Empty text means that the template could not be loaded and the user has been told. Both callers
// take it as the sign to stop without another message.
QString StoreBillWindow::reportHtml() {
    grid::ReportTemplate t;
    if (!t.load(storeBillTemplatePath(ctx_.home))) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("报表模板文件不存在!"));
        return {};
    }
    return t.render(reportData());
}

bool StoreBillWindow::printToPdf(const QString& path) {
    const QString html = reportHtml();
    return !html.isEmpty() && grid::printReportToPdf(html, path);
}

void StoreBillWindow::printBill() {
    if (!checkPrinter(this)) return;
    const QString html = reportHtml();
    if (!html.isEmpty()) grid::previewReport(this, html);
}

// Stops at the first goods number that has no product here and puts its name in missing. The list
// returned then holds only the lines before it, so callers must test missing before using it.
// Price, amount and barcode are not filled from the ERP line.
QList<StoreLine> StoreBillWindow::erpStoreLines(const ErpStoreBill& bill, QString* missing) const {
    QList<StoreLine> read;
    for (const ErpStoreBill::Line& e : bill.lines) {
        const QString id = GetProductId(*ctx_.db, e.goodsNo);
        if (id == QStringLiteral("-1")) {
            *missing = e.name;
            return read;
        }
        StoreLine l;
        l.productId = id.toLongLong();
        l.productNo = e.goodsNo;
        l.productName = e.name;
        l.unit = e.unit;
        l.specs = e.specs;
        l.quantity = e.quantity;
        l.labelCount = 1;
        read << l;
    }
    return read;
}

// Serial and lines are always set as a pair, because erpLinesForSave takes a matching serial as
// proof that the lines belong to the bill. An empty serial with no lines clears both. The table
// deletes items that are replaced or cut off by the new row count.
void StoreBillWindow::takeErpLines(const QString& serial, const QList<StoreLine>& lines) {
    erpSerial_ = serial;
    erpLines_ = lines;
    if (!erpList_) return;
    erpList_->setRowCount(static_cast<int>(erpLines_.size()));
    for (int r = 0; r < erpLines_.size(); ++r) {
        erpList_->setItem(r, 0, new QTableWidgetItem(erpLines_[r].productNo));
        erpList_->setItem(r, 1, new QTableWidgetItem(erpLines_[r].productName));
        erpList_->setItem(r, 2, new QTableWidgetItem(numberText(erpLines_[r].quantity)));
    }
}

QList<StoreLine> StoreBillWindow::erpLinesForSave() {
    // A new bill has what its take-over read; a loaded one reads its ERP
    // bill again, unless this window holds it already.
    if (header_.erpSerial.isEmpty() || erpSerial_ == header_.erpSerial) return erpLines_;
    const ErpStoreBill b = erpReader ? erpReader(*this, header_.erpSerial)
                                     : readErpStoreBillFromConfig(QDir(ctx_.home).filePath(QStringLiteral("Config.ini")),
                                                                  kind_ == BillKind::Out, header_.erpSerial);
    if (!b.found)
        throw Refusal(QStringLiteral("ERP中找不到本单据导入的单据(流水号") + header_.erpSerial +
                      QStringLiteral(")，不能保存!"));
    QString missing;
    const QList<StoreLine> read = erpStoreLines(b, &missing);
    if (!missing.isEmpty())
        throw Refusal(QStringLiteral("商品:") + missing + QStringLiteral("没有导入,请更新商品资料!"));
    // Kept only after the ERP bill was found and all its goods are known. A refusal above leaves
    // the previously held pair unchanged.
    takeErpLines(header_.erpSerial, read);
    return erpLines_;
}

void StoreBillWindow::importErpBill(const ErpStoreBill& bill) {
    // An ERP bill is taken over once: found by the bill that keeps it, or,
    // for bills saved before bills kept it, by its number.
    std::optional<StoreBill> taken = repo_.loadByErpSerial(bill.serial);
    if (!taken) taken = repo_.loadByBillNo(bill.billNo);
    if (taken) {
        if (kind_ == BillKind::In) {
            show(*taken);  // an ERP bill is taken over once: its stored bill is shown
        } else {
            Dialogs::warning(this, kSystemCaption, QStringLiteral("该出库单已经引用过!"));
        }
        return;
    }
    // The reset has to come before the fields are filled, since it empties them and replaces
    // header_.
    resetToNewBill();
    billType_->setText(bill.billType);
    number_->setText(bill.billNo);
    date_->setDate(CompactToDate(bill.date).date());
    place_->setText(bill.storeName);
    const int client = client_->findData(clientOfErpPartner(*ctx_.db, bill.partnerNo));
    client_->setCurrentIndex(client);
    // With an unknown partner the ERP header stays on the screen, but no lines and no serial are
    // taken, so the bill remains an ordinary new one with an editable number.
    if (client < 0) {
        Dialogs::warning(this, kSystemCaption,
                         kind_ == BillKind::In ? QStringLiteral("供货单位在Mes系统中不存在,请更新系统!")
                                               : QStringLiteral("客户单位在Mes系统中不存在请更新系统!"));
        takeSnapshot();
        return;
    }
    QString missing;
    const QList<StoreLine> read = erpStoreLines(bill, &missing);
    // One unknown product drops the whole take-over, including the header filled above, so no
    // partly imported bill is left behind.
    if (!missing.isEmpty()) {
        Dialogs::warning(this, kSystemCaption,
                         QStringLiteral("商品:") + missing + QStringLiteral("没有导入,请更新商品资料!"));
        resetToNewBill();
        return;
    }
    // The bill keeps the ERP bill it took over, and its number with it.
    header_.erpSerial = bill.serial.trimmed();
    number_->setReadOnly(true);
    // An in-bill receives the ERP lines as its own. An out-bill keeps its grid empty for scanning
    // and holds the ERP lines only for comparison.
    if (kind_ == BillKind::In) {
        lines_.setTakenOver(read);
        showLines();
    } else {
        takeErpLines(header_.erpSerial, read);
    }
    // Makes the filled state the starting point, so the take-over itself does not count as a
    // change by the user.
    takeSnapshot();
}

}  // namespace mes::stores

/*
 * Lets the user pick a product by its barcode and attach component barcodes to it. scanProduct()
 * checks the code, keeps the product in barcode_ and opens TfrmCard on list_; the dialog's result
 * then leads to bindList(), to reset() or to neither. If neither runs, the product and the list
 * stay, so the save action can bind them later. Database work goes through runAction(), and
 * members change only after it has succeeded.
 */
#include "code_bring_window.h"

#include "action.h"
#include "binding_service.h"
#include "card_dialog.h"
#include "dialogs.h"
#include "route_store.h"
#include "sql.h"

#include <QAction>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::assembly {
namespace {
const QString kPrompt = kSystemCaption;
const QString kNoLabel = QStringLiteral("商品编号：");
const QString kNameLabel = QStringLiteral("商品名称：");
}  // namespace

TfrmCodeBring1::TfrmCodeBring1(db::Database& db, QWidget* parent) : QWidget(parent), db_(db), lookup_(db) {
    setWindowTitle(QStringLiteral("增加子条码"));
    // The unsaved list is a member, so it goes away with the window on closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    // Commands without a button: the scanner and the shortcut reach them.
    actScan = new QAction(QStringLiteral("确定"), this);
    actDelete = new QAction(QStringLiteral("删除"), this);
    actReset = new QAction(QStringLiteral("清空"), this);
    actSave = new QAction(QStringLiteral("保存生产组装记录..."), this);
    actSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    // Ctrl+S works only while the focus is in this window or one of its children, so it does not
    // act on other open windows.
    actSave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works only for an action that belongs to a widget, and these are not on the
    // toolbar.
    addActions({actScan, actDelete, actReset, actSave});
    connect(actScan, &QAction::triggered, this, &TfrmCodeBring1::scanProduct);
    connect(actDelete, &QAction::triggered, this, &TfrmCodeBring1::deleteFocused);
    connect(actReset, &QAction::triggered, this, &TfrmCodeBring1::reset);
    connect(actSave, &QAction::triggered, this, [this] { bindList(); });
    bar->addAction(QStringLiteral("关闭"), this, &QWidget::close);

    edtCode = new QLineEdit(this);
    connect(edtCode, &QLineEdit::returnPressed, this, &TfrmCodeBring1::scanProduct);
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(QStringLiteral("商品条码："), this));
    scanRow->addWidget(edtCode, 1);

    auto* info = new QGroupBox(QStringLiteral("商品信息："), this);
    auto* infoLay = new QVBoxLayout(info);
    lblProductNo = new QLabel(kNoLabel, info);
    lblProductName = new QLabel(kNameLabel, info);
    infoLay->addWidget(lblProductNo);
    infoLay->addWidget(lblProductName);

    lblSpeaker = new QLabel(this);
    lblSpeaker->setStyleSheet(QStringLiteral("color: red;"));
    lblSpeaker->hide();
    warningTimer = new QTimer(this);
    // Single shot: the timer hides a warning once, two seconds after it was last started.
    warningTimer->setSingleShot(true);
    warningTimer->setInterval(2000);
    connect(warningTimer, &QTimer::timeout, lblSpeaker, &QWidget::hide);

    auto* tabs = new QTabWidget(this);
    componentList = new QTreeWidget(tabs);
    componentList->setRootIsDecorated(false);
    componentList->setHeaderLabels(
        {QStringLiteral("元件条码批次"), QStringLiteral("元件型号"), QStringLiteral("元件名称")});
    tabs->addTab(componentList, QStringLiteral("组装使用件列表 "));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addLayout(scanRow);
    lay->addWidget(info);
    lay->addWidget(lblSpeaker);
    lay->addWidget(tabs, 1);
}

// The box gets the focus on every show, but the window is maximised only on the first, so a size
// the user chooses later is kept.
void TfrmCodeBring1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    edtCode->setFocus();
    if (maximised_) return;
    maximised_ = true;
    // The parent is a QMdiSubWindow only when the window sits in an MDI area; elsewhere nothing is
    // maximised.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// Shows a passing message without a dialog to dismiss. Starting the timer again gives a second
// warning its full time, and the selected text is overwritten by the next scan.
void TfrmCodeBring1::warn(const QString& text) {
    lblSpeaker->setText(text);
    lblSpeaker->show();
    warningTimer->start();
    edtCode->setFocus();
    edtCode->selectAll();
}

// Drops the kept product but not the scanned components; reset() clears both.
void TfrmCodeBring1::forgetProduct() {
    barcode_.clear();
    productId_ = 0;
    productNo_.clear();
    lblProductNo->setText(kNoLabel);
    lblProductName->setText(kNameLabel);
}

// Blank input is ignored and leaves the kept product as it was.
void TfrmCodeBring1::scanProduct() {
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty()) return;
    std::optional<CodeInfo> info;
    QString retired;
    qint64 record = 0;
    // All lookups run before any member is changed, so a failure in one of them leaves the
    // previously kept product in place.
    if (!runAction(this, QStringLiteral("商品条码查询失败！"), [&] {
            info = lookup_.find(code);
            // The later two queries are needed only for a code with a product; the others are
            // turned away below.
            if (info && info->productId != 0) {
                retired = lookup_.refusal(code);
                record = route::RouteStore(db_).findRecord(code);
            }
        }))
        return;
    // A code that is not registered and one without a product get the same answer, and the earlier
    // product is dropped so that nothing can be bound to it by mistake.
    if (!info || info->productId == 0) {
        forgetProduct();
        warn(QStringLiteral("  没有此商品条码！"));
        return;
    }
    if (!retired.isEmpty()) {  // a retired code: its product carries another now
        forgetProduct();
        warn(retired);
        return;
    }
    // The product is kept and shown before the record check, so its number and name are visible
    // even when the warning below stops the scan.
    barcode_ = code;
    productId_ = info->productId;
    productNo_ = info->productNo;
    lblProductNo->setText(kNoLabel + info->productNo);
    lblProductName->setText(kNameLabel + info->productName);
    if (record == 0) {
        warn(QStringLiteral("  此商品条码未组装！"));
        return;
    }
    // The dialog works directly on list_, and its callback redraws this window's table behind it
    // while codes are scanned.
    TfrmCard card(list_, lookup_, [this] { showComponents(); }, this);
    const QString result = card.run();
    showComponents();
    // Any other result leaves the product and the list as they are.
    if (result == QLatin1String("Save"))
        bindList();
    else if (result == QLatin1String("Clear"))
        reset();
}

// Returns false when no product is kept or the save failed; in both cases the list is left alone.
bool TfrmCodeBring1::bindList() {
    if (barcode_.isEmpty()) {
        Dialogs::information(this, kPrompt, bind_text::noProduct);
        edtCode->setFocus();
        return false;
    }
    QList<BindOutcome> outcomes;
    // One transaction: on a failure nothing is bound and the list stays.
    if (!runAction(this, QStringLiteral("组件条码保存失败，没有关联任何组件！"),
                   [&] { outcomes = BindingService(db_).bindAll(barcode_, list_.codes()); }))
        return false;
    // Messages come after bindAll() has returned, so its transaction is not held open while the
    // user reads them.
    for (const BindOutcome& o : outcomes) {
        if (o.kind == BindOutcome::Kind::Cycle)
            Dialogs::critical(this, scan_text::errorCaption, bind_text::cycle + QLatin1Char('\n') + o.component);
        else if (o.kind == BindOutcome::Kind::Bound && !o.otherParent.isEmpty())
            Dialogs::warning(this, kPrompt, bind_text::otherParent(o.component, o.otherParent));
    }
    // This clears the whole list, including components refused as cycles; those must be scanned
    // again if they are still wanted.
    reset();
    return true;
}

// Works on the table's current row and does nothing without one. The question names the product
// number from column 1, while the removal goes by the barcode in column 0.
void TfrmCodeBring1::deleteFocused() {
    QTreeWidgetItem* item = componentList->currentItem();
    if (!item) return;
    if (!Dialogs::question(this, kPrompt, QStringLiteral("是否确认删除商品 [") + item->text(1) + QStringLiteral("] 的记录?")))
        return;
    list_.remove(item->text(0));
    showComponents();
}

// Returns the window to its starting state, ready for the next product; the table is redrawn after
// the list is emptied.
void TfrmCodeBring1::reset() {
    edtCode->clear();
    forgetProduct();
    list_.clear();
    showComponents();
    edtCode->setFocus();
}

void TfrmCodeBring1::showComponents() { showCodeRows(componentList, list_.items()); }

}  // namespace mes::assembly

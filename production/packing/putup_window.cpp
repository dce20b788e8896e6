/*
 * Runs the office packing window: scanned products join the office's packing list, scanned
 * packages open a dialog for their contents, and the whole list is booked into store at once.
 * scanCode() handles each scan and passes package codes to openPackage(); btnEnterClick() does the
 * booking, also on request when the window closes. rows_ mirrors the list in the database and is
 * refilled by LoadList() after each change, so tests of its size see current rows. The database
 * work goes through service_, inside runAction.
 */
#include "putup_window.h"

#include "action.h"
#include "card_dialog.h"
#include "dialogs.h"
#include "route_store.h"
#include "scan_list.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::packing {
namespace {

const QString kCaption = kSystemCaption;
// The office packing window counts a product without a route record on
// this line.
constexpr int kOfficeLine = 1;

// The scan-list dialog's lookups over the packing service: every packing
// place's list counts as packed already.
class PackingCodeLookup final : public assembly::CodeLookup {
public:
    explicit PackingCodeLookup(PackingService& service) : service_(service) {}
    std::optional<assembly::CodeInfo> find(const QString& code) override {
        const std::optional<CodeInfo> info = service_.lookup(code);
        if (!info) return std::nullopt;
        // Two types named CodeInfo meet here. The dialog's one is filled by position, with the
        // kind first, and takes the product id as an int, narrowed from qint64.
        return assembly::CodeInfo{info->kind, static_cast<int>(info->productId), info->productNo, info->productName};
    }
    QString refusal(const QString& code) override { return service_.refusal(code); }
    // A product already in store answers false here; it is savePackage() that refuses it and
    // returns its code.
    bool inPackingList(const QString& code) override { return service_.standing(code) == Standing::Listed; }

private:
    // Held by reference, so the service must outlive the lookup; openPackage() creates one on the
    // stack for a single dialog.
    PackingService& service_;
};

QTreeWidget* makeList(QWidget* parent, const QStringList& headers) {
    auto* t = new QTreeWidget(parent);
    t->setRootIsDecorated(false);
    t->setHeaderLabels(headers);
    // With sorting on, a row's position says nothing about its index in rows_; code that acts on a
    // row must read the item's own columns.
    t->setSortingEnabled(true);
    return t;
}

}  // namespace

TfrmPutup::TfrmPutup(db::Database& db, MayStore mayStore, QWidget* parent)
    : QWidget(parent), service_(db, officePlace(), kOfficeLine), mayStore_(std::move(mayStore)) {
    setWindowTitle(QStringLiteral("包装入库"));
    runCard_ = [](assembly::TfrmCard& card) { return card.run(); };
    // Cancel and an empty batch differ: Cancel gives nullopt and stops the booking, while OK on an
    // empty box gives an empty string, which storeEntry() takes as a valid code.
    askBatch_ = [](QWidget* parent) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("输入批号"));
        dialog.setLabelText(QStringLiteral("请录入批号："));
        if (Dialogs::run(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    };

    auto* col = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    QAction* btnEnter = bar->addAction(QStringLiteral("入库"));
    bar->addWidget(new QLabel(QStringLiteral(" 提示数量 "), bar));
    tishiNum = new QSpinBox(bar);
    tishiNum->setRange(1, 100000);
    tishiNum->setValue(40);
    bar->addWidget(tishiNum);
    QAction* tbDelSub = bar->addAction(QStringLiteral("删除"));
    QAction* tbClose = bar->addAction(QStringLiteral("关闭"));
    col->addWidget(bar);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("包装条码："), this));
    edtCode = new QLineEdit(this);
    top->addWidget(edtCode, 1);
    auto* kindBox = new QGroupBox(this);
    auto* kindRow = new QHBoxLayout(kindBox);
    grp1 = new QButtonGroup(this);
    // An exclusive group would not let its checked button be unchecked, and resetScan() has to
    // clear both.
    grp1->setExclusive(false);
    for (const QString& k : {QStringLiteral("小包装"), QStringLiteral("大包装")}) {
        auto* b = new QRadioButton(k, kindBox);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);  // shows the kind, not chosen
        b->setFocusPolicy(Qt::NoFocus);
        // The size is taken before the button is added, so the ids are 0 and 1. scanCode() relies
        // on this when it picks the button by kind - 1.
        grp1->addButton(b, static_cast<int>(grp1->buttons().size()));
        kindRow->addWidget(b);
    }
    top->addWidget(kindBox);
    col->addLayout(top);

    auto* info = new QGroupBox(QStringLiteral("商品信息："), this);
    auto* infoRow = new QHBoxLayout(info);
    lblProductNo = new QLabel(info);
    lblProductName = new QLabel(info);
    infoRow->addWidget(lblProductNo);
    infoRow->addWidget(lblProductName, 1);
    col->addWidget(info);
    lblSpeaker = new QLabel(QStringLiteral("  没有此商品条码！"), this);
    lblSpeaker->setStyleSheet(QStringLiteral("color: red;"));
    lblSpeaker->hide();
    col->addWidget(lblSpeaker);

    auto* body = new QHBoxLayout;
    auto* tabs = new QTabWidget(this);
    packedList = makeList(tabs, {QStringLiteral("产品条码"), QStringLiteral("产品型号"), QStringLiteral("产品名称")});
    packedList->sortByColumn(0, Qt::AscendingOrder);
    tabs->addTab(packedList, QStringLiteral("包装机器列表 "));
    body->addWidget(tabs, 1);
    auto* listCol = new QVBoxLayout;
    MytreeList = makeList(this, {QStringLiteral("ID"), QStringLiteral("产品型号"), QStringLiteral("产品名称"),
                                 QStringLiteral("条码")});
    MytreeList->setColumnHidden(0, true);
    MytreeList->sortByColumn(2, Qt::AscendingOrder);
    listCol->addWidget(MytreeList, 1);
    lblListFooter = new QLabel(this);
    lblListFooter->setStyleSheet(QStringLiteral("color: blue;"));
    listCol->addWidget(lblListFooter);
    body->addLayout(listCol, 1);
    col->addLayout(body, 1);

    warningTimer = new QTimer(this);
    // Starting a running timer begins its 2000 ms again, so a second unknown code keeps the hint
    // up for the full time.
    warningTimer->setSingleShot(true);
    warningTimer->setInterval(2000);
    connect(warningTimer, &QTimer::timeout, lblSpeaker, &QWidget::hide);
    connect(edtCode, &QLineEdit::returnPressed, this, [this] { scanCode(edtCode->text()); });
    connect(btnEnter, &QAction::triggered, this, [this] { btnEnterClick(); });
    connect(tbDelSub, &QAction::triggered, this, [this] { tbDelSubClick(); });
    connect(tbClose, &QAction::triggered, this, [this] { close(); });

    // Both calls use the widgets built above, so they have to come last.
    resetScan();
    LoadList();
}

TfrmPutup::~TfrmPutup() = default;

void TfrmPutup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes each time the window is shown; the flag limits maximising to the first,
    // so a size the user chose later is kept. Outside an MDI subwindow the cast gives null and
    // nothing is maximised.
    if (!maximised_) {
        maximised_ = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
    }
    edtCode->setFocus();
}

void TfrmPutup::LoadList() {
    // Emptied before the read, so a failed read shows no rows and a total of 0 rather than old
    // ones, and callers then see an empty list.
    rows_.clear();
    runAction(this, QStringLiteral("读取包装列表失败"), [&] { rows_ = service_.list(); });
    MytreeList->clear();
    for (const ListRow& r : rows_)
        MytreeList->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::number(r.id), r.productNo, r.productName, r.barcode}));
    lblListFooter->setText(QStringLiteral("合计: %1 项").arg(rows_.size()));
}

// Returns the window to its state before a scan. This also empties packedList, so the contents
// openPackage() puts there are visible only until that scan ends.
void TfrmPutup::resetScan() {
    edtCode->clear();
    edtCode->setFocus();
    lblProductNo->setText(QStringLiteral("商品编号："));
    lblProductName->setText(QStringLiteral("商品名称："));
    for (QAbstractButton* b : grp1->buttons()) b->setChecked(false);
    packedList->clear();
}

// Checks run from the list and store, through registration and refusal, to the action for the
// code's kind. When one of the queries fails, the method returns with the code still in the box,
// ready for another Enter.
void TfrmPutup::scanCode(const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty()) return;
    Standing standing = Standing::Free;
    if (!runAction(this, QStringLiteral("查询入库记录失败"), [&] { standing = service_.standing(code); })) return;
    // A second scan of a listed product is dropped without a message, whichever place's list holds
    // it.
    if (standing == Standing::Listed) {
        edtCode->clear();
        return;
    }
    if (standing == Standing::Stored) {
        Dialogs::warning(this, kCaption, packing_text::stored);
        edtCode->clear();
        return;
    }
    std::optional<CodeInfo> info;
    QString retired;
    if (!runAction(this, QStringLiteral("查询条码失败"), [&] {
            info = service_.lookup(code);
            retired = service_.refusal(code);
        }))
        return;
    // The refusal counts only for a registered code; an unregistered one goes on to the hint
    // below.
    if (info && !retired.isEmpty()) {  // a retired code (its product is stored under another), or scrap
        Dialogs::warning(this, kCaption, retired);
        edtCode->clear();
        return;
    }
    // No dialog interrupts the scanning here: the hint hides itself, and the selected text is
    // overwritten by the next scan.
    if (!info) {
        lblSpeaker->show();
        warningTimer->start();
        lblProductNo->setText(QStringLiteral("商品编号："));
        lblProductName->setText(QStringLiteral("商品名称："));
        edtCode->setFocus();
        edtCode->selectAll();
        return;
    }
    lblProductNo->setText(QStringLiteral("商品编号：") + info->productNo);
    lblProductName->setText(QStringLiteral("商品名称：") + info->productName);
    for (QAbstractButton* b : grp1->buttons()) b->setChecked(false);
    // The group has only the ids 0 and 1; for another kind, such as 3, button() would return null.
    if (info->kind == 1 || info->kind == 2) grp1->button(info->kind - 1)->setChecked(true);
    if (info->kind == 2) openPackage(code, *info);
    // Added stands for "nothing to report": it remains when the code is a package or when
    // addEntry() fails, so neither warning below appears.
    Listing listed = Listing::Added;
    if (info->kind == 1)
        runAction(this, QStringLiteral("加入包装列表失败"), [&] { listed = service_.addEntry(code, *info); });
    // Stored or scrapped since the check above (at another PC): said as the
    // check says it.
    if (listed == Listing::Stored) Dialogs::warning(this, kCaption, packing_text::stored);
    if (listed == Listing::Scrapped) Dialogs::warning(this, kCaption, route::kScrappedText);
    // Needed after a package too, since savePackage() may have put several of its products on the
    // list.
    LoadList();
    // Compared for equality: with 40 set, the reminder comes at 40 rows and not at 41.
    if (rows_.size() == tishiNum->value())
        Dialogs::warning(this, kCaption, QStringLiteral("数量够") + tishiNum->text() + QStringLiteral("请入库！"));
    resetScan();
}

// Shows the package's contents, lets the card dialog edit them in a ScanList and writes them back
// only on "Save". A failure at any step ends the method, but scanCode() still reloads the list and
// resets the window.
void TfrmPutup::openPackage(const QString& packCode, const CodeInfo& pack) {
    QStringList contents;
    if (!runAction(this, QStringLiteral("读取包装内容失败"), [&] { contents = service_.packageContents(packCode); }))
        return;
    for (const QString& c : contents)
        packedList->addTopLevelItem(new QTreeWidgetItem(QStringList{c, pack.productNo, pack.productName}));
    // The lookup and the scan list are declared before the card that receives them, so they are
    // destroyed after it.
    PackingCodeLookup lookup(service_);
    assembly::ScanList package(assembly::ScanMode::Packing);
    if (!runAction(this, QStringLiteral("读取包装内容失败"), [&] { package.load(lookup, contents); })) return;
    assembly::TfrmCard card(package, lookup, {}, this);
    // With another result the edited list is discarded and nothing is written.
    if (runCard_(card) != QLatin1String("Save")) return;
    QStringList refused;
    if (!runAction(this, QStringLiteral("包装保存失败"), [&] { refused = service_.savePackage(packCode, package.codes()); }))
        return;
    // Only codes found in store are returned; codes that savePackage() passes over for other
    // reasons bring no message.
    if (!refused.isEmpty())
        Dialogs::warning(this, kCaption, packing_text::stored + QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
}

// Books the whole list, not a selection, and returns true only when at least one product was
// booked. The list is reloaded first so that rows added or taken elsewhere count, and the batch is
// asked for only once there is something to book and the user may do so.
bool TfrmPutup::btnEnterClick() {
    LoadList();
    if (rows_.isEmpty()) {
        Dialogs::warning(this, kCaption, packing_text::nothing);
        return false;
    }
    // An unset mayStore_ means no restriction.
    if (mayStore_ && !mayStore_()) {
        Dialogs::warning(this, kCaption, QStringLiteral("您没有被授权使用该功能！"));
        return false;
    }
    const std::optional<QString> batch = askBatch_(this);
    if (!batch) return false;
    StoreOutcome outcome;
    const bool ok =
        runAction(this, QStringLiteral("入库失败，没有产品入库"), [&] { outcome = service_.storeEntry(*batch); });
    // Another office PC may have booked the list meanwhile: say what this
    // entry booked, which may be nothing.
    const bool booked = ok && !outcome.booked.isEmpty();
    // The messages can combine: of 5 rows with 2 already in store, the first names those 2 and the
    // last reports 3 booked. If all 5 were in store, only the first appears and the result is
    // false. After a failed action none of them is shown.
    if (ok && !outcome.dropped.isEmpty())
        Dialogs::warning(this, kCaption,
                         packing_text::droppedStored + QLatin1Char('\n') + outcome.dropped.join(QLatin1Char('\n')));
    if (ok && !booked && outcome.dropped.isEmpty()) Dialogs::warning(this, kCaption, packing_text::nothing);
    if (booked)
        Dialogs::warning(this, kCaption,
                         packing_text::saved + QStringLiteral("\n入库 %1 项").arg(outcome.booked.size()));
    // Reloaded after a failure as well, so the window shows what the database still holds.
    LoadList();
    resetScan();
    return booked;
}

void TfrmPutup::tbDelSubClick() {
    QTreeWidgetItem* item = MytreeList->currentItem();
    if (!item || !Dialogs::question(this, kCaption, QStringLiteral("确定要删除吗？"))) return;
    // The row id comes from the hidden column 0, because the visible order follows the sorting and
    // not rows_.
    const qint64 id = item->text(0).toLongLong();
    // removeEntry() also deletes the product's binding to a package, so a product listed through a
    // package leaves that package too.
    runAction(this, QStringLiteral("删除失败"), [&] { service_.removeEntry(id); });
    LoadList();
}

void TfrmPutup::closeEvent(QCloseEvent* event) {
    // Read afresh, so the question reflects the list as it stands now and not as last displayed.
    LoadList();
    if (!rows_.isEmpty() && Dialogs::question(this, kCaption, QStringLiteral("有产品未入库，是否入库！")))
        btnEnterClick();
    // The window closes whatever the answer was, even when the booking was cancelled or failed;
    // rows not booked stay on the list in the database and are loaded when the window is next
    // opened.
    event->accept();
}

}  // namespace mes::packing

/*
 * Traces a barcode through its links to other barcodes in a tree that is read one level at a time,
 * beside the product's fields, its bills and its key parts. search() resolves the typed code,
 * makes it the root and calls ShowProduct(); expanding a node reads its neighbours; a double click
 * shows that node's product and key parts and keeps the tree. The direction is taken from the
 * radio buttons at each read, so nodes already loaded keep their children when it changes. Filling
 * the bill boxes triggers the lookup of supplier and client through their signals.
 */
#include "quality_trace_window.h"

#include "action.h"
#include "dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::quality {
namespace {
const QString kCaption = kSystemCaption;
// Item flag: true once a node's children have been read, or when it is known that none are to be
// read. Qt keeps the roles below UserRole for itself.
constexpr int kLoadedRole = Qt::UserRole + 1;
}  // namespace

TfrmQuality::TfrmQuality(WindowContext ctx, QWidget* parent)
    : QualityWindow(std::move(ctx), QStringLiteral("产品质量追溯"), parent) {
    codeBox_ = new QLineEdit(this);
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    query->setToolTip(QStringLiteral("查询条码"));
    connect(query, &QPushButton::clicked, this, &TfrmQuality::search);
    connect(codeBox_, &QLineEdit::returnPressed, this, &TfrmQuality::search);
    auto* kind = new QGroupBox(QStringLiteral("查询方式"), this);
    // Radio buttons with the same parent exclude each other in Qt, so direction() needs to test
    // only up_.
    down_ = new QRadioButton(QStringLiteral("由上往下"), kind);
    up_ = new QRadioButton(QStringLiteral("由下往上"), kind);
    down_->setChecked(true);
    auto* kindLay = new QHBoxLayout(kind);
    kindLay->addWidget(down_);
    kindLay->addWidget(up_);

    auto* product = new QWidget(this);
    auto* form = new QFormLayout(product);
    // The order is fixed by ShowProduct, which fills fields_[0] to fields_[3] with number, name,
    // specification and class.
    const char* const labels[4] = {"商品编号：", "商品名称：", "规    格：", "商品类型："};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QLineEdit(product);
        fields_[i]->setReadOnly(true);
        form->addRow(QString::fromUtf8(labels[i]), fields_[i]);
    }
    // Inserted at row 0 after the loop so that the barcode stands above the four product fields.
    // The lambda is called on the spot; adding codeBox_ to the row's layout moves it from the
    // window to the row widget.
    form->insertRow(0, QStringLiteral("条    码："), [&] {
        auto* row = new QWidget(product);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(codeBox_);
        l->addWidget(query);
        return row;
    }());

    // Builds one bill group and hands its widgets back through the pointer references, which are
    // the window's members. winFlag is 1 for purchase and 2 for sales; it picks the label here and
    // the bill box in goToBill.
    auto billGroup = [this](const QString& title, const QString& who, QLineEdit*& party, QComboBox*& bills,
                            QPushButton*& go, int winFlag) {
        auto* box = new QGroupBox(title, this);
        auto* f = new QFormLayout(box);
        party = new QLineEdit(box);
        party->setReadOnly(true);
        bills = new QComboBox(box);
        go = new QPushButton(QStringLiteral("Go"), box);
        go->setToolTip(QStringLiteral("查询单据"));
        auto* row = new QWidget(box);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(bills, 1);
        l->addWidget(go);
        f->addRow(who, party);
        f->addRow(winFlag == 1 ? QStringLiteral("采购单号：") : QStringLiteral("销售单号："), row);
        // winFlag is captured by value because the click comes long after this call has returned.
        connect(go, &QPushButton::clicked, this, [this, winFlag] { goToBill(winFlag); });
        return box;
    };
    QGroupBox* buy = billGroup(QStringLiteral("采购"), QStringLiteral("供 应 商："), supplier_, purchase_, purchaseGo_, 1);
    QGroupBox* sell = billGroup(QStringLiteral("销售"), QStringLiteral("客    户："), client_, sales_, salesGo_, 2);
    // Runs whenever the current bill changes, also when addItems puts the first bill into an empty
    // box. An empty bill or a failed read leaves the text empty, so no earlier supplier stays
    // beside another bill.
    connect(purchase_, &QComboBox::currentTextChanged, this, [this](const QString& bill) {
        QString text;
        if (!bill.isEmpty())
            runAction(this, QStringLiteral("供应商读取失败！"), [&] { text = billClient(*ctx_.db, bill, 1); });
        supplier_->setText(text);
    });
    connect(sales_, &QComboBox::currentTextChanged, this, [this](const QString& bill) {
        QString text;
        if (!bill.isEmpty())
            runAction(this, QStringLiteral("客户读取失败！"), [&] { text = billClient(*ctx_.db, bill, 0); });
        client_->setText(text);
    });
    // The store bill windows open the bills; until they are part of the program the buttons rest.
    const bool storeWindows = static_cast<bool>(qualityHooks().openStoreBill);
    purchaseGo_->setEnabled(storeWindows);
    salesGo_->setEnabled(storeWindows);

    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    // Children are read when a node is first opened, so a search costs no query for levels nobody
    // looks at.
    connect(tree_, &QTreeWidget::itemExpanded, this, &TfrmQuality::expandNode);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        codeBox_->setText(item->text(0));
        LoadKeyParts(item->text(0));
        ShowProduct(item->text(0));
    });
    keyParts_ = new QTreeWidget(this);
    keyParts_->setRootIsDecorated(false);
    keyParts_->setHeaderLabels({QStringLiteral("条码"), QStringLiteral("编号"), QStringLiteral("名称")});
    auto* pages = new QTabWidget(this);
    pages->addTab(keyParts_, QStringLiteral("关键组成部分"));

    auto* top = new QWidget(this);
    auto* topLay = new QHBoxLayout(top);
    auto* first = new QVBoxLayout;
    first->addWidget(kind);
    first->addWidget(product);
    topLay->addLayout(first, 2);
    auto* bills = new QVBoxLayout;
    bills->addWidget(buy);
    bills->addWidget(sell);
    topLay->addLayout(bills, 2);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(pages);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(top);
    lay->addWidget(split, 1);
}

TraceDirection TfrmQuality::direction() const { return up_->isChecked() ? TraceDirection::Up : TraceDirection::Down; }

// Without a parent the item becomes a root of tree_. Either way the tree owns it, and
// tree_->clear() deletes it. It starts as not loaded, so its first expansion reads the database.
QTreeWidgetItem* TfrmQuality::addNode(QTreeWidgetItem* parent, const QString& code) {
    auto* item = parent ? new QTreeWidgetItem(parent, {code}) : new QTreeWidgetItem(tree_, {code});
    item->setData(0, kLoadedRole, false);
    return item;
}

void TfrmQuality::search() {
    QString code = codeBox_->text().trimmed();
    // The resolved code may differ from the typed one and replaces it in the box. On failure the
    // old tree and product stay as they are.
    if (!runAction(this, QStringLiteral("条码查询失败！"), [&] { code = resolveSearchCode(*ctx_.db, code); })) return;
    codeBox_->setText(code);
    tree_->clear();
    // An empty code gets no root but still goes on to ShowProduct, which clears the fields and
    // asks for a barcode.
    if (!code.isEmpty()) {
        QTreeWidgetItem* root = addNode(nullptr, code);
        // Qt draws no arrow for an item without children, and the root's are not read yet; without
        // this it could not be opened by its arrow. expandNode takes the arrow away if nothing is
        // found.
        root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    ShowProduct(code);
}

// Clears everything before reading, so a failed or unknown code never stands beside the previous
// product's data. Returns true only when the product was found and shown.
bool TfrmQuality::ShowProduct(const QString& code) {
    for (QLineEdit* f : fields_) f->clear();
    supplier_->clear();
    client_->clear();
    {
        // Keeps the boxes from signalling while they are emptied. The block must end before
        // addItems below, whose signals look up the supplier and the client.
        const QSignalBlocker a(purchase_), b(sales_);
        purchase_->clear();
        sales_->clear();
    }
    if (code.isEmpty()) {
        Dialogs::warning(this, kCaption, QStringLiteral("请输入条码!"));
        codeBox_->setFocus();
        return false;
    }
    ProductInfo p;
    QStringList buys, sells;
    // The inner return leaves only the lambda: an unknown code skips the bill queries but is no
    // failure, so it reaches the separate message below.
    if (!runAction(this, QStringLiteral("商品读取失败！"), [&] {
            p = productOfCode(*ctx_.db, code);
            if (!p.found) return;
            buys = purchaseBills(*ctx_.db, code);
            sells = salesBills(*ctx_.db, code);
        }))
        return false;
    if (!p.found) {
        Dialogs::warning(this, kCaption, QStringLiteral("不存在该条码的商品，请重新输入条码!"));
        codeBox_->setFocus();
        return false;
    }
    fields_[0]->setText(p.productNo);
    fields_[1]->setText(p.productName);
    fields_[2]->setText(p.specs);
    fields_[3]->setText(p.ductClass);
    // With two bills the first becomes current and its supplier is looked up at once. With none no
    // signal comes, and the field stays empty as cleared above.
    purchase_->addItems(buys);
    sales_->addItems(sells);
    return true;
}

void TfrmQuality::expandNode(QTreeWidgetItem* item) {
    // The signal comes at each opening, not just the first; without this check, closing and
    // reopening a node would add its children again.
    if (item->data(0, kLoadedRole).toBool()) return;
    item->setData(0, kLoadedRole, true);
    // The codes on the way from the root: a corrupt binding back to one of
    // them is shown but not opened again, so the tree cannot run in a loop.
    QSet<QString> path;
    // Includes the node itself. With A bound to B and B back to A, opening B under A gives the
    // path {A, B}; the child A is added without an arrow and the walk ends there.
    for (QTreeWidgetItem* a = item; a; a = a->parent()) path.insert(a->text(0));
    const TraceDirection dir = direction();
    runAction(this, QStringLiteral("条码关系读取失败！"), [&] {
        for (const QString& c : neighbours(*ctx_.db, item->text(0), dir)) {
            QTreeWidgetItem* child = addNode(item, c);
            // The path is tested first, which spares the query for a repeated code. Asking ahead
            // for each child lets an arrow appear only where something lies behind it.
            const bool more = !path.contains(c) && hasNeighbours(*ctx_.db, c, dir);
            child->setChildIndicatorPolicy(more ? QTreeWidgetItem::ShowIndicator
                                                : QTreeWidgetItem::DontShowIndicator);
            // Marked as loaded so that an expansion triggered some other way reads nothing either.
            if (!more) child->setData(0, kLoadedRole, true);
        }
    });
    // Mainly for the root, which got its arrow before anyone knew whether it has neighbours.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// The list is emptied first, so a failed read leaves it empty instead of showing another code's
// parts. The values follow the order of the header labels; the items belong to keyParts_.
void TfrmQuality::LoadKeyParts(const QString& code) {
    keyParts_->clear();
    QList<KeyPart> parts;
    if (!runAction(this, QStringLiteral("关键组成部分读取失败！"),
                   [&] { parts = keyParts(*ctx_.db, code, direction()); }))
        return;
    for (const KeyPart& k : parts) new QTreeWidgetItem(keyParts_, {k.code, k.productNo, k.productName});
}

void TfrmQuality::goToBill(int winFlag) {
    // The right is checked before the bill, so a user without it is told so even when no bill is
    // selected. Purchase bills need right 604, sales bills 605.
    if (!ctx_.right(winFlag == 1 ? QStringLiteral("604") : QStringLiteral("605"))) {
        Dialogs::information(this, kCaption, QStringLiteral("您没有被授权使用该功能！"));
        return;
    }
    const QString bill = (winFlag == 1 ? purchase_ : sales_)->currentText();
    if (bill.isEmpty()) {
        Dialogs::information(this, kCaption,
                             winFlag == 1 ? QStringLiteral("没有定位的采购入库单！") : QStringLiteral("没有定位的销售出库单！"));
        return;
    }
    // Tested again at the click, because the buttons were enabled or disabled just once, when the
    // window was built.
    if (qualityHooks().openStoreBill) qualityHooks().openStoreBill(winFlag, bill);
}

}  // namespace mes::quality

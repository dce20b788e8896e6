// The window "打印条码".
#include "crt_code_window.h"

#include "action.h"
#include "dialogs.h"
#include "list_search.h"
#include "pickers/product_box.h"
#include "tec_print_barcode.h"
#include "tsc_print.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace mes::production {
namespace {

const QString kCaption = kSystemCaption;
const QString kErrorCaption = QStringLiteral("错误！");
const QStringList kKindNames = {QStringLiteral("原料"), QStringLiteral("组件"), QStringLiteral("半成品"),
                                QStringLiteral("成品"), QStringLiteral("包装")};
// Upper bound of one run of makeCodes; each code is its own transaction, so a large count means as
// many commits.
constexpr int kMaxCount = 9999;
constexpr int kMaxCopies = 9;
// Set on a listed code once its label is printed.
constexpr int kPrintedRole = Qt::UserRole + 1;

}  // namespace

TfrmCrtCode::TfrmCrtCode(db::Database& db, const QDate& serverDate, QWidget* parent)
    : QWidget(parent), service_(db), tscPrint_(&PrintTscLabel) {
    setWindowTitle(QStringLiteral("打印条码"));
    // The form comes first because the next lines use its widgets: dateBox_ gets the date, and
    // chooseKind reads the list, the kind buttons and the product box.
    buildForm();
    dateBox_->setDate(serverDate.isValid() ? serverDate : QDate::currentDate());
    // Sets the product filter and loads the clients for the kind that buildForm preselects. It
    // runs through runAction because loading the clients queries the database.
    runAction(this, QString(), [&] { chooseKind(0); });
}

TfrmCrtCode::~TfrmCrtCode() = default;

void TfrmCrtCode::buildForm() {
    auto* bar = new QToolBar(this);
    // Wraps each tool-bar method in the same error handling, so the methods themselves may simply
    // throw, as printList and printCustom do.
    auto addAction = [&](const QString& text, const QString& hint, void (TfrmCrtCode::*slot)()) {
        QAction* a = bar->addAction(text);
        a->setToolTip(hint);
        // A rule's refusal (a product deleted by another PC) is a warning.
        connect(a, &QAction::triggered, this,
                [this, slot] { runChecked(this, QString(), Dialogs::Kind::Warning, [&] { (this->*slot)(); }); });
        return a;
    };
    addAction(QStringLiteral("生成条码"), QStringLiteral("生成条码"), &TfrmCrtCode::makeCodes);
    addAction(QStringLiteral("删除"), QStringLiteral("删除"), &TfrmCrtCode::deleteCodes);
    addAction(QStringLiteral("预览"), QStringLiteral("预览条码"), &TfrmCrtCode::previewCodes);
    addAction(QStringLiteral("TEC"), QStringLiteral("TEC打印"), &TfrmCrtCode::printTec);
    addAction(QStringLiteral("TSC"), QStringLiteral("TSC打印"), &TfrmCrtCode::printTsc);
    QAction* close = bar->addAction(QStringLiteral("关闭"));
    connect(close, &QAction::triggered, this, [this] {
        // Inside the main window the frame closes; alone, the window itself.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
        else this->close();
    });

    kindGroup_ = new QGroupBox(QStringLiteral("打印标签种类"), this);
    kinds_ = new QButtonGroup(this);
    auto* kindRow = new QHBoxLayout(kindGroup_);
    for (int i = 0; i < kKindNames.size(); ++i) {
        auto* b = new QRadioButton(kKindNames.at(i), kindGroup_);
        kinds_->addButton(b, i);
        kindRow->addWidget(b);
    }
    kinds_->button(0)->setChecked(true);
    // idClicked comes from clicks and not from setChecked, so chooseKind can check a button
    // without being called again.
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) { runAction(this, QString(), [&] { chooseKind(id); }); });

    productBox_ = new ProductBox(service_.database(), this);
    productBox_->setShowName(true);
    productBox_->setNoMatch(ProductBox::NoMatch::OpenNarrowed);
    connect(productBox_, &QLineEdit::textEdited, this, [this] {
        // Typing drops the product: nothing is made or printed for a
        // product the box no longer shows.
        product_ = ProductRow{};
    });
    // Unlike textEdited, textChanged also fires when code sets the text. Choosing another product
    // therefore empties the list too, and codes of one product are not printed with the name of
    // another.
    connect(productBox_, &QLineEdit::textChanged, this, [this] { productTextChanged(); });
    // The picker's hit is only a short form of the product; the row is read again by id so that
    // product_ also holds its class and current values.
    productBox_->onChosen = [this](const ProductHit& p, bool) {
        runAction(this, QString(), [&] { takeProduct(service_.product(p.id)); });
    };

    countBox_ = new QSpinBox(this);
    countBox_->setRange(1, kMaxCount);
    countBox_->setValue(1);
    dateBox_ = new QDateEdit(this);
    dateBox_->setCalendarPopup(true);
    dateBox_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    copiesBox_ = new QComboBox(this);
    // copies() parses the item text, so the entries must stay plain numbers.
    for (int i = 1; i <= kMaxCopies; ++i) copiesBox_->addItem(QString::number(i));
    clientBox_ = new QComboBox(this);
    clientBox_->setEditable(true);
    // Without this, Enter would add the typed text as a new entry, and the box would no longer
    // match clients_ row for row, which currentClient relies on.
    clientBox_->setInsertPolicy(QComboBox::NoInsert);
    // The inner line edit exists only once the box is editable, so this must follow setEditable.
    connect(clientBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { clientBoxEnter(); });

    customTick_ = new QCheckBox(QStringLiteral("   自定义打印"), this);
    customCode_ = new QLineEdit(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), productBox_);
    form->addRow(QStringLiteral("生成数量："), countBox_);
    form->addRow(QStringLiteral("日    期："), dateBox_);
    form->addRow(QStringLiteral("相同签数："), copiesBox_);
    form->addRow(QStringLiteral("往来单位："), clientBox_);
    auto* custom = new QGroupBox(this);
    auto* customForm = new QFormLayout(custom);
    customForm->addRow(customTick_);
    customForm->addRow(QStringLiteral("条码："), customCode_);

    codeList_ = new QListWidget(this);
    codeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    codeList_->setViewMode(QListView::ListMode);
    codeList_->setFlow(QListView::TopToBottom);
    codeList_->setWrapping(true);  // entries flow into columns
    auto* tabs = new QTabWidget(this);
    tabs->addTab(codeList_, QStringLiteral("条码（批次）列表 "));

    auto* left = new QVBoxLayout;
    left->addWidget(kindGroup_);
    left->addLayout(form);
    left->addWidget(custom);
    left->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(tabs, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(body, 1);
}

// ---- kind, product, client --------------------------------------------------------------------

int TfrmCrtCode::kind() const { return kinds_->checkedId(); }

// Choosing a kind narrows the product box to that kind's class and reloads the clients. For item 4
// the filter is 成品, though the codes get register kind 2.
void TfrmCrtCode::chooseKind(int index) {
    if (index < 0 || index >= kKindNames.size()) return;
    // The listed codes were registered with the kind they were made with;
    // their labels must be of that kind too.
    if (codeList_->count() > 0) {
        kinds_->button(kind())->setChecked(true);
        return;
    }
    kinds_->button(index)->setChecked(true);
    productBox_->setFilter(QStringLiteral("DuctClass = :ductClass"),
                         {{QStringLiteral(":ductClass"), productClassOfKind(index)}});
    loadClients();
}

// Box and clients_ are filled in the same order so that a row number is valid in both. The first
// client is preselected; with no clients the index is -1 and currentClient returns null.
void TfrmCrtCode::loadClients() {
    clients_ = service_.clients();
    clientBox_->clear();
    for (const ClientRow& c : clients_) clientBox_->addItem(c.name);
    clientBox_->setCurrentIndex(clients_.isEmpty() ? -1 : 0);
}

// The pointer refers into clients_ and is good only until loadClients replaces the list.
const ClientRow* TfrmCrtCode::currentClient() const {
    const int i = clientBox_->currentIndex();
    return i >= 0 && i < clients_.size() ? &clients_.at(i) : nullptr;
}

// Tries one kind of match on all names first and the other only if that finds nothing, so a match
// of the first kind wins. Text that matches neither leaves the current index alone.
void TfrmCrtCode::clientBoxEnter() {
    QStringList names;
    for (const ClientRow& c : clients_) names << c.name;
    const QString typed = clientBox_->currentText().trimmed();
    int i = findListItem(names, typed, false);
    if (i < 0) i = findListItem(names, typed, true);
    if (i >= 0) clientBox_->setCurrentIndex(i);
}

TfrmPopupTree* TfrmCrtCode::picker() const { return productBox_->picker(); }

// product_ can be set before the box because text set by code raises textChanged but not
// textEdited: the old codes are cleared while the new product stays.
void TfrmCrtCode::takeProduct(const ProductRow& product) {
    product_ = product;
    productBox_->setProduct(ProductHit{product.id, product.productNo, product.productName, product.unit,
                                     product.specs, product.barCode});
}

void TfrmCrtCode::productTextChanged() { clearCodes(); }

// ---- the list --------------------------------------------------------------------------------

QStringList TfrmCrtCode::codes() const {
    QStringList out;
    for (int i = 0; i < codeList_->count(); ++i) out << codeList_->item(i)->text();
    return out;
}

// Counts the marks on the items themselves, so codes removed from the list drop out of the figure.
int TfrmCrtCode::printedCount() const {
    int n = 0;
    for (int i = 0; i < codeList_->count(); ++i) n += codeList_->item(i)->data(kPrintedRole).toBool() ? 1 : 0;
    return n;
}

void TfrmCrtCode::addCode(const QString& code) {
    codeList_->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), code));
    codesChanged();
}

void TfrmCrtCode::clearCodes() {
    codeList_->clear();
    codesChanged();
}

// Runs after every change to the list. The kind can be switched only while the list is empty,
// since printTec takes the kind from the group at printing time, not from the codes.
void TfrmCrtCode::codesChanged() { kindGroup_->setEnabled(codeList_->count() == 0); }

// Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
// selectedItems() returns its own list, which stays intact while the items go.
void TfrmCrtCode::deleteCodes() {
    // The codes stay registered; only the list forgets them.
    qDeleteAll(codeList_->selectedItems());
    // When the last code has been deleted this enables the kind group again.
    codesChanged();
}

// ---- making codes -----------------------------------------------------------------------------

void TfrmCrtCode::makeCodes() {
    if (product_.id == 0) {
        // Nothing to make codes of: the box shows no product of this kind.
        Dialogs::warning(this, kCaption, QStringLiteral("请选择商品"));
        return;
    }
    // A client is required for every kind, also for material codes that do not use its dutiesNo,
    // because its id is stored with the code.
    const ClientRow* client = currentClient();
    if (!client) {
        Dialogs::critical(this, kErrorCaption, QStringLiteral("没有选择客户"));
        return;
    }
    const int codeKind = codeKindOfKind(kind());
    // The same condition makes makeCode throw; testing it here gives the user a readable message
    // before any code is made.
    if (codeKind != 0 && product_.barCode.isEmpty()) {
        Dialogs::critical(this, kErrorCaption, QStringLiteral("商品条码没有定义"));
        return;
    }
    // The request is built once, so every code of the run shares product, client, kind and date.
    // Only the serial differs from one makeCode call to the next.
    MakeRequest r{codeKind, product_, *client, dateBox_->date()};
    // A failure ends the loop; the codes made before it stay listed.
    for (int i = 0; i < countBox_->value(); ++i) addCode(service_.makeCode(r));
}

// ---- printing ---------------------------------------------------------------------------------

int TfrmCrtCode::copies() const { return copiesBox_->currentText().toInt(); }

// Both printers come through here and differ only in printOne. The tick alone decides between the
// typed code and the list; the two are not printed together.
void TfrmCrtCode::printAll(const std::function<QString(const QString&)>& printOne) {
    if (product_.id == 0) {
        Dialogs::warning(this, kCaption, QStringLiteral("请选择商品"));
        return;
    }
    if (customTick_->isChecked())
        printCustom(printOne);
    else
        printList(printOne);
}

// Stops at the first failure by throwing, which skips the reset and keeps the list and its marks.
// With five codes and a failure at the third, the message reports 2 of 5, and the next call skips
// those two and begins at the third.
void TfrmCrtCode::printList(const std::function<QString(const QString&)>& printOne) {
    const int total = codeList_->count();
    for (int i = 0; i < total; ++i) {
        QListWidgetItem* item = codeList_->item(i);
        if (item->data(kPrintedRole).toBool()) continue;
        const QString failure = printOne(item->text());
        if (!failure.isEmpty()) {
            // The codes are registered and the printed ones are marked: the
            // next print starts at this code.
            throw std::runtime_error(QStringLiteral("条码 %1 的标签没有打印：%2\n已打印 %3 个，共 %4 个；"
                                                    "再次打印从条码 %1 开始。")
                                         .arg(item->text(), failure)
                                         .arg(printedCount())
                                         .arg(total)
                                         .toStdString());
        }
        // Marked straight after its own label and not at the end of the batch, so a later failure
        // cannot lose the record of what was printed.
        item->setData(kPrintedRole, true);
        item->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        item->setToolTip(QStringLiteral("已打印"));
    }
    // Reached only when every listed code is marked, or when the list was empty.
    resetAfterPrint();
}

void TfrmCrtCode::printCustom(const std::function<QString(const QString&)>& printOne) {
    const QString code = customCode_->text().trimmed();
    if (code.isEmpty()) return;
    // The register kind is compared, not the button: items 1, 2 and 3 all give 1, so moving
    // between them still counts as a retry.
    const int codeKind = codeKindOfKind(kind());
    const bool retry =
        unprintedCustom_.code == code && unprintedCustom_.productId == product_.id && unprintedCustom_.kind == codeKind;
    // Registered first: a label is never printed for a code the register
    // refused. A code registered here whose label failed is printed on the
    // retry without registering it again.
    if (!retry) {
        // Here the client is optional, unlike in makeCodes; 0 registers the code without one.
        const ClientRow* client = currentClient();
        if (!service_.registerCustom(code, product_.id, codeKind, client ? client->id : 0)) {
            Dialogs::warning(this, kCaption, QStringLiteral("有相同的条码存在"));
            return;
        }
        // Noted before printing, because printOne may fail after the registration is already
        // committed. Without the note, a second try would be refused as a duplicate.
        unprintedCustom_ = {code, product_.id, codeKind};
    }
    const QString failure = printOne(code);
    if (!failure.isEmpty())
        throw std::runtime_error(QStringLiteral("条码 %1 已登记，但标签没有打印：%2").arg(code, failure).toStdString());
    // Once the label is out the note must go; entering the same code again is then a new
    // registration, which the register refuses.
    unprintedCustom_ = {};
    resetAfterPrint();
}

// Kind, name and copies are read once before the loop, so each label of the batch is printed with
// the same values.
void TfrmCrtCode::printTec() {
    const int codeKind = codeKindOfKind(kind());
    const QString text = product_.productName;
    const int n = copies();
    printAll([&](const QString& code) {
        return PrintTecLabel(codeKind, code, text, n) ? QString() : lastLabelError();
    });
}

void TfrmCrtCode::printTsc() {
    const QString text = product_.productName;
    const int n = copies();
    printAll([&](const QString& code) { return tscPrint_(n, text, code); });
}

// Shows one label only: the typed code if the tick is set and the text is not blank, otherwise the
// first listed code. With neither it returns silently. Nothing is registered or marked as printed.
void TfrmCrtCode::previewCodes() {
    QString code;
    if (customTick_->isChecked() && !customCode_->text().trimmed().isEmpty()) code = customCode_->text().trimmed();
    else if (codeList_->count() > 0) code = codeList_->item(0)->text();
    else return;
    if (!PreviewMaterialLabel(this, kind(), code, QString()))
        Dialogs::critical(this, kCaption, lastLabelError());
}

void TfrmCrtCode::resetAfterPrint() {
    // Emptied by hand, since clearing the box from code does not raise textEdited, the signal that
    // otherwise drops the product. The next print or run of makeCodes then asks for a product
    // first.
    product_ = ProductRow{};
    productBox_->clearProduct();
    countBox_->setValue(1);
    copiesBox_->setCurrentIndex(0);
    customCode_->clear();
    // The date, the kind and the custom tick keep their values for the next product; the client
    // returns to the first entry, as after loading.
    if (clientBox_->count() > 0) clientBox_->setCurrentIndex(0);
    productBox_->setFocus();
}

}  // namespace mes::production

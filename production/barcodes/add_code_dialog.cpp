// The dialog "条码登记".
#include "add_code_dialog.h"

#include "action.h"
#include "dialogs.h"
#include "pickers/product_box.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mes::production {
namespace {

const QString kError = QStringLiteral("错误");
const QString kFinished = QStringLiteral("成品");
// Kind items: the index is the register kind.
const QStringList kKindNames = {QStringLiteral("原料"), QStringLiteral("成品"), QStringLiteral("包装")};
// Index of 包装 in kKindNames. It must follow any reordering of that list, since takeProduct
// compares kind() with it.
constexpr int kPackingItem = 2;

}  // namespace

TfrmAddCode::TfrmAddCode(db::Database& db, const QDate& today, std::function<void()> registered,
                         QWidget* parent)
    : QDialog(parent), service_(db), registered_(std::move(registered)) {
    setWindowTitle(QStringLiteral("条码登记"));
    productBox_ = new ProductBox(db, this);
    productBox_->setNoMatch(ProductBox::NoMatch::OpenAll);
    // textEdited fires for typing only, not for text set by code, so setProduct in takeProduct
    // does not wipe the product just taken. Typing over a chosen product drops it, and
    // registerCode then refuses until a new one is picked.
    connect(productBox_, &QLineEdit::textEdited, this, [this] { product_ = ProductRow{}; });
    productBox_->onChosen = [this](const ProductHit& p, bool fromDropDown) {
        // The hit carries no product class, so the full row is read again by id; takeProduct needs
        // ductClass to pick the kind.
        runAction(this, QString(), [&] { takeProduct(service_.product(p.id)); });
        if (fromDropDown) codeBox_->setFocus();
    };

    nameBox_ = new QLineEdit(this);
    unitBox_ = new QComboBox(this);
    // The list gets no items here. Being editable is what lets takeProduct show the product's unit
    // through setEditText.
    unitBox_->setEditable(true);
    dateBox_ = new QDateEdit(today, this);
    dateBox_->setCalendarPopup(true);
    dateBox_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto* kindBox = new QGroupBox(this);
    auto* kindRow = new QHBoxLayout(kindBox);
    kinds_ = new QButtonGroup(this);
    for (int i = 0; i < kKindNames.size(); ++i) {
        auto* b = new QRadioButton(kKindNames.at(i), kindBox);
        // The button id is the list index, so checkedId() can be passed on as the register kind
        // without a mapping.
        kinds_->addButton(b, i);
        kindRow->addWidget(b);
    }
    kinds_->button(1)->setChecked(true);

    codeBox_ = new QLineEdit(this);
    connect(codeBox_, &QLineEdit::returnPressed, this, [this] { runAction(this, QString(), [&] { registerCode(); }); });
    duplicateLabel_ = new QLabel(QStringLiteral("条码重复录入"), this);
    duplicateLabel_->setStyleSheet(QStringLiteral("color: red"));
    duplicateLabel_->hide();

    auto* yes = new QPushButton(QStringLiteral("确定"), this);
    // Buttons in a QDialog are auto-default, so Enter in the code box would also click one of
    // them. Turning this off on both buttons leaves Enter to the returnPressed connection alone.
    yes->setAutoDefault(false);
    connect(yes, &QPushButton::clicked, this, [this] { runAction(this, QString(), [&] { registerCode(); }); });
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号："), productBox_);
    form->addRow(QStringLiteral("名称："), nameBox_);
    form->addRow(QStringLiteral("单位："), unitBox_);
    form->addRow(QStringLiteral("时间："), dateBox_);
    form->addRow(kindBox);
    form->addRow(QStringLiteral("条码："), codeBox_);
    form->addRow(duplicateLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(close);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

TfrmAddCode::~TfrmAddCode() = default;

int TfrmAddCode::kind() const { return kinds_->checkedId(); }

// An index without a button leaves the present choice as it is.
void TfrmAddCode::setKind(int index) {
    if (QAbstractButton* b = kinds_->button(index)) b->setChecked(true);
}

TfrmPopupTree* TfrmAddCode::picker() const { return productBox_->picker(); }

void TfrmAddCode::takeProduct(const ProductRow& product) {
    product_ = product;
    productBox_->setProduct(ProductHit{product.id, product.productNo, product.productName, product.unit,
                                     product.specs, product.barCode});
    nameBox_->setText(product.productName);
    unitBox_->setEditText(product.unit);
    // Packing is the user's own choice and survives a change of product. Otherwise the class
    // decides: with 原料 checked, a product of class 成品 moves the choice to 1, and a product of
    // another class sets 0.
    if (kind() != kPackingItem) setKind(product.ductClass == kFinished ? 1 : 0);
}

// Checks run from the cheapest to the database call, and each refusal leaves the product in place.
// After a success only the code box is emptied, so the next code goes to the same product, date
// and kind.
void TfrmAddCode::registerCode() {
    const QString code = codeBox_->text().trimmed();
    if (code.isEmpty()) {
        Dialogs::critical(this, kError, QStringLiteral("录入条码不能为空"));
        return;
    }
    // A code must belong to a product: a row without one traces nowhere.
    if (product_.id == 0) {
        Dialogs::critical(this, kError, QStringLiteral("请选择商品"));
        return;
    }
    // Two results are kept apart: runChecked returns false when the call failed, while added stays
    // false when the call worked but the code was registered before. Only the second counts as a
    // duplicate.
    bool added = false;
    const ActionError failed{QStringLiteral("数据保存失败！"), QStringLiteral("提示"), Dialogs::Kind::Warning};
    if (!runChecked(this, failed, Dialogs::Kind::Warning,
                    [&] { added = service_.registerExisting(code, product_.id, dateBox_->date(), kind()); }))
        return;
    if (!added) {
        Dialogs::critical(this, kError, QStringLiteral("条码已经进入系统！请关闭对话框，然后在进行扫描"));
        // The label stays visible until a later code is registered, so the hint outlasts the
        // message box.
        duplicateLabel_->show();
        codeBox_->clear();
        return;
    }
    duplicateLabel_->hide();
    codeBox_->clear();
    // The callback is optional and defaults to an empty function, which would throw if called.
    if (registered_) registered_();
}

}  // namespace mes::production

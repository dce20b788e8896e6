// The dialog "条码登记".
#include "add_code_dialog.h"

#include "db_error.h"
#include "dialogs.h"
#include "guard.h"
#include "product_picker.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mes::production {
namespace {

const QString kError = QStringLiteral("错误");
const QString kFinished = QStringLiteral("成品");
// Kind items: the index is the register kind.
const QStringList kKindNames = {QStringLiteral("原料"), QStringLiteral("成品"), QStringLiteral("包装")};
constexpr int kPackingItem = 2;

}  // namespace

TfrmAddCode::TfrmAddCode(db::Database& db, const QDate& today, std::function<void()> registered,
                         QWidget* parent)
    : QDialog(parent), service_(db), registered_(std::move(registered)) {
    setWindowTitle(QStringLiteral("条码登记"));
    pedtDuct_ = new QLineEdit(this);
    QAction* drop = pedtDuct_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this,
            [this] { guarded(this, [&] { picker_->popup(pedtDuct_, service_.products({}, pickerFilter_)); }); });
    pedtDuct_->installEventFilter(this);
    connect(pedtDuct_, &QLineEdit::textEdited, this, [this] {
        productTaken_ = false;
        product_ = ProductRow{};
    });
    connect(pedtDuct_, &QLineEdit::editingFinished, this, [this] { guarded(this, [&] { productBoxExit(); }); });
    picker_ = new ProductPicker(this);
    connect(picker_, &ProductPicker::chosen, this, [this](const ProductRow& p) {
        takeProduct(p);
        edt_BarCode_->setFocus();
    });

    DuctName_ = new QLineEdit(this);
    cbbUnit_ = new QComboBox(this);
    cbbUnit_->setEditable(true);
    curDate_ = new QDateEdit(today, this);
    curDate_->setCalendarPopup(true);
    curDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto* kindBox = new QGroupBox(this);
    auto* kindRow = new QHBoxLayout(kindBox);
    kinds_ = new QButtonGroup(this);
    for (int i = 0; i < kKindNames.size(); ++i) {
        auto* b = new QRadioButton(kKindNames.at(i), kindBox);
        kinds_->addButton(b, i);
        kindRow->addWidget(b);
    }
    kinds_->button(1)->setChecked(true);

    edt_BarCode_ = new QLineEdit(this);
    connect(edt_BarCode_, &QLineEdit::returnPressed, this, [this] { guarded(this, [&] { btnYesClick(); }); });
    duplicate_ = new QLabel(QStringLiteral("条码重复录入"), this);
    duplicate_->setStyleSheet(QStringLiteral("color: red"));
    duplicate_->hide();

    auto* yes = new QPushButton(QStringLiteral("确定"), this);
    yes->setAutoDefault(false);
    connect(yes, &QPushButton::clicked, this, [this] { guarded(this, [&] { btnYesClick(); }); });
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号："), pedtDuct_);
    form->addRow(QStringLiteral("名称："), DuctName_);
    form->addRow(QStringLiteral("单位："), cbbUnit_);
    form->addRow(QStringLiteral("时间："), curDate_);
    form->addRow(kindBox);
    form->addRow(QStringLiteral("条码："), edt_BarCode_);
    form->addRow(duplicate_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(close);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

TfrmAddCode::~TfrmAddCode() = default;

bool TfrmAddCode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pedtDuct_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Plus) {
            focusPreviousChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TfrmAddCode::kind() const { return kinds_->checkedId(); }

void TfrmAddCode::setKind(int index) {
    if (QAbstractButton* b = kinds_->button(index)) b->setChecked(true);
}

void TfrmAddCode::takeProduct(const ProductRow& product) {
    product_ = product;
    productTaken_ = true;
    pedtDuct_->setText(product.productNo);
    DuctName_->setText(product.productName);
    cbbUnit_->setEditText(product.unit);
    if (kind() != kPackingItem) setKind(product.ductClass == kFinished ? 1 : 0);
}

void TfrmAddCode::productBoxExit() {
    if (productTaken_) return;
    const QString typed = pedtDuct_->text().trimmed();
    if (typed.isEmpty()) return;
    QList<ProductRow> rows;
    try {
        rows = service_.products({}, typed);
    } catch (const db::DbError&) {
        rows.clear();  // a failing lookup finds nothing
    }
    if (rows.size() == 1) return takeProduct(rows.first());
    for (const ProductRow& p : rows)
        if (p.productNo == typed) return takeProduct(p);
    pickerFilter_ = rows.isEmpty() ? QString() : typed;
    picker_->popup(pedtDuct_, rows.isEmpty() ? service_.products({}, {}) : rows);
}

void TfrmAddCode::btnYesClick() {
    const QString code = edt_BarCode_->text().trimmed();
    if (code.isEmpty()) {
        Dialogs::critical(this, kError, QStringLiteral("录入条码不能为空"));
        return;
    }
    // A code must belong to a product: a row without one traces nowhere.
    if (product_.id == 0) {
        Dialogs::critical(this, kError, QStringLiteral("请选择商品"));
        return;
    }
    bool added = false;
    try {
        added = service_.registerExisting(code, product_.id, curDate_->date(), kind());
    } catch (const std::exception&) {
        Dialogs::warning(this, QStringLiteral("提示"), QStringLiteral("数据保存失败！"));
        return;
    }
    if (!added) {
        Dialogs::critical(this, kError, QStringLiteral("条码已经进入系统！请关闭对话框，然后在进行扫描"));
        duplicate_->show();
        edt_BarCode_->clear();
        return;
    }
    duplicate_->hide();
    edt_BarCode_->clear();
    if (registered_) registered_();
}

}  // namespace mes::production

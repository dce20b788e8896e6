// The window "打印条码".
#include "crt_code_window.h"

#include "dialogs.h"
#include "guard.h"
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

namespace mes::production {
namespace {

const QString kCaption = QStringLiteral("系统提示");
const QString kErrorCaption = QStringLiteral("错误！");
const QStringList kKindNames = {QStringLiteral("原料"), QStringLiteral("组件"), QStringLiteral("半成品"),
                                QStringLiteral("成品"), QStringLiteral("包装")};
constexpr int kMaxCount = 9999;
constexpr int kMaxCopies = 9;

}  // namespace

TfrmCrtCode::TfrmCrtCode(db::Database& db, const QDate& serverDate, QWidget* parent)
    : QWidget(parent), service_(db), tscPrint_(&PrintTscLabel) {
    setWindowTitle(QStringLiteral("打印条码"));
    buildForm();
    PrintDate_->setDate(serverDate.isValid() ? serverDate : QDate::currentDate());
    guarded(this, [&] { chooseKind(0); });
}

TfrmCrtCode::~TfrmCrtCode() = default;

void TfrmCrtCode::buildForm() {
    auto* bar = new QToolBar(this);
    auto addAction = [&](const QString& text, const QString& hint, void (TfrmCrtCode::*slot)()) {
        QAction* a = bar->addAction(text);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, slot] { guarded(this, [&] { (this->*slot)(); }); });
        return a;
    };
    addAction(QStringLiteral("生成条码"), QStringLiteral("生成条码"), &TfrmCrtCode::tbSumbitClick);
    addAction(QStringLiteral("删除"), QStringLiteral("删除"), &TfrmCrtCode::tbDeleteClick);
    addAction(QStringLiteral("预览"), QStringLiteral("预览条码"), &TfrmCrtCode::previewClick);
    addAction(QStringLiteral("TEC"), QStringLiteral("TEC打印"), &TfrmCrtCode::tbLeadInClick);
    addAction(QStringLiteral("TSC"), QStringLiteral("TSC打印"), &TfrmCrtCode::btnPrint2Click);
    QAction* close = bar->addAction(QStringLiteral("关闭"));
    connect(close, &QAction::triggered, this, [this] {
        // Inside the main window the frame closes; alone, the window itself.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
        else this->close();
    });

    rgCodeType_ = new QGroupBox(QStringLiteral("打印标签种类"), this);
    kinds_ = new QButtonGroup(this);
    auto* kindRow = new QHBoxLayout(rgCodeType_);
    for (int i = 0; i < kKindNames.size(); ++i) {
        auto* b = new QRadioButton(kKindNames.at(i), rgCodeType_);
        kinds_->addButton(b, i);
        kindRow->addWidget(b);
    }
    kinds_->button(0)->setChecked(true);
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) { guarded(this, [&] { chooseKind(id); }); });

    cBoxDuct_ = new ProductBox(service_.database(), this);
    cBoxDuct_->setShowName(true);
    cBoxDuct_->setNoMatch(ProductBox::NoMatch::OpenNarrowed);
    connect(cBoxDuct_, &QLineEdit::textEdited, this, [this] {
        // Typing drops the product: nothing is made or printed for a
        // product the box no longer shows.
        product_ = ProductRow{};
    });
    connect(cBoxDuct_, &QLineEdit::textChanged, this, [this] { productTextChanged(); });
    cBoxDuct_->onChosen = [this](const ProductHit& p, bool) {
        guarded(this, [&] { takeProduct(service_.product(p.id)); });
    };

    spedtNum_ = new QSpinBox(this);
    spedtNum_->setRange(1, kMaxCount);
    spedtNum_->setValue(1);
    PrintDate_ = new QDateEdit(this);
    PrintDate_->setCalendarPopup(true);
    PrintDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxcomBarnum_ = new QComboBox(this);
    for (int i = 1; i <= kMaxCopies; ++i) cxcomBarnum_->addItem(QString::number(i));
    ClientBox_ = new QComboBox(this);
    ClientBox_->setEditable(true);
    ClientBox_->setInsertPolicy(QComboBox::NoInsert);
    connect(ClientBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { clientBoxEnter(); });

    rbtnType_ = new QCheckBox(QStringLiteral("   自定义打印"), this);
    edtBarname_ = new QLineEdit(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), cBoxDuct_);
    form->addRow(QStringLiteral("生成数量："), spedtNum_);
    form->addRow(QStringLiteral("日    期："), PrintDate_);
    form->addRow(QStringLiteral("相同签数："), cxcomBarnum_);
    form->addRow(QStringLiteral("往来单位："), ClientBox_);
    auto* custom = new QGroupBox(this);
    auto* customForm = new QFormLayout(custom);
    customForm->addRow(rbtnType_);
    customForm->addRow(QStringLiteral("条码："), edtBarname_);

    lstBoxCard_ = new QListWidget(this);
    lstBoxCard_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstBoxCard_->setViewMode(QListView::ListMode);
    lstBoxCard_->setFlow(QListView::TopToBottom);
    lstBoxCard_->setWrapping(true);  // entries flow into columns
    auto* tabs = new QTabWidget(this);
    tabs->addTab(lstBoxCard_, QStringLiteral("条码（批次）列表 "));

    auto* left = new QVBoxLayout;
    left->addWidget(rgCodeType_);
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

void TfrmCrtCode::chooseKind(int index) {
    if (index < 0 || index >= kKindNames.size()) return;
    // The listed codes were registered with the kind they were made with;
    // their labels must be of that kind too.
    if (lstBoxCard_->count() > 0) {
        kinds_->button(kind())->setChecked(true);
        return;
    }
    kinds_->button(index)->setChecked(true);
    cBoxDuct_->setFilter(QStringLiteral("DuctClass = :ductClass"),
                         {{QStringLiteral(":ductClass"), productClassOfKind(index)}});
    loadClients();
}

void TfrmCrtCode::loadClients() {
    clients_ = service_.clients();
    ClientBox_->clear();
    for (const ClientRow& c : clients_) ClientBox_->addItem(c.name);
    ClientBox_->setCurrentIndex(clients_.isEmpty() ? -1 : 0);
}

const ClientRow* TfrmCrtCode::currentClient() const {
    const int i = ClientBox_->currentIndex();
    return i >= 0 && i < clients_.size() ? &clients_.at(i) : nullptr;
}

void TfrmCrtCode::clientBoxEnter() {
    QStringList names;
    for (const ClientRow& c : clients_) names << c.name;
    const QString typed = ClientBox_->currentText().trimmed();
    int i = findListItem(names, typed, false);
    if (i < 0) i = findListItem(names, typed, true);
    if (i >= 0) ClientBox_->setCurrentIndex(i);
}

TfrmPopupTree* TfrmCrtCode::picker() const { return cBoxDuct_->picker(); }

void TfrmCrtCode::takeProduct(const ProductRow& product) {
    product_ = product;
    cBoxDuct_->setProduct(ProductHit{product.id, product.productNo, product.productName, product.unit,
                                     product.specs, product.barCode});
}

void TfrmCrtCode::productTextChanged() { clearCodes(); }

// ---- the list --------------------------------------------------------------------------------

QStringList TfrmCrtCode::codes() const {
    QStringList out;
    for (int i = 0; i < lstBoxCard_->count(); ++i) out << lstBoxCard_->item(i)->text();
    return out;
}

void TfrmCrtCode::addCode(const QString& code) {
    lstBoxCard_->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), code));
    codesChanged();
}

void TfrmCrtCode::clearCodes() {
    lstBoxCard_->clear();
    codesChanged();
}

void TfrmCrtCode::codesChanged() { rgCodeType_->setEnabled(lstBoxCard_->count() == 0); }

void TfrmCrtCode::tbDeleteClick() {
    // The codes stay registered; only the list forgets them.
    qDeleteAll(lstBoxCard_->selectedItems());
    codesChanged();
}

// ---- making codes -----------------------------------------------------------------------------

void TfrmCrtCode::tbSumbitClick() {
    if (product_.id == 0) return;
    const ClientRow* client = currentClient();
    if (!client) {
        Dialogs::critical(this, kErrorCaption, QStringLiteral("没有选择客户"));
        return;
    }
    const int codeKind = codeKindOfKind(kind());
    if (codeKind != 0 && product_.barCode.isEmpty()) {
        Dialogs::critical(this, kErrorCaption, QStringLiteral("商品条码没有定义"));
        return;
    }
    MakeRequest r{codeKind, product_, *client, PrintDate_->date()};
    // A failure ends the loop; the codes made before it stay listed.
    for (int i = 0; i < spedtNum_->value(); ++i) addCode(service_.makeCode(r));
}

// ---- printing ---------------------------------------------------------------------------------

int TfrmCrtCode::copies() const { return cxcomBarnum_->currentText().toInt(); }

void TfrmCrtCode::printAll(const std::function<QString(const QString&)>& printOne) {
    if (product_.id == 0) {
        Dialogs::warning(this, kCaption, QStringLiteral("请选择商品"));
        return;
    }
    if (!rbtnType_->isChecked()) {
        for (const QString& code : codes()) {
            const QString failure = printOne(code);
            if (!failure.isEmpty()) {
                // The codes are registered: the list stays for another try.
                Dialogs::critical(this, kCaption,
                                  QStringLiteral("条码 %1 的标签没有打印：%2").arg(code, failure));
                return;
            }
        }
        resetAfterPrint();
        return;
    }
    const QString code = edtBarname_->text().trimmed();
    if (code.isEmpty()) return;
    const ClientRow* client = currentClient();
    // Registered first: a label is never printed for a code the register
    // refused.
    if (!service_.registerCustom(code, product_.id, codeKindOfKind(kind()), client ? client->id : 0)) {
        Dialogs::warning(this, kCaption, QStringLiteral("有相同的条码存在"));
        return;
    }
    const QString failure = printOne(code);
    if (!failure.isEmpty()) {
        Dialogs::critical(this, kCaption,
                          QStringLiteral("条码 %1 已登记，但标签没有打印：%2").arg(code, failure));
        return;
    }
    resetAfterPrint();
}

void TfrmCrtCode::tbLeadInClick() {
    const int codeKind = codeKindOfKind(kind());
    const QString text = product_.productName;
    const int n = copies();
    printAll([&](const QString& code) {
        return PrintTecLabel(codeKind, code, text, n) ? QString() : lastLabelError();
    });
}

void TfrmCrtCode::btnPrint2Click() {
    const QString text = product_.productName;
    const int n = copies();
    printAll([&](const QString& code) { return tscPrint_(n, text, code); });
}

void TfrmCrtCode::previewClick() {
    QString code;
    if (rbtnType_->isChecked() && !edtBarname_->text().trimmed().isEmpty()) code = edtBarname_->text().trimmed();
    else if (lstBoxCard_->count() > 0) code = lstBoxCard_->item(0)->text();
    else return;
    if (!PreviewMaterialLabel(this, kind(), code, QString()))
        Dialogs::critical(this, kCaption, lastLabelError());
}

void TfrmCrtCode::resetAfterPrint() {
    product_ = ProductRow{};
    cBoxDuct_->clearProduct();
    spedtNum_->setValue(1);
    cxcomBarnum_->setCurrentIndex(0);
    edtBarname_->clear();
    if (ClientBox_->count() > 0) ClientBox_->setCurrentIndex(0);
    cBoxDuct_->setFocus();
}

}  // namespace mes::production

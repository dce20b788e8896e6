/*
 * Collects one material line for a product: the material, its quantity, the station that takes it,
 * a remark and the automatic assembly mark. The stations come from the steps of the given product
 * and are read once in the constructor. Without setLine the dialog adds, with confirm handing each
 * line to the onAdd_ callback and clearing the form for the next one. After setLine it edits, and
 * confirm keeps the result in line_ and closes the dialog.
 */
#include "material_input_dialog.h"
#include "dialog_buttons.h"

#include "action.h"
#include "dialogs.h"
#include "step_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes::production {

TfrmMaterialInput::TfrmMaterialInput(WindowContext ctx, qint64 productId, std::function<void(const MaterSub&)> onAdd,
                                     QWidget* parent)
    : QDialog(parent), ctx_(std::move(ctx)), onAdd_(std::move(onAdd)) {
    setWindowTitle(QStringLiteral("上料明细定义"));
    field_ = new QComboBox(this);
    // The visible text is for the user; the item data is the field name that setLookupField
    // receives when the choice changes.
    field_->addItem(QStringLiteral("型号"), QStringLiteral("ProductNo"));
    field_->addItem(QStringLiteral("名称"), QStringLiteral("ProductName"));
    field_->addItem(QStringLiteral("助记码"), QStringLiteral("BarCode"));
    material_ = new ProductBox(*ctx_.db, this);
    name_ = new QLineEdit(this);
    name_->setReadOnly(true);
    unit_ = new QLineEdit(this);
    unit_->setReadOnly(true);
    quantity_ = new QLineEdit(QStringLiteral("0"), this);
    step_ = new QComboBox(this);
    stepName_ = new QLineEdit(this);
    stepName_->setReadOnly(true);
    remark_ = new QLineEdit(this);
    auto_ = new QCheckBox(QStringLiteral("自动组装"), this);
    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        const db::ResultSet rs = schedule::productSteps(*ctx_.db, productId);
        // steps_ and step_ are filled in the same pass, so row i of one is item i of the other.
        // The name display and confirm rely on this: sorting the box or putting an extra entry in
        // front would pair a station with the wrong name. Each row holds ID, WorkNo and WorkName
        // at 0, 1 and 2.
        for (int i = 0; i < rs.size(); ++i) {
            steps_ << QStringList{rs.text(i, QStringLiteral("ID")), rs.text(i, QStringLiteral("WorkNo")),
                                  rs.text(i, QStringLiteral("WorkName"))};
            step_->addItem(rs.text(i, QStringLiteral("WorkNo")), rs.integer(i, QStringLiteral("ID")));
        }
    });
    connect(field_, &QComboBox::currentIndexChanged, this,
            [this] { material_->setLookupField(field_->currentData().toString()); });
    material_->onChosen = [this](const ProductHit& p, bool) {
        name_->setText(p.name);
        unit_->setText(p.unit);
    };
    // An index of -1, meaning no station, clears the description instead of reading outside
    // steps_.
    connect(step_, &QComboBox::currentIndexChanged, this,
            [this](int i) { stepName_->setText(i >= 0 && i < steps_.size() ? steps_[i][2] : QString()); });
    // The box chose its first item while it was being filled, before the connection above existed,
    // so the first description is set by hand.
    if (step_->count() > 0) stepName_->setText(steps_[0][2]);
    auto* form = new QFormLayout;
    form->addRow(QString(), field_);
    form->addRow(QStringLiteral("商品编号："), material_);
    form->addRow(QStringLiteral("商品名称："), name_);
    form->addRow(QStringLiteral("单    位："), unit_);
    form->addRow(QStringLiteral("数    量："), quantity_);
    form->addRow(QStringLiteral("工    位："), step_);
    form->addRow(QStringLiteral("工位描述："), stepName_);
    form->addRow(QStringLiteral("技术要求："), remark_);
    form->addRow(QString(), auto_);
    layOutWithButtons(this, form, QStringLiteral("确定(&S)"), [this] { confirm(); });
    keepEnterFromButtons(this);
    // The material box moves on by itself; the quantity box does the same.
    connect(quantity_, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

void TfrmMaterialInput::setLine(const MaterSub& l) {
    editing_ = true;
    // Kept whole as the base for confirm, so members of the line that have no field in this dialog
    // survive the edit.
    line_ = l;
    material_->setProduct(ProductHit{l.ductId, l.productNo, l.productName, l.unit});
    name_->setText(l.productName);
    unit_->setText(l.unit);
    quantity_->setText(QString::number(l.number));
    // findData gives -1 when the line's station is not among the product's steps. No station is
    // then selected, and confirm refuses until one is chosen.
    step_->setCurrentIndex(step_->findData(l.workId));
    remark_->setText(l.remark);
    auto_->setChecked(l.isAuto);
}

void TfrmMaterialInput::confirm() {
    const QString prompt = kSystemCaption;
    if (!material_->hasProduct()) {
        Dialogs::information(this, prompt, QStringLiteral("请选择物料!"));
        material_->setFocus();
        return;
    }
    int n = 0;
    // A fraction is refused here, before anything is kept.
    if (!parseQuantity(quantity_->text(), &n)) {
        Dialogs::information(this, prompt, QStringLiteral("无效数量!"));
        quantity_->setFocus();
        return;
    }
    if (step_->currentIndex() < 0) {
        Dialogs::information(this, prompt, QStringLiteral("请选择工位!"));
        return;
    }
    MaterSub l = line_;
    const ProductHit& p = material_->product();
    l.ductId = p.id;
    l.productNo = p.no;
    l.productName = p.name;
    // A product without a unit of its own takes the text shown in the unit field.
    l.unit = p.unit.isEmpty() ? unit_->text() : p.unit;
    l.number = n;
    l.workId = step_->currentData().toLongLong();
    // The index is valid here, since a box without a selection was turned away above.
    l.workNo = steps_[step_->currentIndex()][1];
    l.workName = steps_[step_->currentIndex()][2];
    l.remark = remark_->text();
    l.isAuto = auto_->isChecked();
    line_ = l;
    if (editing_) {
        accept();
        return;
    }
    if (onAdd_) onAdd_(l);
    // Ready for the next material of the same kind.
    material_->clearProduct();
    name_->clear();
    quantity_->setText(QStringLiteral("0"));
    // Back to the first station, or to none when the product has no steps. The remark and the
    // automatic assembly mark are left as they are for the next line.
    step_->setCurrentIndex(step_->count() > 0 ? 0 : -1);
    // Emptied so that the next line does not start from the members of the one just added.
    line_ = {};
}

}  // namespace mes::production

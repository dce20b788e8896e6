#include "step_editor.h"
#include "dialog_buttons.h"

#include "action.h"
#include "dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mes::schedule {

TfrmAddWork::TfrmAddWork(WindowContext ctx, std::function<void()> afterSave, QWidget* parent)
    : QDialog(parent), ctx_(std::move(ctx)), afterSave_(std::move(afterSave)) {
    setWindowTitle(QStringLiteral("编辑工艺"));
    product_ = new ProductBox(*ctx_.db, this);
    product_->setNoMatch(ProductBox::NoMatch::OpenAll);
    productName_ = new QLineEdit(this);
    productName_->setReadOnly(true);
    unit_ = new QLineEdit(this);
    unit_->setReadOnly(true);
    order_ = new QLineEdit(this);
    station_ = new QComboBox(this);
    description_ = new QLineEdit(this);
    workNum_ = new QDoubleSpinBox(this);
    workNum_->setRange(0, 1e9);
    mNo_ = new QSpinBox(this);
    mNo_->setRange(0, 999999);
    remark_ = new QLineEdit(this);
    module_ = new QComboBox(this);
    minNum_ = new QDoubleSpinBox(this);
    maxNum_ = new QDoubleSpinBox(this);
    for (QDoubleSpinBox* b : {minNum_, maxNum_}) {
        b->setRange(-1e9, 1e9);
        b->setDecimals(4);
    }
    mUnit_ = new QLineEdit(this);
    scheduled_ = new QCheckBox(QStringLiteral("排班"), this);
    finishing_ = new QCheckBox(QStringLiteral("完工工位"), this);
    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        for (const Choice& c : stationChoices(*ctx_.db)) station_->addItem(c.text, c.id);
        for (const Choice& c : moduleChoices(*ctx_.db)) module_->addItem(c.text, c.id);
    });
    product_->onChosen = [this](const ProductHit& p, bool) {
        productName_->setText(p.name);
        unit_->setText(p.unit);
    };
    auto* range = new QHBoxLayout;
    range->addWidget(minNum_);
    range->addWidget(new QLabel(QStringLiteral("～"), this));
    range->addWidget(maxNum_);
    range->addWidget(mUnit_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号："), product_);
    form->addRow(QStringLiteral("名称："), productName_);
    form->addRow(QStringLiteral("单位："), unit_);
    form->addRow(QStringLiteral("序列号："), order_);
    form->addRow(QStringLiteral("工位："), station_);
    form->addRow(QStringLiteral("工位描述："), description_);
    form->addRow(QStringLiteral("工时："), workNum_);
    form->addRow(QStringLiteral("控制点编号"), mNo_);
    form->addRow(QStringLiteral("功能模块："), module_);
    form->addRow(QStringLiteral("参考值:"), range);
    form->addRow(QStringLiteral("备注："), remark_);
    form->addRow(scheduled_, finishing_);
    layOutWithButtons(this, form, QStringLiteral("确定"), [this] { confirm(); });
    keepEnterFromButtons(this);  // 确定 is no default button: Enter confirms nothing
    resetFields();
}

void TfrmAddWork::resetFields() {
    id_ = 0;
    stamp_.clear();
    scheduled_->setChecked(false);
    finishing_->setChecked(false);
    product_->clearProduct();
    productName_->clear();
    unit_->clear();
    order_->clear();
    station_->setCurrentIndex(station_->count() > 0 ? 0 : -1);
    module_->setCurrentIndex(module_->count() > 0 ? 0 : -1);
    description_->clear();
    remark_->clear();
    workNum_->setValue(0);
    minNum_->setValue(0);
    maxNum_->setValue(0);
    mNo_->setValue(0);
    mUnit_->clear();
}

void TfrmAddWork::LoadStep(qint64 id) {
    StepRecord s;
    bool found = false;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { found = loadStep(*ctx_.db, id, s); }) || !found) return;
    id_ = s.id;
    stamp_ = s.stamp;
    product_->setProduct(ProductHit{s.productId, s.productNo, s.productName, s.unit});
    productName_->setText(s.productName);
    unit_->setText(s.unit);
    order_->setText(QString::number(s.orderId));
    station_->setCurrentIndex(station_->findData(s.stationId));
    module_->setCurrentIndex(module_->findData(s.moduleId));
    description_->setText(s.description);
    remark_->setText(s.remark);
    scheduled_->setChecked(s.scheduled);
    finishing_->setChecked(s.finishing);
    workNum_->setValue(s.workNum);
    minNum_->setValue(s.minNum);
    maxNum_->setValue(s.maxNum);
    mNo_->setValue(s.mNo);
    mUnit_->setText(s.mUnit);
}

void TfrmAddWork::confirm() {
    if (!product_->hasProduct()) return Dialogs::information(this, QString(), QStringLiteral("请选择商品！"));
    if (order_->text().trimmed().isEmpty())
        return Dialogs::information(this, QString(), QStringLiteral("序列号不能为空！"));
    if (station_->currentIndex() < 0) return Dialogs::information(this, QString(), QStringLiteral("没有选择工位号！"));
    if (module_->currentIndex() < 0)
        return Dialogs::information(this, QString(), QStringLiteral("没有选择功能模块！"));
    StepRecord s;
    s.id = id_;
    s.stamp = stamp_;
    s.productId = product_->product().id;
    s.orderId = order_->text().trimmed().toInt();
    s.stationId = station_->currentData().toLongLong();
    s.stationName = station_->currentText();
    s.description = description_->text();
    s.remark = remark_->text();
    s.scheduled = scheduled_->isChecked();
    s.finishing = finishing_->isChecked();
    s.workNum = workNum_->value();
    s.minNum = minNum_->value();
    s.maxNum = maxNum_->value();
    s.mUnit = mUnit_->text();
    s.mNo = mNo_->value();
    s.moduleId = module_->currentData().toLongLong();
    const bool isNew = id_ == 0;
    StepSave r = StepSave::NotFound;
    // A refusal (the step, its product or its station changed or deleted by
    // another PC) is said in its words.
    if (!runChecked(this,
                    ActionError{isNew ? QStringLiteral("数据保存失败！") : QStringLiteral("数据修改失败！"),
                                QStringLiteral("提示"), Dialogs::Kind::Information},
                    Dialogs::Kind::Information, [&] { r = saveStep(*ctx_.db, s); })) {
        if (isNew && afterSave_) afterSave_();
        return;
    }
    if (r == StepSave::StationTaken) {
        Dialogs::information(this, QString(), QStringLiteral("该工位已经定义！"));
        return;
    }
    if (isNew) {
        resetFields();
        if (afterSave_) afterSave_();
        return;
    }
    if (r == StepSave::NotFound) {
        Dialogs::information(this, QStringLiteral("提示"), QStringLiteral("该记录已不存在（可能已被其他电脑删除）！"));
        return;
    }
    accept();
}

}  // namespace mes::schedule

/*
 * Lets the user enter a new production task or change a loaded one, and hands the result to
 * saveTask. An id_ of 0 means a new task; LoadTask sets id_ and stamp_ together, and confirm
 * copies both into the record so the save can tell whether the row has changed since. After an
 * insert the window clears itself and stays open for the next task, while a successful change
 * closes it. The line list is read once, in the constructor, and its order ties the combo box to
 * lines_.
 */
#include "task_editor.h"
#include "dialog_buttons.h"

#include "action.h"
#include "dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mes::schedule {

TfrmTestFlow::TfrmTestFlow(WindowContext ctx, std::function<void()> afterInsert, QWidget* parent)
    : QDialog(parent), ctx_(std::move(ctx)), afterInsert_(std::move(afterInsert)) {
    line_ = new QComboBox(this);
    lineRemark_ = new QLineEdit(this);
    lineRemark_->setReadOnly(true);
    product_ = new ProductBox(*ctx_.db, this);
    product_->setFilter(QStringLiteral("COALESCE(DuctClass, '') <> '原材料'"));
    product_->setNoMatch(ProductBox::NoMatch::OpenAll);
    productName_ = new QLineEdit(this);
    productName_->setReadOnly(true);
    planned_ = new QSpinBox(this);
    // QSpinBox stops at 99 by default and would clamp larger counts, so the range is set before
    // any value.
    planned_->setRange(0, 99999999);
    // Dates are picked or typed as dates, and kept in the stored form.
    issued_ = new QDateEdit(this);
    due_ = new QDateEdit(this);
    for (QDateEdit* d : {issued_, due_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    taskNo_ = new QLineEdit(this);
    remark_ = new QLineEdit(this);
    // The remark names the production plan the task came from: changing it
    // moves the task to another plan when the task is deleted.
    remark_->setToolTip(QStringLiteral("备注为生产计划单号：修改后任务删除时按新单号退回计划数量"));
    runAction(this, QStringLiteral("流水线读取失败！"), [&] { lines_ = lineChoices(*ctx_.db); });
    // Items go in the order of lines_, so a combo index is also an index into lines_. Sorting the
    // combo box would show the wrong description.
    for (const LineChoice& l : lines_) line_->addItem(l.name, l.id);
    // Index -1 means no line is selected; the description is then emptied.
    connect(line_, &QComboBox::currentIndexChanged, this, [this](int i) {
        lineRemark_->setText(i >= 0 && i < lines_.size() ? lines_[i].remark : QString());
    });
    product_->onChosen = [this](const ProductHit& p, bool) { productName_->setText(p.name); };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("流 水 线："), line_);
    form->addRow(QStringLiteral("描    述："), lineRemark_);
    form->addRow(QStringLiteral("产品编号："), product_);
    form->addRow(QStringLiteral("产品名称："), productName_);
    form->addRow(QStringLiteral("生产数量："), planned_);
    form->addRow(QStringLiteral("下达时间："), issued_);
    form->addRow(QStringLiteral("完成时间："), due_);
    form->addRow(QStringLiteral("任务单号:"), taskNo_);
    form->addRow(QStringLiteral("备    注："), remark_);
    layOutWithButtons(this, form, QStringLiteral("确定"), [this] { confirm(); });
    keepEnterFromButtons(this);  // 确定 is no default button: Enter confirms nothing
    resetFields();
}

// Leaves id_ and stamp_ alone: it runs at construction and after an insert, when id_ is 0 in both
// cases.
void TfrmTestFlow::resetFields() {
    product_->clearProduct();
    productName_->clear();
    planned_->setValue(0);
    issued_->setDate(ctx_.today());
    due_->setDate(ctx_.today());
    taskNo_->clear();
    remark_->clear();
    line_->setCurrentIndex(line_->count() > 0 ? 0 : -1);
    // Set directly because setCurrentIndex emits no change signal when the index is already 0, as
    // after the first item is added.
    lineRemark_->setText(lines_.isEmpty() ? QString() : lines_[0].remark);
}

void TfrmTestFlow::LoadTask(qint64 id) {
    TaskRecord t;
    bool found = false;
    // When the read fails or the task is gone, neither the fields nor id_ are touched.
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { found = loadTask(*ctx_.db, id, t); }) || !found) return;
    id_ = t.id;
    stamp_ = t.stamp;
    product_->setProduct(ProductHit{t.productId, t.productNo, t.productName, {}});
    productName_->setText(t.productName);
    planned_->setValue(t.planned);
    // Dates stored in another form before are read as the dates they name.
    issued_->setDate(storedDate(t.issued));
    due_->setDate(storedDate(t.due));
    taskNo_->setText(t.taskNo);
    remark_->setText(t.remark);
    // The line by its id: two lines may share a name.
    const int i = line_->findData(t.lineId);
    // A line missing from the list gives -1, which clears the selection; confirm then reads a line
    // id of 0.
    line_->setCurrentIndex(i);
}

// Builds a fresh record from the fields and leaves the window open with its entries on every
// outcome but Saved.
void TfrmTestFlow::confirm() {
    if (!product_->hasProduct()) {
        Dialogs::information(this, QString(), QStringLiteral("请选择商品！"));
        return;
    }
    TaskRecord t;
    t.id = id_;
    t.stamp = stamp_;
    t.productId = product_->product().id;
    // The planned count may be lower than before; saveTask compares it with the finished count in
    // the database, not with a value held here.
    t.planned = planned_->value();
    t.issued = issued_->date().toString(QStringLiteral("yyyy-MM-dd"));
    t.due = due_->date().toString(QStringLiteral("yyyy-MM-dd"));
    t.taskNo = taskNo_->text();
    t.remark = remark_->text();
    // With no line selected currentData is an invalid QVariant, which converts to 0.
    t.lineId = line_->currentData().toLongLong();
    const QString prompt = QStringLiteral("提示");
    const bool isNew = id_ == 0;
    TaskSave r = TaskSave::NotFound;
    const ActionError failed{isNew ? QStringLiteral("数据保存失败！") : QStringLiteral("数据修改失败！"), prompt,
                             Dialogs::Kind::Information};
    // A refusal (the task or its product changed by another PC) is said in
    // its words; the editor stays open either way.
    if (!runChecked(this, failed, Dialogs::Kind::Information, [&] { r = saveTask(*ctx_.db, t); })) return;
    // The first three results leave the function, so the code below the switch runs for Saved
    // alone.
    switch (r) {
    case TaskSave::BadDate:
        Dialogs::information(this, prompt, QStringLiteral("日期不正确，请按 yyyy-MM-dd 输入日期！"));
        return;
    case TaskSave::BelowDone:
        Dialogs::information(this, prompt, QStringLiteral("修改后的排产数量不应小于已完成数量！"));
        return;
    case TaskSave::NotFound:
        Dialogs::information(this, prompt, QStringLiteral("该任务已不存在（可能已被其他电脑删除）！"));
        return;
    case TaskSave::Saved:
        break;
    }
    // The new id stays in the local record and id_ remains 0, so the next confirm inserts another
    // task. The fields are cleared before the callback re-reads the list.
    if (isNew) {
        resetFields();
        if (afterInsert_) afterInsert_();
        return;
    }
    Dialogs::information(this, prompt, QStringLiteral("数据修改成功！"));
    accept();
}

}  // namespace mes::schedule

/*
 * Shows the work-step bill of a typed or double-clicked barcode and deletes a chosen step once the
 * administrator's password is given. Every display goes through ShowBill, which empties the
 * window, loads the bill and fills it again. It sets code_ and billId_ only when a record was
 * found, and deleteFocusedStep depends on them: billId_ 0 means there is nothing to delete. After
 * a delete attempt the bill is read again from the database rather than patched in the list.
 */
#include "work_step_window.h"

#include "action.h"
#include "dialogs.h"
#include "work_step_bill.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::quality {
namespace {
const QString kCaption = kSystemCaption;
// The index is shared with ShowBill, which writes the values to labels 0 to 5 in this order.
const char* const kHeads[6] = {"商品条码：", "组装开始时间：", "完工状态：", "商品编号：", "商品名称：", "工艺文件版本号"};
}  // namespace

// The buttons only close the box; nothing is checked here. The caller reads password() after the
// box was accepted.
PasswordBox::PasswordBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("请输入密码"));
    edit_ = new QLineEdit(this);
    edit_->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(edit_);
    lay->addWidget(buttons);
}

QString PasswordBox::password() const { return edit_->text(); }

TfrmWorkStep::TfrmWorkStep(WindowContext ctx, QWidget* parent)
    : QualityWindow(std::move(ctx), QStringLiteral("随工单查询"), parent) {
    auto* bar = new QToolBar(this);
    QAction* show = bar->addAction(QStringLiteral("显示"));
    show->setToolTip(QStringLiteral("隐藏/显示"));
    show->setCheckable(true);
    show->setChecked(true);
    bar->addAction(QStringLiteral("删除"), this, [this] { deleteFocusedStep(); })->setToolTip(QStringLiteral("删除随工单"));
    bar->addWidget(new QLabel(QStringLiteral("产品条码："), this));
    codeBox_ = new QLineEdit(this);
    codeBox_->setMaximumWidth(240);
    bar->addWidget(codeBox_);
    bar->addAction(QStringLiteral("查找"), this, [this] { ShowBill(true, codeBox_->text().trimmed()); })
        ->setToolTip(QStringLiteral("查找"));
    warning_ = new QLabel(this);
    warning_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    warning_->hide();
    bar->addWidget(warning_);
    warningTimer_ = new QTimer(this);
    // Fires once per start, and starting it again while it runs begins the interval anew, so a
    // second miss gets its full two seconds.
    warningTimer_->setSingleShot(true);
    warningTimer_->setInterval(2000);
    connect(warningTimer_, &QTimer::timeout, warning_, &QWidget::hide);
    connect(codeBox_, &QLineEdit::returnPressed, this, [this] { ShowBill(true, codeBox_->text().trimmed()); });

    auto* headerBox = new QWidget(this);
    auto* grid = new QGridLayout(headerBox);
    for (int i = 0; i < 6; ++i) {
        header_[i] = new QLabel(QString::fromUtf8(kHeads[i]), headerBox);
        // Six labels make two rows of three: label 4 lands in row 1, column 1.
        grid->addWidget(header_[i], i / 3, i % 3);
    }
    steps_ = new QTreeWidget(this);
    steps_->setRootIsDecorated(false);
    steps_->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("序号"), QStringLiteral("完成时间"),
                             QStringLiteral("完成人员"), QStringLiteral("状态"), QStringLiteral("工序名称"),
                             QStringLiteral("工艺条码"), QStringLiteral("描述"), QStringLiteral("转向工序")});
    // Hidden but needed: deleteFocusedStep reads the step's ID from this column.
    steps_->hideColumn(0);

    left_ = new QWidget(this);
    auto* leftLay = new QVBoxLayout(left_);
    leftLay->addWidget(new QLabel(QStringLiteral("生产用料批次条码"), left_));
    components_ = new QTreeWidget(left_);
    components_->setRootIsDecorated(false);
    components_->setHeaderLabels({QStringLiteral("原料条码批次"), QStringLiteral("原料编号"), QStringLiteral("原料名称")});
    leftLay->addWidget(components_);
    connect(show, &QAction::toggled, left_, &QWidget::setVisible);
    connect(components_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        codeBox_->setText(item->text(0));
        // text(0) returns its own string, which lives until the call ends, so ShowBill can clear
        // the tree, and this item with it, while still using the code.
        ShowBill(true, item->text(0));
    });

    auto* right = new QWidget(this);
    auto* rightLay = new QVBoxLayout(right);
    rightLay->addWidget(headerBox);
    rightLay->addWidget(steps_, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left_);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(split, 1);
    codeBox_->setFocus();
}

void TfrmWorkStep::ShowBill(bool warn, const QString& code) {
    // Everything is reset before the load, so a failed read leaves an empty window with billId_ 0
    // and a later delete cannot reach the previous bill.
    steps_->clear();
    components_->clear();
    code_.clear();
    billId_ = 0;
    for (int i = 0; i < 6; ++i) header_[i]->setText(QString::fromUtf8(kHeads[i]));
    WorkStepBill bill;
    if (!runAction(this, QStringLiteral("随工单读取失败！"), [&] { bill = loadWorkStepBill(*ctx_.db, code); })) return;
    if (bill.header) {
        const BillHeader& h = *bill.header;
        code_ = code;
        billId_ = h.id;
        header_[0]->setText(QStringLiteral("商品条码：") + code);
        header_[1]->setText(QStringLiteral("组装开始时间：") + h.curDate);
        header_[2]->setText(QStringLiteral("完工状态：") + recordStateWord(h.iType));
        header_[3]->setText(QStringLiteral("商品编号：") + h.productNo);
        header_[4]->setText(QStringLiteral("商品名称：") + h.productName);
        header_[5]->setText(QStringLiteral("工艺文件版本号: ") + h.editionNo);
        // The visible number counts from 1 and is not the step's ID, so the numbers close up after
        // a delete. Each item is created with the tree as its parent, which adds it and hands over
        // ownership.
        int n = 0;
        for (const BillStep& s : bill.steps)
            new QTreeWidgetItem(steps_, {QString::number(s.id), QString::number(++n), s.curDate, s.manName,
                                         stepStateWord(s.iState), s.workTxt, s.routNo, s.remark, s.toWork});
    } else if (warn) {
        warning_->setText(QStringLiteral("  没有此商品条码！"));
        warning_->show();
        codeBox_->setFocus();
        warningTimer_->start();
    }
    // Runs with or without a record, because a barcode can have components bound into it and no
    // route record; the warning and a filled component list can then appear together.
    for (const ComponentRow& c : bill.components)
        new QTreeWidgetItem(components_, {c.code, c.productNo, c.productName});
}

// The password comes before the row is looked at, and the final question comes last, when the step
// is known. Every early return leaves the data unchanged.
bool TfrmWorkStep::deleteFocusedStep() {
    if (billId_ == 0) return false;
    PasswordBox box(this);
    if (Dialogs::run(box) != QDialog::Accepted) return false;
    bool ok = false;
    if (!runAction(this, QStringLiteral("密码检查失败！"), [&] { ok = adminPasswordMatches(*ctx_.db, box.password()); }))
        return false;
    if (!ok) {
        Dialogs::question(this, kCaption, QStringLiteral("您没有此权限，要进此操作请与管理员联系？"));
        return false;
    }
    if (steps_->topLevelItemCount() == 0) return false;
    QTreeWidgetItem* item = steps_->currentItem();
    // The list can have rows with none of them current, so this differs from the empty list above.
    if (!item) {
        Dialogs::information(this, kCaption, QStringLiteral("请先选择要删除的工序记录！"));
        return false;
    }
    if (!Dialogs::question(this, kCaption, QStringLiteral("是否真要删除随工单的记录？"))) return false;
    bool deleted = false;
    const qint64 stepId = item->text(0).toLongLong();
    if (!runAction(this, QStringLiteral("随工单记录删除失败！"),
                   [&] { deleted = deleteBillStep(*ctx_.db, billId_, stepId); }))
        return false;
    // The step was already gone, for example removed at another PC; the reload below then takes
    // the stale row off the list.
    if (!deleted) Dialogs::information(this, kCaption, QStringLiteral("此工序记录已经不存在！"));
    // A copy is needed because ShowBill takes its code by reference and clears code_ before
    // loading; passing code_ itself would look up an empty code.
    const QString code = code_;
    // No warning is wanted here, since nobody typed a barcode; this is only a refresh.
    ShowBill(false, code);
    return deleted;
}

}  // namespace mes::quality

/*
 * Shows the line register in a grid and edits one line at a time in a dialog, with the database
 * work left to the line store calls. Toolbar actions and row activation lead to the register's
 * methods, which read the ID of the current grid row and pass it on. The editor works in two modes
 * chosen by its id: 0 inserts and stays open for more lines, any other id loads that line, updates
 * it and closes. Failures are reported through runAction or runChecked, whose false result ends
 * the action early. The register is read again after changes so that the grid follows the table.
 */
#include "line_windows.h"
#include "dialog_buttons.h"

#include "action.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "printer_check.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::production {

namespace {
const QString kCaption = QStringLiteral("生产流水线定义");
const QString kPrompt = kSystemCaption;
}  // namespace

TfrmDBGrid::TfrmDBGrid(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(kCaption);
    // Closing destroys the window, so it has to live on the heap and no pointer to it may be used
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("刷新"), this, &TfrmDBGrid::reload);
    bar->addAction(QStringLiteral("新建"), this, &TfrmDBGrid::newLine);
    bar->addAction(QStringLiteral("编辑"), this, &TfrmDBGrid::editCurrent);
    bar->addAction(QStringLiteral("删除"), this, &TfrmDBGrid::deleteCurrent);
    bar->addAction(QStringLiteral("Excel"), this, [this] { exportExcel(); })->setToolTip(QStringLiteral("保存到Excel表"));
    bar->addAction(QStringLiteral("打印"), this, &TfrmDBGrid::print)->setToolTip(QStringLiteral("打印"));
    grid_ = new grid::GridPanel(this);
    grid_->setCaption(kCaption);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(grid_);
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { editCurrent(); });
    // Has to come last, as reload fills grid_.
    reload();
}

void TfrmDBGrid::reload() {
    // When listLines throws, setResult is never reached.
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { grid_->setResult(listLines(*ctx_.db)); }))
        return;  // the grid keeps what it showed
    // Column 0 is the ID: hidden from the user, yet still read by editCurrent and deleteCurrent
    // through currentValue. The indexes and the widths below follow the column order of kList, so
    // a column moved there must be moved here too.
    grid_->spec(0).hidden = true;
    grid_->spec(1).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    grid_->setColumnWidths({0, 100, 120, 120, 120});
}

void TfrmDBGrid::newLine() {
    // The callback refreshes the register after each saved line while the dialog is still open for
    // the next one.
    TfrmAddLine dlg(ctx_, 0, [this] { reload(); }, this);
    Dialogs::run(dlg);
}

void TfrmDBGrid::editCurrent() {
    const QVariant id = grid_->currentValue(QStringLiteral("ID"));
    if (!id.isValid()) return;
    // No callback is needed here, because the dialog closes after an update. The reload below runs
    // after a cancel as well, which also brings in what other PCs have changed meanwhile.
    TfrmAddLine dlg(ctx_, id.toLongLong(), {}, this);
    Dialogs::run(dlg);
    reload();
}

void TfrmDBGrid::deleteCurrent() {
    const QVariant id = grid_->currentValue(QStringLiteral("ID"));
    if (!id.isValid()) {
        Dialogs::information(this, kPrompt, QStringLiteral("请选择要删除的记录！"));
        return;
    }
    if (!Dialogs::question(this, kPrompt, QStringLiteral("你将要删除此记录，确认删除吗？"))) return;
    // A delete can fail in two ways: an error, which runAction reports, or a line still in use,
    // for which deleteLine returns the reason in this text. The grid is reloaded only when neither
    // happened.
    QString why;
    if (!runAction(this, ActionError{QStringLiteral("数据删除失败！"), kPrompt, Dialogs::Kind::Warning},
                   [&] { why = deleteLine(*ctx_.db, id.toLongLong()); }))
        return;
    if (!why.isEmpty()) {
        Dialogs::warning(this, kPrompt, why);
        return;
    }
    reload();
}

QString TfrmDBGrid::exportExcel() { return grid::exportGrid(this, *grid_, ctx_.home, ctx_.today()); }

void TfrmDBGrid::print() {
    // An empty grid prints nothing, and no printer is opened for it.
    if (!checkPrinter(this) || grid_->shownRows() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    grid::setupGridPage(printer);
    grid::printGrid(*grid_, QString(), printer);
}

TfrmAddLine::TfrmAddLine(WindowContext ctx, qint64 id, std::function<void()> afterSave, QWidget* parent)
    : QDialog(parent), ctx_(std::move(ctx)), id_(id), afterSave_(std::move(afterSave)) {
    setWindowTitle(QStringLiteral("编辑流水线"));
    num_ = new QSpinBox(this);
    num_->setRange(0, 999999);
    name_ = new QLineEdit(this);
    remark_ = new QLineEdit(this);
    man_ = new QComboBox(this);
    // Editable, so that a head who is not in the staff list can still be typed, and a stored name
    // missing from the list is still shown by setCurrentText.
    man_->setEditable(true);
    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        man_->addItems(staffNames(*ctx_.db));
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编    号："), num_);
    form->addRow(QStringLiteral("名    称："), name_);
    form->addRow(QStringLiteral("描    述："), remark_);
    form->addRow(QStringLiteral("负 责 人："), man_);
    layOutWithButtons(this, form, QStringLiteral("确定"), [this] { confirm(); }, QStringLiteral("取消"));
    keepEnterFromButtons(this);  // 确定 is no default button: Enter confirms nothing
    // Runs before the load, so the fields hold defined values for a new line and also when no row
    // has the id any more.
    resetFields();
    LineRecord r;
    if (id_ != 0) {
        runAction(this, QStringLiteral("数据读取失败！"), [&] {
            if (loadLine(*ctx_.db, id_, r)) {
                // Kept unchanged until confirm hands it back to updateLine, which uses it to
                // notice a change made while the dialog was open.
                stamp_ = r.stamp;
                num_->setValue(r.lineNum);
                name_->setText(r.lineName);
                remark_->setText(r.remark);
                man_->setCurrentText(r.manName);
            }
        });
    }
}

void TfrmAddLine::resetFields() {
    num_->setValue(1);
    name_->clear();
    remark_->clear();
    man_->setCurrentIndex(-1);
    man_->setCurrentText(QString());
}

void TfrmAddLine::confirm() {
    // A spin box whose text was deleted still returns a number from value(), so emptiness has to
    // be tested on the text.
    if (num_->text().trimmed().isEmpty()) {
        Dialogs::information(this, kPrompt, QStringLiteral("编号不能为空，请重新输入！"));
        num_->setFocus();
        return;
    }
    if (name_->text().trimmed().isEmpty()) {
        Dialogs::information(this, kPrompt, QStringLiteral("流水线名称不能为空，请重新输入！"));
        name_->setFocus();
        return;
    }
    // Filled by position, so the order must match the members of LineRecord. The name is stored
    // trimmed: " A1 " becomes "A1", and a name of blanks only was refused above. The remark and
    // the head are stored as typed.
    LineRecord r{id_, num_->value(), name_->text().trimmed(), remark_->text(), man_->currentText(), stamp_};
    if (id_ == 0) {
        if (!runAction(this, ActionError{QStringLiteral("数据保存失败！"), QStringLiteral("提示"), Dialogs::Kind::Information},
                       [&] { insertLine(*ctx_.db, r); }))
            return;
        if (afterSave_) afterSave_();
        resetFields();  // stays open for the next line
        return;
    }
    bool updated = false;
    // Refused when another PC changed the line since it was opened; the
    // dialog stays open with what was typed.
    if (!runChecked(this, QStringLiteral("数据修改失败！"), Dialogs::Kind::Information,
                    [&] { updated = updateLine(*ctx_.db, r); }))
        return;
    // A vanished row leaves nothing to correct, so after the message the dialog closes just as
    // after a successful update, and the reload in editCurrent refreshes the list.
    if (!updated) Dialogs::information(this, QStringLiteral("提示"), QStringLiteral("该记录已不存在（可能已被其他电脑删除）！"));
    accept();
}

}  // namespace mes::production

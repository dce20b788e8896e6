/*
 * Looks up a product code and shows its sales header above and the products traced from it in the
 * grid below. search trims and checks the input, then calls ShowHeader, whose answer decides
 * whether TraceTopProducts runs. An unknown code clears the header and shows a warning that a
 * timer hides again, while the grid keeps its last result.
 */
#include "code_select_window.h"

#include "action.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "trace.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::quality {

TfrmCodeSelect::TfrmCodeSelect(WindowContext ctx, QWidget* parent)
    : QualityWindow(std::move(ctx), QStringLiteral("产品销售追溯"), parent) {
    auto* bar = new QToolBar(this);
    bar->addWidget(new QLabel(QStringLiteral("商品条码："), this));
    codeBox_ = new QLineEdit(this);
    codeBox_->setMaximumWidth(240);
    bar->addWidget(codeBox_);
    bar->addAction(QStringLiteral("查询"), this, &TfrmCodeSelect::search)->setToolTip(QStringLiteral("查找"));
    connect(codeBox_, &QLineEdit::returnPressed, this, &TfrmCodeSelect::search);
    warning_ = new QLabel(QStringLiteral(" 无此商品条码！"), this);
    warning_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    warning_->hide();
    bar->addWidget(warning_);
    warningTimer_ = new QTimer(this);
    // Fires once, 2000 ms after its start. Starting it again while it runs begins the wait anew,
    // so a second unknown code gets its full time.
    warningTimer_->setSingleShot(true);
    warningTimer_->setInterval(2000);
    connect(warningTimer_, &QTimer::timeout, warning_, &QWidget::hide);

    auto* info = new QGroupBox(QStringLiteral("基本信息："), this);
    auto* form = new QFormLayout(info);
    // ShowHeader fills values_ by index 0 to 6 in this order, so a label moved here needs its
    // index moved there.
    const char* const labels[7] = {"商品编号：", "商品名称：", "销售数量：", "销售日期：", "销售单号：", "单位名称：", "单位地址："};
    for (int i = 0; i < 7; ++i) {
        values_[i] = new QLabel(info);
        form->addRow(QString::fromUtf8(labels[i]), values_[i]);
    }
    grid_ = new grid::GridPanel(this);
    grid_->setCaption(windowTitle());
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(info);
    lay->addWidget(grid_, 1);
}

void TfrmCodeSelect::search() {
    const QString code = codeBox_->text().trimmed();
    if (code.isEmpty()) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("输入条码不能为空"));
        return;
    }
    if (ShowHeader(code)) TraceTopProducts(code);
}

// False comes back only when the read worked and found no row; after a failed read the result is
// true and the old values stay.
bool TfrmCodeSelect::ShowHeader(const QString& code) {
    db::ResultSet r;
    if (!runAction(this, QStringLiteral("商品信息读取失败！"), [&] { r = salesHeader(*ctx_.db, code); })) return true;
    // Cleared before the row check, so an unknown code does not leave the former product's data
    // beside the warning.
    for (QLabel* v : values_) v->clear();
    if (r.isEmpty()) {
        warning_->show();
        warningTimer_->start();
        return false;
    }
    values_[0]->setText(r.text(0, QStringLiteral("ProductNO")));
    values_[1]->setText(r.text(0, QStringLiteral("ProductName")));
    // A null quantity is shown as blank, which tells it from a real 0.
    values_[2]->setText(r.isNull(0, QStringLiteral("number")) ? QString() : QString::number(r.number(0, QStringLiteral("number"))));
    values_[3]->setText(r.text(0, QStringLiteral("Curdate")));
    values_[4]->setText(r.text(0, QStringLiteral("billNO")));
    values_[5]->setText(r.text(0, QStringLiteral("ClientName")));
    values_[6]->setText(r.text(0, QStringLiteral("Address")));
    return true;
}

void TfrmCodeSelect::TraceTopProducts(const QString& code) {
    db::ResultSet rows;
    if (!runAction(this, QStringLiteral("销售追溯失败！"), [&] {
            DbRelationLookup lookup(*ctx_.db);
            rows = salesGrid(*ctx_.db, traceTopProducts(code, lookup));
        }))
        return;
    grid_->setResult(rows);
    // Without columns, widths[0] and spec(0) would be out of range. With three columns the widths
    // are 110, 100 and 100.
    if (grid_->model()->columnCount() > 0) {
        QList<int> widths(grid_->model()->columnCount(), 100);
        widths[0] = 110;
        grid_->setColumnWidths(widths);
        grid_->spec(0).footer = grid::Footer::count(QStringLiteral("记录为: #"));
        grid_->applySpecs();
    }
}

}  // namespace mes::quality

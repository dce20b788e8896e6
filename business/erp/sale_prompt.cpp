/*
 * Lets the user pick one ERP bill from a list and hands back texts of the chosen row. QueryBills
 * remembers the mode, reads the bills of the date range through the shared connection and fills
 * both rows_ and the grid; choose then takes the grid's current row as an index into rows_. The
 * two must therefore change together. The refresh button repeats the query with the remembered
 * mode and the dates now in the boxes.
 */
#include "sale_prompt.h"

#include "dialogs.h"
#include "erp_bills.h"
#include "grid_panel.h"
#include "oracle_db.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mes::erp {

// The date boxes are created with tools_ as their parent, so tools_ has to stay declared before
// them in the class: members are initialised in declaration order. The range starts on the first
// of the month, so 17 May gives 1 May to 17 May.
TfrmSalePrompt::TfrmSalePrompt(TOracleDB& erp, const QDate& today, QWidget* parent)
    : QDialog(parent),
      erp_(erp),
      title_(new QLabel(QStringLiteral("       从下表中选择一张销售定单进行销售："), this)),
      tools_(new QWidget(this)),
      from_(new QDateEdit(QDate(today.year(), today.month(), 1), tools_)),
      to_(new QDateEdit(today, tools_)),
      grid_(new grid::GridPanel(this)) {
    setWindowTitle(QStringLiteral("信息提示"));
    title_->setStyleSheet(QStringLiteral("color: white; background: palette(dark); padding: 6px;"));
    for (QDateEdit* box : {from_, to_}) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* refresh = new QPushButton(QStringLiteral("刷新"), tools_);
    auto* toolsLayout = new QHBoxLayout(tools_);
    toolsLayout->addWidget(refresh);
    toolsLayout->addWidget(new QLabel(QStringLiteral("时间从："), tools_));
    toolsLayout->addWidget(from_);
    toolsLayout->addWidget(new QLabel(QStringLiteral("到"), tools_));
    toolsLayout->addWidget(to_);
    toolsLayout->addStretch();
    // The date tools appear once QueryBills gets a mode that has a query.
    tools_->hide();
    grid_->view()->setToolTip(QStringLiteral("双击一行编辑"));
    auto* yes = new QPushButton(QStringLiteral("确定(&S)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(tools_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, [this] { QueryBills(mode_); });
    connect(yes, &QPushButton::clicked, this, &TfrmSalePrompt::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The activated row is ignored here because choose reads the grid's current row itself, the
    // same way as for the button.
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { choose(); });
    resize(760, 420);
}

void TfrmSalePrompt::QueryBills(int mode) {
    mode_ = mode;
    if (mode == kErpInBills) title_->setText(QStringLiteral("       从下表中选择一张入库单进行销售："));
    else if (mode == kErpOutBills) title_->setText(QStringLiteral("       从下表中选择一张销售出库单："));
    // A mode without a query ends here: it is remembered, but the date tools and the list stay as
    // they were.
    if (erpBillSql(mode).isEmpty()) return;
    tools_->show();
    db::ResultSet rows;
    if (!queryErpBills(erp_, mode, from_->date(), to_->date(), &rows)) {
        // The columns stay; the rows go, and the user learns why.
        rows_ = db::ResultSet();
        grid_->model()->clear();
        Dialogs::warning(this, kSystemCaption, QStringLiteral("读取 ERP 单据失败：\n") + erp_.lastError());
        return;
    }
    rows_ = rows;
    listed_ = true;
    grid_->setResult(rows_);
    const int widths[] = {0, 100, 100, 120, 60, 100, 100};  // the same in both modes
    // The bound of 7 matches the widths array, so further columns keep their own settings. Columns
    // 0 and 1 are hidden but remain in rows_, from which the choice is read.
    for (int c = 0; c < rows_.columnCount() && c < 7; ++c) {
        grid_->spec(c).width = widths[c];
        grid_->spec(c).hidden = c <= 1;
    }
    grid_->spec(0).footer = grid::Footer::count(QStringLiteral("记录为: #; "));
    grid_->applySpecs();
}

void TfrmSalePrompt::LoadClients(const QString&, int) {}

// In a mode other than the two bill modes this does nothing and the dialog stays open. Before any
// QueryBills call (mode -1), or with no list or no current row, OK closes the dialog as a cancel.
// Otherwise values_ is filled before accept, so it is ready when the dialog returns.
void TfrmSalePrompt::choose() {
    if (mode_ != -1 && mode_ != kErpInBills && mode_ != kErpOutBills) return;
    const int row = grid_->currentRow();
    if (!listed_ || rows_.isEmpty() || row < 0) {
        reject();
        return;
    }
    values_ = erpBillChoice(rows_, row);
    accept();
}

}  // namespace mes::erp

/*
 * Loads the work in progress and keeps it in two forms: the rows in grid_ and the counts in
 * summary_. The tree, the summary report and the chart use summary_, while the detail print takes
 * the grid, so both show what was last loaded and do not query again. The constructor ends with
 * reload, which needs the tree and the grid to exist.
 */
#include "doing_window.h"

#include "action.h"
#include "chart_dialogs.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "printer_check.h"
#include "report_template.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::quality {

QString doingTemplatePath(const QString& home) { return QDir(home).filePath(QStringLiteral("DB/DoingDuct.html")); }

// Each count becomes one record; ductno, ductwrk and num are the names under which the template
// gets its values.
QString doingReportHtml(const QString& templateText, const QList<WipCount>& summary) {
    grid::ReportTemplate t;
    t.setText(templateText);
    grid::ReportData data;
    for (const WipCount& c : summary)
        data.records << QMap<QString, QString>{{QStringLiteral("ductno"), c.productNo},
                                               {QStringLiteral("ductwrk"), c.toWork},
                                               {QStringLiteral("num"), QString::number(c.count)}};
    return t.render(data);
}

TfrmDoingWrk::TfrmDoingWrk(WindowContext ctx, QWidget* parent)
    : QualityWindow(std::move(ctx), QStringLiteral("在制品的查询"), parent) {
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("刷新"), this, [this] { reload(); });
    bar->addAction(QStringLiteral("打印"), this, &TfrmDoingWrk::printSummary)->setToolTip(QStringLiteral("打印汇总表"));
    bar->addAction(QStringLiteral("打印"), this, &TfrmDoingWrk::printDetail)->setToolTip(QStringLiteral("打印明细表"));
    bar->addAction(QStringLiteral("视图"), this, &TfrmDoingWrk::showChart)->setToolTip(QStringLiteral("查看视图"));

    auto* left = new QWidget(this);
    auto* leftLay = new QVBoxLayout(left);
    leftLay->addWidget(new QLabel(QStringLiteral("    在制品汇总列表：    "), left));
    summaryList_ = new QTreeWidget(left);
    summaryList_->setRootIsDecorated(false);
    summaryList_->setHeaderLabels({QStringLiteral("产品编号"), QStringLiteral("所在工序"), QStringLiteral("数量")});
    leftLay->addWidget(summaryList_);
    grid_ = new grid::GridPanel(this);
    grid_->setCaption(windowTitle());
    grid_->setToolTip(QStringLiteral("双击查看随工单"));
    // Column 0 of the activated row is taken as the code, so the query must keep it first. The
    // hook may be unset, and then nothing happens.
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int row) {
        const QString code = grid_->model()->value(row, 0).toString();
        if (qualityHooks().showWorkStep) qualityHooks().showWorkStep(code);
    });
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(grid_);
    split->setStretchFactor(1, 3);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(split, 1);
    reload();
}

// The rows go into a local first, so after a failed read, reported as false, summary_, the tree
// and the grid still hold the former result.
bool TfrmDoingWrk::reload() {
    db::ResultSet rs;
    if (!runAction(this, QStringLiteral("在制品读取失败！"), [&] { rs = loadWorkInProgress(*ctx_.db); })) return false;
    summary_ = summariseWip(wipRows(rs));
    summaryList_->clear();
    // Each item adds itself to the tree, which owns it; the clear above deleted the former ones.
    for (const WipCount& c : summary_)
        new QTreeWidgetItem(summaryList_, {c.productNo, c.toWork, QString::number(c.count)});
    grid_->setResult(rs);
    grid_->setColumnWidths({120, 120, 120, 120, 180, 60});
    // Specs are set by position, so a change in the column order of loadWorkInProgress must be
    // followed here.
    grid_->spec(0).footer = grid::Footer::count(QStringLiteral("共计为:# 项"));
    grid_->spec(5).display = [](const QVariant& v) {
        // 0 gives 不合格 and 1 gives 合格; other values, an empty one included, show as their own text.
        const QString t = v.toString();
        return t == QLatin1String("0") ? QStringLiteral("不合格") : t == QLatin1String("1") ? QStringLiteral("合格") : t;
    };
    grid_->applySpecs();
    return true;
}

void TfrmDoingWrk::printSummary() {
    if (!checkPrinter(this)) return;
    grid::ReportTemplate t;
    // An absent template and one that cannot be loaded end in the same message, before a preview
    // opens.
    if (!QFileInfo::exists(doingTemplatePath(ctx_.home)) || !t.load(doingTemplatePath(ctx_.home))) {
        Dialogs::warning(this, kSystemCaption, QStringLiteral("报表模板文件不存在!"));
        return;
    }
    grid::previewReport(this, doingReportHtml(t.text(), summary_));
}

void TfrmDoingWrk::printDetail() {
    if (!checkPrinter(this)) return;
    QPrinter printer(QPrinter::HighResolution);
    grid::setupGridPage(printer);
    grid::printGrid(*grid_, windowTitle(), printer);
}

void TfrmDoingWrk::showChart() {
    TfrmDoingChart chart(summary_, this);
    Dialogs::run(chart);
}

}  // namespace mes::quality

/*
 * Builds bar and pie charts from label and value lists and shows them in dialogs that can print or
 * save them. Each derived dialog turns its rows into a chart in its constructor and passes it to
 * ChartDialog, whose view then owns it. Everything after that works on the view: saveChart and
 * printChart draw it, and labels reads the series back from its chart. The rows are not kept, so a
 * dialog shows the figures it was opened with.
 */
#include "chart_dialogs.h"

#include "dialogs.h"
#include "pass_rates.h"
#include "printer_check.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mes::quality {

QChart* barChart(const QString& title, const QList<ChartBar>& bars) {
    auto* chart = new QChart;
    chart->setTitle(title);
    // One set per bar, so each bar gets its own colour and legend entry.
    auto* series = new QBarSeries;
    // The largest unrounded value, which sets the height of the axis; with no bars, or none above
    // 0, it stays 0.
    double top = 0;
    for (const ChartBar& b : bars) {
        // The value is rounded to two decimals: 12.346 becomes 1234.6, then 1235, then 12.35.
        auto* set = new QBarSet(b.label);
        *set << std::round(b.value * 100.0) / 100.0;
        series->append(set);
        top = std::max(top, b.value);
    }
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    // One blank category is enough, because each set holds a single value.
    x->append(QStringLiteral(" "));
    auto* y = new QValueAxis;
    // A tenth of headroom keeps the tallest bar below the edge: 50 gives 0 to 55. With top at 0
    // the range is 0 to 1, as 0 to 0 would have no height.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // attachAxis works only once the series and the axis both belong to the chart, so it comes
    // after addSeries and addAxis.
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

QChart* pieChart(const QString& title, const QList<ChartBar>& slices) {
    auto* chart = new QChart;
    chart->setTitle(title);
    auto* series = new QPieSeries;
    for (const ChartBar& s : slices) series->append(s.label, s.value);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    return chart;
}

ChartDialog::ChartDialog(const QString& caption, QChart* chart, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    resize(720, 480);
    view_ = new QChartView(chart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* close = new QPushButton(QStringLiteral("退出"), this);
    connect(print, &QPushButton::clicked, this, &ChartDialog::printChart);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString f = Dialogs::saveFile(this, QStringLiteral("汇总图表另存为"), {},
                                       QStringLiteral("PNG图片格式 (*.png);;BMP图片格式 (*.bmp)"));
        if (!f.isEmpty()) saveChart(f);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(view_, 1);
}

QChart* ChartDialog::chart() const { return view_->chart(); }

// grab paints the widget as it stands, so the picture has the size of the view on screen.
bool ChartDialog::saveChart(const QString& path) const { return view_->grab().save(path); }

void ChartDialog::printChart() {
    if (!checkPrinter(this)) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // Declared after the printer and so destroyed first, which ends the print job while the
    // printer still exists.
    QPainter painter(&printer);
    view_->render(&painter);
}

TfrmDoingChart::TfrmDoingChart(const QList<WipCount>& summary, QWidget* parent)
    : ChartDialog(QStringLiteral("图形汇总"), barChart(QStringLiteral("[在制品查询汇总]"), wipChartBars(summary)), parent) {}

namespace {

QChart* targetAndRate(const QList<GroupRate>& rows, const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    auto* target = new QBarSet(QStringLiteral("质量目标"));
    auto* rate = new QBarSet(QStringLiteral("开箱合格率"));
    target->setColor(Qt::blue);
    rate->setColor(Qt::green);
    QStringList groups;
    // One pass fills the names and both sets, so entry i of each belongs to the same group. A
    // group without a rate still needs an entry and gets 0.
    for (const GroupRate& r : rows) {
        groups << r.group;
        *target << r.target;
        *rate << std::round(r.rate().value_or(0) * 100.0) / 100.0;
    }
    auto* series = new QBarSeries;
    series->append(target);
    series->append(rate);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(groups);
    auto* y = new QValueAxis;
    // Values up to 100 fit with a tenth to spare; unlike in barChart, the range does not follow
    // the data.
    y->setRange(0, 110);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

QList<ChartBar> failedSlices(const QList<GroupRate>& rows) {
    QList<ChartBar> out;
    for (const GroupRate& r : rows) out << ChartBar{r.group, double(r.failed)};
    return out;
}

}  // namespace

TfrmOpenChart::TfrmOpenChart(const QList<GroupRate>& rows, const QString& title, QWidget* parent)
    : ChartDialog(QStringLiteral("图形汇总"), targetAndRate(rows, title), parent) {}

TfrmpicChart::TfrmpicChart(const QList<GroupRate>& rows, QWidget* parent)
    : ChartDialog(QStringLiteral("图形汇总"), pieChart(QStringLiteral("整检不合格率分布"), failedSlices(rows)), parent) {}

namespace {

// Works on its own copy, so the caller's list keeps its order. The stable sort leaves equal values
// as given: A 3, B 7, C 7 becomes B, C, A.
QList<ChartBar> largestFirst(QList<ChartBar> points) {
    std::stable_sort(points.begin(), points.end(), [](const ChartBar& a, const ChartBar& b) { return a.value > b.value; });
    return points;
}

}  // namespace

TfrmShwChart::TfrmShwChart(Page page, const QString& title, const QList<ChartBar>& points, QWidget* parent)
    : ChartDialog(QStringLiteral("显示分布图"),
                  page == Page::Pie ? pieChart(title, largestFirst(points)) : barChart(title, points), parent),
      page_(page) {}

QStringList ChartDialog::labels() const {
    QStringList out;
    // Series that are neither pie nor bars add no labels.
    for (QAbstractSeries* s : chart()->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(s))
            for (const QPieSlice* slice : pie->slices()) out << slice->label();
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (const QBarSet* set : bars->barSets()) out << set->label();
    }
    return out;
}

}  // namespace mes::quality

// The modal chart dialogs of the quality windows (Qt Charts): the work in
// progress per product, target and rate per group, failures per group as a
// pie, and the first-pass yield per product. Each prints its chart and
// saves it as a picture. Qt Charts draws no 3D, so there is no 3D switch.
#pragma once

#include "work_in_progress.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QChartView;

namespace mes::quality {

struct GroupRate;

class ChartDialog : public QDialog {
public:
    ChartDialog(const QString& caption, QChart* chart, QWidget* parent = nullptr);
    QChartView* view() const { return view_; }
    QChart* chart() const;
    // The chart as a picture file (PNG or BMP by its suffix); false when it
    // cannot be written.
    bool saveChart(const QString& path) const;
    void printChart();
    // The labels of the shown points (slices or bar sets), in the chart's order.
    QStringList labels() const;

private:
    QChartView* view_;
};

// "图形汇总": one bar per product of the work in progress.
class TfrmDoingChart : public ChartDialog {
public:
    explicit TfrmDoingChart(const QList<WipCount>& summary, QWidget* parent = nullptr);
};

// "图形汇总": the target (质量目标) and the rate (开箱合格率) of each group.
class TfrmOpenChart : public ChartDialog {
public:
    TfrmOpenChart(const QList<GroupRate>& rows, const QString& title, QWidget* parent = nullptr);
};

// "图形汇总": the failed inspections of each group as a pie, a slice per
// group labelled with its name, groups without failures included.
class TfrmpicChart : public ChartDialog {
public:
    explicit TfrmpicChart(const QList<GroupRate>& rows, QWidget* parent = nullptr);
};

// "显示分布图", the chart window other statistics fill: the first-pass yield
// on its bar page, the repair defect analysis on its pie page (slices
// ordered by value, largest first). The caller gives each point its label.
class TfrmShwChart : public ChartDialog {
public:
    enum class Page { Bar, Pie };
    TfrmShwChart(Page page, const QString& title, const QList<ChartBar>& points, QWidget* parent = nullptr);
    Page page() const { return page_; }

private:
    Page page_;
};

QChart* barChart(const QString& title, const QList<ChartBar>& bars);
// One slice per point with its label as given, points of no value included.
QChart* pieChart(const QString& title, const QList<ChartBar>& slices);

}  // namespace mes::quality

// The repair statistics windows: "维修月统计" (TfrmRepirReport, kind 206),
// one row per client and model with the month's seven counts, a column
// choice kept for all users, export and print; "产品缺陷分析"
// (TfrmCollectRepair), the repair lines of a date range grouped by one
// item, with a pie chart (the statistics' shared chart window), export and
// print.
#pragma once

#include "repair_stats.h"
#include "window_context.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;

namespace mes::grid {
class GridPanel;
class DateRangePanel;
}

namespace mes::repair {

class TfrmRepirReport : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKind = 206;
    explicit TfrmRepirReport(WindowContext ctx, QWidget* parent = nullptr);

    void LoadKind(int kind);
    void recompute();
    void chooseColumns();
    void applyColumnChoice();
    QString exportExcel();
    void print();
    void preview();

    QDateEdit* month() const { return month_; }
    grid::GridPanel* grid() const { return grid_; }
    const QList<MonthlyRepairRow>& rows() const { return rows_; }
    // The chooser's names of the columns, by grid column.
    static QStringList columnNames();

private:
    WindowContext ctx_;
    int kind_ = kKind;
    QDateEdit* month_;
    grid::GridPanel* grid_;
    QList<MonthlyRepairRow> rows_;
};

class TfrmCollectRepair : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCollectRepair(WindowContext ctx, QWidget* parent = nullptr);

    void rebuild();   // reads the records of the range again
    void regroup();   // groups by the chosen item
    void showChart();
    QString exportExcel();
    void print();

    grid::DateRangePanel* range() const { return range_; }
    QComboBox* item() const { return item_; }
    grid::GridPanel* grid() const { return grid_; }
    const QList<DefectGroup>& groups() const { return groups_; }

private:
    WindowContext ctx_;
    grid::DateRangePanel* range_;
    QComboBox* item_;
    grid::GridPanel* grid_;
    QList<DefectRow> rows_;
    QList<DefectGroup> groups_;
};

}  // namespace mes::repair

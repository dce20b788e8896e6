// TfrmWorkCollect "一次合格率统计" (the first-pass yield per product) and
// TfrmCollectOpen (the unpacking pass rate of sold products, or the pass
// rate of one kind of inspection station, per product group, with the
// failures behind it), each with its charts.
#pragma once

#include "pass_rates.h"
#include "quality_window_base.h"

class QAction;

namespace mes::grid {
class DateRangePanel;
class GridPanel;
}

namespace mes::quality {

class TfrmWorkCollect : public QualityWindow {
public:
    explicit TfrmWorkCollect(WindowContext ctx, QWidget* parent = nullptr);
    // Its menu item again (kind 0): computes anew.
    void SetupKind(int kind);
    // 重新计算.
    bool compute();
    void showChart();

    const QList<FirstPassRow>& rows() const { return rows_; }
    grid::DateRangePanel* dates() const { return dates_; }
    grid::GridPanel* grid() const { return grid_; }

private:
    grid::DateRangePanel* dates_;
    grid::GridPanel* grid_;
    QList<FirstPassRow> rows_;
};

class TfrmCollectOpen : public QualityWindow {
public:
    TfrmCollectOpen(WindowContext ctx, int kind, QWidget* parent = nullptr);
    // The kind again (its menu item while it is open): computes anew.
    void SetupKind(int kind);
    // 重新计算: the summary and, behind it, the failures.
    bool compute();
    void showRateChart();
    void showFailureChart();
    void chooseColumns();

    int kind() const { return kind_; }
    const QList<GroupRate>& rows() const { return rows_; }
    grid::DateRangePanel* dates() const { return dates_; }
    grid::GridPanel* summary() const { return summary_; }
    grid::GridPanel* failures() const { return failures_; }

private:
    void applyColumnChoice();

    int kind_;
    grid::DateRangePanel* dates_;
    grid::GridPanel* summary_;
    grid::GridPanel* failures_;
    QAction* pie_;
    QList<GroupRate> rows_;
};

}  // namespace mes::quality

// TfrmDoingWrk "在制品的查询": every product not yet in store with its
// latest step, the summary per product and next station, printing of both,
// and the bar chart.
#pragma once

#include "quality_window_base.h"
#include "work_in_progress.h"

class QTreeWidget;

namespace mes::grid {
class GridPanel;
}

namespace mes::quality {

// The summary report's template under DB/ of the home folder.
QString doingTemplatePath(const QString& home);
// The summary as the report's data: one record per row (ductNo, ductWrk, num).
QString doingReportHtml(const QString& templateText, const QList<WipCount>& summary);

class TfrmDoingWrk : public QualityWindow {
public:
    explicit TfrmDoingWrk(WindowContext ctx, QWidget* parent = nullptr);

    bool reload();
    // 打印汇总表: the summary through the template (preview).
    void printSummary();
    // 打印明细表: the grid at once on the default printer.
    void printDetail();
    // 查看视图.
    void showChart();

    const QList<WipCount>& summary() const { return summary_; }
    QTreeWidget* summaryList() const { return summaryList_; }
    grid::GridPanel* grid() const { return grid_; }

private:
    QTreeWidget* summaryList_;
    grid::GridPanel* grid_;
    QList<WipCount> summary_;
};

}  // namespace mes::quality

// TfrmRepairCollect: the report centre, one window per report kind, its
// query, columns, footers and tool bar taken from the kind's row of the
// report table.
#pragma once

#include "quality_window_base.h"
#include "report_kinds.h"

class QAction;
class QComboBox;

namespace mes::grid {
class DateRangePanel;
class GridPanel;
}

namespace mes::quality {

class TfrmRepairCollect : public QualityWindow {
public:
    TfrmRepairCollect(WindowContext ctx, int kind, QWidget* parent = nullptr);

    // Sets the kind, its caption and tool bar, and loads it.
    void SetupKind(int kind);
    // 刷新.
    bool reload();
    // 新建 (kind 218): the registration dialog, which queries this report again.
    void newCodes();
    // 打印条码 (kind 227): the focused row's label.
    bool printFocusedLabel();
    void chooseColumns();

    int kind() const { return kind_; }
    grid::DateRangePanel* dates() const { return dates_; }
    grid::GridPanel* grid() const { return grid_; }
    QComboBox* stationBox() const { return stations_; }
    QAction* action(const QString& text) const;

private:
    void applyColumnChoice();

    int kind_ = -1;
    const ReportSpec* spec_ = nullptr;
    grid::DateRangePanel* dates_;
    QWidget* stationPanel_;
    QComboBox* stations_;
    grid::GridPanel* grid_;
    QAction* newAction_;
    QAction* excelAction_;
    QAction* printAction_;
    QAction* labelAction_;
    QAction* columnsAction_;
};

}  // namespace mes::quality

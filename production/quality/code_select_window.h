// TfrmCodeSelect "产品销售追溯": from a barcode (or the start of a batch
// code) to the finished products that contain it and who bought them.
#pragma once

#include "quality_window_base.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace mes::grid {
class GridPanel;
}

namespace mes::quality {

class TfrmCodeSelect : public QualityWindow {
public:
    explicit TfrmCodeSelect(WindowContext ctx, QWidget* parent = nullptr);

    // 查询.
    void search();
    // The header of CODE; false (and the warning) when it is no registered product code.
    bool ShowHeader(const QString& code);
    // The trace of CODE into the grid.
    void TraceTopProducts(const QString& code);

    QLineEdit* codeBox() const { return codeBox_; }
    QLabel* warning() const { return warning_; }
    QLabel* value(int i) const { return values_[i]; }
    grid::GridPanel* grid() const { return grid_; }

private:
    QLineEdit* codeBox_;
    QLabel* warning_;
    QTimer* warningTimer_;
    QLabel* values_[7];
    grid::GridPanel* grid_;
};

}  // namespace mes::quality

// "生产排班" (TfrmSetWrkGrp): choose a unit, a line and one of the line's
// open tasks, put a worker at each route step, save the schedule. Chosen
// again from the menu, the open window reads its lists anew.
#pragma once

#include "shift_store.h"
#include "window_context.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace mes::grid {
class GridPanel;
}

namespace mes::production {

class TfrmSetWrkGrp : public QWidget {
    Q_OBJECT
public:
    TfrmSetWrkGrp(WindowContext ctx, QWidget* parent = nullptr);

    QComboBox* unit() const { return unit_; }
    QComboBox* line() const { return line_; }
    QComboBox* product() const { return product_; }
    QLabel* message() const { return msg_; }
    QTableWidget* steps() const { return steps_; }
    grid::GridPanel* latest() const { return latest_; }
    // The worker box of step ROW.
    QComboBox* workerBox(int row) const;

    void chooseLine(int index);
    void refreshSteps();
    // "确定"; true when saved.
    bool confirm();
    void reloadLatest();
    // The window chosen again: units, lines, the line's tasks, the steps
    // with their workers and the latest schedules read anew; the line, unit
    // and product chosen stay where they are still offered.
    void reloadLists();

private:
    // Units and lines into their boxes, no choice made.
    void readLists();
    // The unit's staff into every worker box again, each box keeping its text.
    void refillWorkers();
    WindowContext ctx_;
    QList<OrgUnit> units_;
    QList<qint64> lineIds_;
    QList<QString> lineRemarks_;
    QList<OpenTask> tasks_;
    QList<RouteStep> routeSteps_;
    QComboBox *unit_, *line_, *product_;
    QLineEdit *lineRemark_, *productName_;
    QLabel* msg_;
    QTableWidget* steps_;
    grid::GridPanel* latest_;
    bool filling_ = false;
};

}  // namespace mes::production

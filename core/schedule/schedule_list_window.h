// "生产排产" / "生产状态" / "不合格品单" (TfrmDBTabw): the scheduling
// lists by kind, with new, change and delete of tasks, the bill delete,
// export, print and the task-day report.
#pragma once

#include "task_store.h"
#include "window_context.h"

#include <QWidget>

class QDateEdit;
class QAction;
class QToolBar;
class QWidget;

namespace mes::grid {
class GridPanel;
}

namespace mes::schedule {

class TfrmDBTabw : public QWidget {
    Q_OBJECT
public:
    TfrmDBTabw(WindowContext ctx, QWidget* parent = nullptr);

    void LoadKind(int kind);
    int kind() const { return kind_; }
    grid::GridPanel* grid() const { return grid_; }
    QDateEdit* dateFrom() const { return from_; }
    QDateEdit* dateTo() const { return to_; }
    QToolBar* toolBar() const { return bar_; }

    void refresh() { LoadKind(kind_); }
    void newRecord();
    void editCurrent();
    void deleteCurrent();
    QString exportExcel();
    void preview();
    void printNow();
    // The task-day report as HTML; empty (after "报表模板文件不存在!") when
    // the template is missing.
    QString taskDayHtml();
    void templatePrint();

    // The defective-goods edit dialog of the generic dialogs (kind 81),
    // supplied by whoever builds them; without it new and change do nothing.
    static void setErrBillEditor(std::function<void(QWidget*, qint64 id)> editor);

private:
    void setColumns();
    WindowContext ctx_;
    int kind_ = -1;
    grid::GridPanel* grid_;
    QWidget* datePanel_;
    QDateEdit* from_;
    QDateEdit* to_;
    QToolBar* bar_;
    QAction *add_, *edit_, *del_, *preview_, *template_;
};

}  // namespace mes::schedule

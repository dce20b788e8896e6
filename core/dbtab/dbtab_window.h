// "往来单位资料表", "生产工位定义", ... (TfrmDBTab): one list window per
// module type, as its ListSpec says: the date panel, the detail list, new,
// change and delete, the supplier import, export, print and the routing
// code label.
#pragma once

#include "list_specs.h"
#include "window_context.h"

#include <QWidget>

#include <functional>

class QAction;
class QDateEdit;
class QToolBar;

namespace mes::grid {
class GridPanel;
}

namespace mes::dbtab {

class TfrmDBTab : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDBTab(WindowContext ctx, QWidget* parent = nullptr);

    void LoadModule(int type);
    void LoadDetail();
    int moduleType() const { return spec_ ? spec_->type : -1; }

    grid::GridPanel* grid() const { return grid_; }
    grid::GridPanel* detailGrid() const { return detail_; }
    QWidget* datePanel() const { return datePanel_; }
    QWidget* detailPanel() const { return detailPanel_; }
    QDateEdit* dateFrom() const { return from_; }
    QDateEdit* dateTo() const { return to_; }
    QToolBar* toolBar() const { return bar_; }
    // The tool action with TEXT ("新建", "导入供应商资料", ...).
    QAction* action(const QString& text) const;

    void refresh();
    void newRecord() { edit(true); }
    void editCurrent() { edit(false); }
    void deleteCurrent();
    QString exportExcel();
    QString exportDetail();
    void preview();
    void previewDetail();
    void printLabel();
    void importSuppliers();

private:
    void edit(bool isNew);
    void setColumns(grid::GridPanel* g, const GridSpec& spec);
    QVariant currentKey() const;

    WindowContext ctx_;
    const ListSpec* spec_ = nullptr;
    bool detailFollows_ = false;
    grid::GridPanel* grid_;
    grid::GridPanel* detail_;
    QWidget* datePanel_;
    QWidget* detailPanel_;
    QDateEdit* from_;
    QDateEdit* to_;
    QToolBar* bar_;
    QList<QAction*> actions_;
};

}  // namespace mes::dbtab

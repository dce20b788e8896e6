// "登记表" (TfrmAddMaterialGrid): the loading and stock registers, one
// window per kind; the returns register also makes and undoes returns.
#pragma once

#include "material_service.h"
#include "window_context.h"

#include <QWidget>

class QDateEdit;
class QAction;

namespace mes::grid {
class GridPanel;
}

namespace mes::production {

class TfrmAddMaterialGrid : public QWidget {
    Q_OBJECT
public:
    TfrmAddMaterialGrid(WindowContext ctx, int kind, QWidget* parent = nullptr);

    MaterialRegister kind() const { return kind_; }
    grid::GridPanel* grid() const { return grid_; }
    QDateEdit* dateFrom = nullptr;
    QDateEdit* dateTo = nullptr;

    // "刷新"; false when the rows could not be read (the grid keeps its rows).
    bool reload();
    // Returns only: "新建" (the return dialog) and "删除" (undo a return).
    void newReturn();
    bool undoCurrent();
    QString exportExcel();
    void print();

protected:
    void showEvent(QShowEvent* event) override;

private:
    WindowContext ctx_;
    MaterialRegister kind_;
    grid::GridPanel* grid_ = nullptr;
    bool maximised_ = false;
};

}  // namespace mes::production

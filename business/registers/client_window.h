// The client register "客户资料表": the category tree beside the clients of
// the selected category, the client edit dialog, delete, the category
// dialog, the workbook import, export and print.
#pragma once

#include "window_context.h"

#include <QWidget>

#include <functional>

class QMenu;
class QToolBar;

namespace mes::grid {
class GridPanel;
}

namespace mes::registers {

class CategoryPane;
class CategoryTree;

class TFrm_client : public QWidget {
public:
    explicit TFrm_client(WindowContext context, QWidget* parent = nullptr);


    void loadList();  // the clients of the selected category
    void refresh();   // F5: the root selected, every client
    void newClient();
    void changeClient();
    void deleteClients();
    void importWorkbook();
    QString exportWorkbook();
    void preview();

    grid::GridPanel* grid() const { return grid_; }
    QMenu* columnsMenu() const { return columnsMenu_; }
    CategoryPane* categories() const { return categories_; }
    CategoryTree* tree() const;

private:
    WindowContext context_;
    CategoryPane* categories_;
    grid::GridPanel* grid_;
    QToolBar* bar_;
    QMenu* columnsMenu_;  // "可视列选择": the grid's columns, checked while shown

    void fillColumnsMenu();
};

}  // namespace mes::registers

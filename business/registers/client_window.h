// The client register "客户资料表": the category tree beside the clients of
// the selected category, the client edit dialog, delete, the category
// dialog, the workbook import, export and print.
#pragma once

#include "planning_context.h"

#include <QWidget>

#include <functional>

class QToolBar;

namespace mes::grid {
class GridPanel;
}

namespace mes::registers {

class CategoryTree;

class TFrm_client : public QWidget {
public:
    explicit TFrm_client(production::PlanningContext context, QWidget* parent = nullptr);

    using FileChooser = std::function<QString(QWidget* parent)>;
    static void setOpenChooser(FileChooser chooser);
    static void setTickSource(std::function<qint64()> tick);

    void loadList();  // the clients of the selected category
    void refresh();   // F5: the root selected, every client
    void newClient();
    void changeClient();
    void deleteClients();
    void newCategory();
    void changeCategory();
    void deleteCategory();
    void importWorkbook();
    void openTemplate();
    QString exportWorkbook();
    void preview();
    void moveSelected(qint64 category);

    grid::GridPanel* grid() const { return grid_; }
    CategoryTree* tree() const { return tree_; }
    QList<qint64> selectedIds() const;

private:
    production::PlanningContext context_;
    CategoryTree* tree_;
    grid::GridPanel* grid_;
    QToolBar* bar_;
};

}  // namespace mes::registers

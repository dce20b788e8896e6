// The product register "商品资料表": the category tree beside the product
// grid, the product and category dialogs, delete, the workbook import and
// export, print.
#pragma once

#include "window_context.h"

#include <QWidget>

#include <functional>

class QToolBar;

namespace mes::grid {
class GridPanel;
}

namespace mes::registers {

class CategoryPane;
class CategoryTree;
class TFrmPrdtEdt;

class TFrm_Product : public QWidget {
public:
    explicit TFrm_Product(WindowContext context, QWidget* parent = nullptr);

    void refreshCategories();  // F5: the tree read again
    void loadList();
    void newProduct();
    void changeProduct();
    void deleteProducts();
    void importWorkbook();
    QString exportWorkbook();
    void preview();

    grid::GridPanel* grid() const { return grid_; }
    CategoryPane* categories() const { return categories_; }
    CategoryTree* tree() const;

private:
    // The grid's current row moved by STEP; returns its product's ID.
    qint64 step(int by);

    WindowContext context_;
    CategoryPane* categories_;
    grid::GridPanel* grid_;
    QToolBar* bar_;
};

}  // namespace mes::registers

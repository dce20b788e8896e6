/*
 * Builds the product register window and ties its category pane, grid and toolbar together with
 * callbacks. Commands take product IDs from the grid's hidden column 0 and pass them to the store
 * functions or the product dialog. The dialog gets step and loadList as callbacks, so browsing in
 * it moves the grid's current row and saving reads the list again. The list does not depend on the
 * chosen category, which matters only for new and imported products.
 */
#include "product_window.h"

#include "action.h"
#include "category_pane.h"
#include "category_tree.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "import_template.h"
#include "printer_check.h"
#include "product_dialog.h"
#include "product_store.h"
#include "register_parts.h"

#include <QAction>
#include <QTableView>
#include <QToolBar>

namespace mes::registers {
namespace {

const QString kCaption = kSystemCaption;
const QString kTitle = QStringLiteral("商品资料表");

}  // namespace

// The pane is built from the member context_, since the parameter has been moved from by then.
// This relies on context_ being declared before categories_.
TFrm_Product::TFrm_Product(WindowContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      categories_(new CategoryPane(
          context_, productCategories(),
          {QStringLiteral("   商品分类结构图："), kTitle, QStringLiteral("商品类别--新增"),
           QStringLiteral("商品类型--修改"), QStringLiteral("配件类别名称不能为空，请重新输入!"),
           QStringLiteral("删除分类将删除此相关的种类各子分类，确认删除吗？"), QStringLiteral("新增商品")},
          this)),
      grid_(new grid::GridPanel(this)),
      bar_(new QToolBar(this)) {
    // The window deletes itself when closed, so it has to be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    setupRegisterGrid(*grid_, kTitle);
    // The activated row's number is ignored; changeProduct goes by the grid's current row.
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { changeProduct(); });
    categories_->onNewMember = [this] { newProduct(); };
    categories_->selectedMembers = [this] { return selectedIds(*grid_); };
    categories_->onChanged = [this] { loadList(); };

    addTool(bar_, QStringLiteral("刷新"), QStringLiteral("F5"), [this] { refreshCategories(); });
    addTool(bar_, QStringLiteral("新建"), QStringLiteral("Alt+A"), [this] { newProduct(); });
    addTool(bar_, QStringLiteral("修改"), QStringLiteral("Alt+E"), [this] { changeProduct(); });
    addTool(bar_, QStringLiteral("删除"), QStringLiteral("Alt+D"), [this] { deleteProducts(); });
    addImportButton(bar_, QStringLiteral("导入商品资料"), QStringLiteral("从Excel导入商品资料"), [this] { importWorkbook(); },
                    context_, QStringLiteral("商品资料模板.xlsx"), productImportHeadings());
    addTool(bar_, QStringLiteral("保存到Excel表"), QString(), [this] { exportWorkbook(); });
    addTool(bar_, QStringLiteral("打印"), QStringLiteral("Ctrl+P"), [this] { preview(); });
    layOutRegister(this, bar_, categories_, grid_);

    refreshCategories();
    loadList();
}

CategoryTree* TFrm_Product::tree() const { return categories_->tree(); }

void TFrm_Product::refreshCategories() {
    // The reload comes first so that the item selected below belongs to the new tree. If the tree
    // is empty, nothing is selected.
    categories_->reload();
    // The first category below the root, else the root.
    if (QTreeWidgetItem* root = tree()->topLevelItem(0))
        tree()->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
}

void TFrm_Product::loadList() {
    runAction(this, QStringLiteral("读取商品资料失败！"), [&] {
        const db::ResultSet rows = listProducts(*context_.db);
        grid_->setResult(rows);
        const int widths[] = {0, 100, 100, 180, 100, 80, 80, 120, 75, 75, 80, 120, 120};
        const bool shown[] = {false, true, true, true, true, true, true, false, false, false, false, false, true};
        // The arrays follow the column order of listProducts and the bound of 13 is their length.
        // Columns 7 to 11, cost price to purchase category, are loaded but hidden.
        for (int c = 0; c < rows.columnCount() && c < 13; ++c) {
            grid_->spec(c).width = widths[c];
            grid_->spec(c).hidden = !shown[c];
        }
        // The count sits under column 1 because column 0, the ID, is hidden.
        grid_->spec(1).footer = grid::Footer::count(QStringLiteral("合计：# 项"));
        grid_->applySpecs();
    });
}

qint64 TFrm_Product::step(int by) {
    const int shown = grid_->shownRows();
    if (shown == 0) return 0;
    const QModelIndex current = grid_->view()->currentIndex();
    // Rows are counted as the view shows them, so browsing follows its sort order. The result is
    // held inside the list: with 5 rows and row 4 current, +1 gives 5, is cut back to 4 and
    // returns the same ID again. Without a current row the count starts from 0.
    const int row = qBound(0, (current.isValid() ? current.row() : 0) + by, shown - 1);
    // Column 1 is used because column 0 is hidden.
    grid_->view()->setCurrentIndex(grid_->proxy()->index(row, 1));
    return grid_->model()->value(grid_->currentRow(), 0).toLongLong();
}

void TFrm_Product::newProduct() {
    if (!categories_->checkCategory(QStringLiteral("新增商品"))) return;
    // With the root selected the dialog gets category 0, the same rule importWorkbook follows.
    TFrmPrdtEdt dialog(context_, tree()->rootSelected() ? 0 : tree()->selectedId(), [this](int by) { return step(by); },
                       [this] { loadList(); }, this);
    dialog.startNew();
    Dialogs::run(dialog);
}

void TFrm_Product::changeProduct() {
    // A product keeps its own category: it is changed with or without one chosen.
    if (grid_->currentRow() < 0) return;
    TFrmPrdtEdt dialog(context_, tree()->selectedId(), [this](int by) { return step(by); }, [this] { loadList(); },
                       this);
    dialog.startChange(grid_->model()->value(grid_->currentRow(), 0).toLongLong());
    Dialogs::run(dialog);
}

void TFrm_Product::deleteProducts() {
    const QList<qint64> ids = selectedIds(*grid_);
    if (ids.isEmpty()) return;
    if (!Dialogs::question(this, kCaption, QStringLiteral("你将要删除选中的商品，确认删除吗？"))) return;
    ProductDelete result;
    // The registers:: prefix is needed, because inside the class the plain name means this method.
    if (!runAction(this, QStringLiteral("删除商品失败！"), [&] { result = registers::deleteProducts(*context_.db, ids); }))
        return;
    // A refusal is a normal result, not an error: nothing was deleted, so there is nothing to log
    // or read again.
    if (!result.refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, result.refusal);
        return;
    }
    // The log callback is optional and may be empty.
    if (context_.log) context_.log(QStringLiteral("删除"), kTitle, QStringLiteral("删除商品 %1 个").arg(result.deleted));
    loadList();
}

void TFrm_Product::importWorkbook() {
    if (!categories_->checkCategory(QStringLiteral("导入商品资料"))) return;
    const QString path =
        Dialogs::openFile(this, QStringLiteral("选择要导入的数据"), QStringLiteral("Excel文档 (*.xls *.xlsx)"));
    if (path.isEmpty()) return;
    const qint64 typeId = tree()->rootSelected() ? 0 : tree()->selectedId();
    // Turns the store's report into the pair runWorkbookImport expects. Capturing by reference
    // works because the function is called before runWorkbookImport returns.
    runWorkbookImport(this, path, QStringLiteral("商品"), [&](const QList<QStringList>& rows) {
        const ProductImport r = importProducts(*context_.db, rows, typeId);
        return std::make_pair(r.imported, r.refused);
    });
    // Runs even after a failed import, because rows saved before the failure stay in the register.
    loadList();
}

QString TFrm_Product::exportWorkbook() { return grid::exportGrid(this, *grid_, context_.home, context_.today()); }

void TFrm_Product::preview() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, kTitle);
}

}  // namespace mes::registers

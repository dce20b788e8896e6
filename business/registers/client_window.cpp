/*
 * Joins the category pane on one side to the grid of clients on the other. Whenever the current
 * tree node changes, loadList reads that category's clients and sets up the grid's columns and the
 * column menu anew. The toolbar's actions work on the current node and the selected grid rows,
 * leave the database work to client_store and the edit dialog, and call loadList again after a
 * change. The pane reaches back into the window through three callbacks set in the constructor.
 */
#include "client_window.h"

#include "action.h"
#include "category_pane.h"
#include "category_tree.h"
#include "client_store.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "edit_rules.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "import_template.h"
#include "printer_check.h"
#include "register_parts.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>


namespace mes::registers {
namespace {

const QString kCaption = kSystemCaption;
const QString kTitle = QStringLiteral("客户资料表");

}  // namespace

// Members are initialized in their order of declaration, so context_ is complete before
// CategoryPane receives it; the parameter itself has been moved from by then.
TFrm_client::TFrm_client(WindowContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      categories_(new CategoryPane(
          context_, clientCategories(),
          {QStringLiteral("   客户分类结构图："), kTitle, QStringLiteral("客户分类--新增"),
           QStringLiteral("客户分类--修改"), QStringLiteral("客户分类不能为空，请重新输入!"),
           QStringLiteral("删除分类将删除此相关的配件各子分类，确认删除吗？"), QStringLiteral("新增客户")},
          this)),
      grid_(new grid::GridPanel(this)),
      bar_(new QToolBar(this)),
      columnsMenu_(new QMenu(this)) {
    // Closing the window destroys it, so a pointer kept elsewhere is not valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    setupRegisterGrid(*grid_, kTitle);
    // The activated row is ignored here because changeClient reads the grid's current row.
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { changeClient(); });
    categories_->onNewMember = [this] { newClient(); };
    // Asked for at the time of use, so the pane gets the rows selected then.
    categories_->selectedMembers = [this] { return selectedIds(*grid_); };
    categories_->onChanged = [this] { loadList(); };
    connect(tree(), &QTreeWidget::currentItemChanged, this, [this] { loadList(); });

    addTool(bar_, QStringLiteral("新增客户"), QStringLiteral("Alt+A"), [this] { newClient(); });
    addTool(bar_, QStringLiteral("修改客户"), QStringLiteral("Alt+E"), [this] { changeClient(); });
    addTool(bar_, QStringLiteral("删除客户"), QStringLiteral("Alt+D"), [this] { deleteClients(); });
    addImportButton(bar_, QStringLiteral("从Excel导入"), QStringLiteral("从Excel导入客户资料"), [this] { importWorkbook(); },
                    context_, QStringLiteral("客户资料模板.xlsx"), clientImportHeadings());
    addTool(bar_, QStringLiteral("刷新"), QStringLiteral("F5"), [this] { refresh(); });
    addMenuButton(bar_, QStringLiteral("可视列选择"), columnsMenu_);
    addTool(bar_, QStringLiteral("导出到EXCEL"), QString(), [this] { exportWorkbook(); });
    addTool(bar_, QStringLiteral("打印预览"), QStringLiteral("Ctrl+P"), [this] { preview(); });
    layOutRegister(this, bar_, categories_, grid_);

    // The tree must be filled first: refresh looks for its top node to select it.
    categories_->reload();
    refresh();
}

CategoryTree* TFrm_client::tree() const { return categories_->tree(); }

void TFrm_client::loadList() {
    runAction(this, QStringLiteral("读取客户资料失败！"), [&] {
        // Without a category chosen (a table without its root) every client
        // is listed, those of no category among them.
        const bool all = !tree()->currentItem() || tree()->rootSelected();
        // With all set the category is not used, so the 0 that selectedId() gives without a
        // selection does no harm.
        const db::ResultSet rows = listClients(*context_.db, tree()->selectedId(), all);
        grid_->setResult(rows);
        // One width for each of the 17 columns of listClients, the key first. A column added to or
        // moved in that query also needs its place here and in the indexes 5 and 6 below.
        const int widths[] = {0, 80, 120, 70, 80, 80, 80, 75, 75, 80, 80, 80, 70, 80, 80, 80, 80};
        for (int c = 0; c < rows.columnCount() && c < 17; ++c) grid_->spec(c).width = widths[c];
        // Hidden but still in the model, where changeClient reads the key from it.
        grid_->spec(0).hidden = true;
        // Credit limit and balance: shown as money, with a sum in the footer.
        for (int c : {5, 6}) {
            grid_->spec(c).numberFormat = QStringLiteral("￥,0.00;-￥,0.00");
            grid_->spec(c).footer = grid::Footer::sum(QStringLiteral("# ,0.00;-,0.00"));
        }
        // The specs take effect with this call. The menu is filled afterwards, since it takes its
        // check marks from the same hidden flags.
        grid_->applySpecs();
        fillColumnsMenu();
    });
}

// One checked item per column but the hidden key; an item shows or hides its
// column until the list is read again.
void TFrm_client::fillColumnsMenu() {
    // The list is read again often; without the clear each time would add a second set of items.
    columnsMenu_->clear();
    for (int c = 1; c < grid_->model()->columnCount(); ++c) {
        QAction* a = columnsMenu_->addAction(grid_->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        a->setCheckable(true);
        // Set before the connect below, so that the initial check mark does not trigger the
        // handler.
        a->setChecked(!grid_->spec(c).hidden);
        connect(a, &QAction::toggled, this, [this, c](bool shown) {
            grid_->spec(c).hidden = !shown;
            grid_->applySpecs();
        });
    }
}

void TFrm_client::refresh() {
    // Loads the list once on either path. Moving to the root emits currentItemChanged, which
    // already calls loadList; if the root is current, or the tree is empty, no signal comes and
    // the list is loaded directly.
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    if (root && tree()->currentItem() != root) tree()->setCurrentItem(root);  // reloads the list
    else loadList();
}

void TFrm_client::newClient() {
    // A false result ends the action before the dialog opens.
    if (!categories_->checkCategory(QStringLiteral("新增客户"))) return;
    // With the root selected the category is passed as 0 instead of the root's key.
    dbtab::editRecord(context_, this, dbtab::kClient, true, 0, [this] { loadList(); },
                      tree()->rootSelected() ? 0 : tree()->selectedId());
}

void TFrm_client::changeClient() {
    if (grid_->currentRow() < 0) return;
    // Column 0 is the hidden client key from listClients.
    dbtab::editRecord(context_, this, dbtab::kClient, false, grid_->model()->value(grid_->currentRow(), 0).toLongLong(),
                      [this] { loadList(); }, tree()->selectedId());
}

void TFrm_client::deleteClients() {
    const QList<qint64> ids = selectedIds(*grid_);
    // Nothing happens, not even the question, without selected rows or without a current category.
    if (ids.isEmpty() || !tree()->currentItem()) return;
    if (!Dialogs::question(this, QStringLiteral("警告!"), QStringLiteral("是否要删除所选行的记录?"))) return;
    ClientDelete result;
    // The registers:: prefix is required: inside the class the plain name finds this method and
    // not the function of client_store.
    if (!runAction(this, QStringLiteral("删除客户失败！"), [&] { result = registers::deleteClients(*context_.db, ids); }))
        return;
    // A refusal arrives as text and not as an error. Nothing was deleted then, so there is no log
    // entry and no reload.
    if (!result.refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, result.refusal);
        return;
    }
    // The log callback is optional.
    if (context_.log)
        context_.log(QStringLiteral("删除"), kTitle, QStringLiteral("删除客户 %1 个").arg(result.deleted));
    loadList();
}

void TFrm_client::importWorkbook() {
    const QString path =
        Dialogs::openFile(this, QStringLiteral("选择要导入的数据"), QStringLiteral("Excel文档 (*.xls *.xlsx)"));
    if (path.isEmpty()) return;
    // Hands the import over as a callback that receives the sheet's rows and returns the number
    // imported with the list of refused rows.
    runWorkbookImport(this, path, QStringLiteral("客户"), [&](const QList<QStringList>& rows) {
        const ClientImport r = importClients(*context_.db, rows, &Dialogs::tick);
        return std::make_pair(r.imported, r.refused);
    });
    // Reloaded whatever the outcome, because rows imported before a failing one are already
    // stored.
    loadList();
}

QString TFrm_client::exportWorkbook() { return grid::exportGrid(this, *grid_, context_.home, context_.today()); }

void TFrm_client::preview() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, kTitle);
}

}  // namespace mes::registers

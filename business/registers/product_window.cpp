#include "product_window.h"

#include "action.h"
#include "category_tree.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "import_template.h"
#include "printer_check.h"
#include "product_dialog.h"
#include "product_store.h"
#include "wait_cursor.h"
#include "workbook.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mes::registers {
namespace {

const QString kCaption = QStringLiteral("系统提示");
const QString kTitle = QStringLiteral("商品资料表");

TFrm_Product::FileChooser& openChooser() {
    static TFrm_Product::FileChooser f = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("选择要导入的数据"), QString(),
                                            QStringLiteral("Excel文档 (*.xls *.xlsx)"));
    };
    return f;
}

TFrm_Product::DialogRunner& dialogRunner() {
    static TFrm_Product::DialogRunner f = [](TFrmPrdtEdt& d) { d.exec(); };
    return f;
}

}  // namespace

void TFrm_Product::setOpenChooser(FileChooser chooser) { openChooser() = std::move(chooser); }
void TFrm_Product::setDialogRunner(DialogRunner runner) { dialogRunner() = std::move(runner); }

TFrm_Product::TFrm_Product(production::PlanningContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), tree_(new CategoryTree(this)), grid_(new grid::GridPanel(this)),
      bar_(new QToolBar(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    grid_->setCaption(kTitle);
    grid_->view()->setToolTip(QStringLiteral("双击一行编辑"));
    grid_->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->view()->setDragEnabled(true);
    grid_->view()->setDragDropMode(QAbstractItemView::DragOnly);
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { changeProduct(); });

    auto tool = [this](const QString& text, const QString& key, auto fn) {
        QAction* a = bar_->addAction(text);
        a->setToolTip(text);
        if (!key.isEmpty()) a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    tool(QStringLiteral("刷新"), QStringLiteral("F5"), [this] { refreshCategories(); });
    tool(QStringLiteral("新建"), QStringLiteral("Alt+A"), [this] { newProduct(); });
    tool(QStringLiteral("修改"), QStringLiteral("Alt+E"), [this] { changeProduct(); });
    tool(QStringLiteral("删除"), QStringLiteral("Alt+D"), [this] { deleteProducts(); });
    auto* importMenu = new QMenu(this);
    connect(importMenu->addAction(QStringLiteral("从Excel导入商品资料")), &QAction::triggered, this,
            [this] { importWorkbook(); });
    connect(importMenu->addAction(QStringLiteral("打开导入文件")), &QAction::triggered, this, [this] { openTemplate(); });
    auto* importButton = new QToolButton(bar_);
    importButton->setText(QStringLiteral("导入商品资料"));
    importButton->setMenu(importMenu);
    importButton->setPopupMode(QToolButton::InstantPopup);
    bar_->addWidget(importButton);
    tool(QStringLiteral("保存到Excel表"), QString(), [this] { exportWorkbook(); });
    tool(QStringLiteral("打印"), QStringLiteral("Ctrl+P"), [this] { preview(); });

    // The category actions act on the tree: their keys work where the tree has the focus.
    auto treeAction = [this](const QString& text, const QString& key, auto fn) {
        auto* a = new QAction(text, tree_);
        if (!key.isEmpty()) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        tree_->addAction(a);
    };
    treeAction(QStringLiteral("新增分类"), QStringLiteral("Ctrl+N"), [this] { newCategory(); });
    treeAction(QStringLiteral("修改分类"), QStringLiteral("Ctrl+E"), [this] { changeCategory(); });
    treeAction(QStringLiteral("删除该分类"), QStringLiteral("Del"), [this] { deleteCategory(); });
    auto* separator = new QAction(tree_);
    separator->setSeparator(true);
    tree_->addAction(separator);
    treeAction(QStringLiteral("新增商品"), QString(), [this] { newProduct(); });
    tree_->setDropHandler([this](qint64 category) { moveSelected(category); });

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("   商品分类结构图："), left));
    leftLayout->addWidget(tree_);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(grid_);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    layout->addWidget(split, 1);

    refreshCategories();
    loadList();
}

void TFrm_Product::refreshCategories() {
    runAction(this, QStringLiteral("读取商品分类失败！"), [&] {
        tree_->load(readCategories(*context_.db, productCategories()));
        // The first category below the root, else the root.
        QTreeWidgetItem* root = tree_->topLevelItem(0);
        if (root) tree_->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
    });
}

void TFrm_Product::loadList() {
    runAction(this, QStringLiteral("读取商品资料失败！"), [&] {
        const db::ResultSet rows = listProducts(*context_.db);
        grid_->setResult(rows);
        const int widths[] = {0, 100, 100, 180, 100, 80, 80, 120, 75, 75, 80, 120, 120};
        const bool shown[] = {false, true, true, true, true, true, true, false, false, false, false, false, true};
        for (int c = 0; c < rows.columnCount() && c < 13; ++c) {
            grid_->spec(c).width = widths[c];
            grid_->spec(c).hidden = !shown[c];
        }
        grid_->spec(1).footer = grid::Footer::count(QStringLiteral("合计：# 项"));
        grid_->applySpecs();
    });
}

QList<qint64> TFrm_Product::selectedIds() const {
    QList<qint64> ids;
    const QModelIndexList rows = grid_->view()->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        const QModelIndex source = grid_->proxy()->mapToSource(index);
        ids << grid_->model()->value(source.row(), 0).toLongLong();
    }
    if (ids.isEmpty() && grid_->currentRow() >= 0) ids << grid_->model()->value(grid_->currentRow(), 0).toLongLong();
    return ids;
}

qint64 TFrm_Product::step(int by) {
    const int shown = grid_->shownRows();
    if (shown == 0) return 0;
    const QModelIndex current = grid_->view()->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    row = qBound(0, row + by, shown - 1);
    grid_->view()->setCurrentIndex(grid_->proxy()->index(row, 1));
    return grid_->model()->value(grid_->currentRow(), 0).toLongLong();
}

void TFrm_Product::newProduct() {
    if (!tree_->currentItem()) return;
    TFrmPrdtEdt dialog(context_, tree_->rootSelected() ? 0 : tree_->selectedId(), [this](int by) { return step(by); },
                       [this] { loadList(); }, this);
    dialog.startNew();
    dialogRunner()(dialog);
}

void TFrm_Product::changeProduct() {
    if (!tree_->currentItem() || grid_->currentRow() < 0) return;
    TFrmPrdtEdt dialog(context_, tree_->selectedId(), [this](int by) { return step(by); }, [this] { loadList(); },
                       this);
    dialog.startChange(grid_->model()->value(grid_->currentRow(), 0).toLongLong());
    dialogRunner()(dialog);
}

void TFrm_Product::deleteProducts() {
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) return;
    if (!Dialogs::question(this, kCaption, QStringLiteral("你将要删除选中的商品，确认删除吗？"))) return;
    ProductDelete result;
    if (!runAction(this, QStringLiteral("删除商品失败！"), [&] { result = registers::deleteProducts(*context_.db, ids); }))
        return;
    if (!result.refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, result.refusal);
        return;
    }
    if (context_.log) context_.log(QStringLiteral("删除"), kTitle, QStringLiteral("删除商品 %1 个").arg(result.deleted));
    loadList();
}

void TFrm_Product::newCategory() {
    if (!tree_->currentItem()) return;
    runAction(this, QStringLiteral("数据保存失败!"), [&] {
        const QList<Category> rows = readCategories(*context_.db, productCategories());
        CategoryDialog d(rows, tree_->selectedId(), QString(), false, QStringLiteral("商品类别--新增"),
                         QStringLiteral("配件类别名称不能为空，请重新输入!"), this);
        if (production::runDialog(d) != QDialog::Accepted) return;
        const qint64 id = addCategory(*context_.db, productCategories(), d.parentId(), d.name());
        tree_->load(readCategories(*context_.db, productCategories()));
        tree_->selectId(id);
    });
}

void TFrm_Product::changeCategory() {
    if (!tree_->currentItem() || tree_->rootSelected()) return;
    runAction(this, QStringLiteral("数据保存失败!"), [&] {
        const QList<Category> rows = readCategories(*context_.db, productCategories());
        const qint64 id = tree_->selectedId();
        qint64 parent = 0;
        for (const Category& c : rows)
            if (c.id == id) parent = c.parent;
        CategoryDialog d(rows, parent, tree_->selectedName(), true, QStringLiteral("商品类型--修改"),
                         QStringLiteral("配件类别名称不能为空，请重新输入!"), this);
        if (production::runDialog(d) != QDialog::Accepted) return;
        renameCategory(*context_.db, productCategories(), id, d.name());
        tree_->currentItem()->setText(0, d.name());
    });
}

void TFrm_Product::deleteCategory() {
    if (!tree_->currentItem()) return;
    if (tree_->rootSelected()) {
        Dialogs::warning(this, kCaption, QStringLiteral("总分类不能删除！"));
        return;
    }
    if (tree_->currentItem()->childCount() > 0) {
        Dialogs::warning(this, kCaption, QStringLiteral("有子节点不能删除！"));
        return;
    }
    if (!Dialogs::question(this, kCaption, QStringLiteral("删除分类将删除此相关的种类各子分类，确认删除吗？"))) return;
    const QString name = tree_->selectedName();
    QString refusal;
    if (!runAction(this, QStringLiteral("删除分类失败！"), [&] {
            refusal = registers::deleteCategory(*context_.db, productCategories(), tree_->selectedId());
        }))
        return;
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, refusal);
        return;
    }
    if (context_.log) context_.log(QStringLiteral("删除"), kTitle, QStringLiteral("删除分类") + name);
    refreshCategories();
    loadList();
}

void TFrm_Product::moveSelected(qint64 category) {
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) return;
    if (runAction(this, QStringLiteral("数据保存失败!"),
                  [&] { moveToCategory(*context_.db, productCategories(), ids, category); }))
        loadList();
}

void TFrm_Product::importWorkbook() {
    if (!tree_->currentItem()) return;
    const QString path = openChooser() ? openChooser()(this) : QString();
    if (path.isEmpty()) return;
    const QString failed = QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");
    const qint64 typeId = tree_->rootSelected() ? 0 : tree_->selectedId();
    dbtab::Workbook wb;
    ProductImport report;
    bool ran = false;
    {
        WaitCursor wait;
        wb = dbtab::readWorkbook(path);
        if (wb.error.isEmpty())
            ran = runAction(this, ActionError{failed, kCaption, Dialogs::Kind::Information},
                            [&] { report = importProducts(*context_.db, wb.rows, typeId); });
    }
    if (!wb.error.isEmpty()) {
        Dialogs::information(this, kCaption, failed + QLatin1Char('\n') + wb.error);
        return;
    }
    if (!ran) return;
    loadList();
    if (report.refused.isEmpty() && report.imported > 0) {
        Dialogs::information(this, kCaption, QStringLiteral("商品数据成功导入！共 %1 行。").arg(report.imported));
        return;
    }
    Dialogs::warning(this, kCaption,
                     QStringLiteral("商品数据导入 %1 行，%2 行未导入").arg(report.imported).arg(report.refused.size()) +
                         (report.refused.isEmpty() ? QString() : QStringLiteral("：\n") + report.refused.join(QLatin1Char('\n'))));
}

void TFrm_Product::openTemplate() {
    const QString file = QDir(context_.home).filePath(QStringLiteral("DB/商品资料模板.xlsx"));
    QString fault;
    runAction(this, QString(), [&] { fault = ensureImportTemplate(*context_.db, file, productImportHeadings()); });
    if (!fault.isEmpty() || !QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        Dialogs::information(this, kCaption, QStringLiteral("格式文件打开失败！请检查格式文件是否存在或Excel是否安装...") +
                                                 (fault.isEmpty() ? QString() : QLatin1Char('\n') + fault));
}

QString TFrm_Product::exportWorkbook() { return grid::exportGrid(this, *grid_, context_.home, context_.today()); }

void TFrm_Product::preview() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, kTitle);
}

}  // namespace mes::registers

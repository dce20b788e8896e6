#include "client_window.h"

#include "action.h"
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
#include "wait_cursor.h"
#include "workbook.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace mes::registers {
namespace {

const QString kCaption = QStringLiteral("系统提示");
const QString kTitle = QStringLiteral("客户资料表");

TFrm_client::FileChooser& openChooser() {
    static TFrm_client::FileChooser f = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("选择要导入的数据"), QString(),
                                            QStringLiteral("Excel文档 (*.xls *.xlsx)"));
    };
    return f;
}

std::function<qint64()>& tickSource() {
    static std::function<qint64()> f = [] {
        using namespace std::chrono;
        return static_cast<qint64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    return f;
}

}  // namespace

void TFrm_client::setOpenChooser(FileChooser chooser) { openChooser() = std::move(chooser); }
void TFrm_client::setTickSource(std::function<qint64()> tick) { tickSource() = std::move(tick); }

TFrm_client::TFrm_client(production::PlanningContext context, QWidget* parent)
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
    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) { changeClient(); });

    auto tool = [this](const QString& text, const QString& key, auto fn) {
        QAction* a = bar_->addAction(text);
        if (!key.isEmpty()) a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, fn);
    };
    tool(QStringLiteral("新增客户"), QStringLiteral("Alt+A"), [this] { newClient(); });
    tool(QStringLiteral("修改客户"), QStringLiteral("Alt+E"), [this] { changeClient(); });
    tool(QStringLiteral("删除客户"), QStringLiteral("Alt+D"), [this] { deleteClients(); });
    auto* importMenu = new QMenu(this);
    connect(importMenu->addAction(QStringLiteral("从Excel导入客户资料")), &QAction::triggered, this,
            [this] { importWorkbook(); });
    connect(importMenu->addAction(QStringLiteral("打开导入文件")), &QAction::triggered, this, [this] { openTemplate(); });
    auto* importButton = new QToolButton(bar_);
    importButton->setText(QStringLiteral("从Excel导入"));
    importButton->setMenu(importMenu);
    importButton->setPopupMode(QToolButton::InstantPopup);
    bar_->addWidget(importButton);
    tool(QStringLiteral("刷新"), QStringLiteral("F5"), [this] { refresh(); });
    tool(QStringLiteral("导出到EXCEL"), QString(), [this] { exportWorkbook(); });
    tool(QStringLiteral("打印预览"), QStringLiteral("Ctrl+P"), [this] { preview(); });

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
    treeAction(QStringLiteral("新增客户"), QString(), [this] { newClient(); });
    tree_->setDropHandler([this](qint64 category) { moveSelected(category); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { loadList(); });

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("   客户分类结构图："), left));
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

    runAction(this, QStringLiteral("读取客户分类失败！"),
              [&] { tree_->load(readCategories(*context_.db, clientCategories())); });
    refresh();
}

void TFrm_client::loadList() {
    if (!tree_->currentItem()) {
        grid_->setResult(db::ResultSet());
        return;
    }
    runAction(this, QStringLiteral("读取客户资料失败！"), [&] {
        const db::ResultSet rows = listClients(*context_.db, tree_->selectedId(), tree_->rootSelected());
        grid_->setResult(rows);
        const int widths[] = {0, 80, 120, 70, 80, 80, 80, 75, 75, 80, 80, 80, 70, 80, 80, 80, 80};
        for (int c = 0; c < rows.columnCount() && c < 17; ++c) grid_->spec(c).width = widths[c];
        grid_->spec(0).hidden = true;
        for (int c : {5, 6}) {
            grid_->spec(c).numberFormat = QStringLiteral("￥,0.00;-￥,0.00");
            grid_->spec(c).footer = grid::Footer::sum(QStringLiteral("# ,0.00;-,0.00"));
        }
        grid_->applySpecs();
    });
}

void TFrm_client::refresh() {
    if (QTreeWidgetItem* root = tree_->topLevelItem(0)) {
        if (tree_->currentItem() == root) loadList();
        else tree_->setCurrentItem(root);
    } else {
        loadList();
    }
}

QList<qint64> TFrm_client::selectedIds() const {
    QList<qint64> ids;
    for (const QModelIndex& index : grid_->view()->selectionModel()->selectedRows())
        ids << grid_->model()->value(grid_->proxy()->mapToSource(index).row(), 0).toLongLong();
    if (ids.isEmpty() && grid_->currentRow() >= 0) ids << grid_->model()->value(grid_->currentRow(), 0).toLongLong();
    return ids;
}

void TFrm_client::newClient() {
    if (!tree_->currentItem()) return;
    dbtab::editRecord(context_, this, dbtab::kClient, true, 0, [this] { loadList(); },
                      tree_->rootSelected() ? 0 : tree_->selectedId());
}

void TFrm_client::changeClient() {
    if (!tree_->currentItem() || grid_->currentRow() < 0) return;
    dbtab::editRecord(context_, this, dbtab::kClient, false, grid_->model()->value(grid_->currentRow(), 0).toLongLong(),
                      [this] { loadList(); }, tree_->selectedId());
}

void TFrm_client::deleteClients() {
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty() || !tree_->currentItem()) return;
    if (!Dialogs::question(this, QStringLiteral("警告!"), QStringLiteral("是否要删除所选行的记录?"))) return;
    ClientDelete result;
    if (!runAction(this, QStringLiteral("删除客户失败！"), [&] { result = registers::deleteClients(*context_.db, ids); }))
        return;
    if (!result.refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, result.refusal);
        return;
    }
    if (context_.log)
        context_.log(QStringLiteral("删除"), kTitle, QStringLiteral("删除客户 %1 个").arg(result.deleted));
    loadList();
}

void TFrm_client::newCategory() {
    if (!tree_->currentItem()) return;
    runAction(this, QStringLiteral("数据保存失败!"), [&] {
        const QList<Category> rows = readCategories(*context_.db, clientCategories());
        CategoryDialog d(rows, tree_->selectedId(), QString(), false, QStringLiteral("客户分类--新增"),
                         QStringLiteral("客户分类不能为空，请重新输入!"), this);
        if (production::runDialog(d) != QDialog::Accepted) return;
        const qint64 id = addCategory(*context_.db, clientCategories(), d.parentId(), d.name());
        tree_->load(readCategories(*context_.db, clientCategories()));
        tree_->selectId(id);
    });
}

void TFrm_client::changeCategory() {
    if (!tree_->currentItem() || tree_->rootSelected()) return;
    runAction(this, QStringLiteral("数据保存失败!"), [&] {
        const QList<Category> rows = readCategories(*context_.db, clientCategories());
        const qint64 id = tree_->selectedId();
        qint64 parent = 0;
        for (const Category& c : rows)
            if (c.id == id) parent = c.parent;
        CategoryDialog d(rows, parent, tree_->selectedName(), true, QStringLiteral("客户分类--修改"),
                         QStringLiteral("客户分类不能为空，请重新输入!"), this);
        if (production::runDialog(d) != QDialog::Accepted) return;
        renameCategory(*context_.db, clientCategories(), id, d.name());
        tree_->currentItem()->setText(0, d.name());
    });
}

void TFrm_client::deleteCategory() {
    if (!tree_->currentItem()) return;
    if (tree_->rootSelected()) {
        Dialogs::warning(this, kCaption, QStringLiteral("总分类不能删除！"));
        return;
    }
    if (!Dialogs::question(this, kCaption, QStringLiteral("删除分类将删除此相关的配件各子分类，确认删除吗？"))) return;
    const QString name = tree_->selectedName();
    QString refusal;
    if (!runAction(this, QStringLiteral("删除分类失败！"), [&] {
            refusal = registers::deleteCategory(*context_.db, clientCategories(), tree_->selectedId());
        }))
        return;
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, refusal);
        return;
    }
    if (context_.log) context_.log(QStringLiteral("删除"), kTitle, QStringLiteral("删除分类") + name);
    runAction(this, QStringLiteral("读取客户分类失败！"),
              [&] { tree_->load(readCategories(*context_.db, clientCategories())); });
    refresh();
}

void TFrm_client::moveSelected(qint64 category) {
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) return;
    if (runAction(this, QStringLiteral("数据保存失败!"),
                  [&] { moveToCategory(*context_.db, clientCategories(), ids, category); }))
        loadList();
}

void TFrm_client::importWorkbook() {
    const QString path = openChooser() ? openChooser()(this) : QString();
    if (path.isEmpty()) return;
    const QString failed = QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");
    dbtab::Workbook wb;
    ClientImport report;
    bool ran = false;
    {
        WaitCursor wait;
        wb = dbtab::readWorkbook(path);
        if (wb.error.isEmpty())
            ran = runAction(this, ActionError{failed, kCaption, Dialogs::Kind::Information},
                            [&] { report = importClients(*context_.db, wb.rows, tickSource()); });
    }
    if (!wb.error.isEmpty()) {
        Dialogs::information(this, kCaption, failed + QLatin1Char('\n') + wb.error);
        return;
    }
    if (!ran) return;
    loadList();
    if (report.refused.isEmpty() && report.imported > 0) {
        Dialogs::information(this, kCaption, QStringLiteral("客户数据成功导入！共 %1 行。").arg(report.imported));
        return;
    }
    Dialogs::warning(this, kCaption,
                     QStringLiteral("客户数据导入 %1 行，%2 行未导入").arg(report.imported).arg(report.refused.size()) +
                         (report.refused.isEmpty() ? QString() : QStringLiteral("：\n") + report.refused.join(QLatin1Char('\n'))));
}

void TFrm_client::openTemplate() {
    const QString file = QDir(context_.home).filePath(QStringLiteral("DB/客户资料模板.xlsx"));
    QString fault;
    runAction(this, QString(), [&] { fault = ensureImportTemplate(*context_.db, file, clientImportHeadings()); });
    if (!fault.isEmpty() || !QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        Dialogs::information(this, kCaption, QStringLiteral("格式文件打开失败！请检查格式文件是否存在或Excel是否安装...") +
                                                 (fault.isEmpty() ? QString() : QLatin1Char('\n') + fault));
}

QString TFrm_client::exportWorkbook() { return grid::exportGrid(this, *grid_, context_.home, context_.today()); }

void TFrm_client::preview() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, kTitle);
}

}  // namespace mes::registers

/*
 * Holds the parts that register windows share: grid setup, reading the selected IDs, running a
 * workbook import with its report, opening the import template, and building the toolbar and
 * layout. The windows pass their own work in as functions, which are kept in signal connections
 * or, for the import, called at once. The only state kept here is the replaceable template opener.
 * Widgets created here belong to the toolbar or window, so Qt deletes them along with it.
 */
#include "register_parts.h"

#include "action.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "import_refusals.h"
#include "import_template.h"
#include "wait_cursor.h"
#include "workbook.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mes::registers {
namespace {
const QString kCaption = kSystemCaption;

// A static inside a function is built on first use, so it is ready whatever the order of static
// initialisation. It is returned by reference so that setTemplateOpener can replace it.
TemplateOpener& templateOpener() {
    static TemplateOpener opener;
    return opener;
}
}  // namespace

// Setting an empty opener brings back opening through the desktop.
void setTemplateOpener(TemplateOpener opener) { templateOpener() = std::move(opener); }

void setupRegisterGrid(grid::GridPanel& grid, const QString& caption) {
    grid.setCaption(caption);
    grid.view()->setToolTip(QStringLiteral("双击一行编辑"));
    // selectedIds depends on this: selectedRows reports only rows selected across their whole
    // width.
    grid.view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid.view()->setDragEnabled(true);
    // Rows can be dragged out of the grid, but it takes no drops.
    grid.view()->setDragDropMode(QAbstractItemView::DragOnly);
}

QList<qint64> selectedIds(const grid::GridPanel& grid) {
    QList<qint64> ids;
    // The selection holds the view's row numbers, which differ from the model's once the grid is
    // sorted. Without mapToSource the IDs of other products would be returned.
    for (const QModelIndex& index : grid.view()->selectionModel()->selectedRows())
        ids << grid.model()->value(grid.proxy()->mapToSource(index).row(), 0).toLongLong();
    // With nothing selected the current row stands in, so the list is empty only when there is no
    // current row either.
    if (ids.isEmpty() && grid.currentRow() >= 0) ids << grid.model()->value(grid.currentRow(), 0).toLongLong();
    return ids;
}

bool runWorkbookImport(QWidget* parent, const QString& path, const QString& what,
                       const std::function<std::pair<int, QStringList>(const QList<QStringList>& rows)>& import) {
    const QString failed = QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");
    std::pair<int, QStringList> report;
    bool ran = false;
    {
        // The inner block ends the wait cursor before the result message is shown.
        WaitCursor wait;
        ran = runAction(parent, ActionError{failed, kCaption, Dialogs::Kind::Information},
                        [&] { report = import(dbtab::readWorkbookRows(path)); });
    }
    if (!ran) return false;
    const auto& [imported, refused] = report;
    // Success needs at least one row and no refusals. A sheet with no rows therefore gets the
    // warning with 0 and 0, and 8 imported with 2 refused gets the warning but still returns true.
    if (refused.isEmpty() && imported > 0) {
        Dialogs::information(parent, kCaption, QStringLiteral("%1数据成功导入！共 %2 行。").arg(what).arg(imported));
        return true;
    }
    Dialogs::warning(parent, kCaption,
                     QStringLiteral("%1数据导入 %2 行，%3 行未导入").arg(what).arg(imported).arg(refused.size()) +
                         (refused.isEmpty() ? QString() : QStringLiteral("：\n") + dbtab::refusalLines(refused)));
    return imported > 0;
}

void openImportTemplate(QWidget* parent, const WindowContext& context, const QString& file,
                        const QStringList& headings) {
    const QString path = QDir(context.home).filePath(QStringLiteral("DB/") + file);
    QString fault;
    if (!runAction(parent, QString(), [&] { fault = ensureImportTemplate(*context.db, path, headings); })) return;
    // A fault text or a file that is not there skips to the last message, which adds the fault
    // when there is one.
    if (fault.isEmpty() && QFileInfo::exists(path)) {
        const TemplateOpener& open = templateOpener();
        // Only when opening fails does the user get the message with the file's full path.
        if (open ? open(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
        Dialogs::information(parent, kCaption,
                             QStringLiteral("格式文件已写到 %1，本机没有打开它的程序，请用电子表格程序打开。")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        return;
    }
    Dialogs::information(parent, kCaption,
                         QStringLiteral("格式文件打开失败！请检查格式文件是否存在或Excel是否安装...") +
                             (fault.isEmpty() ? QString() : QLatin1Char('\n') + fault));
}

void addTool(QToolBar* bar, const QString& text, const QString& key, std::function<void()> fn) {
    QAction* a = bar->addAction(text);
    if (!key.isEmpty()) a->setShortcut(QKeySequence(key));
    // The bar is the connection's context, so the connection ends with it. Whatever fn captures
    // must live as long as the bar.
    QObject::connect(a, &QAction::triggered, bar, [fn = std::move(fn)] { fn(); });
}

void addMenuButton(QToolBar* bar, const QString& text, QMenu* menu) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setMenu(menu);
    // A click opens the menu at once, as the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(button);
}

void addImportButton(QToolBar* bar, const QString& text, const QString& importText, std::function<void()> import,
                     const WindowContext& context, const QString& file, const QStringList& headings) {
    auto* menu = new QMenu(bar);
    QObject::connect(menu->addAction(importText), &QAction::triggered, bar, [import = std::move(import)] { import(); });
    // Context, file name and headings are copied, because the click comes after this call's
    // references have ended. The parent window is looked up at the click.
    QObject::connect(menu->addAction(QStringLiteral("打开导入文件")), &QAction::triggered, bar,
                     [bar, context, file, headings] { openImportTemplate(bar->parentWidget(), context, file, headings); });
    addMenuButton(bar, text, menu);
}

void layOutRegister(QWidget* window, QToolBar* bar, QWidget* categories, QWidget* grid) {
    auto* split = new QSplitter(window);
    split->addWidget(categories);
    split->addWidget(grid);
    // Extra width goes to the grid when the window grows.
    split->setStretchFactor(1, 1);
    // The sizes act as a ratio: at a width of 1500 the panes start near 300 and 1200.
    split->setSizes({200, 800});
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    // The stretch of 1 gives the splitter all height the toolbar leaves.
    layout->addWidget(split, 1);
}

}  // namespace mes::registers

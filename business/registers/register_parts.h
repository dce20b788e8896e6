// What the product and client register windows share around their grid:
// its set-up, the tool bar's pieces, the layout, the selected rows, the
// workbook import's messages and the import template.
#pragma once

#include "window_context.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QMenu;
class QToolBar;
class QWidget;

namespace mes::grid {
class GridPanel;
}

namespace mes::registers {

// Whole rows, several selectable, draggable onto the category tree.
void setupRegisterGrid(grid::GridPanel& grid, const QString& caption);

// A tool-bar action with shortcut KEY (none when empty) that runs FN.
void addTool(QToolBar* bar, const QString& text, const QString& key, std::function<void()> fn);
// A tool-bar button that drops MENU down.
void addMenuButton(QToolBar* bar, const QString& text, QMenu* menu);
// The workbook import button TEXT: IMPORTTEXT runs IMPORT, "打开导入文件"
// opens the template FILE with HEADINGS (openImportTemplate()).
void addImportButton(QToolBar* bar, const QString& text, const QString& importText, std::function<void()> import,
                     const WindowContext& context, const QString& file, const QStringList& headings);
// BAR above the category pane and the grid beside it, filling WINDOW.
void layOutRegister(QWidget* window, QToolBar* bar, QWidget* categories, QWidget* grid);

// The IDs (column 0) of the selected rows, else of the current row.
QList<qint64> selectedIds(const grid::GridPanel& grid);

// Reads the workbook at PATH and runs IMPORT on its rows; shows the
// failure, or WHAT + "数据成功导入！" with the count, or the refused rows.
// False when nothing could be imported.
bool runWorkbookImport(QWidget* parent, const QString& path, const QString& what,
                       const std::function<std::pair<int, QStringList>(const QList<QStringList>& rows)>& import);

// "打开导入文件": writes FILE under DB/ of the home folder with HEADINGS when
// missing, then opens it with the desktop's program for it. Where no
// program opens it, the message names the file's path, so the user can
// open it with a spreadsheet program of their own.
void openImportTemplate(QWidget* parent, const WindowContext& context, const QString& file,
                        const QStringList& headings);

// What opens a template: the desktop's program for the file by default
// (QDesktopServices); false when none opened it. Tests replace it; an
// empty function restores the default.
using TemplateOpener = std::function<bool(const QString& path)>;
void setTemplateOpener(TemplateOpener opener);

}  // namespace mes::registers

/*
 * Keeps the list of open MDI working windows and arranges them. open() puts a widget into the
 * area, lists it through RegisterChild() and splits tool bars that are too wide; the entry goes
 * when the sub-window is destroyed. Entries hold QPointers, which turn null once a window is
 * freed, so code that uses an entry's window tests it first. The window menu's tags reach tiling,
 * cascading and closing through arrange().
 */
#include "window_registry.h"

#include <QBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>

namespace mes {
namespace {

// The width BAR's visible commands need, its margins included.
int commandsWidth(QToolBar* bar, const QList<QAction*>& actions) {
    const QMargins m = bar->contentsMargins();
    int width = m.left() + m.right() + 2 * bar->layout()->contentsMargins().left() +
                bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar);
    for (QAction* a : actions) {
        if (!a->isVisible()) continue;
        // widgetForAction() finds only widgets of this bar, so the actions must still belong to
        // BAR when they are measured.
        QWidget* w = bar->widgetForAction(a);
        width += (w ? w->sizeHint().width() : 0) + bar->layout()->spacing();
    }
    return width;
}

// Splits the tool bars of WINDOW that are wider than WIDTH into rows, one
// under the other, so that no command waits behind a bar's extension
// button. A bar stays one row while it fits.
void fitToolBars(QWidget* window, int width) {
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        // A further row can only be inserted below a bar that sits directly in a box layout; other
        // bars are left alone.
        auto* box = bar->parentWidget() ? qobject_cast<QBoxLayout*>(bar->parentWidget()->layout()) : nullptr;
        if (!box || box->indexOf(bar) < 0 || bar->orientation() != Qt::Horizontal) continue;
        QToolBar* row = bar;
        while (commandsWidth(row, row->actions()) > width) {
            QList<QAction*> kept;
            const QList<QAction*> all = row->actions();
            int cut = int(all.size());
            for (int i = 0; i < all.size(); ++i) {
                kept << all[i];
                // The first command stays whatever its width, so each round keeps at least one.
                // With WIDTH 300, 20 of margins and five commands of 90 each, three need 290 and
                // the fourth would make 380: cut is 3 and two commands move on.
                if (i > 0 && commandsWidth(row, kept) > width) {
                    cut = i;
                    break;
                }
            }
            // No cut was found, as with a single command wider than WIDTH; without this break the
            // loop would not end.
            if (cut >= all.size()) break;
            auto* next = new QToolBar(row->parentWidget());
            next->setToolButtonStyle(row->toolButtonStyle());
            next->setMovable(row->isMovable());
            const QList<QAction*> moved = all.mid(cut);
            for (QAction* a : moved) row->removeAction(a);
            next->addActions(moved);
            box->insertWidget(box->indexOf(row) + 1, next);
            // The new row may itself be too wide, so the loop goes on with it. The outer loop will
            // not visit it, because findChildren() returned its list before the row existed.
            row = next;
        }
    }
}

}  // namespace

WindowRegistry::WindowRegistry(QMdiArea* area, QObject* parent) : QObject(parent), area_(area) {}

QMdiSubWindow* WindowRegistry::find(const QString& windowClass, int kind, bool byKind) const {
    for (const Entry& e : entries_)
        if (e.window && e.windowClass == windowClass && (!byKind || e.kind == kind)) return e.window;
    return nullptr;
}

QMdiSubWindow* WindowRegistry::active(const QString& windowClass) const {
    QMdiSubWindow* current = area_->activeSubWindow();
    for (const Entry& e : entries_)
        if (e.window == current && current && e.windowClass == windowClass) return current;
    return nullptr;
}

QMdiSubWindow* WindowRegistry::open(QWidget* widget, const QString& windowClass, int kind) {
    QMdiSubWindow* sub = area_->addSubWindow(widget);
    // Closing then frees the sub-window, and its destroyed signal takes the entry off the list.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(widget->windowTitle());
    // Comes after the title is set, because the entry copies the caption at this moment.
    RegisterChild(sub, windowClass, kind);
    // Working windows fill the MDI area unless the window asks for its own size.
    if (widget->property(kOpenNormalProperty).toBool())
        sub->show();
    else
        sub->showMaximized();
    fitToolBars(widget, area_->viewport()->width() - 2 * sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    area_->setActiveSubWindow(sub);
    return sub;
}

void WindowRegistry::RegisterChild(QMdiSubWindow* window, const QString& windowClass, int kind) {
    if (!window) return;
    entries_.append({window->windowTitle(), window, windowClass, kind});
    connect(window, &QObject::destroyed, this, [this, window] {
        // By the time destroyed is emitted the QPointer is already null, so comparing with the
        // address alone would miss the entry; the null test removes it.
        entries_.removeIf([window](const Entry& e) { return e.window == nullptr || e.window == window; });
    });
}

void WindowRegistry::UnregisterChild(QMdiSubWindow* window) {
    entries_.removeIf([window](const Entry& e) { return e.window == window; });
}

void WindowRegistry::bringToFront(QMdiSubWindow* window) {
    if (!window) return;
    // Raising alone would leave a minimised window as an icon.
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    area_->setActiveSubWindow(window);
}

void WindowRegistry::tile(bool rows) {
    QList<QMdiSubWindow*> open;
    for (const Entry& e : entries_)
        if (e.window && !e.window->isMinimized()) open << e.window;
    if (open.isEmpty()) return;
    const QRect r = area_->viewport()->rect();
    const int n = static_cast<int>(open.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = open[i];
        if (w->isMaximized()) w->showNormal();
        if (rows) {
            // Multiplying before dividing spreads the remainder without gaps: height 1000 and
            // three windows give edges 0, 333, 666 and 1000, so the rows are 333, 333 and 334
            // high.
            const int top = r.height() * i / n, bottom = r.height() * (i + 1) / n;
            w->setGeometry(0, top, r.width(), bottom - top);
        } else {
            const int left = r.width() * i / n, right = r.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, r.height());
        }
    }
}

void WindowRegistry::arrange(int tag) {
    switch (tag) {
    case 0: tile(true); break;
    case 1: tile(false); break;
    case 2: area_->cascadeSubWindows(); break;
    case 3: CloseAllChildren(); break;
    default: return;
    }
    // Walks a copy, since activating windows can run other code that changes entries_. The last
    // window of the list ends up active.
    const QList<Entry> now = entries_;
    for (const Entry& e : now)
        if (e.window) bringToFront(e.window);
}

void WindowRegistry::CloseAllChildren() {
    const QList<Entry> now = entries_;
    for (const Entry& e : now) {
        if (!e.window) continue;
        // The flag goes on both the sub-window and its inner widget, before close(), so that it is
        // in place when either handles the close event.
        e.window->setProperty(kAskOnCloseProperty, false);
        if (QWidget* w = e.window->widget()) w->setProperty(kAskOnCloseProperty, false);
        e.window->close();
    }
}

}  // namespace mes

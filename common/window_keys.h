// A window's keys. A key set on an action that stands on a tool bar alone
// reacts only while that bar has the focus (or, with the window context, in
// whatever window is active): the window itself carries the action, so its
// key works wherever the focus is inside the window, and only there.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace mes {

// Gives ACTION the key KEY inside WINDOW (ACTION may stand on WINDOW's tool
// bar as well) and returns ACTION.
inline QAction* keyOnWindow(QWidget* window, QAction* action, const QKeySequence& key) {
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    window->addAction(action);
    return action;
}

}  // namespace mes

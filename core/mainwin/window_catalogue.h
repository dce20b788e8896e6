// The windows the main window can open, by class name. Each window of the
// program registers how it is made when it is built; a command whose window
// has no entry here stays in its menu, disabled. The main window's outside
// hooks (login, ERP import, notice board) live here too, so tests can
// replace them; file choices go through Dialogs like every other dialog.
#pragma once

#include "window_context.h"

#include <QString>

#include <functional>

class QWidget;

namespace mes {

class TdmPublic;
class TfrmMain;

struct WindowFactory {
    // A working window: made with the main window as owner and loaded with
    // KIND (the command's tag for windows with a kind).
    std::function<QWidget*(TfrmMain& main, int kind)> create;
    // Loads an open working window again with KIND; none when it only comes
    // to the front.
    std::function<void(QWidget* window, int kind)> reload;
    // A modal dialog: shown, answered and freed; returns the dialog's result
    // (QDialog::Accepted or Rejected). ARG is the mode or category.
    std::function<int(TfrmMain& main, int arg)> runModal;
    // For a window with kinds: whether KIND is built; none: every kind is.
    std::function<bool(int kind)> hasKind;
};

void registerWindow(const QString& windowClass, WindowFactory factory);
void unregisterWindow(const QString& windowClass);
// The factory of CLASS; nullptr when no window of that class is built.
const WindowFactory* windowFactory(const QString& windowClass);

struct MainWindowHooks {
    // Shows the login; true after a successful login with the session's
    // account set.
    std::function<bool(TdmPublic& dm, QWidget* parent)> login;
    // ERP import of KIND (0 goods, 1 partners, 3 both); true when done.
    std::function<bool(TfrmMain& main, int kind)> erpImport;
    // Makes the notice board the main window keeps (owned by it).
    std::function<QWidget*(TfrmMain& main)> createNoticeBoard;
    // Shows the kept notice board.
    std::function<void(QWidget* board)> showNoticeBoard;
};
MainWindowHooks& mainWindowHooks();

// The context of a window of MAIN: the program's context with MAIN's rights.
WindowContext contextOf(TfrmMain& main);

// The factory of a working window W made from its main window's context
// (none when the program has no connection): most windows need no more.
template <class W>
WindowFactory contextWindow() {
    WindowFactory f;
    f.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        return c.db ? new W(std::move(c)) : nullptr;
    };
    return f;
}

}  // namespace mes

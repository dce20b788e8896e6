// Window catalogue entries of the planning windows, made over the data
// module's connection and the session.
#include "planning_windows.h"

#include "dialogs.h"
#include "line_windows.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "profile_window.h"
#include "schedule_list_window.h"
#include "shift_window.h"
#include "station_file.h"
#include "station_setup_dialog.h"
#include "stopped_files_window.h"
#include "window_context.h"

#include <QFile>

namespace mes::production {

// Each entry is filed under a window's class name. A factory sets create and reload for a window
// that stays open, or runModal for a dialog that runs at once and returns its result.
void registerPlanningWindows() {
    registerWindow(QStringLiteral("TfrmDBGrid"), contextWindow<TfrmDBGrid>());
    // 生产排班 chosen again reads its lists anew: units, lines, tasks and
    // staff another window or PC changed meanwhile.
    WindowFactory shift = contextWindow<TfrmSetWrkGrp>();
    // The cast gives null for a widget of another class, and the reload then does nothing.
    shift.reload = [](QWidget* w, int) {
        if (auto* s = qobject_cast<TfrmSetWrkGrp*>(w)) s->reloadLists();
    };
    registerWindow(QStringLiteral("TfrmSetWrkGrp"), std::move(shift));
    registerWindow(QStringLiteral("TfrmProFile"), contextWindow<TfrmProFile>());
    registerWindow(QStringLiteral("TfrmDelProFile"), contextWindow<TfrmDelProFile>());

    WindowFactory lists;
    lists.create = [](TfrmMain& main, int kind) -> QWidget* {
        WindowContext c = contextOf(main);
        // The connection is tested here because c is moved into the window just below.
        if (!c.db) return nullptr;
        auto* w = new schedule::TfrmDBTabw(std::move(c));
        w->LoadKind(kind);
        return w;
    };
    // LoadKind runs on the widget that is already there, so one window can change from one kind of
    // list to another.
    lists.reload = [](QWidget* w, int kind) {
        if (auto* l = qobject_cast<schedule::TfrmDBTabw*>(w)) l->LoadKind(kind);
    };
    registerWindow(QStringLiteral("TfrmDBTabw"), std::move(lists));

    WindowFactory setup;
    setup.runModal = [](TfrmMain& main, int) -> int {
        WindowContext c = contextOf(main);
        if (!c.db) return QDialog::Rejected;
        // The path is built from c.home before c is moved into the dialog; after the move home can
        // no longer be relied on.
        const QString path = stationFilePath(c.home);
        if (!QFile::exists(path)) {
            Dialogs::critical(&main, QStringLiteral("错误"), QStringLiteral("配置文件inifile.txt不存在！"));
            return QDialog::Rejected;
        }
        TfrminiSet dlg(std::move(c), path, &main);
        return Dialogs::run(dlg);
    };
    registerWindow(QStringLiteral("TfrminiSet"), std::move(setup));
}

}  // namespace mes::production

/*
 * Holds one program-wide table of window factories keyed by class name and one set of hooks, both
 * created on first use, and adds the main window's rights to the program's context.
 */
#include "window_catalogue.h"

#include "main_window.h"

#include <QHash>

namespace mes {
namespace {

QHash<QString, WindowFactory>& catalogue() {
    static QHash<QString, WindowFactory> c;
    return c;
}

}  // namespace

void registerWindow(const QString& windowClass, WindowFactory factory) {
    // Registering a class name again replaces its earlier factory.
    catalogue().insert(windowClass, std::move(factory));
}

void unregisterWindow(const QString& windowClass) { catalogue().remove(windowClass); }

const WindowFactory* windowFactory(const QString& windowClass) {
    const auto it = catalogue().constFind(windowClass);
    // The pointer leads into the hash itself, so do not keep it across a later registerWindow() or
    // unregisterWindow().
    return it == catalogue().constEnd() ? nullptr : &it.value();
}

MainWindowHooks& mainWindowHooks() {
    static MainWindowHooks hooks{{}, {}, {}, {}};
    return hooks;
}

WindowContext contextOf(TfrmMain& main) {
    WindowContext c = programContext();
    if (!c.db) return c;
    TfrmMain* m = &main;
    // The rights are read at each call, through a plain pointer: MAIN must outlive the context.
    c.hasRight = [m](const QString& no) { return m->rights().contains(no); };
    return c;
}

}  // namespace mes

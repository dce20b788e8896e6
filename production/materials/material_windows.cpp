/*
 * Registers two window factories under their names with the main window's catalogue. Each builds
 * its window from the main window's context and gives nullptr when that context has no database.
 */
#include "material_windows.h"

#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "material_register.h"
#include "material_window.h"
#include "window_context.h"

namespace mes::production {

void registerMaterialWindows() {
    WindowFactory loading;
    loading.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        if (!c.db) return nullptr;
        TfrmMain* m = &main;
        // The callback keeps a plain pointer to the main window, which must outlive this window.
        return new TfrmAddMaterial(std::move(c), [m] { m->triggerNumber(QStringLiteral("410")); });
    };
    registerWindow(QStringLiteral("TfrmAddMaterial"), std::move(loading));

    WindowFactory registers;
    registers.create = [](TfrmMain& main, int kind) -> QWidget* {
        WindowContext c = contextOf(main);
        return c.db ? new TfrmAddMaterialGrid(std::move(c), kind) : nullptr;
    };
    registerWindow(QStringLiteral("TfrmAddMaterialGrid"), std::move(registers));
}

}  // namespace mes::production

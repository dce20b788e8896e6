/*
 * Registers a factory that looks up the data module when a window is created, not at registration,
 * and gives null without a database.
 */
#include "assembly_windows.h"

#include "code_bring_window.h"
#include "dm_public.h"
#include "mainwin/window_catalogue.h"

namespace mes::assembly {

void registerAssemblyWindows() {
    WindowFactory f;
    f.create = [](TfrmMain&, int) -> QWidget* {
        TdmPublic* dm = dmPublic();
        return dm && dm->acnDB() ? new TfrmCodeBring1(*dm->acnDB()) : nullptr;
    };
    registerWindow(QStringLiteral("TfrmCodeBring1"), std::move(f));
}

}  // namespace mes::assembly

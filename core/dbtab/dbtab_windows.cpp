/*
 * Registers how the list window is created and reloaded for a module type, and gives the
 * scheduling list a function that opens the edit dialog for a defective-goods bill. The context is
 * fetched at each creation or opening, and without a database neither window nor dialog appears.
 */
#include "dbtab_windows.h"

#include "dbtab_window.h"
#include "edit_dialog.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "schedule_list_window.h"
#include "window_context.h"

namespace mes::dbtab {

void registerDbTabWindows() {
    WindowFactory lists;
    lists.create = [](TfrmMain& main, int type) -> QWidget* {
        WindowContext c = contextOf(main);
        if (!c.db || !listSpec(type)) return nullptr;
        auto* w = new TfrmDBTab(std::move(c));
        w->LoadModule(type);
        return w;
    };
    lists.reload = [](QWidget* w, int type) {
        if (auto* l = qobject_cast<TfrmDBTab*>(w)) l->LoadModule(type);
    };
    registerWindow(QStringLiteral("TfrmDBTab"), std::move(lists));

    installErrBillEditor(programContext);
}

void installErrBillEditor(std::function<WindowContext()> context) {
    schedule::TfrmDBTabw::setErrBillEditor([context = std::move(context)](QWidget* parent, qint64 id) {
        const WindowContext c = context();
        // An id of 0 stands for a new bill; the empty function means no list is reloaded after
        // saving.
        if (c.db) editRecord(c, parent, kErrBill, id == 0, id, {});
    });
}

}  // namespace mes::dbtab

#include "store_windows.h"

#include "mainwin/window_catalogue.h"
#include "planning_windows.h"
#include "receipt_window.h"
#include "store_bill_window.h"

namespace mes::stores {

namespace {
template <class W>
WindowFactory plain() {
    WindowFactory f;
    f.create = [](TfrmMain& main, int) -> QWidget* {
        production::PlanningContext c = production::contextOf(main);
        return c.db ? new W(std::move(c)) : nullptr;
    };
    return f;
}
}  // namespace

void registerStoreWindows() {
    registerWindow(QStringLiteral("TfrmInStore"), plain<TfrmInStore>());
    registerWindow(QStringLiteral("TfrmOutStore"), plain<TfrmOutStore>());
    registerWindow(QStringLiteral("TfrmComeInBill"), plain<TfrmComeInBill>());
}

}  // namespace mes::stores

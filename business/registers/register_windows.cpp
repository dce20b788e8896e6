#include "register_windows.h"

#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "planning_windows.h"
#include "client_window.h"
#include "product_window.h"

namespace mes::registers {

void registerRegisterWindows() {
    WindowFactory products;
    products.create = [](TfrmMain& main, int) -> QWidget* {
        production::PlanningContext c = production::contextOf(main);
        return c.db ? new TFrm_Product(std::move(c)) : nullptr;
    };
    registerWindow(QStringLiteral("TFrm_Product"), std::move(products));

    WindowFactory clients;
    clients.create = [](TfrmMain& main, int) -> QWidget* {
        production::PlanningContext c = production::contextOf(main);
        return c.db ? new TFrm_client(std::move(c)) : nullptr;
    };
    registerWindow(QStringLiteral("TFrm_client"), std::move(clients));
}

}  // namespace mes::registers

#include "register_windows.h"

#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "planning_windows.h"
#include "client_window.h"
#include "product_window.h"

namespace mes::registers {

void registerRegisterWindows() {
    registerWindow(QStringLiteral("TFrm_Product"), production::contextWindow<TFrm_Product>());
    registerWindow(QStringLiteral("TFrm_client"), production::contextWindow<TFrm_client>());
}

}  // namespace mes::registers

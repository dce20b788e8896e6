/*
 * Adds two entries to the main window's catalogue, each pairing a window class's name with what
 * contextWindow supplies for that class.
 */
#include "register_windows.h"

#include "client_window.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "product_window.h"
#include "window_context.h"

namespace mes::registers {

void registerRegisterWindows() {
    registerWindow(QStringLiteral("TFrm_Product"), contextWindow<TFrm_Product>());
    registerWindow(QStringLiteral("TFrm_client"), contextWindow<TFrm_client>());
}

}  // namespace mes::registers

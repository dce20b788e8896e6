/*
 * Registers three store windows by name, pairing each string with the contextWindow result for the
 * class of that same name.
 */
#include "store_windows.h"

#include "mainwin/window_catalogue.h"
#include "receipt_window.h"
#include "store_bill_window.h"
#include "window_context.h"

namespace mes::stores {

void registerStoreWindows() {
    registerWindow(QStringLiteral("TfrmInStore"), contextWindow<TfrmInStore>());
    registerWindow(QStringLiteral("TfrmOutStore"), contextWindow<TfrmOutStore>());
    registerWindow(QStringLiteral("TfrmComeInBill"), contextWindow<TfrmComeInBill>());
}

}  // namespace mes::stores

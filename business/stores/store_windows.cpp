#include "store_windows.h"

#include "mainwin/window_catalogue.h"
#include "planning_windows.h"
#include "receipt_window.h"
#include "store_bill_window.h"

namespace mes::stores {

void registerStoreWindows() {
    registerWindow(QStringLiteral("TfrmInStore"), production::contextWindow<TfrmInStore>());
    registerWindow(QStringLiteral("TfrmOutStore"), production::contextWindow<TfrmOutStore>());
    registerWindow(QStringLiteral("TfrmComeInBill"), production::contextWindow<TfrmComeInBill>());
}

}  // namespace mes::stores

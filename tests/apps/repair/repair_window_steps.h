// What the repair window tests do alike: Enter as a real key event, and a
// machine barcode scanned into the line dialog of an after-sales window.
#pragma once

#include "bill_window.h"
#include "dialog_capture.h"
#include "repair_edit_dialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace mes::test {

// Enter in W as a scanner ends a code.
inline void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Opens the line dialog of W (its new-line action) through DIALOGS, scans
// CODE into the machine box with Enter and, with CONFIRM_BY_HAND, presses
// its 确定 too; then the dialog closes.
inline void scanIntoLineDialog(DialogCapture& dialogs, bills::BillWindow& w, const QString& code,
                               bool confirmByHand = false) {
    dialogs.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<repair::TfrmRepairEdit&>(d);
        dlg.machineBarcode()->setText(code);
        pressEnter(dlg.machineBarcode());
        if (confirmByHand) dlg.confirmMachine();
        return int(QDialog::Rejected);
    });
    w.action(bills::BillWindow::NewLine)->trigger();
}

}  // namespace mes::test

// The bill windows' keys as a user presses them: the window shown and
// active, the focus in one of its boxes, real key events sent to that box.
// Header only; the test links mes_bills and Qt6::Test.
#pragma once

#include "bill_window.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace mes::test {

struct BillKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bills::BillWindow::Action action;
};

// The keys the bill windows' buttons name.
inline const BillKey kBillKeys[] = {
    {"Alt+A", Qt::Key_A, Qt::AltModifier, bills::BillWindow::NewLine},
    {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, bills::BillWindow::SaveBill},
    {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, bills::BillWindow::PrintBill},
    {"F3", Qt::Key_F3, Qt::NoModifier, bills::BillWindow::PriorBill},
    {"F4", Qt::Key_F4, Qt::NoModifier, bills::BillWindow::NextBill},
};

// Shows W as the active window with the focus in BOX (a box of W's header).
inline bool showWithFocusIn(QWidget& w, QWidget* box) {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) return false;
    box->setFocus();
    return box->hasFocus();
}

// Presses every key of kBillKeys in BOX of the shown window W; returns what
// went wrong: a key whose action did not run exactly once, or Alt+A typing
// into the box. The actions run for real: the test answers their dialogs.
inline QStringList pressBillKeys(bills::BillWindow& w, QLineEdit* box) {
    QStringList wrong;
    if (!showWithFocusIn(w, box)) return {QStringLiteral("the window cannot take the focus")};
    for (const BillKey& k : kBillKeys) {
        // An action may leave the focus elsewhere (a refusal focuses the
        // box it names): every key starts from the box.
        box->setFocus();
        const QString before = box->text();
        QSignalSpy ran(w.action(k.action), &QAction::triggered);
        QTest::keyClick(box, k.key, k.modifiers);
        if (ran.count() != 1)
            wrong << QStringLiteral("%1 ran its action %2 times").arg(QString::fromLatin1(k.name)).arg(ran.count());
        // Alt+A's action leaves the box as it was (the line editor is
        // answered); a key that reached the box typed its letter.
        if (k.action == bills::BillWindow::NewLine && box->text() != before)
            wrong << QStringLiteral("%1 typed into the box: %2").arg(QString::fromLatin1(k.name), box->text());
    }
    return wrong;
}

}  // namespace mes::test

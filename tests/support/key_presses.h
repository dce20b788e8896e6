// A window's keys as a user presses them: the window shown and active, the
// focus in one of its boxes, a real key event sent to that box. Header
// only; the test links Qt6::Test.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace mes::test {

// Shows W as the active window, presses KEY in BOX (a box of W) and returns
// how many times an action of W or of its bars that carries KEY ran: 1 when
// the key works there; -1 when W cannot take the focus or no action carries
// KEY. The action runs for real: the test answers its boxes.
inline int timesKeyRan(QWidget& w, QWidget* box, const QKeySequence& key) {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) return -1;
    QList<QAction*> actions = w.findChildren<QAction*>();
    for (QAction* a : w.actions())
        if (!actions.contains(a)) actions << a;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAction* a : actions)
        if (a->shortcut() == key) spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
    if (spies.empty()) return -1;
    box->setFocus();
    const QKeyCombination k = key[0];
    QTest::keyClick(box, k.key(), k.keyboardModifiers());
    int ran = 0;
    for (const auto& s : spies) ran += int(s->count());
    return ran;
}

}  // namespace mes::test

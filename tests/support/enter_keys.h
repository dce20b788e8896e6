// Enter pressed in each box of a shown dialog, as a user or a scanner
// presses it, and which of the dialog's buttons it pressed. Header only;
// the test links Qt6::Test.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace mes::test {

// Shows D and presses Enter in each visible, enabled, writable one-line box
// of it (an editable combo box's too), in creation order; returns
// "box N: button" for each button an Enter pressed. D is shown again when a
// press closed it. The presses run for real: the test answers their boxes.
inline QStringList buttonsPressedByEnter(QDialog& d) {
    QStringList pressed;
    QString current;
    d.show();
    QList<QMetaObject::Connection> links;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        links << QObject::connect(b, &QPushButton::clicked,
                                  [&pressed, &current, b] { pressed << current + QStringLiteral(": ") + b->text(); });
    const QList<QLineEdit*> boxes = d.findChildren<QLineEdit*>();
    for (int i = 0; i < boxes.size(); ++i) {
        QLineEdit* box = boxes[i];
        if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
        current = QStringLiteral("box %1").arg(i);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        if (!d.isVisible()) d.show();
    }
    for (const QMetaObject::Connection& c : links) QObject::disconnect(c);
    return pressed;
}

}  // namespace mes::test

/*
 * Builds the message box for a message and reads the answer back from it; both functions need the
 * same message, since the answer of a box with no button pressed depends on the message's kind and
 * Cancel flag.
 */
#include "dialog_box.h"

#include <QMessageBox>

namespace mes {

std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const Dialogs::Message& m) {
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton preset = QMessageBox::Ok;
    switch (m.kind) {
    case Dialogs::Kind::Information: break;
    case Dialogs::Kind::Warning: icon = QMessageBox::Warning; break;
    case Dialogs::Kind::Critical: icon = QMessageBox::Critical; break;
    case Dialogs::Kind::Question:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        if (m.withCancel) buttons |= QMessageBox::Cancel;
        preset = m.withCancel ? QMessageBox::Cancel : QMessageBox::No;
        break;
    }
    auto box = std::make_unique<QMessageBox>(icon, m.caption, m.text, buttons, parent);
    // The constructor has already added the buttons; a standard button the box does not hold could
    // not become its default.
    box->setDefaultButton(preset);  // takes the focus too
    box->setEscapeButton(preset);
    return box;
}

Dialogs::Answer answerOf(const QMessageBox& box, const Dialogs::Message& m) {
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return Dialogs::Answer::Yes;
    case QMessageBox::No: return Dialogs::Answer::No;
    case QMessageBox::Ok: return Dialogs::Answer::Ok;
    default: break;
    }
    // A pressed Cancel has no case above and arrives here too, along with a box where no button
    // was pressed.
    if (m.kind != Dialogs::Kind::Question) return Dialogs::Answer::Ok;
    return m.withCancel ? Dialogs::Answer::Cancel : Dialogs::Answer::No;
}

}  // namespace mes

// The bottom of an edit dialog: its form above a right-aligned OK button and
// a close button ("关闭(&C)" unless told otherwise) that rejects the dialog;
// and the rule that Enter in a dialog's boxes presses none of its buttons.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QLayout;
class QPushButton;

namespace mes {

struct DialogButtons {
    QPushButton* ok;
    QPushButton* close;
};

// Lays out CONTENT and the button row in DIALOG; OK runs ON_OK.
DialogButtons layOutWithButtons(QDialog* dialog, QLayout* content, const QString& okText,
                                std::function<void()> onOk,
                                const QString& closeText = QStringLiteral("关闭(&C)"));

// No button of DIALOG takes an Enter pressed in one of its boxes: the box
// does what Enter does there (moves on, looks up, scans) and nothing more,
// as in every dialog whose Enter is not said to confirm (a focused button
// takes Space). Call it once the buttons exist.
void keepEnterFromButtons(QDialog* dialog);

}  // namespace mes

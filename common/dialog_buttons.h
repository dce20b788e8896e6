// The bottom of an edit dialog: its form above a right-aligned OK button and
// a close button ("关闭(&C)" unless told otherwise) that rejects the dialog.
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

}  // namespace mes

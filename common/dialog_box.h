// The message box behind the dialog seam (dialogs.h) when no handler is set:
// built here so that its preset button can be checked without a screen.
#pragma once

#include "dialogs.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace mes {

// The box that shows MESSAGE, not yet shown. A question's default and
// focused button is No (Cancel when it has one), so Enter or Esc never
// answers Yes by itself; other boxes preset OK.
std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const Dialogs::Message& message);

// What BOX answered MESSAGE once closed: the pressed button, or when none
// was pressed Cancel for a question with Cancel, No for another question,
// else Ok.
Dialogs::Answer answerOf(const QMessageBox& box, const Dialogs::Message& message);

}  // namespace mes

// How the users' and the organisation's windows run their modal dialogs:
// exec() unless a test replaced it (the test then drives the dialog).
// Refusal and runChecked live on the one error path (action.h).
#pragma once

#include "action.h"

#include <functional>

class QDialog;

namespace mes {

using ModalRunner = std::function<int(QDialog& dialog)>;
void setModalRunner(ModalRunner runner);
int runModal(QDialog& dialog);

}  // namespace mes

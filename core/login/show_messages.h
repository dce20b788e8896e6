// Shows the messages a login or password step asks for, through Dialogs.
#pragma once

#include "dialogs.h"

#include <vector>

namespace mes {

void showMessages(QWidget* parent, const std::vector<Dialogs::Message>& messages);

}  // namespace mes

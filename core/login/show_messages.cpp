/*
 * Shows the messages in list order, picking the Dialogs call by each one's kind.
 */
#include "show_messages.h"

namespace mes {

void showMessages(QWidget* parent, const std::vector<Dialogs::Message>& messages) {
    for (const Dialogs::Message& m : messages) {
        switch (m.kind) {
        case Dialogs::Kind::Information: Dialogs::information(parent, m.caption, m.text); break;
        case Dialogs::Kind::Warning: Dialogs::warning(parent, m.caption, m.text); break;
        case Dialogs::Kind::Critical: Dialogs::critical(parent, m.caption, m.text); break;
        // The answer is dropped here; a caller that needs it asks Dialogs::question itself, as
        // TPassDlg::reject does.
        case Dialogs::Kind::Question: Dialogs::question(parent, m.caption, m.text); break;
        }
    }
}

}  // namespace mes

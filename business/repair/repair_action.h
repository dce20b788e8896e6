// The repair windows' way of running an action: a refusal of the rules is
// shown as the system's warning, any other failure goes the one error path
// (traced, with the database's text). Returns true when FN ran through;
// REFUSED, when given, receives the refusal.
#pragma once

#include "action.h"
#include "dialogs.h"
#include "repair_record_store.h"
#include "repair_text.h"

#include <optional>

namespace mes::repair {

template <class Fn>
bool runRepairAction(QWidget* parent, const QString& failed, Fn&& fn, std::optional<RepairRefusal>* refused = nullptr) {
    std::optional<RepairRefusal> refusal;
    const bool ran = runAction(parent, failed, [&] {
        try {
            fn();
        } catch (const RepairRefusal& r) {
            refusal = r;
        }
    });
    if (refusal) {
        Dialogs::warning(parent, text::caption, refusal->message());
        if (refused) *refused = refusal;
        return false;
    }
    return ran;
}

}  // namespace mes::repair

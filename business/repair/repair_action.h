// The repair windows run their actions through runChecked: a refusal of the
// rules is shown as the system's warning, any other failure goes the one
// error path. REFUSED, when given, receives the repair rules' refusal (the
// windows put the focus on the input it names).
#pragma once

#include "action.h"
#include "repair_record_store.h"

#include <optional>

namespace mes::repair {

template <class Fn>
bool runRepairAction(QWidget* parent, const QString& failed, Fn&& fn, std::optional<RepairRefusal>* refused = nullptr) {
    return runChecked(parent, failed, Dialogs::Kind::Warning, std::forward<Fn>(fn), [refused](const Refusal& r) {
        if (!refused) return;
        if (const auto* repair = dynamic_cast<const RepairRefusal*>(&r)) *refused = *repair;
    });
}

}  // namespace mes::repair

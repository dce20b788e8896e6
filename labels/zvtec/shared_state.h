// The one label state of the process and the lock that guards it. Every
// export (and the print job and preview built on them) holds the lock for
// the whole call, so a second thread cannot see or make a half-done change.
#pragma once

#include "label_state.h"

#include <mutex>

namespace zvtec {

class LockedLabelState {
public:
    LabelState& operator*() { return state_; }
    LabelState* operator->() { return &state_; }

private:
    friend LockedLabelState lockLabelState();
    LockedLabelState(std::mutex& mutex, LabelState& state) : lock_(mutex), state_(state) {}

    std::unique_lock<std::mutex> lock_;
    LabelState& state_;
};

// The process-wide state, created with its defaults on first use, locked
// until the returned object goes out of scope.
LockedLabelState lockLabelState();

} // namespace zvtec

// The process-wide label state.
#include "shared_state.h"

namespace zvtec {

LockedLabelState lockLabelState()
{
    // Function-local statics: built on first use, destroyed at unload.
    static std::mutex mutex;
    static LabelState state;
    return LockedLabelState(mutex, state);
}

} // namespace zvtec

/*
 * Both setters clear the list first; an out-of-range click changes nothing, while an out-of-range
 * tick leaves no row ticked.
 */
#include "station_file_edit.h"

namespace mes::production {

void TickList::click(int row) {
    if (row < 0 || row >= ticked_.size()) return;
    const bool was = ticked_[row];
    ticked_.fill(false);
    ticked_[row] = !was;
}

void TickList::tick(int row) {
    ticked_.fill(false);
    if (row >= 0 && row < ticked_.size()) ticked_[row] = true;
}

}  // namespace mes::production

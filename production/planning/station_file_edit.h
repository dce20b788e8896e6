// The tick lists of the station set-up dialog, as plain state (the station
// file itself is read and written by common/station_file.h).
#pragma once

#include <QList>

namespace mes::production {

// One tick list: at most one row ticked. A click on an unticked row makes
// it the only ticked row; a click on the ticked row unticks it.
class TickList {
public:
    explicit TickList(int rows = 0) : ticked_(rows, false) {}
    void resize(int rows) { ticked_ = QList<bool>(rows, false); }
    void click(int row);
    void tick(int row);
    bool isTicked(int row) const { return row >= 0 && row < ticked_.size() && ticked_[row]; }
    // The first ticked row; -1 when none.
    int firstTicked() const { return ticked_.indexOf(true); }
    int size() const { return int(ticked_.size()); }

private:
    QList<bool> ticked_;
};

}  // namespace mes::production

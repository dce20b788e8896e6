// The lines of a repair bill as a window edits them: each line carries its
// state (loaded, added, changed, marked deleted); the grid shows the lines
// not marked deleted, and grid row n is the n-th of those. A line added and
// removed before the save leaves no trace; a stored line removed is deleted
// at the next save. Pure: no database, no widgets.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace mes::repair {

enum class LineState { Unchanged = 0, Added = 1, Changed = 2, Deleted = 3 };

// One repair line of a repair record (tabRepairRecordSub). Texts are cut to
// the widths the record keeps (cutToWidths).
struct RepairRecordLine {
    qint64 id = 0;  // 0 for a line not stored yet
    LineState state = LineState::Added;
    qint64 pid = 0;
    qint64 componentProduct = 0;  // moduleNa
    QString componentBarcode;     // moduleBarcode
    QString componentModel;       // ProductNO of the component (shown)
    QString repairMan;
    QDate repairDate;
    qint64 partProduct = 0;       // ComId
    QString partStation;          // componentWork
    QString partName;             // ProductName of the part (shown)
    QString partBarcode;          // combarcode
    QString partModel;            // ProductNO of the part (shown)
    QString partQuantity;         // componentNum, digits
    QString defectStation;        // joinWork
    QString defectProcess;        // joindescribe
    QString responsibility;       // errorReason
    QString defectQuantity;       // joinnum, digits

    // Cuts every text to the width of its field (characters, never inside a
    // surrogate pair) and keeps only digits in the two quantities.
    void cutToWidths();
};

// The lines of one bill with their states. LINE is any line type with the
// members `id` and `state`.
template <class Line>
class LineList {
public:
    const QList<Line>& all() const { return lines_; }
    void clear() { lines_.clear(); }
    void setLoaded(QList<Line> lines) {
        for (Line& l : lines) l.state = LineState::Unchanged;
        lines_ = std::move(lines);
    }

    // The lines the grid shows, in order.
    QList<Line> visible() const {
        QList<Line> out;
        for (const Line& l : lines_)
            if (l.state != LineState::Deleted) out << l;
        return out;
    }
    int visibleCount() const { return static_cast<int>(visible().size()); }
    // The list position of grid row ROW; -1 when there is none.
    int indexOf(int row) const {
        if (row < 0) return -1;
        for (int i = 0, n = 0; i < lines_.size(); ++i) {
            if (lines_[i].state == LineState::Deleted) continue;
            if (n++ == row) return i;
        }
        return -1;
    }
    const Line* at(int row) const {
        const int i = indexOf(row);
        return i < 0 ? nullptr : &lines_[i];
    }

    void add(Line line) {
        line.id = 0;
        line.state = LineState::Added;
        lines_ << std::move(line);
    }
    // Replaces grid row ROW's values with LINE's; the row keeps its id and
    // stays "added" when it was. False when there is no such row.
    bool update(int row, Line line) {
        const int i = indexOf(row);
        if (i < 0) return false;
        line.id = lines_[i].id;
        line.state = lines_[i].state == LineState::Added ? LineState::Added : LineState::Changed;
        lines_[i] = std::move(line);
        return true;
    }
    // Removes grid row ROW: an added line is dropped, a stored one marked.
    bool remove(int row) {
        const int i = indexOf(row);
        if (i < 0) return false;
        if (lines_[i].state == LineState::Added) lines_.removeAt(i);
        else lines_[i].state = LineState::Deleted;
        return true;
    }
    // Whether a save has anything to write for the lines (deleted ones too).
    bool isEmpty() const { return lines_.isEmpty(); }

private:
    QList<Line> lines_;
};

// TEXT cut to at most WIDTH characters, never splitting a surrogate pair.
QString cutText(const QString& text, int width);

}  // namespace mes::repair

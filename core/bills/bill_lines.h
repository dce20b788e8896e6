// The lines of an open bill and what became of each since it was read:
// unchanged, new, changed or deleted. The grid shows every line that is
// not deleted; grid row n is the n-th such line. Nothing reaches the
// database until the bill is saved (bill_store.h writes lines by state).
#pragma once

#include <QList>
#include <QtGlobal>

namespace mes::bills {

// The states a line passes through; the numbers are the ones stored
// windows and reports speak of.
enum class LineState : int {
    Unchanged = 0,  // read from the database (or taken over from outside) and not touched
    New = 1,        // added in this window; no row yet
    Changed = 2,    // read, then changed
    Deleted = 3,    // read, then removed: hidden, its row is deleted at the next save
};

// LINE is a plain struct with members `LineState state` and `qint64 id`
// (the row's key; 0 before the line's first save), and may have a `QString
// stamp`: the row as it was read (row_stamp.h), which an edit never changes.
template <class Line>
class BillLines {
public:
    void clear() { lines_.clear(); }

    // Lines read from the database: each one unchanged.
    void setLoaded(QList<Line> lines) {
        lines_ = std::move(lines);
        for (Line& l : lines_) l.state = LineState::Unchanged;
    }
    // After a save: deleted lines are gone, the rest stand as stored.
    void settle() {
        lines_.removeIf([](const Line& l) { return l.state == LineState::Deleted; });
        for (Line& l : lines_) l.state = LineState::Unchanged;
    }
    // Lines taken over from outside (an import): unchanged, without keys.
    void setTakenOver(QList<Line> lines) {
        setLoaded(std::move(lines));
        for (Line& l : lines_) l.id = 0;
    }

    // Appends LINE as a new line; returns its grid row.
    int add(Line line) {
        line.state = LineState::New;
        line.id = 0;
        lines_.append(std::move(line));
        return visibleCount() - 1;
    }

    // Grid row ROW takes LINE's values; it keeps its key, and becomes
    // changed unless it is new. False when there is no such row.
    bool update(int row, Line line) {
        const int i = indexOf(row);
        if (i < 0) return false;
        line.id = lines_[i].id;
        if constexpr (requires { line.stamp; }) line.stamp = lines_[i].stamp;
        line.state = lines_[i].state == LineState::New ? LineState::New : LineState::Changed;
        lines_[i] = std::move(line);
        return true;
    }

    // Removes grid row ROW: a new line leaves no trace, a stored line is
    // marked deleted. False when there is no such row.
    bool remove(int row) {
        const int i = indexOf(row);
        if (i < 0) return false;
        if (lines_[i].state == LineState::New)
            lines_.removeAt(i);
        else
            lines_[i].state = LineState::Deleted;
        return true;
    }

    int visibleCount() const {
        int n = 0;
        for (const Line& l : lines_) n += l.state != LineState::Deleted;
        return n;
    }
    // Grid row ROW (0 <= ROW < visibleCount()).
    const Line& at(int row) const { return lines_[indexOf(row)]; }
    Line& at(int row) { return lines_[indexOf(row)]; }
    // The shown lines in order.
    QList<Line> visible() const {
        QList<Line> out;
        for (const Line& l : lines_)
            if (l.state != LineState::Deleted) out.append(l);
        return out;
    }
    // Every line, deleted ones included, in order: what a save walks.
    const QList<Line>& all() const { return lines_; }
    QList<Line>& all() { return lines_; }
    // True when some line would change a row at the next save.
    bool dirty() const {
        for (const Line& l : lines_)
            if (l.state != LineState::Unchanged) return true;
        return false;
    }

private:
    int indexOf(int row) const {
        if (row < 0) return -1;
        for (int i = 0; i < lines_.size(); ++i) {
            if (lines_[i].state == LineState::Deleted) continue;
            if (row-- == 0) return i;
        }
        return -1;
    }

    QList<Line> lines_;
};

}  // namespace mes::bills

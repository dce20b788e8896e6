// The lines of an open process file while it is edited: each line keeps a
// state (as read, new, changed, removed). Removed lines that were read stay
// until the file is saved; new lines that are removed leave at once.
#pragma once

#include <QList>
#include <QString>

namespace mes::production {

struct MaterSub {
    enum State { Read = 0, New = 1, Changed = 2, Removed = 3 };
    qint64 lineId = 0;
    State state = New;
    qint64 workId = 0;  // tabWorkFlow.ID
    QString workNo, workName;
    qint64 ductId = 0;  // the material
    QString productNo, productName, unit;
    int number = 0;
    QString remark;
    bool isAuto = false;
};

class ProcessFileDraft {
public:
    void load(QList<MaterSub> lines);  // every line as read
    void clear() { lines_.clear(); }
    // Appends a new line; returns its index.
    int add(MaterSub line);
    // Replaces the values of line INDEX; a read line becomes changed.
    void edit(int index, const MaterSub& values);
    // Removes line INDEX: a new line leaves, a read or changed one is marked.
    void remove(int index);

    const QList<MaterSub>& lines() const { return lines_; }
    // Indexes of the lines shown (not removed), in order.
    QList<int> shown() const;
    // The lines that a save writes (not removed).
    QList<MaterSub> kept() const;
    // "序号": the position in the list, removed lines counted.
    static int serial(int index) { return index + 1; }

private:
    QList<MaterSub> lines_;
};

// A quantity as typed: a whole number not below 0; false otherwise.
bool parseQuantity(const QString& text, int* out);

}  // namespace mes::production

/*
 * Keeps a process file's lines in memory between load and save. Indexes given by add and shown are
 * positions in one list: removing a new line shifts the later ones, while removing a stored line
 * only marks it and moves nothing.
 */
#include "profile_draft.h"

namespace mes::production {

void ProcessFileDraft::load(QList<MaterSub> lines) {
    for (MaterSub& l : lines) l.state = MaterSub::Read;
    lines_ = std::move(lines);
}

int ProcessFileDraft::add(MaterSub line) {
    line.state = MaterSub::New;
    line.lineId = 0;
    lines_ << line;
    return int(lines_.size() - 1);
}

void ProcessFileDraft::edit(int index, const MaterSub& values) {
    if (index < 0 || index >= lines_.size() || lines_[index].state == MaterSub::Removed) return;
    // A new line stays New however often it is edited. State and id are put back after the copy
    // because VALUES brings its own.
    const MaterSub::State state = lines_[index].state == MaterSub::New ? MaterSub::New : MaterSub::Changed;
    const qint64 id = lines_[index].lineId;
    lines_[index] = values;
    lines_[index].state = state;
    lines_[index].lineId = id;
}

void ProcessFileDraft::remove(int index) {
    if (index < 0 || index >= lines_.size()) return;
    if (lines_[index].state == MaterSub::New) lines_.removeAt(index);
    else lines_[index].state = MaterSub::Removed;
}

QList<int> ProcessFileDraft::shown() const {
    QList<int> out;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].state != MaterSub::Removed) out << i;
    return out;
}

QList<MaterSub> ProcessFileDraft::kept() const {
    QList<MaterSub> out;
    for (const MaterSub& l : lines_)
        if (l.state != MaterSub::Removed) out << l;
    return out;
}

bool parseQuantity(const QString& text, int* out) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // OUT is left alone on failure: "3.5", "-1" and blank text are refused, while " 12 " gives 12.
    if (!ok || n < 0) return false;
    *out = n;
    return true;
}

}  // namespace mes::production

/*
 * Holds one process-wide dialog runner that a test can set in place of the normal modal exec().
 */
#include "planning_context.h"

#include <QDialog>

namespace mes::production {

namespace {
DialogRunner& runner() {
    static DialogRunner r;
    return r;
}
}  // namespace

void setDialogRunner(DialogRunner r) { runner() = std::move(r); }

int runDialog(QDialog& dialog) {
    if (runner()) return runner()(dialog);
    return dialog.exec();
}

}  // namespace mes::production

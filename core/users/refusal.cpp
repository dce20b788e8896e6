#include "refusal.h"

#include <QDialog>

namespace mes {
namespace {
ModalRunner& runner() {
    static ModalRunner r;
    return r;
}
}  // namespace

void setModalRunner(ModalRunner r) { runner() = std::move(r); }

int runModal(QDialog& dialog) {
    if (runner()) return runner()(dialog);
    return dialog.exec();
}

}  // namespace mes

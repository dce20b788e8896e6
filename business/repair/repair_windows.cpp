// Window catalogue entries of the repair windows, over the data module's
// connection and the main window's rights.
#include "repair_windows.h"

#include "after_sales_windows.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "repair_edit_dialog.h"
#include "repair_record_window.h"
#include "repair_stats_windows.h"
#include "window_context.h"

#include <QPointer>

namespace mes::repair {

void registerRepairWindows() {
    registerWindow(QStringLiteral("TfrmpRepairRecord"), contextWindow<TfrmpRepairRecord>());
    registerWindow(QStringLiteral("TfrmRepairRecord"), contextWindow<TfrmRepairRecord>());
    registerWindow(QStringLiteral("TfrmCollectRepair"), contextWindow<TfrmCollectRepair>());
    // The receipt's "查看客户资料..." opens the client register as its menu
    // item does.
    WindowFactory receipt;
    receipt.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        if (!c.db) return nullptr;
        auto* w = new TfrmRepairComein(std::move(c));
        QPointer<TfrmMain> owner(&main);
        w->setClientViewer([owner](qint64) {
            if (owner) owner->triggerNumber(QStringLiteral("203"));  // 客户资料表, its right checked
        });
        return w;
    };
    registerWindow(QStringLiteral("TfrmRepairComein"), std::move(receipt));
    registerWindow(QStringLiteral("TfrmRepairOut"), contextWindow<TfrmRepairOut>());

    WindowFactory report;
    report.create = [](TfrmMain& main, int kind) -> QWidget* {
        WindowContext c = contextOf(main);
        if (!c.db) return nullptr;
        auto* w = new TfrmRepirReport(std::move(c));
        w->LoadKind(kind);
        return w;
    };
    registerWindow(QStringLiteral("TfrmRepirReport"), std::move(report));

    // The two replacements by function number: 503 a finished product's
    // code, 504 a code inside a product; each checks its right.
    WindowFactory replace;
    replace.runModal = [](TfrmMain& main, int mode) -> int {
        WindowContext c = contextOf(main);
        if (!c.db || (mode != TfrmRepairEdit::ReplaceInside && mode != TfrmRepairEdit::ReplaceFinished))
            return QDialog::Rejected;
        return TfrmRepairEdit::openReplacement(std::move(c), static_cast<TfrmRepairEdit::Mode>(mode), nullptr)
                   ? QDialog::Accepted
                   : QDialog::Rejected;
    };
    registerWindow(QStringLiteral("TfrmRepairEdit"), std::move(replace));
}

}  // namespace mes::repair

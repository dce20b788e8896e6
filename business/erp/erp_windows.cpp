/*
 * Runs the ERP import for the user and ties it into the main window. UpdateBaseData opens a
 * connection for the one call, runs the parts its kind selects in turn, each under its own
 * progress window, and gathers refused rows into a single warning at the end. registerErpWindows
 * hands over a window factory and an import hook, which look up Config.ini in the context's home
 * folder each time they are invoked.
 */
#include "erp_windows.h"

#include "action.h"
#include "dialogs.h"
#include "dm_public.h"
#include "erp_console.h"
#include "erp_import.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "progress_window.h"
#include "window_context.h"

#include <QDir>

namespace mes::erp {
namespace {

const QString kCaption = kSystemCaption;

SqlTrace* programTrace() { return dmPublic() ? &dmPublic()->trace() : actionTrace(); }

}  // namespace

bool UpdateBaseData(QWidget* parent, db::Database& db, SqlTrace* trace, const QString& configFile, int kind) {
    TOracleDB erp(trace);
    if (!erp.ConnectFromConfig(configFile)) {
        Dialogs::warning(parent, kCaption,
                         QStringLiteral("不能连接浪潮Oracle数据库，请与管理员联系！\n") + erp.lastError());
        return false;
    }
    struct Part {
        QString title;
        ImportReport (*run)(TOracleDB&, db::Database&, const ImportProgress&);
    };
    // Kind 0 gives goods, 1 partners and 3 both, goods first. With another kind the list stays
    // empty and the call returns true once the connection has been made.
    QList<Part> parts;
    if (kind == 0 || kind == 3) parts.append({QStringLiteral("更新商品资料"), &ImportGoods});
    if (kind == 1 || kind == 3) parts.append({QStringLiteral("更新往来单位资料"), &ImportPartners});
    QStringList refused;
    for (const Part& part : parts) {
        TfrmProgress progress(parent);
        progress.StartProgress(0, part.title);
        progress.show();
        const ImportReport report = part.run(erp, db, [&](int done, int total) {
            // The total is first known here, so the bar restarts with the real range. This has to
            // come before the step: StartProgress sets the counter to 0 and would lose the row.
            if (done == 1) progress.StartProgress(total, part.title);
            progress.StepProgress(true);
        });
        progress.StepProgress(false);
        if (!report.ok) {
            Dialogs::critical(parent, kCaption, part.title + QStringLiteral("失败！\n") + summaryText(report));
            return false;
        }
        if (!report.refused.isEmpty()) refused << part.title + QStringLiteral("：") + summaryText(report);
    }
    erp.Disconnect();
    if (!refused.isEmpty()) Dialogs::warning(parent, kCaption, refused.join(QLatin1Char('\n')));
    return true;
}

void registerErpWindows() {
    WindowFactory console;
    console.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        const QString config = QDir(c.home).filePath(QStringLiteral("Config.ini"));
        return new TfrmOrcaletest(std::move(c), config, programTrace());
    };
    registerWindow(QStringLiteral("TfrmOrcaletest"), std::move(console));

    mainWindowHooks().erpImport = [](TfrmMain& main, int kind) {
        const WindowContext c = contextOf(main);
        if (!c.db) return false;
        return UpdateBaseData(&main, *c.db, programTrace(), QDir(c.home).filePath(QStringLiteral("Config.ini")),
                              kind);
    };
}

}  // namespace mes::erp

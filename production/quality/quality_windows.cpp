/*
 * Registers a factory for each quality window, so that the main window can create it by class
 * name. The create functions written here turn the main window into a context and return no window
 * when that context has no database; reload sets up a kind again in an open window, and hasKind
 * tells which kinds exist. Two factories also fill the shared hooks, when their window is created
 * and not at registration. The hooks keep a plain pointer to the main window, which must outlive
 * their use.
 */
#include "quality_windows.h"

#include "code_select_window.h"
#include "doing_window.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "pass_rate_windows.h"
#include "quality_trace_window.h"
#include "report_centre_window.h"
#include "window_context.h"
#include "work_step_window.h"

#include <QLineEdit>
#include <QMetaObject>

namespace mes::quality {
namespace {

template <class Window>
void registerPlain(const QString& name) {
    registerWindow(name, contextWindow<Window>());
}

}  // namespace

void registerQualityWindows() {
    registerPlain<TfrmWorkStep>(QStringLiteral("TfrmWorkStep"));

    // The trace's Go buttons open the store bills when the program has them.
    WindowFactory quality;
    quality.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        if (!c.db) return nullptr;
        TfrmMain* m = &main;
        // Asked when a trace window is created, so the two store windows may be registered after
        // this function has run. With either one absent the hook is left as it was.
        if (windowFactory(QStringLiteral("TfrmInStore")) && windowFactory(QStringLiteral("TfrmOutStore")))
            qualityHooks().openStoreBill = [m](int winFlag, const QString& bill) {
                m->triggerNumber(winFlag == 1 ? QStringLiteral("604") : QStringLiteral("605"));
                // Fetched after the trigger that opens the window. The call goes by method name,
                // so LoadBill must be invokable through Qt's meta-object and take one QString.
                if (QWidget* w = winFlag == 1 ? m->GetInStore() : m->GetOutStore())
                    QMetaObject::invokeMethod(w, "LoadBill", Q_ARG(QString, bill));
            };
        return new TfrmQuality(std::move(c));
    };
    registerWindow(QStringLiteral("TfrmQuality"), std::move(quality));
    registerPlain<TfrmCodeSelect>(QStringLiteral("TfrmCodeSelect"));
    // 一次合格率统计 chosen again computes anew.
    WindowFactory firstPass = contextWindow<TfrmWorkCollect>();
    firstPass.reload = [](QWidget* w, int kind) {
        if (auto* f = dynamic_cast<TfrmWorkCollect*>(w)) f->SetupKind(kind);
    };
    registerWindow(QStringLiteral("TfrmWorkCollect"), std::move(firstPass));

    WindowFactory doing;
    doing.create = [](TfrmMain& main, int) -> QWidget* {
        WindowContext c = contextOf(main);
        if (!c.db) return nullptr;
        TfrmMain* m = &main;
        qualityHooks().showWorkStep = [m](const QString& code) {
            m->triggerNumber(QStringLiteral("702"));
            // Without a work-step window the cast gives null and CODE is dropped.
            if (auto* w = dynamic_cast<TfrmWorkStep*>(m->GetWorkStep())) {
                w->codeBox()->setText(code);
                w->ShowBill(true, code);
            }
        };
        return new TfrmDoingWrk(std::move(c));
    };
    registerWindow(QStringLiteral("TfrmDoingWrk"), std::move(doing));

    WindowFactory rates;
    rates.create = [](TfrmMain& main, int kind) -> QWidget* {
        WindowContext c = contextOf(main);
        // A kind that passRateKind rejects gets no window; hasKind below offers the main window
        // the same test.
        return c.db && passRateKind(kind) ? new TfrmCollectOpen(std::move(c), kind) : nullptr;
    };
    rates.reload = [](QWidget* w, int kind) {
        if (auto* r = dynamic_cast<TfrmCollectOpen*>(w)) r->SetupKind(kind);
    };
    rates.hasKind = passRateKind;
    registerWindow(QStringLiteral("TfrmCollectOpen"), std::move(rates));

    WindowFactory reports;
    reports.create = [](TfrmMain& main, int kind) -> QWidget* {
        WindowContext c = contextOf(main);
        return c.db && reportKindAvailable(kind) ? new TfrmRepairCollect(std::move(c), kind) : nullptr;
    };
    reports.reload = [](QWidget* w, int kind) {
        if (auto* r = dynamic_cast<TfrmRepairCollect*>(w)) r->SetupKind(kind);
    };
    reports.hasKind = reportKindAvailable;
    registerWindow(QStringLiteral("TfrmRepairCollect"), std::move(reports));
}

}  // namespace mes::quality

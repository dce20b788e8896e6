#include "dbtab_windows.h"

#include "dbtab_window.h"
#include "dm_public.h"
#include "edit_dialog.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "schedule_list_window.h"
#include "session.h"

namespace mes::dbtab {

namespace {
// The windows' context over the data module's connection and the session;
// one without a connection when the data module is not open.
production::PlanningContext programContext() {
    production::PlanningContext c;
    TdmPublic* dm = dmPublic();
    if (!dm || !dm->acnDB()) return c;
    c.db = dm->acnDB();
    c.home = dm->home();
    c.serverNow = [] { return session().hasServerTime() ? session().ServerTime() : QDateTime::currentDateTime(); };
    c.account = session().CurUser;
    c.log = [](const QString& type, const QString& window, const QString& remark) {
        if (TdmPublic* d = dmPublic()) d->LogOperation(type, window, remark);
    };
    return c;
}
}  // namespace

void registerDbTabWindows() {
    WindowFactory lists;
    lists.create = [](TfrmMain& main, int type) -> QWidget* {
        production::PlanningContext c = programContext();
        if (!c.db || !listSpec(type)) return nullptr;
        TfrmMain* m = &main;
        c.hasRight = [m](const QString& no) { return m->rights().contains(no); };
        auto* w = new TfrmDBTab(std::move(c));
        w->LoadModule(type);
        return w;
    };
    lists.reload = [](QWidget* w, int type) {
        if (auto* l = qobject_cast<TfrmDBTab*>(w)) l->LoadModule(type);
    };
    registerWindow(QStringLiteral("TfrmDBTab"), std::move(lists));

    installErrBillEditor(programContext);
}

void installErrBillEditor(std::function<production::PlanningContext()> context) {
    production::TfrmDBTabw::setErrBillEditor([context = std::move(context)](QWidget* parent, qint64 id) {
        const production::PlanningContext c = context();
        if (c.db) editRecord(c, parent, kErrBill, id == 0, id, {});
    });
}

}  // namespace mes::dbtab

#include "window_context.h"

#include "dm_public.h"
#include "mainwin/main_window.h"
#include "session.h"

#include <QDialog>

namespace mes {

WindowContext programContext() {
    WindowContext c;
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

WindowContext contextOf(TfrmMain& main) {
    WindowContext c = programContext();
    if (!c.db) return c;
    TfrmMain* m = &main;
    c.hasRight = [m](const QString& no) { return m->rights().contains(no); };
    return c;
}

}  // namespace mes

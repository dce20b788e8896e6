/*
 * Copies the account once when the context is built, whereas the clock and the log look up the
 * session or data module again at each call.
 */
#include "window_context.h"

#include "dm_public.h"
#include "session.h"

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
    // hasRight stays unset, so right() answers false.
    return c;
}

}  // namespace mes

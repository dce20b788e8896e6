// Window catalogue entries of the barcode windows.
#include "barcode_windows.h"

#include "crt_code_window.h"
#include "dm_public.h"
#include "session.h"
#include "mainwin/window_catalogue.h"

#include <QDateTime>

namespace mes::production {

void registerBarcodeWindows() {
    WindowFactory f;
    f.create = [](TfrmMain&, int) -> QWidget* {
        TdmPublic* dm = dmPublic();
        if (!dm || !dm->acnDB()) return nullptr;
        // The print date starts at the server's clock.
        const QDate today = session().hasServerTime() ? session().ServerTime().date() : QDate::currentDate();
        return new TfrmCrtCode(*dm->acnDB(), today);
    };
    registerWindow(QStringLiteral("TfrmCrtCode"), std::move(f));
}

}  // namespace mes::production

// Window catalogue entries of packing and the notices.
#include "packing_windows.h"

#include "board_window.h"
#include "dm_public.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "putup_window.h"
#include "send_message.h"
#include "session.h"

#include <QSysInfo>

namespace mes::production {
namespace {

// Booking products into store needs the right of the store in-bills.
const QString kStoreRight = QStringLiteral("604");

// The server's date is preferred; the PC's clock serves only while the session has no server time.
QDate serverToday() {
    return session().hasServerTime() ? session().ServerTime().date() : QDate::currentDate();
}

QString hostName() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("Unkown") : name;
}

}  // namespace

// Each lambda looks up the database when it runs, not at registration, and returns null instead of
// a window when there is no connection.
void registerPackingWindows() {
    WindowFactory putup;
    putup.create = [](TfrmMain& main, int) -> QWidget* {
        TdmPublic* dm = dmPublic();
        if (!dm || !dm->acnDB()) return nullptr;
        // The right is read from the main window at each check, so a change of rights reaches an
        // open packing window. The raw pointer requires the main window to outlive it.
        TfrmMain* owner = &main;
        return new packing::TfrmPutup(*dm->acnDB(), [owner] { return owner->rights().contains(kStoreRight); });
    };
    registerWindow(QStringLiteral("TfrmPutup"), std::move(putup));

    WindowFactory send;
    send.create = [](TfrmMain&, int) -> QWidget* {
        TdmPublic* dm = dmPublic();
        if (!dm || !dm->acnDB()) return nullptr;
        return new notices::TfrmSendmessage(*dm->acnDB(), dm->home(), serverToday());
    };
    registerWindow(QStringLiteral("TfrmSendmessage"), std::move(send));

    MainWindowHooks& hooks = mainWindowHooks();
    hooks.createNoticeBoard = [](TfrmMain& main) -> QWidget* {
        TdmPublic* dm = dmPublic();
        if (!dm || !dm->acnDB()) return nullptr;
        // The board is a child of the main window and is deleted with it; the two factories above
        // create parentless windows, which their caller has to own.
        return new notices::Tfrmboard(*dm->acnDB(), dm->home(), hostName(), &main);
    };
    hooks.showNoticeBoard = [](QWidget* board) {
        board->show();
        board->raise();
    };
}

}  // namespace mes::production

// Start-up of Floorpost, as steps that return a status, so that a failed
// step ends the program before any window is made.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace mes::station {

class TdmPublic;

// What the start-up decided.
struct Start {
    enum class Outcome {
        Window,     // `window` is the station window to show
        Exit,       // end the program (messages are shown); `code` is the exit code
    };
    Outcome outcome = Outcome::Exit;
    int code = 0;
    std::unique_ptr<QWidget> window;
};

// The login step; the default shows the login dialog. Tests replace it.
using LoginStep = std::function<bool(TdmPublic& dm)>;

// Config.ini, connection, server clock, login, station file, login log,
// the line's product and this station's step, and the window that the
// station function selects. DM must outlive the window.
Start startFloorpost(TdmPublic& dm, const LoginStep& login = {});

// The program: start-up, then the window's loop.
int runFloorpost(QApplication& app);

}  // namespace mes::station

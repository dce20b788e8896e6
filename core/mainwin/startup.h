// Start-up of TovicMES, as a function that returns the exit code, so that
// a failed step ends the program before any further step runs.
#pragma once

class QApplication;

namespace mes {

// Runs TovicMES: title, data module, first account, main window (login
// and session), loop.
int runTovicMES(QApplication& app);

}  // namespace mes

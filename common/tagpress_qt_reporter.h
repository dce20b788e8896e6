// For Qt programs that load Tagpress: its messages become message boxes.
#pragma once

namespace tagpress {

// Registers the reporter: on the GUI thread of a running QApplication a
// message goes through the program's Dialogs seam (an information box
// captioned "TEC Co."); on any other thread, or without a QApplication, it is
// written to standard error, since a worker must not open windows.
void installQtReporter();

}  // namespace tagpress

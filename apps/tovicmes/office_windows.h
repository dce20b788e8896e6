// Every working window of the office program made known to the main window,
// so the program and the tests that drive its main window register the
// same set.
#pragma once

namespace mes {

void registerOfficeWindows();

}  // namespace mes

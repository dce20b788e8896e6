// Registers the windows of the core that the main window's menu opens:
// the password change, the code dictionary, user management and the
// personnel window.
#pragma once

namespace mes {

void registerCoreWindows();

}  // namespace mes

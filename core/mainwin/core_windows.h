// Registers the windows of the core that the main window's menu opens:
// the password change and the code dictionary.
#pragma once

namespace mes {

void registerCoreWindows();

}  // namespace mes

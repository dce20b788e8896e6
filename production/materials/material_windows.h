// Makes the material windows known to the main window: 生产上料, 生产退料
// and the loading, stock and shift registers.
#pragma once

namespace mes::production {

void registerMaterialWindows();

}  // namespace mes::production

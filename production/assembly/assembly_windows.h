// Makes the office assembly window "增加子条码" known to the main window.
#pragma once

namespace mes::assembly {

void registerAssemblyWindows();

}  // namespace mes::assembly

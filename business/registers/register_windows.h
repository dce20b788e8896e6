// Makes the product register (商品资料表[202]) and the client register
// (客户资料表) known to the main window.
#pragma once

namespace mes::registers {

void registerRegisterWindows();

}  // namespace mes::registers

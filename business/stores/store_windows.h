// Makes the store bill windows known to the main window: 采购入库单 [604]
// (also 成品入库) and 销售出库单 [605].
#pragma once

namespace mes::stores {

void registerStoreWindows();

}  // namespace mes::stores

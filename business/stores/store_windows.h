// Makes the store bill windows known to the main window: 采购入库单 [604]
// (also 成品入库), 销售出库单 [605] and the purchase receipts 采购入库.
#pragma once

namespace mes::stores {

void registerStoreWindows();

}  // namespace mes::stores

// Makes the packing and notice windows known to the main window: "包装入库"
// (TfrmPutup), "发布公告" (TfrmSendmessage) and the notice board it keeps.
#pragma once

namespace mes::production {

void registerPackingWindows();

}  // namespace mes::production

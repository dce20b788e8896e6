// TfrmWorkFlow "工位流转": the plain scanning station. A product barcode is
// scanned into the scan box; once accepted, "0001" or a routing code in the
// routing box saves this station's step.
#pragma once

#include "work_place_base.h"

class QLabel;
class QPlainTextEdit;

namespace mes::station {

class TfrmWorkFlow : public TfrmWorkPlaceBase {
public:
    explicit TfrmWorkFlow(TdmPublic& dm, QWidget* parent = nullptr);

    QLabel* stepLabel = nullptr;  // "    本次工序为：" + the step
    QPlainTextEdit* routingBox = nullptr;
    QPlainTextEdit* historyBox = nullptr;  // steps saved at this window

    // Enter in the scan box and in the routing box.
    void scanEntered();
    void routingEntered();

protected:
    void clearKept() override;
};

}  // namespace mes::station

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

    QLabel* plCurRout = nullptr;
    QPlainTextEdit* moCurRout = nullptr;  // the routing box
    QPlainTextEdit* moHistory = nullptr;  // steps saved at this window

    // Enter in the scan box and in the routing box.
    void edtCodeEnter();
    void moCurRoutEnter();

protected:
    void clearKept() override;
};

}  // namespace mes::station

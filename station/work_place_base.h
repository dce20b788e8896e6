// TfrmWorkPlaceBase: a station window with a scan box. A scan is checked
// (a registered product barcode of the line's product, at the right
// station) and shown: the upstream step of an accepted product, or a red
// warning that hides after 2 s, or the message naming the right station.
#pragma once

#include "work_base.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace mes::station {

class TfrmWorkPlaceBase : public TfrmWorkBase {
public:
    explicit TfrmWorkPlaceBase(TdmPublic& dm, QWidget* parent = nullptr);

    QLineEdit* edtCode = nullptr;
    QLabel* lblProductNo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblEdition = nullptr;  // the process-file edition, or that there is none
    QLabel* imgSpeaker = nullptr;
    QLabel* lblSpeaker = nullptr;
    QLabel* lblWrkTxt = nullptr;
    QLabel* lblManName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblState = nullptr;
    QTimer* ShowNODuct = nullptr;

    // Checks the scanned CODE and shows the outcome; true when accepted
    // (the barcode is then kept for the save).
    bool CheckScan(const QString& code);
    // Empties the scan box and forgets the kept barcode; focus to the box.
    void ClearScan();

protected:
    void showEvent(QShowEvent* event) override;
    void clearKept() override;
    // Red warning TEXT with the speaker, hidden again after 2 s.
    void warn(const QString& text);
    void selectScan();
    void clearUpstream();

    QVBoxLayout* area_ = nullptr;  // descendants add their controls here
};

}  // namespace mes::station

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

    QLineEdit* scanBox = nullptr;
    QLabel* productNoLabel = nullptr;
    QLabel* productNameLabel = nullptr;
    QLabel* editionLabel = nullptr;  // the process-file edition, or that there is none
    QLabel* speakerIcon = nullptr;
    QLabel* warningLabel = nullptr;
    QLabel* upstreamStepLabel = nullptr;
    QLabel* upstreamUserLabel = nullptr;
    QLabel* upstreamTimeLabel = nullptr;
    QLabel* upstreamStateLabel = nullptr;
    QTimer* warningTimer = nullptr;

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

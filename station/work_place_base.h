// TfrmWorkPlaceBase: a station window with a scan box. A scan is checked
// (a registered product barcode of the line's product, at the right
// station) and shown: the upstream step of an accepted product, or a red
// warning that hides after 2 s, or the message naming the right station.
#pragma once

#include "work_base.h"

#include <QHash>

#include <functional>

class QFont;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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
    // Enter (or the keypad's Enter) in BOX runs HANDLER instead of reaching
    // the box or the window's default button.
    void onEnter(QWidget* box, std::function<void()> handler);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void clearKept() override;
    // Red warning TEXT with the speaker, hidden again after 2 s.
    void warn(const QString& text);
    void selectScan();
    void clearUpstream();
    // What every station shows of a save: a saved product joins the done
    // list, its warnings follow, and the kept product is forgotten; a
    // refusal or failure is shown. Returns the kind, so the caller moves the
    // focus to its own boxes.
    SaveResult::Kind showSaveResult(const SaveResult& r);
    // The step label (TEXT) and under it the routing box, both in FONT, at
    // the end of the area; the box stays closed until a product is accepted.
    QPlainTextEdit* addStepAndRoutingBox(QLabel*& stepLabel, const QString& text, const QFont& font);

    QVBoxLayout* area_ = nullptr;  // descendants add their controls here

private:
    QHash<QObject*, std::function<void()>> enterHandlers_;
};

}  // namespace mes::station

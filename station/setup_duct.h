// TfrmSetupDuct "包装入库": the packing station at the end of a line. A
// scanned product is checked in route order, its step saved as passed and
// the product put on this station's packing list, all in one transaction.
// When the list holds the packing quantity (or on "包  装 "), the station
// registers a packing code, books the list into store under it, counts each
// product once in its task, and prints the packing label after the commit.
#pragma once

#include "packing_service.h"
#include "work_place_base.h"

#include <memory>

class QCheckBox;
class QSpinBox;

namespace mes::station {

// The packing label's fixed text (field 3): the item PutupText of
// Config.ini (GBK), "合格" when it has none.
QString packingLabelText(const QString& home);

// Saves the packing station's step for the barcode CHECKIN keeps (passed,
// on to no station, "包装完成待入库") and puts the product on SERVICE's list,
// in one transaction. The route's end is left to packing.
SaveResult savePackingStep(CheckIn& checkIn, packing::PackingService& service);

class TfrmSetupDuct : public TfrmWorkPlaceBase {
public:
    explicit TfrmSetupDuct(TdmPublic& dm, QWidget* parent = nullptr);
    ~TfrmSetupDuct() override;

    QSpinBox* PutupNum = nullptr;       // "包装数量:", 40
    QCheckBox* CheAutoputup = nullptr;  // "自动包装", checked

    void ScanProduct(const QString& text);
    void LoadDayList();
    void ShowDayList();
    // "包  装 ": packs the list; true when a package was made.
    bool LbtnOKClick();

    const QList<packing::ListRow>& dayList() const { return rows_; }
    packing::PackingService* service() { return service_.get(); }
    // The last packing code made here.
    const QString& lastCode() const { return lastCode_; }

protected:
    void clearKept() override;

private:
    void saveStep();

    std::unique_ptr<packing::PackingService> service_;
    QList<packing::ListRow> rows_;
    QString lastCode_;
    bool packing_ = false;     // a pack runs: its own reload packs nothing
    bool autoQueued_ = false;  // one automatic pack waits in the event queue
};

}  // namespace mes::station

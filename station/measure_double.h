// TfrmMeasureDoubleDZ: the two-step resistance station. It measures two
// consecutive route steps of one product: the station's step, then the step
// after it. "正在检测" chooses which one is measured; saving the first
// selects the second with the product kept, saving the second goes back to
// the first. The second step's save (the step and, on the route's last
// station, the product's completion) is one transaction.
#pragma once

#include "measure_base.h"

class QGroupBox;
class QRadioButton;

namespace mes::station {

class TfrmMeasureDoubleDZ : public TfrmMeasureBase {
public:
    explicit TfrmMeasureDoubleDZ(TdmPublic& dm, QWidget* parent = nullptr);
    ~TfrmMeasureDoubleDZ() override;

    QGroupBox* testGroup = nullptr;     // "正在检测"
    QRadioButton* firstTest = nullptr;  // "电气性能检测一"
    QRadioButton* secondTest = nullptr; // "电气性能检测二"

    // Saves the second step with the judged reading; true when saved.
    bool SaveSecondStep(const QString& routing);
    // Limits, step and caption of the selected test; the reading starts afresh.
    void ShowStepLimits();
    // 0: the first test, 1: the second.
    int selectedTest() const;

protected:
    CheckIn* stepCheckIn() override;
    void routingEntered() override;
    void clearKept() override;

private:
    void select(int test);
    void testChosen(int test);

    std::unique_ptr<CheckIn> second_;
    WorkRec steps_[2];
};

}  // namespace mes::station

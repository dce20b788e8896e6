/*
 * Runs two consecutive route steps through one window by swapping which CheckIn and which step
 * record are current. The constructor loads the step after the station's and builds second_ for
 * it; if that cannot be done, second_ stays null, which the save and clear paths test for.
 * Changing the test goes through testChosen, which reloads the step and starts its measurement
 * afresh. Entering a routing text saves the first step, selects the second and scans the same
 * barcode into second_; after the second save, clearKept returns to the first.
 */
#include "measure_double.h"

#include "action.h"
#include "dialogs.h"
#include "station_route.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace mes::station {

TfrmMeasureDoubleDZ::TfrmMeasureDoubleDZ(TdmPublic& dm, QWidget* parent)
    : TfrmMeasureBase(dm, MeasureKind::TwoStepResistance, parent) {
    testGroup = new QGroupBox(QStringLiteral("正在检测"), centre_);
    auto* row = new QHBoxLayout(testGroup);
    firstTest = new QRadioButton(QStringLiteral("电气性能检测一"), testGroup);
    secondTest = new QRadioButton(QStringLiteral("电气性能检测二"), testGroup);
    row->addWidget(firstTest);
    row->addWidget(secondTest);
    firstTest->setChecked(true);
    area_->insertWidget(1, testGroup);
    if (!isUsable()) return;

    steps_[0] = dm.run.step;
    // The second step is the one after the station's: a station whose step
    // ends the route, or has nothing after it, cannot measure two.
    if (steps_[0].NextID <= 0) {
        TdmPublic::ShowInfo(this, QStringLiteral("请选择单电阻测量程序!"));
        setUnusable();
        return;
    }
    db::Database* conn = dm.acnDB();
    std::optional<WorkRec> next;
    if (!conn || !runAction(this, checkin_text::setupFailed, [&] { next = LoadRouteStep(*conn, steps_[0].NextID); })) {
        setUnusable();
        return;
    }
    if (!next) {
        TdmPublic::ShowInfo(this, QStringLiteral("没有定义工艺路线!"));
        setUnusable();
        return;
    }
    steps_[1] = *next;
    steps_[1].ManName = dm.run.CurUser;
    StationSetup setup = checkIn()->setup();
    setup.step = steps_[1];
    setup.siblings.clear();   // the second step saves itself alone:
    setup.materials.clear();  // no sibling steps, no material taken
    second_ = std::make_unique<CheckIn>(*conn, setup);

    // toggled fires for the button going off as well as for the one going on, so only the latter
    // acts. Connected after setChecked above, so the set-up does not run testChosen.
    connect(firstTest, &QRadioButton::toggled, this, [this](bool on) {
        if (on) testChosen(0);
    });
    connect(secondTest, &QRadioButton::toggled, this, [this](bool on) {
        if (on) testChosen(1);
    });
    ShowStepLimits();
}

TfrmMeasureDoubleDZ::~TfrmMeasureDoubleDZ() = default;

int TfrmMeasureDoubleDZ::selectedTest() const { return secondTest->isChecked() ? 1 : 0; }

CheckIn* TfrmMeasureDoubleDZ::stepCheckIn() {
    return selectedTest() == 1 ? second_.get() : checkIn();
}

void TfrmMeasureDoubleDZ::select(int test) {
    {
        // Signals are blocked so that testChosen runs exactly once, by the direct call below, even
        // when the wanted button is already checked and would emit nothing.
        const QSignalBlocker a(firstTest), b(secondTest);
        (test == 1 ? secondTest : firstTest)->setChecked(true);
    }
    testChosen(test);
}

void TfrmMeasureDoubleDZ::testChosen(int test) {
    // The step is read again: its limits may have changed meanwhile.
    if (db::Database* conn = dm_.acnDB()) {
        std::optional<WorkRec> fresh;
        if (runAction(this, checkin_text::limitsFailed, [&] { fresh = LoadRouteStep(*conn, steps_[test].ID); }) &&
            fresh) {
            // The record is replaced whole, so the ManName held so far is carried over. When the
            // read fails or finds no step, the record already held stays in use.
            fresh->ManName = steps_[test].ManName;
            steps_[test] = *fresh;
        }
    }
    ShowStepLimits();
    scanBox->setFocus();
}

void TfrmMeasureDoubleDZ::ShowStepLimits() {
    const WorkRec& s = steps_[selectedTest()];
    showStep(s);
    setWindowTitle(moduleLabel->text() + QStringLiteral("--") + s.WorkName);
    valueBox->setText(QStringLiteral("0 Ω"));
}

bool TfrmMeasureDoubleDZ::SaveSecondStep(const QString& routing) {
    return second_ && saveJudged(*second_, routing, false);
}

void TfrmMeasureDoubleDZ::routingEntered() {
    if (!routingBox->isEnabled() || !second_) return;
    if (selectedTest() == 1) {
        if (SaveSecondStep(routingBox->toPlainText()))
            clearKept();
        else
            routingBox->selectAll();
        return;
    }
    // Read before the save, so that the second step's scan gets the same product whatever the save
    // does to the kept one.
    const QString barcode = checkIn()->keptBarcode();
    if (!SaveMeasuredStep(routingBox->toPlainText())) {
        routingBox->selectAll();
        return;
    }
    // On to the second step with the same product.
    select(1);
    const ScanResult r = second_->scan(barcode);
    // The first step stays saved when the second refuses the product; the station only goes back
    // to the first test.
    if (r.kind != ScanResult::Kind::Accepted) {
        if (!r.message.isEmpty()) Dialogs::information(this, QStringLiteral("Floorpost"), r.message);
        clearKept();
        return;
    }
    // select(1) left the focus on the scan box, but this product is already scanned, so the next
    // entry belongs in the routing box.
    routingBox->clear();
    routingBox->setEnabled(true);
    routingBox->setFocus();
}

void TfrmMeasureDoubleDZ::clearKept() {
    ClearMeasure();
    if (second_) second_->clear();
    select(0);
}

}  // namespace mes::station

/*
 * Runs a measuring station's window from meter reading to saved step. Blocks from the serial port
 * go through receiveBlock to reading_, whose result apply shows in the value box and lamps. An
 * accepted scan enables the routing box, and Enter there calls saveJudged, which saves a judged
 * reading or starts the alarm. Scanning, clearing and showing a step all restart reading_, so a
 * judgement never carries over from one product to the next. The port, alarm and poll timers work
 * beside this path.
 */
#include "measure_base.h"

#include "action.h"
#include "comm_dialog.h"
#include "dialogs.h"
#include "login/account_store.h"
#include "port_line.h"
#include "reading_parsers.h"
#include "mainwin/rights.h"
#include "station_route.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::station {
namespace {

const QString kCaption = kSystemCaption;
const QString kPortRight = QStringLiteral("10001");
constexpr int kPortIdleMs = 1000;
constexpr int kAlarmTickMs = 500;
constexpr int kPollMs = 600;
const QByteArray kPoll("?\n", 2);

QPixmap lampPixmap(const QColor& colour) {
    QPixmap p(44, 44);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 2));
    painter.setBrush(colour);
    // The circle spans 3 to 41 and the pen adds 1 on each side, so the outline stays inside the 44
    // pixels.
    painter.drawEllipse(3, 3, 38, 38);
    return p;
}

// A lamp keeps its place while it is off.
QLabel* lamp(const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(lampPixmap(colour));
    QSizePolicy sp = l->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    l->setSizePolicy(sp);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// isHidden() tells whether the label itself was hidden; isVisible() would also be false while the
// window is not yet shown, and the toggle would then go wrong.
void toggle(QLabel* l) { l->setVisible(l->isHidden()); }

}  // namespace

// Builds the measuring part on top of the base window's toolbar, scan box and layout, then wires
// timers, port callbacks and key filters. Only a usable window goes on to show its step, open the
// port and start its timer.
TfrmMeasureBase::TfrmMeasureBase(TdmPublic& dm, MeasureKind kind, QWidget* parent)
    : TfrmWorkPlaceBase(dm, parent), reading_(kind), sound_(makeFileAlarmSound(dm.home())),
      port_(std::make_unique<SerialLink>(isResistanceKind(kind) ? 100 : 40)) {
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    for (QLabel* l : {upstreamStepLabel, upstreamUserLabel, upstreamTimeLabel, upstreamStateLabel}) l->hide();
    // Saving goes through Enter in the routing box here, so the inherited save action is taken
    // away.
    saveAction->setVisible(false);
    saveAction->setEnabled(false);
    auto* bar = findChild<QToolBar*>();
    portSettingsAction = new QAction(QStringLiteral("通讯设置"), this);
    openPortAction = new QAction(QStringLiteral("打开端口"), this);
    // Both actions are inserted before exitAction; the toolbar and that action must already exist
    // from the base window.
    bar->insertAction(exitAction, portSettingsAction);
    bar->insertAction(exitAction, openPortAction);

    moduleLabel = new QLabel(centre_);
    QFont title = big;
    title.setBold(true);
    moduleLabel->setFont(title);
    area_->addWidget(moduleLabel);

    auto* grid = new QGridLayout;
    const QStringList heads = {QStringLiteral("测量下限(Min)"), QStringLiteral("测量值"), QStringLiteral("测量上限(Max)")};
    // Pointers to the member pointers let one loop create all three boxes and store them in their
    // fields.
    QLineEdit** boxes[] = {&minBox, &valueBox, &maxBox};
    for (int i = 0; i < 3; ++i) {
        auto* head = new QLabel(heads[i], centre_);
        head->setFont(big);
        grid->addWidget(head, 0, i);
        *boxes[i] = new QLineEdit(centre_);
        (*boxes[i])->setFont(big);
        (*boxes[i])->setReadOnly(true);
        grid->addWidget(*boxes[i], 1, i);
    }
    // The resistance stations take a typed value when the meter fails.
    valueBox->setReadOnly(!isResistanceKind(kind));
    area_->addLayout(grid);

    auto* lamps = new QGridLayout;
    const QStringList lampHeads = {QStringLiteral("串口状态"), QStringLiteral("测量值波动"), QStringLiteral("测量值合格"),
                                   QStringLiteral("测量报警")};
    for (int i = 0; i < 4; ++i) lamps->addWidget(new QLabel(lampHeads[i], centre_), 0, i, Qt::AlignCenter);
    // The two port images share one cell: one of them shows.
    portOnImage = lamp(QColor(0, 170, 0), centre_);
    portOffImage = lamp(Qt::lightGray, centre_);
    lamps->addWidget(portOnImage, 1, 0);
    lamps->addWidget(portOffImage, 1, 0);
    yellowLamp = lamp(QColor(250, 200, 0), centre_);
    greenLamp = lamp(QColor(0, 200, 0), centre_);
    redLamp = lamp(QColor(230, 0, 0), centre_);
    lamps->addWidget(yellowLamp, 1, 1);
    lamps->addWidget(greenLamp, 1, 2);
    lamps->addWidget(redLamp, 1, 3);
    area_->addLayout(lamps);
    yellowLamp->hide();
    greenLamp->hide();
    redLamp->hide();
    portOnImage->hide();

    routingBox = addStepAndRoutingBox(stepLabel, QString(), big);
    area_->addStretch(1);

    // This timer runs only at stations that are not resistance kinds. Each second it shows the
    // port as off, and the next received block shows it as on again, so there the image follows
    // incoming data rather than the open port.
    portIdleTimer = new QTimer(this);
    portIdleTimer->setInterval(kPortIdleMs);
    connect(portIdleTimer, &QTimer::timeout, this, [this] { showPort(false); });
    alarmTimer = new QTimer(this);
    alarmTimer->setInterval(kAlarmTickMs);
    connect(alarmTimer, &QTimer::timeout, this, [this] { alarmTick(); });
    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, [this] { poll(); });
    // Asked for by the operator: a port that does not open is told in words.
    connect(openPortAction, &QAction::triggered, this, [this] {
        // OpenPort shows its own box for an unusable port line, so only a refused open is told
        // here; otherwise the operator would get two boxes.
        if (!OpenPort() && portOpenRefused_)
            Dialogs::warning(this, kCaption, measure_text::portNotOpened.arg(portProblem_));
    });
    connect(portSettingsAction, &QAction::triggered, this, [this] { showPortSettings(); });
    // Set before OpenPort runs below, so the first block already finds its handler.
    port_->onBlock = [this](const QByteArray& b) { receiveBlock(b); };
    port_->onLost = [this](const QString& why) { portLost(why); };

    scanBox->installEventFilter(this);
    routingBox->installEventFilter(this);
    valueBox->installEventFilter(this);

    // An unusable window keeps its widgets and connections but opens no port here and starts no
    // timer.
    if (!isUsable()) return;
    bool found = false;
    db::Database* conn = dm.acnDB();
    if (conn)
        runAction(this, checkin_text::setupFailed,
                  [&] { moduleLabel->setText(moduleName(*conn, dm.run.stationFunction, &found)); });
    // Limits must be in place before the port opens, because arriving blocks are judged against
    // them.
    showStep(dm.run.step);
    portSettingsAction->setVisible(CheckPortRight());
    OpenPort();
    if (!isResistanceKind(kind)) portIdleTimer->start();
    if (isResistanceKind(kind)) pollTimer->start();
}

TfrmMeasureBase::~TfrmMeasureBase() {
    // The callbacks capture this, so they are removed before closing; nothing the port reports
    // from then on can reach a window being destroyed.
    port_->onBlock = {};
    port_->onLost = {};
    port_->close();
}

void TfrmMeasureBase::showStep(const WorkRec& step) {
    reading_.setLimits(step.MinNum, step.MaxNum);
    // Drops any judgement made against the previous limits.
    reading_.restart();
    minBox->setText(limitText(step.MinNum));
    maxBox->setText(limitText(step.MaxNum));
    stepLabel->setText(QStringLiteral("    本次工序为：") + step.WorkName);
}

// Looks up the logged-in account's rights; an account that is not found, or a lookup that fails,
// counts as having no right.
bool TfrmMeasureBase::CheckPortRight() {
    DmAccountStore store(dm_.base());
    AccountRow row;
    if (store.findAccount(dm_.run.CurUser, &row) != Lookup::Found) return false;
    // Whole numbers of the rights list: "110001," holds no 10001.
    return parseRights(row.qx).contains(kPortRight);
}

// Reads the port line afresh at each call and always starts from a closed port. There are two ways
// to fail: an unusable line is told in a box at once, while a refused open only sets
// portOpenRefused_ and the tooltip, leaving the caller to decide whether to speak.
bool TfrmMeasureBase::OpenPort() {
    port_->close();
    showPort(false);
    // Cleared before parsing, so that a bad port line is not taken for a refusal left over from an
    // earlier try.
    portOpenRefused_ = false;
    QString why;
    const std::optional<PortSettings> s = PortSettings::parse(ReadPortLine(dm_.home()), &why);
    if (!s) {
        portProblem_ = why;
        Dialogs::warning(this, kCaption, why);
        return false;
    }
    if (!port_->open(*s)) {
        portProblem_ = s->name + QStringLiteral(": ") + port_->errorString();
        portOffImage->setToolTip(portProblem_);
        portOpenRefused_ = true;
        return false;
    }
    portProblem_.clear();
    portOffImage->setToolTip(QString());
    showPort(true);
    return true;
}

void TfrmMeasureBase::ClosePort() {
    port_->close();
    showPort(false);
}

void TfrmMeasureBase::portLost(const QString& why) {
    showPort(false);
    // The name comes from the settings the port was opened with, as the file may say something
    // else by now. This method does not try to reopen the port.
    portProblem_ = port_->applied().name + QStringLiteral(": ") + why;
    portOffImage->setToolTip(portProblem_);
    Dialogs::warning(this, kCaption, measure_text::portLost.arg(port_->applied().name, why));
}

void TfrmMeasureBase::showPort(bool on) {
    portOnImage->setVisible(on);
    portOffImage->setVisible(!on);
}

void TfrmMeasureBase::showPortSettings() {
    // The dialog tests the port through a SerialLink of its own, so the station must let go of the
    // device first.
    ClosePort();
    {
        // The inner block destroys the dialog and its SerialLink before OpenPort below claims the
        // device.
        TfrmComm dialog(dm_.home(), this);
        Dialogs::run(dialog);
    }
    // The port opens again with what the file now says: new settings take
    // effect at once, and a product being measured is not lost.
    OpenPort();
}

void TfrmMeasureBase::receiveBlock(const QByteArray& block) {
    showPort(true);
    // The second argument tells reading_ whether the scan box holds a code; blanks alone count as
    // empty.
    apply(reading_.onBlock(block, !scanBox->text().trimmed().isEmpty()));
}

// Shows one reading step. Old verdict lamps go off before a new verdict is set, an empty text
// leaves the value box as it was, and without a judgement the green and red lamps are not set.
void TfrmMeasureBase::apply(const ReadingStep& s) {
    if (s.toggleYellow) toggle(yellowLamp);
    if (s.unjudged) {
        greenLamp->hide();
        redLamp->hide();
    }
    if (!s.shown.isEmpty()) valueBox->setText(s.shown);
    if (!s.judged) return;
    greenLamp->setVisible(s.inLimits);
    redLamp->setVisible(!s.inLimits);
}

void TfrmMeasureBase::typedValue() {
    // Enter reaches this method from the read-only value box of other stations too, where it must
    // do nothing.
    if (!isResistanceKind(kind())) return;
    const ReadingStep s = reading_.typed(valueBox->text());
    if (!s.judged) {
        // Text that gives no judgement is selected for retyping; the green and red lamps keep
        // their state.
        toggle(yellowLamp);
        valueBox->selectAll();
        return;
    }
    greenLamp->setVisible(s.inLimits);
    redLamp->setVisible(!s.inLimits);
    if (s.inLimits) {
        // The routing box is enabled only after an accepted scan, so a value typed before that
        // leaves the focus where it is.
        if (routingBox->isEnabled()) routingBox->setFocus();
    } else {
        valueBox->clear();
    }
}

void TfrmMeasureBase::poll() {
    // The single resistance station asks only for a product in the box; the
    // two-step station asks always (a failed write is no matter).
    if (kind() == MeasureKind::Resistance) {
        if (scanBox->text().trimmed().isEmpty()) return;
        reading_.polled();
    }
    port_->write(kPoll);
}

// Starts a new product. Only an accepted scan reaches the end and opens the routing box; every
// other result returns earlier with that box disabled and the reading restarted.
void TfrmMeasureBase::ScanProduct(const QString& code) {
    // An empty Enter or a command text scans nothing: the kept product and
    // its reading stay.
    const QString text = code.trimmed();
    if (text.isEmpty() || IsCommandCode(text)) {
        // Puts the kept barcode back, so the box again names the product that the reading and
        // routing belong to.
        if (CheckIn* c = stepCheckIn(); c && !c->keptBarcode().isEmpty()) scanBox->setText(c->keptBarcode());
        return;
    }
    // Done before the scan, so the previous product's value cannot be saved for the next one
    // whatever the scan returns.
    reading_.restart();
    routingBox->clear();
    routingBox->setEnabled(false);
    greenLamp->hide();
    redLamp->hide();
    valueBox->setText(measure_text::clearedValue(kind()));
    CheckIn* c = stepCheckIn();
    if (!c) return;
    const ScanResult r = c->scan(text);
    for (const QString& n : r.notices) Dialogs::information(this, kCaption, n);
    switch (r.kind) {
    case ScanResult::Kind::Ignored:
        return;
    case ScanResult::Kind::Unknown:
        scanBox->clear();
        warn(checkin_text::notRegisteredLabel);
        return;
    case ScanResult::Kind::OtherProduct:
        scanBox->clear();
        warn(r.message);
        Dialogs::information(this, kCaption, r.message);
        return;
    case ScanResult::Kind::Refused:
        scanBox->clear();
        scanBox->setFocus();
        Dialogs::information(this, QStringLiteral("Floorpost"), r.message);
        return;
    case ScanResult::Kind::Failed:
        selectScan();
        Dialogs::critical(this, kCaption, r.message);
        return;
    case ScanResult::Kind::Accepted:
        break;
    }
    routingBox->setEnabled(true);
    routingBox->setFocus();
}

// Saves the judged value with the given routing and returns true only when the step was saved. The
// checks run in order: limits, routing text, barcode, judgement. Enter on an empty routing box
// therefore still alarms when the latest reading is outside the limits, but otherwise does
// nothing.
bool TfrmMeasureBase::saveJudged(CheckIn& check, const QString& routing, bool addDone) {
    // The latest reading counts, judged or not: one outside the limits
    // alarms even when an earlier one was good.
    if (reading_.hasReading() && !reading_.latestInLimits()) {
        StartAlarm();
        return false;
    }
    const QString text = routing.trimmed();
    if (text.isEmpty()) return false;
    if (check.keptBarcode().isEmpty()) {
        Dialogs::information(this, kCaption, checkin_text::noBarcode);
        return false;
    }
    if (!reading_.judged()) {
        // A changed reading within the limits is saved once it holds.
        warn(reading_.hasReading() ? measure_text::unsteadyReading : measure_text::noReading);
        routingBox->setFocus();
        return false;
    }
    const WorkRec& step = check.setup().step;
    const double value = reading_.judgedValue();
    StepSaveOptions o;
    // Only routing 0001 passes the next step's id and name and a remark made of the step name, a
    // label and the value. Any other routing leaves these at their defaults and turns replaceTexts
    // off.
    if (text == QLatin1String("0001")) {
        o.nextId = QString::number(step.NextID);
        o.nextName = step.NextName;
        o.remark = step.WorkName + measure_text::valueLabel + readingText(value);
    } else {
        o.replaceTexts = false;
    }
    // A typed value skipped the meter: the step says so.
    if (reading_.judgedByHand()) o.remarkNote = measure_text::typedMark;
    const SaveResult r = check.save(text, value, &o);
    switch (r.kind) {
    case SaveResult::Kind::Nothing:
        return false;
    case SaveResult::Kind::Saved:
        // A caller passing false gets the same save without an entry in the done list.
        if (addDone) {
            AddDoneItem(r.done);
            ShowDoneList();
        }
        // Warnings come after the step is saved and do not change the result.
        for (const QString& w : r.warnings) TdmPublic::ShowInfo(this, w);
        return true;
    case SaveResult::Kind::BadRouting:
        Dialogs::warning(this, kCaption, r.message);
        return false;
    case SaveResult::Kind::NoBarcode:
        Dialogs::information(this, kCaption, r.message);
        // Without a barcode the reading belongs to nothing, so everything is cleared; the other
        // failures keep the product and its reading for another try.
        clearKept();
        return false;
    case SaveResult::Kind::Refused:
        // The barcode stays until the next scan or "清   空".
        Dialogs::information(this, kCaption, r.message);
        return false;
    case SaveResult::Kind::Failed:
        Dialogs::critical(this, kCaption, r.message);
        return false;
    }
    return false;
}

bool TfrmMeasureBase::SaveMeasuredStep(const QString& routing) {
    CheckIn* c = stepCheckIn();
    return c && saveJudged(*c, routing, true);
}

void TfrmMeasureBase::routingEntered() {
    if (!routingBox->isEnabled()) return;
    // A saved step clears the window for the next product; after a failure the text is selected,
    // so the next entry replaces it.
    if (SaveMeasuredStep(routingBox->toPlainText()))
        clearKept();
    else
        routingBox->selectAll();
}

// Starting again during a running alarm sets the tick count back to zero, so the full blinking
// time runs anew. The first toggle comes 500 ms later.
void TfrmMeasureBase::StartAlarm() {
    blink_.start();
    if (sound_) sound_->play();
    alarmTimer->start();
}

void TfrmMeasureBase::alarmTick() {
    const AlarmBlink::Tick t = blink_.tick();
    if (t.stop) {
        alarmTimer->stop();
        if (sound_) sound_->stop();
        return;
    }
    if (t.playAgain && sound_) sound_->play();
    // Twenty toggles are an even number, so a red lamp nothing else touches ends the alarm as it
    // began.
    if (t.toggleRed) toggle(redLamp);
}

// Returns the window to its state before a scan: no verdict lamps, a restarted reading, and a
// routing box that stays disabled until the next accepted scan.
void TfrmMeasureBase::ClearMeasure() {
    routingBox->clear();
    routingBox->setEnabled(false);
    ClearScan();
    greenLamp->hide();
    redLamp->hide();
    reading_.restart();
    valueBox->setText(measure_text::clearedValue(kind()));
}

void TfrmMeasureBase::clearKept() { ClearMeasure(); }

// Turns Enter, on the main keys or the keypad, into the action of the box that has it. Returning
// true consumes the key, which keeps a line break out of the multi-line routing box; other keys go
// on to the base window.
bool TfrmMeasureBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == scanBox) {
                ScanProduct(scanBox->text());
                return true;
            }
            if (watched == routingBox) {
                routingEntered();
                return true;
            }
            if (watched == valueBox) {
                typedValue();
                return true;
            }
        }
    }
    return TfrmWorkPlaceBase::eventFilter(watched, event);
}

}  // namespace mes::station

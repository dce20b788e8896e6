// TfrmMeasureBase: the measuring station window. A product is scanned; the
// instrument on the serial port is read, each reading judged against the
// step's limits and shown on the lamps; "0001" or a routing code saves the
// step with the judged reading. A step is saved only with a reading judged
// since the scan; a reading outside the limits starts the alarm instead.
// The five stations (functions 4 to 8) differ in how they read; the
// two-step station adds its second step (measure_double.h).
#pragma once

#include "measure_alarm.h"
#include "measure_reading.h"
#include "serial_link.h"
#include "work_place_base.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace mes::station {

class TfrmMeasureBase : public TfrmWorkPlaceBase {
public:
    TfrmMeasureBase(TdmPublic& dm, MeasureKind kind, QWidget* parent = nullptr);
    ~TfrmMeasureBase() override;

    QLabel* moduleLabel = nullptr;      // the module name
    QLineEdit* minBox = nullptr;        // "测量下限(Min)"
    QLineEdit* valueBox = nullptr;      // "测量值": the judged reading with its unit
    QLineEdit* maxBox = nullptr;        // "测量上限(Max)"
    QLabel* stepLabel = nullptr;        // "    本次工序为：" + the step
    QPlainTextEdit* routingBox = nullptr;
    QLabel* portOnImage = nullptr;      // "串口状态"
    QLabel* portOffImage = nullptr;
    QLabel* yellowLamp = nullptr;       // "测量值波动"
    QLabel* greenLamp = nullptr;        // "测量值合格"
    QLabel* redLamp = nullptr;          // "测量报警"
    QAction* portSettingsAction = nullptr;  // "通讯设置", for right 10001
    QAction* openPortAction = nullptr;      // "打开端口"
    QTimer* portIdleTimer = nullptr;    // 1 s without a block: the port image goes off
    QTimer* alarmTimer = nullptr;       // 500 ms blinking
    QTimer* pollTimer = nullptr;        // 600 ms: the resistance meter's poll

    // Reads DB/IniCom.ini and opens the port. A missing or bad file is
    // told; a port that does not open leaves the image off, and "打开端口"
    // tells why in words (portProblem()).
    bool OpenPort();
    void ClosePort();
    // Enter in the scan box.
    void ScanProduct(const QString& code);
    // Enter in the routing box. True when the step was saved.
    bool SaveMeasuredStep(const QString& routing);
    void StartAlarm();
    // One 500 ms tick of the alarm.
    void alarmTick();
    void ClearMeasure();
    // The account holds right 10001 (the port settings).
    bool CheckPortRight();
    // A block from the instrument.
    void receiveBlock(const QByteArray& block);
    // Enter in the value box (the resistance stations take a typed value).
    void typedValue();
    // The resistance meter's poll, as the poll timer sends it.
    void poll();

    MeasureKind kind() const { return reading_.kind(); }
    ReadingInterpreter& reading() { return reading_; }
    SerialLink& port() { return *port_; }
    const QString& portProblem() const { return portProblem_; }
    // Replaces the alarm sound (tests).
    void setAlarmSound(std::unique_ptr<AlarmSound> sound) { sound_ = std::move(sound); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void clearKept() override;
    // The check-in of the step being measured.
    virtual CheckIn* stepCheckIn() { return checkIn(); }
    // Enter in the routing box: save, then clear or select the text.
    virtual void routingEntered();
    // Shows STEP's limits and name and starts its measurement afresh.
    void showStep(const WorkRec& step);
    // The save of the step of CHECK with the judged reading; true when saved.
    // ADDDONE: the product goes on the finished list.
    bool saveJudged(CheckIn& check, const QString& routing, bool addDone);
    void apply(const ReadingStep& step);
    void showPort(bool on);
    // The port's device went away: the port is closed; told once.
    void portLost(const QString& why);
    void showPortSettings();

private:
    ReadingInterpreter reading_;
    AlarmBlink blink_;
    std::unique_ptr<AlarmSound> sound_;
    std::unique_ptr<SerialLink> port_;
    QString portProblem_;
    bool portOpenRefused_ = false;  // the last OpenPort found its settings but the port did not open
};

// The single-step stations, one per instrument.
class TfrmMeasureWei : public TfrmMeasureBase {  // 4: weight
public:
    explicit TfrmMeasureWei(TdmPublic& dm, QWidget* parent = nullptr) : TfrmMeasureBase(dm, MeasureKind::Weight, parent) {}
};
class TfrmMeasureHeight : public TfrmMeasureBase {  // 5: height, "+" readings
public:
    explicit TfrmMeasureHeight(TdmPublic& dm, QWidget* parent = nullptr) : TfrmMeasureBase(dm, MeasureKind::Height, parent) {}
};
class TfrmMeasureSDu : public TfrmMeasureBase {  // 6: height, "-" readings
public:
    explicit TfrmMeasureSDu(TdmPublic& dm, QWidget* parent = nullptr) : TfrmMeasureBase(dm, MeasureKind::HeightMinus, parent) {}
};
class TfrmMeasureDianzhu : public TfrmMeasureBase {  // 7: resistance, polled
public:
    explicit TfrmMeasureDianzhu(TdmPublic& dm, QWidget* parent = nullptr) : TfrmMeasureBase(dm, MeasureKind::Resistance, parent) {}
};

// Texts of the measuring stations.
namespace measure_text {
inline const QString noReading = QStringLiteral("还没有测量值，请先测量！");
inline const QString portLost = QStringLiteral("串口 %1 已断开（%2），请检查仪器的连接，然后按“打开端口”。");
// "打开端口" with the device missing: %1 is the port and the system's reason.
inline const QString portNotOpened =
    QStringLiteral("打开端口失败：%1\n请检查仪器的连接和通讯设置，然后再按“打开端口”。");
inline const QString unsteadyReading = QStringLiteral("测量值有变化，请等待测量值稳定！");
inline const QString typedMark = QStringLiteral(" (手工输入)");
inline const QString valueLabel = QStringLiteral(" 测量值:");
// The value box with nothing measured, in the station's own unit.
inline QString clearedValue(MeasureKind kind) { return QStringLiteral("0.00") + unitOf(kind); }
}  // namespace measure_text

}  // namespace mes::station

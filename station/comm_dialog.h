// TfrmComm "通讯端口设置": the serial port settings of a measuring station.
// The five boxes start from DB/IniCom.ini; the test button opens and closes
// the port with them; "确定" writes them back as the port line.
#pragma once

#include "serial_link.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace mes::station {

class TfrmComm : public QDialog {
public:
    // HOME: the folder whose DB/IniCom.ini is read and written.
    explicit TfrmComm(const QString& home, QWidget* parent = nullptr);
    ~TfrmComm() override;

    QComboBox* portBox = nullptr;      // "端  口": listed ports, or a typed device path
    QComboBox* baudBox = nullptr;      // "波特率"; "Custom" makes it editable
    QComboBox* parityBox = nullptr;    // "校验位"
    QComboBox* dataBitsBox = nullptr;  // "数据位"
    QComboBox* stopBitsBox = nullptr;  // "停止位"
    QPushButton* switchButton = nullptr;  // "测试打开端口", then "关闭串口" / "打开串口"
    QLabel* portOnImage = nullptr;
    QLabel* portOffImage = nullptr;
    QPushButton* okButton = nullptr;      // "确定"
    QPushButton* cancelButton = nullptr;  // "取消"

    // The five boxes as settings; no value when one is not usable (ERROR says which).
    std::optional<PortSettings> settings(QString* error) const;
    // The test button: opens the port with the boxes' settings, or closes it.
    void switchPort();
    // "确定": writes the port line; stays open when it cannot.
    void accept() override;
    SerialLink& port() { return port_; }

private:
    void load(const QString& line);
    void showStatus();
    void baudChosen();

    QString home_;
    SerialLink port_;
};

}  // namespace mes::station

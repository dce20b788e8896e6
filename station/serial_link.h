// The serial port of a measuring station: its five settings as the port file
// DB/IniCom.ini holds them, and the open port that delivers received blocks.
#pragma once

#include "block_assembler.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSerialPort;

namespace mes::station {

// "ComName=…,BaudRate=…,Parity=…,ByteSize=…,StopBits=…".
struct PortSettings {
    QString name;                 // a device path (/dev/ttyUSB0) or a name under /dev
    qint32 baud = 9600;
    QString parity = QStringLiteral("None");  // None, Odd, Even, Mark, Space
    QString dataBits = QStringLiteral("8");   // 5, 6, 7, 8
    QString stopBits = QStringLiteral("1");   // 1, 1.5, 2

    // Reads a port line. No value when an item is missing or not one the
    // port takes; ERROR then says which.
    static std::optional<PortSettings> parse(const QString& line, QString* error);
    // The port line of these settings.
    QString line() const;
};

// The choices the settings dialog offers.
const QStringList& baudChoices();    // "Custom", "300" … "115200"
const QStringList& parityChoices();
const QStringList& dataBitChoices();
const QStringList& stopBitChoices();

// The open port: XON/XOFF flow control both ways, DTR and RTS raised where
// the line has them (a pseudo-terminal has not: that is no failure).
class SerialLink {
public:
    // GAPMS: the pause that ends a received block.
    explicit SerialLink(int gapMs);
    ~SerialLink();

    // Closes, then opens the port with SETTINGS. False when the port cannot
    // be opened or a setting is refused; errorString() says why.
    bool open(const PortSettings& settings);
    void close();
    bool isOpen() const;
    // Writes BYTES; false when the port is closed or the write fails.
    bool write(const QByteArray& bytes);
    QString errorString() const;
    // The settings the open port holds, as the driver was given them.
    PortSettings applied() const;

    // Each received block, on the GUI thread.
    std::function<void(const QByteArray&)> onBlock;
    // The device went away (an unplugged adapter, the far end of a
    // pseudo-terminal closed): the port is already closed when this is
    // called, once per open, with the system's reason.
    std::function<void(const QString&)> onLost;

private:
    std::unique_ptr<QSerialPort> port_;
    BlockAssembler blocks_;
    QString error_;
};

}  // namespace mes::station

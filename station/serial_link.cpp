/*
 * Checks the text line of port settings field by field, writes it back in the same form, and runs
 * a QSerialPort with the result. Received bytes go from readyRead into blocks_, and each finished
 * block goes on to onBlock. A read or resource error closes the port first and then calls onLost.
 * The parity texts and the numbers in parityOf() and applied() hang together by position, so the
 * three must change together.
 */
#include "serial_link.h"

#include <QSerialPort>
#include <QStringList>

namespace mes::station {
namespace {

// The order matters: parse() collects the values in this order and then picks them by index, 0 for
// the port name up to 4 for the stop bits.
const QStringList kKeys = {QStringLiteral("ComName"), QStringLiteral("BaudRate"), QStringLiteral("Parity"),
                           QStringLiteral("ByteSize"), QStringLiteral("StopBits")};

// The case numbers are positions in parityChoices(). A text that is not in the list gives -1 and
// ends as no parity, but parse() has refused such a text before.
QSerialPort::Parity parityOf(const QString& p) {
    switch (parityChoices().indexOf(p)) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits stopBitsOf(const QString& s) {
    if (s == QLatin1String("1.5")) return QSerialPort::OneAndHalfStop;
    if (s == QLatin1String("2")) return QSerialPort::TwoStop;
    return QSerialPort::OneStop;
}

}  // namespace

// These are offered, not enforced: parse() takes every positive whole number as a rate, so 250000
// passes although it is not listed.
const QStringList& baudChoices() {
    static const QStringList l = {QStringLiteral("Custom"), QStringLiteral("300"),   QStringLiteral("600"),
                                  QStringLiteral("1200"),   QStringLiteral("2400"),  QStringLiteral("4800"),
                                  QStringLiteral("9600"),   QStringLiteral("19200"), QStringLiteral("38400"),
                                  QStringLiteral("43000"),  QStringLiteral("56000"), QStringLiteral("57600"),
                                  QStringLiteral("115200")};
    return l;
}
// parse() accepts exactly these texts, letter case included, so "odd" is refused.
const QStringList& parityChoices() {
    static const QStringList l = {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                  QStringLiteral("Mark"), QStringLiteral("Space")};
    return l;
}
const QStringList& dataBitChoices() {
    static const QStringList l = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
    return l;
}
const QStringList& stopBitChoices() {
    static const QStringList l = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    return l;
}

// Items may stand in any order and unknown ones are ignored. The checks run one after another, so
// the error names only the first problem found.
std::optional<PortSettings> PortSettings::parse(const QString& line, QString* error) {
    // ERROR may be null. The return type is spelled out because nullopt alone would not deduce to
    // the optional that parse() returns.
    const auto fail = [&](const QString& why) -> std::optional<PortSettings> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (line.trimmed().isEmpty()) return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 不存在或是空的"));
    QStringList values;
    const QStringList items = line.split(QLatin1Char(','));
    for (const QString& key : kKeys) {
        QString value;
        bool found = false;
        for (const QString& item : items) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            // Only the first "=" divides key from value, and blanks around both are dropped. An
            // item without "=" or without a key is passed over. Of two items with the same key the
            // first counts: "Parity=Odd,Parity=Even" gives Odd.
            if (eq > 0 && item.left(eq).trimmed() == key) {
                value = item.mid(eq + 1).trimmed();
                found = true;
                break;
            }
        }
        if (!found) return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 缺少 %1").arg(key));
        values << value;
    }
    PortSettings s;
    s.name = values[0];
    if (s.name.isEmpty()) return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 没有端口名 (ComName)"));
    bool ok = false;
    s.baud = values[1].toInt(&ok);
    // A number too large for an int also fails here, as do 0 and negative rates.
    if (!ok || s.baud <= 0) return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 的波特率不是数字: ") + values[1]);
    s.parity = values[2];
    s.dataBits = values[3];
    s.stopBits = values[4];
    if (!parityChoices().contains(s.parity))
        return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 的校验位不正确: ") + s.parity);
    if (!dataBitChoices().contains(s.dataBits))
        return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 的数据位不正确: ") + s.dataBits);
    if (!stopBitChoices().contains(s.stopBits))
        return fail(QStringLiteral("串口设置文件 DB/IniCom.ini 的停止位不正确: ") + s.stopBits);
    return s;
}

QString PortSettings::line() const {
    return QStringLiteral("ComName=") + name + QStringLiteral(",BaudRate=") + QString::number(baud) +
           QStringLiteral(",Parity=") + parity + QStringLiteral(",ByteSize=") + dataBits +
           QStringLiteral(",StopBits=") + stopBits;
}

SerialLink::SerialLink(int gapMs) : port_(std::make_unique<QSerialPort>()), blocks_(gapMs) {
    // The port is its own context object, so these connections end with it.
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { blocks_.feed(port_->readAll()); });
    // A device that is gone keeps the read notifier firing with nothing to
    // read: the port is closed at the first such error, not read again.
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(), [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
        // An error on a port that is not open is no loss. This also keeps onLost to one call per
        // open, since the port is closed before the call.
        if (!port_->isOpen()) return;
        // Taken before close(), because closing a QIODevice resets its error text.
        const QString why = port_->errorString();
        close();
        error_ = why;
        if (onLost) onLost(why);
    });
    // onBlock is looked up at each block, so the owner may set or replace it after construction.
    // While it is unset, blocks are dropped.
    blocks_.onBlock = [this](const QByteArray& b) {
        if (onBlock) onBlock(b);
    };
}

// Defined here because the header only declares QSerialPort, and the unique_ptr needs the full
// type to delete it.
SerialLink::~SerialLink() = default;

bool SerialLink::open(const PortSettings& s) {
    close();
    error_.clear();
    port_->setPortName(s.name);
    // The chain stops at the first refused setting. The data bits need no table, as the enum
    // values equal the numbers: "8" becomes Data8.
    const bool set = port_->setBaudRate(s.baud) && port_->setParity(parityOf(s.parity)) &&
                     port_->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits.toInt())) &&
                     port_->setStopBits(stopBitsOf(s.stopBits)) &&
                     port_->setFlowControl(QSerialPort::SoftwareControl);
    if (!set || !port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString();
        if (port_->isOpen()) port_->close();
        return false;
    }
    // Settings made before opening are applied by open(); a line that
    // refuses one shows it as an error now.
    if (port_->error() != QSerialPort::NoError) {
        error_ = port_->errorString();
        port_->close();
        return false;
    }
    // Modem lines: a pseudo-terminal or a three-wire adapter has none.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    // Drops an error the two calls above may have left, so a port without modem lines still counts
    // as opened.
    port_->clearError();
    return true;
}

void SerialLink::close() {
    if (port_->isOpen()) port_->close();
    // Runs for a closed port too, so open(), which begins with close(), starts each session with a
    // reset assembler.
    blocks_.reset();
}

bool SerialLink::isOpen() const { return port_->isOpen(); }

bool SerialLink::write(const QByteArray& bytes) {
    if (!port_->isOpen()) return false;
    // True means that the port took all the bytes into its buffer, not that they have left the
    // line.
    return port_->write(bytes) == bytes.size();
}

PortSettings SerialLink::applied() const {
    PortSettings s;
    s.name = port_->portName();
    s.baud = port_->baudRate();
    // The numbers are the positions that parityOf() uses, read the other way round.
    s.parity = parityChoices().value(port_->parity() == QSerialPort::OddParity     ? 1
                                     : port_->parity() == QSerialPort::EvenParity  ? 2
                                     : port_->parity() == QSerialPort::MarkParity  ? 3
                                     : port_->parity() == QSerialPort::SpaceParity ? 4
                                                                                   : 0);
    s.dataBits = QString::number(port_->dataBits());
    s.stopBits = port_->stopBits() == QSerialPort::TwoStop          ? QStringLiteral("2")
                 : port_->stopBits() == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                                                                    : QStringLiteral("1");
    return s;
}

// The kept text comes first because the port's own text is reset when open() or the error handler
// closes it.
QString SerialLink::errorString() const { return error_.isEmpty() ? port_->errorString() : error_; }

}  // namespace mes::station

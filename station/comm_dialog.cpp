/*
 * Edits the serial port settings, which are kept as one line of comma-separated key=value items.
 * The stored line fills the combo boxes, the user may try the port with the values shown, and
 * accepting writes the line back and closes the port. Trying and saving both turn the boxes into
 * settings through the same parse, so they judge the values alike. Whether the port counts as open
 * is held in the caption of the switch button, which the status title also reads.
 */
#include "comm_dialog.h"

#include "dialogs.h"
#include "port_line.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace mes::station {
namespace {

const QString kTitle = QStringLiteral("通讯端口设置");
// These three captions double as the port's state: switchPort() and showStatus() compare the
// button's text with them. The test caption stands only until the first attempt to open; after
// that the button alternates between the other two.
const QString kTest = QStringLiteral("测试打开端口");
const QString kOpen = QStringLiteral("打开串口");
const QString kClose = QStringLiteral("关闭串口");
constexpr int kGapMs = 100;

QLabel* image(const QColor& colour, QWidget* parent) {
    QPixmap p(28, 28);
    // A new pixmap has undefined content, so it is cleared before the circle is drawn; the corners
    // then show the dialog behind.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, 24, 24);
    auto* l = new QLabel(parent);
    l->setPixmap(p);
    return l;
}

// The value of KEY in a port line; no value when the line has no such item.
std::optional<QString> item(const QString& line, const QString& key) {
    for (const QString& part : line.split(QLatin1Char(','))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // For "BaudRate=9600" eq is 8, the key is the 8 characters before it and the value is
        // "9600". A part without "=" or with nothing before it is skipped, the first matching key
        // wins, and an empty value comes back as an empty string, not as missing.
        if (eq > 0 && part.left(eq).trimmed() == key) return part.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

}  // namespace

TfrmComm::TfrmComm(const QString& home, QWidget* parent) : QDialog(parent), home_(home), port_(kGapMs) {
    auto* col = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QStringList heads = {QStringLiteral("端  口"), QStringLiteral("波特率"), QStringLiteral("校验位"),
                               QStringLiteral("数据位"), QStringLiteral("停止位")};
    // Addresses of the member pointers, so the loop can create the boxes and store them; the order
    // must match heads.
    QComboBox** boxes[] = {&portBox, &baudBox, &parityBox, &dataBitsBox, &stopBitsBox};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(heads[i], this), i, 0);
        *boxes[i] = new QComboBox(this);
        grid->addWidget(*boxes[i], i, 1);
    }
    col->addLayout(grid);

    // Listed ports by name; a pseudo-terminal or a by-id path is typed.
    QStringList ports;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) ports << p.systemLocation();
    std::sort(ports.begin(), ports.end());
    portBox->setEditable(true);
    portBox->addItems(ports);
    baudBox->addItems(baudChoices());
    baudBox->setMaxVisibleItems(13);
    parityBox->addItems(parityChoices());
    dataBitsBox->addItems(dataBitChoices());
    stopBitsBox->addItems(stopBitChoices());

    auto* row = new QHBoxLayout;
    switchButton = new QPushButton(kTest, this);
    portOnImage = image(QColor(0, 170, 0), this);
    portOffImage = image(Qt::lightGray, this);
    row->addWidget(switchButton);
    row->addWidget(portOnImage);
    row->addWidget(portOffImage);
    row->addStretch(1);
    col->addLayout(row);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    col->addLayout(buttons);
    portOnImage->hide();

    // activated fires for user choices only, so filling the boxes from code never reaches
    // baudChosen() by signal; load() calls it itself where needed.
    load(ReadPortLine(home_));
    connect(baudBox, &QComboBox::activated, this, [this] { baudChosen(); });
    connect(switchButton, &QPushButton::clicked, this, [this] { switchPort(); });
    connect(okButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    showStatus();
}

// Cancelling does not close the port, so one left open by a test is released here.
TfrmComm::~TfrmComm() { port_.close(); }

// Defaults are set first and the items of the line laid over them, so an empty or partial line
// still leaves usable choices.
void TfrmComm::load(const QString& line) {
    if (portBox->count() > 0) portBox->setCurrentIndex(0);
    baudBox->setCurrentText(QStringLiteral("9600"));
    parityBox->setCurrentText(QStringLiteral("None"));
    dataBitsBox->setCurrentText(QStringLiteral("8"));
    stopBitsBox->setCurrentText(QStringLiteral("1"));
    if (const auto name = item(line, QStringLiteral("ComName"))) portBox->setCurrentText(*name);
    if (const auto baud = item(line, QStringLiteral("BaudRate"))) {
        const int i = baudBox->findText(*baud);
        // Index 0 is the custom entry and -1 means not listed; both take the custom branch below.
        if (i > 0) {
            baudBox->setCurrentIndex(i);
        } else {
            // A rate of its own: kept as a custom rate.
            baudBox->setCurrentIndex(0);
            baudChosen();
            // Must follow baudChosen(), which makes the box editable and empties it; setEditText()
            // has no effect on a box that is not editable.
            baudBox->setEditText(*baud);
        }
    }
    const std::pair<QComboBox*, QString> fixed[] = {{parityBox, QStringLiteral("Parity")},
                                                    {dataBitsBox, QStringLiteral("ByteSize")},
                                                    {stopBitsBox, QStringLiteral("StopBits")}};
    // A stored value that is not in the list clears the selection instead of keeping the default,
    // so the box shows blank.
    for (const auto& [box, key] : fixed)
        if (const auto v = item(line, key)) box->setCurrentIndex(box->findText(*v));  // -1: none selected
}

// Makes the baud box editable only while the custom entry at index 0 is selected. When the mode
// already fits, it returns early and leaves the text alone.
void TfrmComm::baudChosen() {
    const bool custom = baudBox->currentIndex() == 0;
    if (custom == baudBox->isEditable()) return;
    baudBox->setEditable(custom);
    if (custom) {
        // The line edit exists only once the box is editable, so the order of these calls matters.
        baudBox->lineEdit()->setMaxLength(6);
        baudBox->setEditText(QString());
        baudBox->setFocus();
    }
}

// Composes a port line from the boxes and has PortSettings parse it, so the rules for valid values
// stay in one place. Returns no value on a refusal and puts the reason in error, which may be
// null. The five texts go into one arg() call, so a percent sign in a typed port name is not taken
// for a placeholder.
std::optional<PortSettings> TfrmComm::settings(QString* error) const {
    QString why;
    const std::optional<PortSettings> s = PortSettings::parse(
        QStringLiteral("ComName=%1,BaudRate=%2,Parity=%3,ByteSize=%4,StopBits=%5")
            .arg(portBox->currentText().trimmed(), baudBox->currentText().trimmed(), parityBox->currentText(),
                 dataBitsBox->currentText(), stopBitsBox->currentText()),
        &why);
    if (!s && error) *error = why;
    return s;
}

void TfrmComm::switchPort() {
    if (switchButton->text() == kOpen || switchButton->text() == kTest) {
        bool ok = false;
        // Checked ahead of the full parse to give the rate its own message and put the cursor back
        // in its box; an empty custom rate stops here.
        baudBox->currentText().trimmed().toInt(&ok);
        if (!ok) {
            Dialogs::warning(this, QStringLiteral("警告"), QStringLiteral("波特率设定有误\r 请重新输入"));
            baudBox->setFocus();
            return;
        }
        QString why;
        const std::optional<PortSettings> s = settings(&why);
        if (!s) {
            Dialogs::warning(this, QStringLiteral("警告"), why);
            return;
        }
        if (!port_.open(*s)) {
            Dialogs::warning(this, QStringLiteral("警告"), s->name + QStringLiteral(": ") + port_.errorString());
            // After a failed attempt the boxes stay enabled, so the values can be corrected and
            // the port tried again.
            switchButton->setText(kOpen);
            showStatus();
            return;
        }
        switchButton->setText(kClose);
        portBox->setEnabled(false);
        baudBox->setEnabled(false);
        portOnImage->show();
        portOffImage->hide();
    } else {
        port_.close();
        switchButton->setText(kOpen);
        portBox->setEnabled(true);
        baudBox->setEnabled(true);
        portOnImage->hide();
        portOffImage->show();
    }
    showStatus();
}

// Reads the state from the button's caption, so callers set the caption first. The values in the
// title come from the boxes, not from the port.
void TfrmComm::showStatus() {
    if (switchButton->text() != kClose) {
        setWindowTitle(kTitle + QStringLiteral(" STATUS: COM Port Closed"));
        return;
    }
    setWindowTitle(kTitle + QStringLiteral(" STATUS: %1 Opened %2 %3 %4 %5")
                                .arg(portBox->currentText(), baudBox->currentText(), parityBox->currentText(),
                                     dataBitsBox->currentText(), stopBitsBox->currentText()));
}

// Every failure returns before QDialog::accept(), which keeps the dialog open with the entries
// intact.
void TfrmComm::accept() {
    QString why;
    const std::optional<PortSettings> s = settings(&why);
    if (!s) {
        Dialogs::warning(this, QStringLiteral("警告"), why);
        return;
    }
    if (!WritePortLine(home_, s->line())) {
        Dialogs::critical(this, kSystemCaption, QStringLiteral("不能写入串口设置文件 DB/IniCom.ini"));
        return;
    }
    // A port opened for testing is released before the dialog reports success, so the caller does
    // not find it still held here.
    port_.close();
    QDialog::accept();
}

}  // namespace mes::station

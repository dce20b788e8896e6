/*
 * Runs the LED board dialog: two timers and the buttons drive it, and what the board reports ends
 * up in the log. The page timer sends greeting, month and today in turn, taking the texts from the
 * edit fields at that moment. The refresh timer only rewrites those fields from the database, and
 * only in automatic mode, so typed and counted figures reach the board by the same path. The link
 * index is shared by all instances and outlives the window, and the sending methods do nothing
 * while it is -1.
 */
#include "led_window.h"

#include "action.h"
#include "dialogs.h"
#include "dm_public.h"
#include "led_board.h"
#include "led_figures.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "pickers/product_box.h"
#include "settings_values.h"
#include "window_context.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace mes::production {

// -1 means no link is open; the sending methods test for it.
int TfrmLED::link_ = -1;

namespace {

// Time each page stays up; a full round of three pages takes 63 seconds.
constexpr int kPageMs = 21000;
constexpr int kDefaultRefreshMinutes = 5;

// Builds a titled box of four edit fields and stores their pointers in the caller's array. The
// box's layout makes the box their parent, so the array does not own them. The given texts stay in
// the fields, and would be sent, until the user or a refresh replaces them.
QGroupBox* linesGroup(const QString& title, std::array<QLineEdit*, 4>& lines,
                      const std::array<const char*, 4>& designTexts) {
    auto* box = new QGroupBox(title);
    auto* form = new QFormLayout(box);
    static const char* labels[] = {"一行：", "二行：", "三行：", "四行："};
    for (int i = 0; i < 4; ++i) {
        lines[i] = new QLineEdit(QString::fromUtf8(designTexts[i]));
        form->addRow(QString::fromUtf8(labels[i]), lines[i]);
    }
    return box;
}

}  // namespace

TfrmLED::TfrmLED(db::Database& db, QString controller, const QString& greeting, QWidget* parent)
    : QDialog(parent), db_(db), controller_(std::move(controller)), clock_([] { return QDate::currentDate(); }) {
    setWindowTitle(QStringLiteral("LED控制卡接口程序演示"));
    // registerLedWindow() creates the dialog on the stack, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    portBox_ = new QComboBox;
    for (int i = 1; i <= 6; ++i) portBox_->addItem(QString::number(i), i);
    dateEdit_ = new QLineEdit;
    greetingEdit_ = new QLineEdit(greeting);
    productBox_ = new ProductBox(db_);
    // No match widens the list back to every product and drops it down.
    productBox_->setNoMatch(ProductBox::NoMatch::OpenAll);
    productName_ = new QLineEdit;
    productName_->setReadOnly(true);
    productBox_->onChosen = [this](const ProductHit& p, bool) { productName_->setText(p.name); };

    manual_ = new QRadioButton(QStringLiteral("手写"));
    automatic_ = new QRadioButton(QStringLiteral("自动"));
    manual_->setChecked(true);
    minutes_ = new QSpinBox;
    minutes_->setRange(0, 1440);
    minutes_->setValue(kDefaultRefreshMinutes);
    minutes_->setSuffix(QStringLiteral(" 分钟"));

    auto* connectButton = new QPushButton(QStringLiteral("建立通讯"));
    auto* powerButton = new QPushButton(QStringLiteral("打开电源"));
    auto* greetButton = new QPushButton(QStringLiteral("发送字符串"));
    auto* refreshButton = new QPushButton(QStringLiteral("发送"));

    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("串口号："), portBox_);
    settings->addRow(QStringLiteral("时    间："), dateEdit_);
    settings->addRow(QStringLiteral("循    环："), greetingEdit_);
    settings->addRow(QStringLiteral("产品型号："), productBox_);
    settings->addRow(QStringLiteral("产品名称："), productName_);

    auto* modeBox = new QGroupBox(QStringLiteral("填写内容模式"));
    auto* modeRow = new QHBoxLayout(modeBox);
    modeRow->addWidget(manual_);
    modeRow->addWidget(automatic_);
    modeRow->addWidget(new QLabel(QStringLiteral("频率：")));
    modeRow->addWidget(minutes_);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {connectButton, powerButton, greetButton, refreshButton}) buttons->addWidget(b);

    auto* groups = new QHBoxLayout;
    groups->addWidget(linesGroup(QStringLiteral("本月情况"), month_,
                                 {"本月任务：1000套", "实际完成：500套", "完成率：  50% ", "合格率：  99.5%"}));
    groups->addWidget(linesGroup(QStringLiteral("今日情况"), today_,
                                 {"今天任务：100 套", "实际完成：40套", "完成率：  40% ", "合格率： 100%"}));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("命令执行结果")));
    layout->addWidget(log_);
    layout->addLayout(settings);
    layout->addLayout(groups);
    layout->addWidget(modeBox);
    layout->addLayout(buttons);

    pageTimer_ = new QTimer(this);
    pageTimer_->setInterval(kPageMs);
    refreshTimer_ = new QTimer(this);
    // Called directly because the spin box is not connected yet; its value is already the default,
    // so this just starts the timer.
    setRefreshMinutes(kDefaultRefreshMinutes);

    connect(connectButton, &QPushButton::clicked, this, [this] { openLink(); });
    connect(powerButton, &QPushButton::clicked, this, [this] { powerOn(); });
    connect(greetButton, &QPushButton::clicked, this, [this] { sendGreeting(); });
    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshFigures(); });
    connect(pageTimer_, &QTimer::timeout, this, [this] { sendNextPage(); });
    connect(refreshTimer_, &QTimer::timeout, this, [this] { refreshFigures(); });
    connect(minutes_, &QSpinBox::valueChanged, this, [this](int v) { setRefreshMinutes(v); });

    // Attached before the link is opened and the power switched, so that their notifications are
    // not missed. The log field must exist by now, as onNotify() writes to it.
    LedNotifyRelay::attach(this, [this](const LedNotify& rec) { onNotify(rec); });
    followTheDay();
    openLink();
    powerOn();
    // No page is sent here: the first one goes out when the timer first fires, after 21 seconds.
    pageTimer_->start();

    resize(560, 640);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Covers a dialog destroyed without a close event. After closeEvent() the relay no longer holds
// this window, and the call changes nothing.
TfrmLED::~TfrmLED() { LedNotifyRelay::detach(this); }

void TfrmLED::closeEvent(QCloseEvent* event) {
    // Nothing more reaches a closed window; the link itself stays open.
    pageTimer_->stop();
    // Otherwise a hidden dialog would go on querying the database and could raise message boxes.
    refreshTimer_->stop();
    LedNotifyRelay::detach(this);
    QDialog::closeEvent(event);
}

void TfrmLED::openLink() {
    // The result replaces the old index even on failure, so a failed reopening leaves -1 and the
    // page cycle sends nothing until a later attempt succeeds.
    link_ = openLedLink(portBox_->currentData().toInt());
    if (link_ == -1)
        Dialogs::critical(this, QStringLiteral("错误信息"), QStringLiteral("无法打开指定通讯链路!"));
    else
        appendLog(QStringLiteral("通讯链路打开成功!"));
}

void TfrmLED::powerOn() {
    if (link_ != -1) setLedPower(link_, controller_, 1);
}

void TfrmLED::sendNextPage() {
    followTheDay();
    // The remainder picks the page: counter 3 is the greeting again, 4 the month, 5 today. The
    // counter moves on even when there is no link, and the greeting button does not touch it.
    switch (pages_ % 3) {
    case 0: sendGreeting(); break;
    case 1: sendFigurePage(true); break;
    default: sendFigurePage(false); break;
    }
    ++pages_;
}

void TfrmLED::sendGreeting() {
    if (link_ == -1) return;
    if (!sendLedPage(link_, controller_, greetingPage(greetingEdit_->text()), kGreetingStyle))
        appendLog(QStringLiteral("显示节目生成失败"));
}

void TfrmLED::sendFigurePage(bool month) {
    if (link_ == -1) return;
    // The fields are read at each send, so an edit shows on the board the next time its page comes
    // round.
    const auto& l = month ? month_ : today_;
    const auto page = figurePage(dateEdit_->text(), l[0]->text(), l[1]->text(), l[2]->text(), l[3]->text());
    if (!sendLedPage(link_, controller_, page, kFigureStyle)) appendLog(QStringLiteral("显示节目生成失败"));
}

void TfrmLED::refreshFigures() {
    // In manual mode the fields belong to the user, and a refresh would overwrite what was typed.
    // The timer keeps running, so switching to automatic takes effect at its next tick.
    if (!automatic_->isChecked()) return;
    if (!productBox_->hasProduct()) {
        Dialogs::information(this, kSystemCaption, QStringLiteral("请先选择商品"));
        return;
    }
    followTheDay();
    // The day is read once for both counts, so month and today agree even if midnight passes
    // between the queries.
    const QDate day = clock_();
    const qint64 product = productBox_->product().id;
    // A failed count leaves the board's lines as they were; the error is
    // traced and shown once per refresh.
    runAction(this, QStringLiteral("生产数据读取失败"), [&] {
        const LedLines m = ledLines(countLedFigures(db_, product, monthStartText(day)), true);
        const LedLines t = ledLines(countLedFigures(db_, product, dayText(day)), false);
        const std::array<QString, 4> mt{m.tasks, m.done, m.completion, m.passRate};
        const std::array<QString, 4> tt{t.tasks, t.done, t.completion, t.passRate};
        // Fields are written only after both counts have succeeded, so the board never shows a new
        // month beside an old day.
        for (int i = 0; i < 4; ++i) {
            month_[i]->setText(mt[i]);
            today_[i]->setText(tt[i]);
        }
    });
}

// Checks the wanted button instead of unchecking the other: radio buttons in the same box exclude
// each other, and unchecking the only checked one has no effect.
void TfrmLED::setAutomatic(bool on) { (on ? automatic_ : manual_)->setChecked(true); }

void TfrmLED::setRefreshMinutes(int minutes) {
    // setValue() calls this method again through valueChanged. The values are equal by then, so
    // the nested call does not recurse further.
    if (minutes_->value() != minutes) minutes_->setValue(minutes);  // comes back here
    // An interval of 0 would fire without pause: 0 stops the refresh.
    if (minutes <= 0) {
        refreshTimer_->stop();
        return;
    }
    // Starting a running timer restarts it, so a change counts from now: 5 minutes gives 300000
    // ms. The spin box's maximum of 1440 gives 86400000, which still fits an int.
    refreshTimer_->start(minutes * 60000);
}

void TfrmLED::followTheDay() {
    // The board stays up for days: the date line moves on with the day.
    const QDate day = clock_();
    // shownDay_ starts as a null date, so the first call always fills the line. Later calls on the
    // same day leave it alone, which keeps a date text typed by hand until the day changes.
    if (day == shownDay_) return;
    shownDay_ = day;
    dateEdit_->setText(boardDateText(day));
}

// Without skipping empty parts, an empty log would give a list of one empty line.
QStringList TfrmLED::logLines() const { return log_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

void TfrmLED::appendLog(const QString& line) { log_->appendPlainText(line); }

void TfrmLED::onNotify(const LedNotify& rec) {
    const QString line = ledNotifyText(rec);
    // Notifications without words, such as unknown codes, leave no blank line in the log.
    if (!line.isEmpty()) appendLog(line);
}

void registerLedWindow() {
    WindowFactory f;
    f.runModal = [](TfrmMain& main, int) -> int {
        TdmPublic* dm = dmPublic();
        // Without a database connection the dialog is never built, since it keeps a reference to
        // the connection for its whole life.
        if (!dm || !dm->acnDB()) return QDialog::Rejected;
        // Greeting and controller address are read at each opening, so a changed setting applies
        // the next time the window is opened.
        QString greeting = readSettingText(QStringLiteral("LED"), QStringLiteral("Greeting"));
        if (greeting.isEmpty()) greeting = QStringLiteral("欢迎光临");
        TfrmLED dlg(*dm->acnDB(), readSettingText(QStringLiteral("LED"), QStringLiteral("Controller")), greeting,
                    &main);
        return Dialogs::run(dlg);
    };
    registerWindow(QStringLiteral("TfrmLED"), std::move(f));
}

}  // namespace mes::production

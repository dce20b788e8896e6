#include "board_window.h"

#include "action.h"
#include "board_picture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mes::notices {

Tfrmboard::Tfrmboard(db::Database& db, const QString& home, const QString& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), store_(db), host_(host) {
    setWindowTitle(QStringLiteral("公告牌"));
    resize(480, 320);
    sound_ = [] { QApplication::beep(); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PicturePanel(boardPicture(home), this);
    outer->addWidget(panel);
    auto* col = new QVBoxLayout(panel);
    Label1 = new QLabel(QStringLiteral("信息提示"), panel);
    Label1->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    col->addWidget(Label1);
    BoardMemo = new QPlainTextEdit(panel);
    BoardMemo->setReadOnly(true);
    col->addWidget(BoardMemo, 1);
    auto* row = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("<"), panel);
    SpeedButton1->setToolTip(QStringLiteral("前一条"));
    SpeedButton3 = new QPushButton(QStringLiteral(">"), panel);
    SpeedButton3->setToolTip(QStringLiteral("后一条"));
    sbtnOk = new QPushButton(QStringLiteral("有消息"), panel);
    sbtnOk->setEnabled(false);
    SpeedButton2 = new QPushButton(QStringLiteral("隐藏"), panel);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton3);
    row->addStretch(1);
    row->addWidget(sbtnOk);
    row->addWidget(SpeedButton2);
    col->addLayout(row);

    Timer1 = new QTimer(this);
    Timer1->setInterval(30000);
    Activetime = new QTimer(this);
    Activetime->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { poll(); });
    connect(Activetime, &QTimer::timeout, this, [this] { blink(); });
    connect(sbtnOk, &QPushButton::clicked, this, [this] { acknowledge(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { prevClick(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { hide(); });

    runAction(this, QStringLiteral("读取公告失败"), [&] {
        logic_ = BoardLogic(store_.mark(host_));
        if (logic_.poll(store_.newestId())) {
            showNew();
            return;
        }
        if (const auto n = store_.notice(logic_.known())) BoardMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
        loadList();
    });
    Timer1->start();
}

bool Tfrmboard::blinking() const { return Activetime->isActive(); }

void Tfrmboard::poll() {
    try {
        if (logic_.poll(store_.newestId())) showNew();
        pollFailed_ = false;
    } catch (...) {
        if (!pollFailed_) reportActionError(this, {QStringLiteral("公告查询失败")}, std::current_exception());
        pollFailed_ = true;
    }
}

void Tfrmboard::showNew() {
    const std::optional<Notice> n = store_.notice(logic_.known());
    if (!n) return;
    BoardMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
    lit_ = true;
    sbtnOk->setText(QStringLiteral("有消息"));
    sbtnOk->setEnabled(true);
    sbtnOk->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Activetime->start();
    loadList();
    show();
    raise();
}

void Tfrmboard::blink() {
    // The button stays clickable in both phases; only its look blinks, and
    // the tone is started, never waited for.
    lit_ = !lit_;
    sbtnOk->setStyleSheet(lit_ ? QStringLiteral("color: red; font-weight: bold;") : QStringLiteral("color: gray;"));
    if (!lit_ && sound_) sound_();
}

void Tfrmboard::acknowledge() {
    if (!blinking()) return;
    runAction(this, QStringLiteral("写入接收记录失败"), [&] { store_.acknowledge(host_, logic_.known()); });
    Activetime->stop();
    lit_ = true;
    sbtnOk->setStyleSheet(QString());
    sbtnOk->setText(QStringLiteral("已接收"));
    sbtnOk->setEnabled(false);
}

void Tfrmboard::loadList() {
    list_ = store_.all();
    browser_.reset(static_cast<int>(list_.size()));
    SpeedButton1->setEnabled(true);
    SpeedButton3->setEnabled(true);
}

void Tfrmboard::showBrowsed() { showBrowsedNotice(browser_, list_, SpeedButton1, SpeedButton3, BoardMemo); }

void Tfrmboard::prevClick() {
    browser_.prev();
    showBrowsed();
}

void Tfrmboard::nextClick() {
    browser_.next();
    showBrowsed();
}

}  // namespace mes::notices

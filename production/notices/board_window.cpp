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
    btnPrevious = new QPushButton(QStringLiteral("<"), panel);
    btnPrevious->setToolTip(QStringLiteral("前一条"));
    btnNext = new QPushButton(QStringLiteral(">"), panel);
    btnNext->setToolTip(QStringLiteral("后一条"));
    sbtnOk = new QPushButton(QStringLiteral("有消息"), panel);
    sbtnOk->setEnabled(false);
    btnHide = new QPushButton(QStringLiteral("隐藏"), panel);
    row->addWidget(btnPrevious);
    row->addWidget(btnNext);
    row->addStretch(1);
    row->addWidget(sbtnOk);
    row->addWidget(btnHide);
    col->addLayout(row);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(30000);
    Activetime = new QTimer(this);
    Activetime->setInterval(500);
    connect(pollTimer, &QTimer::timeout, this, [this] { poll(); });
    connect(Activetime, &QTimer::timeout, this, [this] { blink(); });
    connect(sbtnOk, &QPushButton::clicked, this, [this] { acknowledge(); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { prevClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(btnHide, &QPushButton::clicked, this, [this] { hide(); });

    runAction(this, QStringLiteral("读取公告失败"), [&] {
        logic_ = BoardLogic(store_.mark(host_));
        if (logic_.poll(store_.newestId())) {
            showNew();
            return;
        }
        if (const auto n = store_.notice(logic_.known())) BoardMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
        loadList();
    });
    pollTimer->start();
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
    btnPrevious->setEnabled(true);
    btnNext->setEnabled(true);
}

void Tfrmboard::showBrowsed() { showBrowsedNotice(browser_, list_, btnPrevious, btnNext, BoardMemo); }

void Tfrmboard::prevClick() {
    browser_.prev();
    showBrowsed();
}

void Tfrmboard::nextClick() {
    browser_.next();
    showBrowsed();
}

}  // namespace mes::notices

#include "board.h"

#include "action.h"
#include "board_picture.h"
#include "dialogs.h"
#include "floor_dm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes::station {

Tfrmboard::Tfrmboard(db::Database& db, const QString& home, const QString& host, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), store_(db), host_(host) {
    setWindowTitle(QStringLiteral("公告牌"));
    resize(480, 320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new notices::PicturePanel(notices::boardPicture(home), this);
    outer->addWidget(panel);
    auto* col = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("信息提示"), panel);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    col->addWidget(title);
    BoardMemo = new QPlainTextEdit(panel);
    BoardMemo->setReadOnly(true);
    col->addWidget(BoardMemo, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("命令："), panel));
    Edit1 = new QLineEdit(panel);
    row->addWidget(Edit1, 1);
    btnPrevious = new QPushButton(QStringLiteral("<"), panel);
    btnPrevious->setToolTip(QStringLiteral("前一条"));
    btnNext = new QPushButton(QStringLiteral(">"), panel);
    btnNext->setToolTip(QStringLiteral("后一条"));
    sbtnOk = new QPushButton(QStringLiteral("有消息"), panel);
    sbtnOk->setEnabled(false);
    btnHide = new QPushButton(QStringLiteral("关闭"), panel);
    for (QPushButton* b : {btnPrevious, btnNext, sbtnOk, btnHide}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);

    connect(btnPrevious, &QPushButton::clicked, this, [this] { prevClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(btnHide, &QPushButton::clicked, this, [this] { reject(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { commandEnter(); });

    runAction(this, QStringLiteral("读取公告失败"), [&] {
        current_ = store_.newestId();
        if (const auto n = store_.notice(current_)) BoardMemo->setPlainText(notices::noticeText(*n, QStringLiteral("  ")));
        list_ = store_.all();
    });
    browser_.reset(static_cast<int>(list_.size()));
}

void Tfrmboard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->clear();
    Edit1->setFocus();
}

void Tfrmboard::showBrowsed() { notices::showBrowsedNotice(browser_, list_, btnPrevious, btnNext, BoardMemo); }

void Tfrmboard::prevClick() {
    browser_.prev();
    showBrowsed();
}

void Tfrmboard::nextClick() {
    browser_.next();
    showBrowsed();
}

void Tfrmboard::commandEnter() {
    if (Edit1->text().trimmed() != QLatin1String("ok")) {
        Edit1->clear();
        return;
    }
    if (current_ > 0 &&
        !runAction(this, QStringLiteral("写入接收记录失败"), [&] { store_.acknowledge(host_, current_); }))
        return;
    accept();
}

void showStationBoard(db::Database& db, const QString& home, QWidget* parent) {
    Tfrmboard board(db, home, GetLocalComputerName(), parent);
    Dialogs::run(board);
}

}  // namespace mes::station

/*
 * Builds the notice window in code, reads the notices once while constructing, and then waits for
 * the command box. Typing ok and Enter stores an acknowledgement for the host and ends the dialog
 * with accept(), while the close button ends it with reject() and stores nothing. The modal entry
 * point at the end keeps the dialog on the stack, so each opening reads the notices afresh.
 */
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
    noticeMemo = new QPlainTextEdit(panel);
    noticeMemo->setReadOnly(true);
    col->addWidget(noticeMemo, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("命令："), panel));
    commandBox = new QLineEdit(panel);
    row->addWidget(commandBox, 1);
    browsing_ = new notices::NoticeBrowsing(noticeMemo, panel);
    previousButton = browsing_->previousButton();
    nextButton = browsing_->nextButton();
    messageButton = new QPushButton(QStringLiteral("有消息"), panel);
    messageButton->setEnabled(false);
    closeButton = new QPushButton(QStringLiteral("关闭"), panel);
    // Enter in the command box must reach returnPressed alone; an auto-default button in a QDialog
    // would be clicked by the same key.
    for (QPushButton* b : {previousButton, nextButton, messageButton, closeButton}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    col->addLayout(row);

    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(commandBox, &QLineEdit::returnPressed, this, [this] { commandEnter(); });

    // Declared outside the action so that the browser still gets a list, an empty one, when the
    // read stops before all() returns.
    QList<notices::Notice> all;
    runAction(this, QStringLiteral("读取公告失败"), [&] {
        current_ = store_.newestId();
        if (const auto n = store_.notice(current_))
            noticeMemo->setPlainText(notices::noticeText(*n, QStringLiteral("  ")));
        all = store_.all();
    });
    browsing_->setList(all);
}

void Tfrmboard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    commandBox->clear();
    commandBox->setFocus();
}

void Tfrmboard::commandEnter() {
    // The match is exact after trimming: " ok " passes, "OK" does not and is wiped for another
    // try.
    if (commandBox->text().trimmed() != QLatin1String("ok")) {
        commandBox->clear();
        return;
    }
    // With no notice (current_ is 0) nothing is written and the board just closes. A failed write
    // leaves it open with the text in place, so Enter tries again.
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

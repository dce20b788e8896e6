/*
 * Builds the window that publishes notices and the dialog that lists recent read marks, both
 * working through BoardStore. The window's constructor wires the buttons to the public methods,
 * whose store calls run inside runAction, each with its own failure title. The read-only memo is
 * shared output: send() appends to it, while showReceipts() replaces its text. The date passed to
 * the window is kept and handed to each history dialog, so it does not advance while the window
 * stays open.
 */
#include "send_message.h"

#include "action.h"
#include "board_picture.h"
#include "dialogs.h"
#include "grid_panel.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mes::notices {
namespace {
const QString kCaption = kSystemCaption;
}

TfrmAccess::TfrmAccess(db::Database& db, const QDate& today, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("接收信息"));
    resize(520, 360);
    auto* col = new QVBoxLayout(this);
    receiptGrid = new grid::GridPanel(this);
    col->addWidget(receiptGrid);
    // The read and the column setup form one action: when the read throws, the setup after it is
    // skipped as well.
    runAction(this, QStringLiteral("读取接收信息失败"), [&] {
        receiptGrid->setResult(BoardStore(db).recentReceipts(today));
        receiptGrid->setColumnWidths({150, 220, 120});
        receiptGrid->view()->horizontalHeader()->setSectionsMovable(false);
    });
}

TfrmSendmessage::TfrmSendmessage(db::Database& db, const QString& home, const QDate& today, QWidget* parent)
    : QWidget(parent), store_(db), today_(today) {
    setWindowTitle(QStringLiteral("发布公告"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PicturePanel(boardPicture(home), this);
    outer->addWidget(panel);
    auto* col = new QVBoxLayout(panel);
    Sendmemo = new QPlainTextEdit(panel);
    col->addWidget(Sendmemo, 2);
    ReciveMemo = new QPlainTextEdit(panel);
    ReciveMemo->setReadOnly(true);
    col->addWidget(ReciveMemo, 1);
    auto* row = new QHBoxLayout;
    btnSend = new QPushButton(QStringLiteral("发送"), panel);
    btnReceived = new QPushButton(QStringLiteral("查看接收信息"), panel);
    spbtnLook = new QPushButton(QStringLiteral("历史接收信息"), panel);
    sBtnClear = new QPushButton(QStringLiteral("清除所有记录"), panel);
    btnClose = new QPushButton(QStringLiteral("关闭"), panel);
    for (QPushButton* b : {btnSend, btnReceived, spbtnLook, sBtnClear, btnClose}) row->addWidget(b);
    col->addLayout(row);
    connect(btnSend, &QPushButton::clicked, this, [this] { send(); });
    connect(btnReceived, &QPushButton::clicked, this, [this] { showReceipts(); });
    connect(spbtnLook, &QPushButton::clicked, this, [this] { showHistory(); });
    connect(sBtnClear, &QPushButton::clicked, this, [this] { clearMarks(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

bool TfrmSendmessage::send() {
    const QString text = Sendmemo->toPlainText();
    // Only the test is trimmed: a text of blanks and line breaks is refused, but " a " is
    // published with its spaces.
    if (text.trimmed().isEmpty()) {
        Dialogs::warning(this, kCaption, QStringLiteral("发送信息不能为空"));
        return false;
    }
    Notice n;
    // A failed publish returns before the clear below, so the typed text stays for another try.
    if (!runAction(this, QStringLiteral("公告发送失败"), [&] { n = store_.publish(text); })) return false;
    ReciveMemo->appendPlainText(n.sendDate + QStringLiteral(" 公告消息发送成功！"));
    Sendmemo->clear();
    return true;
}

void TfrmSendmessage::showReceipts() {
    runAction(this, QStringLiteral("读取接收信息失败"), [&] {
        // The marks are read before the memo is cleared, so a failed read leaves the old text
        // standing.
        const QList<Receipt> rs = store_.receipts(store_.newestId());
        ReciveMemo->clear();
        for (const Receipt& r : rs)
            ReciveMemo->appendPlainText(r.host + QStringLiteral("已接收到 ") + r.sendDate + QStringLiteral("发出的公告！"));
    });
}

void TfrmSendmessage::showHistory() {
    // Built anew on each call, so the marks are read again every time.
    TfrmAccess dialog(store_.database(), today_, this);
    Dialogs::run(dialog);
}

void TfrmSendmessage::clearMarks() {
    // The memo is not touched here; receipts shown earlier stay visible until showReceipts() runs
    // again.
    if (!Dialogs::question(this, kCaption, QStringLiteral("是否要清除所有接收记录！"))) return;
    runAction(this, QStringLiteral("清除接收记录失败"), [&] { store_.clearMarks(); });
}

}  // namespace mes::notices

// TfrmSendmessage "发布公告": publishes notices and shows which computers
// have read the newest one; TfrmAccess "接收信息" lists the read marks of
// the last ten days.
#pragma once

#include "board_store.h"

#include <QDate>
#include <QDialog>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace mes::grid {
class GridPanel;
}

namespace mes::notices {

class TfrmAccess : public QDialog {
public:
    // TODAY is the server's date; marks of notices sent after ten days
    // before it are listed.
    TfrmAccess(db::Database& db, const QDate& today, QWidget* parent = nullptr);
    grid::GridPanel* receiptGrid = nullptr;
};

class TfrmSendmessage : public QWidget {
public:
    TfrmSendmessage(db::Database& db, const QString& home, const QDate& today, QWidget* parent = nullptr);

    QPlainTextEdit* Sendmemo = nullptr;
    QPlainTextEdit* ReciveMemo = nullptr;
    QPushButton* btnSend = nullptr;      // send
    QPushButton* btnClose = nullptr;     // close
    QPushButton* btnReceived = nullptr;  // 查看接收信息
    QPushButton* spbtnLook = nullptr;    // 历史接收信息
    QPushButton* sBtnClear = nullptr;    // 清除所有记录

    // True when a notice was published.
    bool send();
    void showReceipts();
    void showHistory();
    void clearMarks();

private:
    BoardStore store_;
    QDate today_;
};

}  // namespace mes::notices

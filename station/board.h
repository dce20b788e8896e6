// Tfrmboard of Floorpost: the notice board a station window opens with
// "公   告". It shows the newest notice and browses all of them; "ok" and
// Enter in the command box marks the newest notice read on this computer
// and closes the board. It does not poll.
#pragma once

#include "board_store.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mes::station {

class Tfrmboard : public QDialog {
public:
    Tfrmboard(db::Database& db, const QString& home, const QString& host, QWidget* parent = nullptr);

    QPlainTextEdit* BoardMemo = nullptr;
    QPushButton* btnPrevious = nullptr;  // 前一条
    QPushButton* btnNext = nullptr;      // 后一条
    QPushButton* btnHide = nullptr;      // close
    QPushButton* sbtnOk = nullptr;       // "有消息", disabled
    QLineEdit* Edit1 = nullptr;          // "命令："

    // The notice the read mark records: the newest when the board opened.
    qint64 currentId() const { return current_; }
    void prevClick();
    void nextClick();
    // Enter in the command box.
    void commandEnter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showBrowsed();

    notices::BoardStore store_;
    QString host_;
    qint64 current_ = 0;
    QList<notices::Notice> list_;
    notices::NoticeBrowser browser_;
};

// Opens the board modally over PARENT for this computer.
void showStationBoard(db::Database& db, const QString& home, QWidget* parent);

}  // namespace mes::station

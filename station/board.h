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

namespace mes::notices {
class NoticeBrowsing;
}

namespace mes::station {

class Tfrmboard : public QDialog {
public:
    Tfrmboard(db::Database& db, const QString& home, const QString& host, QWidget* parent = nullptr);

    QPlainTextEdit* noticeMemo = nullptr;
    QPushButton* previousButton = nullptr;  // 前一条
    QPushButton* nextButton = nullptr;      // 后一条
    QPushButton* closeButton = nullptr;     // "关闭"
    QPushButton* messageButton = nullptr;   // "有消息", disabled
    QLineEdit* commandBox = nullptr;        // "命令："

    // The notice the read mark records: the newest when the board opened.
    qint64 currentId() const { return current_; }
    // Enter in the command box.
    void commandEnter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    notices::BoardStore store_;
    QString host_;
    qint64 current_ = 0;
    notices::NoticeBrowsing* browsing_ = nullptr;
};

// Opens the board modally over PARENT for this computer.
void showStationBoard(db::Database& db, const QString& home, QWidget* parent);

}  // namespace mes::station

// Tfrmboard "公告牌" of the office program: kept by the main window for the
// whole run. It looks for a new notice every 30 s; a new one is shown and
// blinks (with a short tone that never holds the window) until this
// computer acknowledges it, which writes its read mark. The blink runs only
// while the board is shown, and changes no style sheet or palette of the
// button: the button paints with one of two palettes made once, so a long
// blink neither re-parses style sheets nor fills the pixmap cache with a
// button picture per tick.
#pragma once

#include "board_store.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace mes::notices {

class NoticeBrowsing;

class Tfrmboard : public QDialog {
public:
    // HOST names this computer in the read marks.
    Tfrmboard(db::Database& db, const QString& home, const QString& host, QWidget* parent = nullptr);

    QLabel* titleLabel = nullptr;
    QPlainTextEdit* noticeMemo = nullptr;
    QPushButton* previousButton = nullptr;  // 前一条
    QPushButton* nextButton = nullptr;      // 后一条
    QPushButton* messageButton = nullptr;   // "有消息" / "已接收"
    QPushButton* hideButton = nullptr;      // hides the board
    QTimer* pollTimer = nullptr;            // the poll, 30 s
    QTimer* blinkTimer = nullptr;           // the blink, 500 ms

    // The tone of a blink; QApplication::beep() unless replaced.
    void setSound(std::function<void()> sound) { sound_ = std::move(sound); }

    void poll();
    void blink();
    // messageButton: accepted in either blink phase.
    void acknowledge();

    qint64 known() const { return logic_.known(); }
    bool blinking() const;
    // A notice shown and not yet acknowledged (it blinks while the board is
    // shown).
    bool unread() const { return unread_; }
    bool lit() const { return lit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showNew();
    void loadList();

    BoardStore store_;
    QString host_;
    BoardLogic logic_;
    NoticeBrowsing* browsing_ = nullptr;
    std::function<void()> sound_;
    bool lit_ = true;
    bool unread_ = false;
    bool pollFailed_ = false;  // a failing poll is reported once, not every 30 s
};

}  // namespace mes::notices

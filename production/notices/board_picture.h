// What the notice windows of both programs show alike: the background
// picture (DB/board.jpg of the home folder when it is there and readable,
// else a painted one) and the browsing of the notices.
#pragma once

#include "board_store.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace mes::notices {

QPixmap boardPicture(const QString& home);

// The browsing both boards share: its buttons 前一条 ("<") and 后一条 (">")
// move over the list of notices, and MEMO shows the notice they stand on.
// The buttons are made as children of PARENT, for the board to lay out.
class NoticeBrowsing : public QObject {
public:
    NoticeBrowsing(QPlainTextEdit* memo, QWidget* parent);
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }

    // Browses LIST anew, standing on its last notice, both buttons enabled;
    // the memo keeps what it shows until a button moves.
    void setList(QList<Notice> list);
    // 前一条 and 后一条: one notice back or on, or at an end of the list the
    // button disables itself (NoticeBrowser).
    void previous();
    void next();

private:
    void show();

    QPushButton* previous_;
    QPushButton* next_;
    QPlainTextEdit* memo_;
    QList<Notice> list_;
    NoticeBrowser browser_;
};

// A panel that shows its picture stretched over itself.
class PicturePanel : public QWidget {
public:
    PicturePanel(const QPixmap& picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace mes::notices

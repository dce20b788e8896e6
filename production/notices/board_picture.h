// What the notice windows of both programs show alike: the background
// picture (DB/board.jpg of the home folder when it is there and readable,
// else a painted one) and the browsed notice.
#pragma once

#include "board_store.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace mes::notices {

QPixmap boardPicture(const QString& home);

// Shows the notice of LIST that BROWSER stands on in MEMO, and the state of
// the buttons PREV (前一条) and NEXT (后一条).
void showBrowsedNotice(const NoticeBrowser& browser, const QList<Notice>& list, QWidget* prev, QWidget* next,
                       QPlainTextEdit* memo);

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

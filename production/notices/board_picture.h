// The background picture of the notice windows: DB/board.jpg of the home
// folder when it is there and readable, else a painted one.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace mes::notices {

QPixmap boardPicture(const QString& home);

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

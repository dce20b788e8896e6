#include "board_picture.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>

namespace mes::notices {

QPixmap boardPicture(const QString& home) {
    const QImage file(QDir(home).filePath(QStringLiteral("DB/board.jpg")));
    if (!file.isNull()) return QPixmap::fromImage(file);
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(32, 82, 160));
    g.setColorAt(1, QColor(170, 205, 240));
    p.fillRect(img.rect(), g);
    return QPixmap::fromImage(img);
}

void showBrowsedNotice(const NoticeBrowser& browser, const QList<Notice>& list, QWidget* prev, QWidget* next,
                       QPlainTextEdit* memo) {
    prev->setEnabled(browser.prevEnabled());
    next->setEnabled(browser.nextEnabled());
    const int i = browser.position();
    if (i >= 0 && i < list.size()) memo->setPlainText(noticeText(list.at(i), QStringLiteral("   ")));
}

PicturePanel::PicturePanel(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

void PicturePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}

}  // namespace mes::notices

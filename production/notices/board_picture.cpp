/*
 * Supplies the notice boards' background and connects two buttons to a NoticeBrowser. A click
 * moves the browser, then show() copies its state to the buttons and the memo, so position and
 * button state are decided in one place. setList() must be called before browsing has anything to
 * show.
 */
#include "board_picture.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace mes::notices {

QPixmap boardPicture(const QString& home) {
    // A missing or unreadable picture gives a null image, and a 400 by 300 blue gradient is
    // painted instead.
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

NoticeBrowsing::NoticeBrowsing(QPlainTextEdit* memo, QWidget* parent)
    : QObject(parent),
      previous_(new QPushButton(QStringLiteral("<"), parent)),
      next_(new QPushButton(QStringLiteral(">"), parent)),
      memo_(memo) {
    previous_->setToolTip(QStringLiteral("前一条"));
    next_->setToolTip(QStringLiteral("后一条"));
    connect(previous_, &QPushButton::clicked, this, [this] { this->previous(); });
    connect(next_, &QPushButton::clicked, this, [this] { this->next(); });
}

void NoticeBrowsing::setList(QList<Notice> list) {
    list_ = std::move(list);
    browser_.reset(static_cast<int>(list_.size()));
    previous_->setEnabled(true);
    next_->setEnabled(true);
}

void NoticeBrowsing::previous() {
    browser_.prev();
    show();
}

void NoticeBrowsing::next() {
    browser_.next();
    show();
}

void NoticeBrowsing::show() {
    previous_->setEnabled(browser_.prevEnabled());
    next_->setEnabled(browser_.nextEnabled());
    const int i = browser_.position();
    // With an empty list the position is -1, so the memo keeps its text.
    if (i >= 0 && i < list_.size()) memo_->setPlainText(noticeText(list_.at(i), QStringLiteral("   ")));
}

PicturePanel::PicturePanel(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

void PicturePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawing into the whole rect scales the picture to the panel without keeping its proportions.
    p.drawPixmap(rect(), picture_);
}

}  // namespace mes::notices

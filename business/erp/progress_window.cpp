/*
 * Shows how far an import has come, in a bar and in the window caption. StartProgress sets the
 * range and clears the count, and may be called again once the real total is known; StepProgress
 * then counts rows or jumps to the end. Each step also lets the window repaint, because the import
 * runs in the same thread.
 */
#include "progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace mes::erp {

// Rounds to the nearest whole percent: 1 of 3 gives 33%, 2 of 3 gives 67%. A maximum of 0 or less
// gives 100%, which also avoids the division.
QString progressCaption(const QString& title, int counter, int maximum) {
    const int percent = maximum <= 0 ? 100 : static_cast<int>(std::lround(counter * 100.0 / maximum));
    return title + QStringLiteral("进行到: ") + QString::number(percent) + QLatin1Char('%');
}

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent), bar_(new QProgressBar(this)) {
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("TfrmProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("正在从 ERP 读取数据，请稍候……"), this));
    layout->addWidget(bar_);
    bar_->setTextVisible(false);
    resize(420, 90);
}

void TfrmProgress::StartProgress(int maximum, const QString& title) {
    maximum_ = maximum;
    title_ = title;
    counter_ = 0;
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the upper end is at least
    // 1.
    bar_->setRange(0, qMax(maximum, 1));
    bar_->setValue(0);
    // With an unknown total of 0 the caption would read 100% at the start; passing 1 instead makes
    // it 0%.
    setWindowTitle(progressCaption(title_, 0, maximum_ > 0 ? maximum_ : 1));
}

void TfrmProgress::StepProgress(bool flag) {
    if (flag) {
        ++counter_;
        bar_->setValue(qMin(counter_, bar_->maximum()));
        setWindowTitle(progressCaption(title_, counter_, maximum_));
    } else {
        bar_->setValue(bar_->maximum());
        setWindowTitle(progressCaption(title_, 1, 0));
    }
    // Repaints the window during a long import while holding back mouse and keyboard input, so the
    // user cannot start something else in the middle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProgress::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace mes::erp

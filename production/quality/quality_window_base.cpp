/*
 * Sets caption and delete-on-close at construction, maximises the MDI frame once, and keeps the
 * single hook object the quality windows share.
 */
#include "quality_window_base.h"

#include <QMdiSubWindow>

namespace mes::quality {

QualityWindow::QualityWindow(WindowContext ctx, const QString& caption, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

void QualityWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows leave the size as the user has set it.
    if (maximised_) return;
    maximised_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

QualityHooks& qualityHooks() {
    static QualityHooks hooks;
    return hooks;
}

}  // namespace mes::quality

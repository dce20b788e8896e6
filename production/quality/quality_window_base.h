// What the quality windows share: the program's context, a maximised MDI
// child that frees itself on close, and the hooks into the main window.
#pragma once

#include "window_context.h"

#include <QWidget>

#include <functional>

namespace mes::quality {

class QualityWindow : public QWidget {
public:
    QualityWindow(WindowContext ctx, const QString& caption, QWidget* parent = nullptr);
    const WindowContext& context() const { return ctx_; }

protected:
    void showEvent(QShowEvent* event) override;
    WindowContext ctx_;

private:
    bool maximised_ = false;
};

// How a window opens another working window of the main window; the
// registration fills them in, tests may replace them.
struct QualityHooks {
    // Brings the work-step bill to the front (or opens it) and shows CODE.
    std::function<void(const QString& code)> showWorkStep;
    // Opens the in-store (WINFLAG 1) or sales out-bill (2) window on BILL;
    // none while those windows are not part of the program.
    std::function<void(int winFlag, const QString& bill)> openStoreBill;
};
QualityHooks& qualityHooks();

}  // namespace mes::quality

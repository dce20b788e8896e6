// The label preview dialog "预览标签": the label drawn into a square area,
// and a close button. It shows a copy of the label state taken when it
// opens, so that nothing the caller does while it is open can reach into
// the library's locked state.
#pragma once

#include "label_state.h"
#include "picture_loader.h"
#include "qt_glyph_renderer.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QPushButton;

namespace zvtec {

// The owner-drawn label area.
class LabelArea : public QWidget {
public:
    LabelArea(const LabelState& state, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LabelState& state_;
    QtGlyphRenderer glyphs_;
    PictureLoader pictures_;
};

class LabelPreviewDialog : public QDialog {
public:
    LabelPreviewDialog(LabelState snapshot, QWidget* parent);

    LabelArea* labelArea() const { return area_; }
    QPushButton* closeButton() const { return close_; }

private:
    LabelState state_;
    LabelArea* area_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The body of TEC_PreviewLabel: copies the process-wide label state under
// its lock, lets the lock go and shows the copy (so that the caller's code
// running in the dialog's event loop may call the library). Returns 1; the
// last error code becomes 0.
int previewLoadedLabel();

// Shows the preview of SNAPSHOT modally, owned by the application's active
// window, through the preview runner. Without a running QApplication, or off
// its thread, shows nothing.
void showLabelPreview(const LabelState& snapshot);

// How the preview runs modally: exec() unless a test installed a runner,
// which then drives the dialog (an empty runner restores exec()). This
// library stands below the programs' dialog seam, so it keeps its own.
using PreviewRunner = std::function<void(LabelPreviewDialog& dialog)>;
void setPreviewRunner(PreviewRunner runner);

}  // namespace zvtec

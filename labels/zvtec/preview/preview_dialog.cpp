// The preview dialog, laid out in the dialog units of its 9-point font.
#include "preview_dialog.h"

#include "label_painter.h"
#include "shared_state.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QThread>

namespace zvtec {
namespace {

// The dialog's size and places in dialog units (a quarter of the font's
// average character width across, an eighth of its height down).
constexpr int kDialogW = 214, kDialogH = 239;
constexpr int kAreaX = 7, kAreaY = 7, kAreaW = 200, kAreaH = 200;
constexpr int kButtonX = 82, kButtonY = 218, kButtonW = 50, kButtonH = 14;
constexpr int kDialogFontPoints = 9;

PreviewRunner& previewRunner()
{
    static PreviewRunner runner;
    return runner;
}

struct DialogUnits {
    int baseX;
    int baseY;
    QRect rect(int x, int y, int w, int h) const
    {
        return {x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8};
    }
};

}  // namespace

LabelArea::LabelArea(const LabelState& state, QWidget* parent)
    : QWidget(parent), state_(state), pictures_(state.document.fileName())
{
}

void LabelArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLabel(painter, rect(), state_, glyphs_, pictures_, palette().button().color());
}

LabelPreviewDialog::LabelPreviewDialog(LabelState snapshot, QWidget* parent)
    : QDialog(parent), state_(std::move(snapshot))
{
    setWindowTitle(QStringLiteral("预览标签"));
    ensureFaceSubstitutions();
    QFont dialogFont(QStringLiteral("宋体"));
    dialogFont.setPointSize(kDialogFontPoints);
    setFont(dialogFont);
    // 宋体 is a half-width face: its base units are half an em across and one
    // em down, which keeps the 200 x 200 unit label area square.
    const int em = std::max(2, QFontInfo(font()).pixelSize());
    const DialogUnits du{em / 2, em};

    area_ = new LabelArea(state_, this);
    area_->setGeometry(du.rect(kAreaX, kAreaY, kAreaW, kAreaH));
    close_ = new QPushButton(QStringLiteral("退出(&X)"), this);
    close_->setGeometry(du.rect(kButtonX, kButtonY, kButtonW, kButtonH));
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(du.rect(0, 0, kDialogW, kDialogH).size());
}

void showLabelPreview(const LabelState& snapshot)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    LabelPreviewDialog dialog(snapshot, QApplication::activeWindow());
    if (previewRunner())
        previewRunner()(dialog);
    else
        dialog.exec();
}

void setPreviewRunner(PreviewRunner runner)
{
    previewRunner() = std::move(runner);
}

}  // namespace zvtec

namespace zvtec {

int previewLoadedLabel()
{
    LabelState snapshot;
    {
        auto state = lockLabelState();
        state->lastError = ErrorCode::Ok;
        snapshot = *state;
    }
    showLabelPreview(snapshot);
    return 1;
}

}  // namespace zvtec

// The header panel of the bill windows and its painter: the panel's
// background is a light yellow field 3 pixels inside its bounds, drawn by
// DrawGradientRect, with a raised edge.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class QPainter;

namespace mes::bills {

// Twenty nested fills of RECT from its top-left corner: the first in COLOR,
// each next one a twentieth of RECT smaller to the right and at the bottom
// and lighter by (255 - red) / 20 in each colour part (an 8-bit value that
// wraps around); then a grey edge (RGB 128, 128, 128, 3 pixels wide) on the
// right from 3 pixels below the top, and at the bottom. A colour of full red
// fills one colour twenty times.
void DrawGradientRect(QPainter& painter, const QRect& rect, const QColor& color);

// The colour of the bill windows' header panels.
inline const QColor kBillHeaderColor{255, 248, 226};

// A bill window's header panel: the fields of the bill's header stand on it.
class BillHeaderPanel : public QWidget {
    Q_OBJECT  // found by type (findChild) in the windows that hold one

public:
    explicit BillHeaderPanel(QWidget* parent = nullptr);

    // The painted field: the panel's bounds 3 pixels in.
    QRect paintedRect() const { return rect().adjusted(3, 3, -3, -3); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace mes::bills

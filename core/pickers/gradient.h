// DrawGradientRect, the header painter of the bill windows: twenty nested
// fills from the top-left corner, each lighter by a fixed step, then a grey
// edge on the right and at the bottom.
#pragma once

#include <QColor>
#include <QRect>
#include <QVector>

class QPainter;

namespace mes {

struct GradientStep {
    QRect rect;
    QColor color;
};

// The twenty fills of RECT starting from COLOR. The step is (255 - red) / 20
// and is added to each colour part as an 8-bit value that wraps around.
QVector<GradientStep> gradientSteps(const QRect& rect, const QColor& color);

void DrawGradientRect(QPainter& painter, const QRect& rect, const QColor& color);

}  // namespace mes

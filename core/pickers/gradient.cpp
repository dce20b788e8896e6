/*
 * Paints a stepped gradient as twenty overlapping fills that share the top left corner, each one
 * smaller and lighter in red, then adds a grey edge on the right and bottom.
 */
#include "gradient.h"

#include <QPainter>

#include <cstdint>

namespace mes {

QVector<GradientStep> gradientSteps(const QRect& rect, const QColor& color) {
    constexpr int kSteps = 20;
    std::uint8_t r = static_cast<std::uint8_t>(color.red());
    std::uint8_t g = static_cast<std::uint8_t>(color.green());
    std::uint8_t b = static_cast<std::uint8_t>(color.blue());
    // The red channel alone sets the step for all three: red 55 gives (255 - 55) / 20 = 10, and
    // the last fill has red 245.
    const std::uint8_t step = static_cast<std::uint8_t>((255 - r) / kSteps);
    // Integer division: width 210 gives 10, so the last fill is 210 - 19 * 10 = 20 wide. Below 20
    // the width does not shrink.
    const int dx = rect.width() / kSteps;
    const int dy = rect.height() / kSteps;
    int right = rect.left() + rect.width();   // exclusive edges, as the fills count them
    int bottom = rect.top() + rect.height();
    QVector<GradientStep> out;
    out.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        out.push_back({QRect(rect.left(), rect.top(), right - rect.left(), bottom - rect.top()), QColor(r, g, b)});
        right -= dx;
        bottom -= dy;
        r = static_cast<std::uint8_t>(r + step);
        g = static_cast<std::uint8_t>(g + step);
        b = static_cast<std::uint8_t>(b + step);
    }
    return out;
}

void DrawGradientRect(QPainter& painter, const QRect& rect, const QColor& color) {
    painter.save();
    // The order matters: each smaller fill covers part of the one before, leaving a strip of it
    // visible.
    for (const GradientStep& s : gradientSteps(rect, color)) painter.fillRect(s.rect, s.color);
    painter.setPen(QPen(QColor(128, 128, 128), 3));
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    painter.drawLine(right, rect.top() + 3, right, bottom);
    painter.drawLine(rect.left(), bottom, right, bottom);
    painter.restore();
}

}  // namespace mes

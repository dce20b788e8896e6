/*
 * Paints a shaded panel by stacking ever smaller rectangles from one corner, so each earlier
 * colour stays visible only as a strip along the right and bottom, and the panel then draws its
 * white edge last because the fills would cover it.
 */
#include "bill_header.h"

#include <QPainter>

#include <cstdint>

namespace mes::bills {

void DrawGradientRect(QPainter& painter, const QRect& rect, const QColor& color) {
    constexpr int kSteps = 20;
    std::uint8_t r = static_cast<std::uint8_t>(color.red());
    std::uint8_t g = static_cast<std::uint8_t>(color.green());
    std::uint8_t b = static_cast<std::uint8_t>(color.blue());
    // Red alone sets the step for all three parts. Red 55 gives 200 / 20 = 10, so the last fill
    // has red 55 + 19 * 10 = 245; kBillHeaderColor has red 255, so its step is 0.
    const std::uint8_t step = static_cast<std::uint8_t>((255 - r) / kSteps);
    // Whole-number division: a width of 410 gives 20, and the last fill is 410 - 19 * 20 = 30
    // wide. Below 20 pixels the step is 0 and that side does not shrink.
    const int dx = rect.width() / kSteps;
    const int dy = rect.height() / kSteps;
    // Edges past the last pixel, as the fills and the grey edge count them.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    painter.save();
    for (int i = 0, x = right, y = bottom; i < kSteps; ++i, x -= dx, y -= dy) {
        painter.fillRect(QRect(rect.left(), rect.top(), x - rect.left(), y - rect.top()), QColor(r, g, b));
        r = static_cast<std::uint8_t>(r + step);
        g = static_cast<std::uint8_t>(g + step);
        b = static_cast<std::uint8_t>(b + step);
    }
    painter.setPen(QPen(QColor(128, 128, 128), 3));
    painter.drawLine(right, rect.top() + 3, right, bottom);
    painter.drawLine(rect.left(), bottom, right, bottom);
    painter.restore();
}

BillHeaderPanel::BillHeaderPanel(QWidget* parent) : QWidget(parent) {}

void BillHeaderPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect field = paintedRect();
    DrawGradientRect(p, field, kBillHeaderColor);
    // The lit edge top left; the grey edge bottom right comes with the fill.
    p.setPen(Qt::white);
    p.drawLine(field.topLeft(), field.topRight());
    p.drawLine(field.topLeft(), field.bottomLeft());
}

}  // namespace mes::bills

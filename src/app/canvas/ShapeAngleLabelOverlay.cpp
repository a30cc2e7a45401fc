/*
 * Draws the controller's angle label as white text, and nothing when there is none.
 */
#include "app/canvas/ShapeAngleLabelOverlay.h"

#include <QFont>
#include <QFontMetricsF>

#include "shell/canvas/VectorController.h"

namespace zamo {

void PaintShapeAngleLabel(QPainter& p, const VectorController& vector) {
    const std::optional<VectorController::AngleLabel> label = vector.ShapeAngleLabel();
    if (!label) return;
    p.save();
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Arial")});
    font.setWeight(QFont::Normal);
    // Rounded to whole pixels and kept at 1 or more, because Qt rejects a pixel size of zero: 13.6
    // gives 14, 0.3 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(label->FontSize))));
    p.setFont(font);
    p.setPen(Qt::white);
    const QString text = QString::fromStdString(label->Text);
    // The point is the text's top-left corner.
    p.drawText(QPointF(label->At.X, label->At.Y + QFontMetricsF(font).ascent()), text);
    p.restore();
}

}  // namespace zamo

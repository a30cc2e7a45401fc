/*
 * Paints the selection from two kinds of source: RGBA bitmaps for masks and lifted pixels, and
 * painter paths for a gesture in progress. PaintMasks reads the mask to show from the engine, has
 * ants_ turn it into pixels and hands them to DrawMask, which PaintMovePreview also uses. That
 * bitmap is the only state kept between calls; the static painters take their geometry from the
 * selection controller each time.
 */
#include "app/canvas/SelectionOverlay.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include "shell/canvas/SelectionController.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/SelectionOverlaySource.h"

namespace zamo {

namespace {

// Dash lengths count in pen widths, here 1, so the pattern repeats every 8 units and an offset of
// 4 swaps dashes and gaps.
QPen AntPen(const QColor& colour, double offset) {
    QPen pen(colour, 1, Qt::CustomDashLine);
    pen.setDashPattern({4, 4});
    pen.setDashOffset(offset);
    return pen;
}

}  // namespace

// The buffer must hold width * height * 4 bytes and stay alive until the call returns.
void SelectionOverlay::DrawMask(QPainter& p, const uint8_t* rgba, uint32_t width, uint32_t height, const QRectF& source,
                                const QRectF& view) {
    // The rows are wrapped, not copied.
    const QImage image(rgba, static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(width) * 4,
                       QImage::Format_RGBA8888);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(view, image, source);
    p.restore();
}

void SelectionOverlay::PaintMasks(QPainter& p, const SelectionController& selection, EngineService& engine,
                                  const QRectF& source, const QRectF& view) {
    const SelectionOverlaySource shown = ReadSelectionOverlaySource(engine);
    const uint32_t w = engine.CanvasWidth(), h = engine.CanvasHeight();
    if (shown.QuickMask) {
        const std::vector<uint8_t>* quick = shown.Mask;
        // Widening w first keeps the product exact: 70000 x 70000 is 4.9 billion, more than 32
        // bits hold.
        if (!quick || quick->empty() || quick->size() != uint64_t{w} * h) return;
        const std::span<const uint8_t> tint = ants_.EnsureQuickMaskTint(shown.DocumentId, shown.Generation, *quick);
        DrawMask(p, tint.data(), w, h, source, view);
        return;
    }
    const std::vector<uint8_t>* mask = shown.Mask;
    if (!mask) return;
    const bool pink = selection.LastSelectionIsAi();
    // Device pixels per document pixel: a source 100 wide shown 250 wide at a device ratio of 2
    // gives 5. An empty source gives 1, avoiding a division by zero.
    const double devicePixels =
        source.width() > 0 ? view.width() / source.width() * p.device()->devicePixelRatioF() : 1;
    if (!ants_.Ensure(shown.DocumentId, shown.Generation, *mask, w, h, pink,
                      SelectionAntsBitmap::CellFor(devicePixels)))
        return;
    // Must follow Ensure, which prepares the bitmap, and precede the draw; the pink form has no
    // dashes.
    if (!pink) ants_.WriteDashes(selection.MarchingAntsOffset());
    const double cell = ants_.Cell();
    // Document pixels become bitmap pixels: with a cell of 2, x 10 and width 100 become 5 and 50.
    const QRectF cells(source.x() / cell, source.y() / cell, source.width() / cell, source.height() / cell);
    DrawMask(p, ants_.Pixels().data(), ants_.Width(), ants_.Height(), cells, view);
}

void SelectionOverlay::PaintGesture(QPainter& p, const SelectionController& selection) {
    const SelectionGesturePreview preview = selection.SelectionPreview();
    if (preview.Kind == SelectionGesturePreview::Shape::None) return;
    QPainterPath path;
    const QRectF box(preview.Box.X, preview.Box.Y, preview.Box.Width, preview.Box.Height);
    switch (preview.Kind) {
        case SelectionGesturePreview::Shape::Rectangle: path.addRect(box); break;
        case SelectionGesturePreview::Shape::Ellipse: path.addEllipse(box); break;
        case SelectionGesturePreview::Shape::Polyline: {
            QPolygonF line;
            for (const PointD& point : preview.Points) line << QPointF(point.X, point.Y);
            path.addPolygon(line);
            if (preview.RubberBandEnd && !line.isEmpty()) {
                path.moveTo(line.back());
                path.lineTo(preview.RubberBandEnd->X, preview.RubberBandEnd->Y);
            }
            break;
        }
        case SelectionGesturePreview::Shape::None: break;
    }
    const double offset = selection.MarchingAntsOffset();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Half a period apart from the black pass, so white fills the gaps between the black dashes.
    p.setPen(AntPen(Qt::white, offset + 4));
    p.drawPath(path);
    p.setPen(AntPen(Qt::black, offset));
    p.drawPath(path);
    p.restore();
}

void SelectionOverlay::PaintMovePreview(QPainter& p, const SelectionController& selection) {
    const std::optional<SelectionController::FloatingMovePreview> preview = selection.MovePreview();
    // A buffer too short for four bytes per pixel is not drawn, as DrawMask would read past its
    // end.
    if (!preview || preview->Pixels.size() < uint64_t{preview->Width} * preview->Height * 4) return;
    const QRectF rect(preview->Rect.X, preview->Rect.Y, preview->Rect.Width, preview->Rect.Height);
    DrawMask(p, preview->Pixels.data(), preview->Width, preview->Height, QRectF(0, 0, preview->Width, preview->Height),
             rect);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(AntPen(Qt::black, 4));
    p.drawRect(rect);
    p.setPen(AntPen(Qt::white, 0));
    p.drawRect(rect);
    p.restore();
}

}  // namespace zamo

#include <cmath>

#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgTextLayout.h"

namespace zamo::svg::SvgSceneRasterizer::Detail {

namespace {

vector::Outline StrokeOf(const vector::Outline& figures, float width) {
    vector::Outline stroke;
    for (const auto& c : figures) {
        std::vector<SvgPoint> line;
        line.reserve(c.size());
        for (const auto& p : c) line.push_back({p.X, p.Y});
        for (auto& part : StrokeOutline(line, true, SvgLineCap::Butt, SvgLineJoin::Miter, {}, width, 4, 0))
            stroke.push_back(std::move(part));
    }
    return stroke;
}

// Fills and strokes figures in solid paints; 1 when anything was drawn.
int32_t PaintSolid(const Canvas& layer, const vector::Outline& figures, const SvgPaint& fill, float fillAlpha,
                   const SvgPaint& strokePaint, float strokeWidth, float strokeAlpha) {
    int32_t drawn = 0;
    if (Rgba color; TryResolveColor(fill, fillAlpha, color)) {
        FillContours(layer, figures, color, false);
        drawn = 1;
    }
    if (Rgba color; strokeWidth > 0 && std::isfinite(strokeWidth) && TryResolveColor(strokePaint, strokeAlpha, color)) {
        const auto stroke = StrokeOf(figures, strokeWidth);
        if (!stroke.empty()) {
            FillContours(layer, stroke, color, false);
            drawn = 1;
        }
    }
    return drawn;
}

int32_t PaintDecorations(const Canvas& layer, const SvgSceneTextRunCommand& run, const SvgTextLayout::PlacedRun& placed,
                         const SvgMatrix& t, bool through) {
    int32_t drawn = 0;
    for (const auto& d : placed.Decorations) {
        if ((d.Line == SvgTextDecoration::LineThrough) != through || d.Index >= run.Decorations.size()) continue;
        const auto& paint = run.Decorations[d.Index];
        vector::PointList quad;
        for (const SvgPoint p : d.Quad) {
            const SvgPoint q = t.Apply(p);
            quad.push_back({q.X, q.Y});
        }
        drawn |= PaintSolid(layer, vector::Outline{quad}, paint.Paint, paint.Alpha, paint.StrokePaint,
                            paint.StrokeWidth, paint.StrokeAlpha);
    }
    return drawn;
}

}  // namespace

// Text is drawn as its glyph outlines, filled and stroked the way shapes
// are: solid, gradient and pattern paint, with the paint servers spanning
// the whole text's bounding box.
int32_t PaintText(const Canvas& layer, const SvgSceneTextCommand& text) {
    if (text.Runs->empty()) return 0;
    const auto placed = SvgTextLayout::Lay(SvgTextLayout::SharedRenderer(), text.X, text.Y, *text.Runs);
    if (placed.empty()) return 0;
    const SvgMatrix& t = text.Transform;
    std::vector<vector::Outline> outlines;
    vector::Outline all;
    outlines.reserve(placed.size());
    for (const auto& run : placed) {
        vector::Outline o;
        o.reserve(run.Contours.size());
        for (const auto& c : run.Contours) {
            vector::PointList points;
            points.reserve(c.size());
            for (const SvgPoint p : c) {
                const SvgPoint q = t.Apply(p);
                points.push_back({q.X, q.Y});
            }
            all.push_back(points);
            o.push_back(std::move(points));
        }
        outlines.push_back(std::move(o));
    }
    int32_t count = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        const SvgSceneTextRunCommand& run = (*text.Runs)[placed[i].RunIndex];
        const vector::Outline& glyphs = outlines[i];
        // Underlines and overlines lie under the glyphs, lines through
        // them on top.
        int32_t drawn = PaintDecorations(layer, run, placed[i], t, false);
        if (run.Gradient && run.Gradient->IsUsable()) {
            drawn |= PaintGradient(layer, *run.Gradient, glyphs, false, run.Alpha, t, all);
        } else if (run.Pattern && run.Pattern->IsUsable()) {
            drawn |= PaintPattern(layer, *run.Pattern, glyphs, false, run.Alpha, t, all);
        }
        const bool served = (run.Gradient && run.Gradient->IsUsable()) || (run.Pattern && run.Pattern->IsUsable());
        const bool strokeGradient = run.StrokeGradient && run.StrokeGradient->IsUsable();
        const bool strokePattern = !strokeGradient && run.StrokePattern && run.StrokePattern->IsUsable();
        drawn |= PaintSolid(layer, glyphs, served ? SvgPaint::None() : run.Paint, run.Alpha,
                            strokeGradient || strokePattern ? SvgPaint::None() : run.StrokePaint, run.StrokeWidth,
                            run.StrokeAlpha);
        if ((strokeGradient || strokePattern) && run.StrokeWidth > 0 && std::isfinite(run.StrokeWidth)) {
            const auto stroke = StrokeOf(glyphs, run.StrokeWidth);
            if (!stroke.empty())
                drawn |= strokeGradient
                             ? PaintGradient(layer, *run.StrokeGradient, stroke, false, run.StrokeAlpha, t, all)
                             : PaintPattern(layer, *run.StrokePattern, stroke, false, run.StrokeAlpha, t, all);
        }
        drawn += PaintDecorations(layer, run, placed[i], t, true);
        count += drawn != 0 ? 1 : 0;
    }
    return count;
}

}  // namespace zamo::svg::SvgSceneRasterizer::Detail

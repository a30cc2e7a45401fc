#include <cmath>

#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgTextLayout.h"

namespace zamo::svg::SvgSceneRasterizer::Detail {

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
        int32_t drawn = 0;
        if (run.Gradient && run.Gradient->IsUsable()) {
            drawn += PaintGradient(layer, *run.Gradient, glyphs, false, run.Alpha, t, all);
        } else if (run.Pattern && run.Pattern->IsUsable()) {
            drawn += PaintPattern(layer, *run.Pattern, glyphs, false, run.Alpha, t, all);
        } else if (Rgba color; TryResolveColor(run.Paint, run.Alpha, color)) {
            FillContours(layer, glyphs, color, false);
            drawn = 1;
        }
        if (Rgba color; run.StrokeWidth > 0 && std::isfinite(run.StrokeWidth) &&
                        TryResolveColor(run.StrokePaint, run.StrokeAlpha, color)) {
            vector::Outline stroke;
            for (const auto& c : glyphs) {
                std::vector<SvgPoint> line;
                line.reserve(c.size());
                for (const auto& p : c) line.push_back({p.X, p.Y});
                for (auto& part :
                     StrokeOutline(line, true, SvgLineCap::Butt, SvgLineJoin::Miter, {}, run.StrokeWidth, 4, 0))
                    stroke.push_back(std::move(part));
            }
            if (!stroke.empty()) {
                FillContours(layer, stroke, color, false);
                drawn = 1;
            }
        }
        count += drawn != 0 ? 1 : 0;
    }
    return count;
}

}  // namespace zamo::svg::SvgSceneRasterizer::Detail

/*
 * Draws a text command by laying out its runs, moving their glyph contours into layer coordinates
 * once, and painting from those. Each placed run goes down in a fixed order: underlines and
 * overlines, fill and stroke in the order the run asks for, colour glyphs, then lines through.
 * Solid paint is filled directly, while gradients and patterns go to the same painters that take
 * any contours. Colour glyphs may be flat layers, pictures or whole SVG documents, the last parsed
 * into scenes that are cached per thread. A depth counter, also per thread, stops such documents
 * from nesting without end.
 */
#include <cmath>
#include <map>
#include <tuple>

#include "svg/SvgImageSource.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgTextLayout.h"

namespace zamo::svg::SvgSceneRasterizer::Detail {

namespace {

// Strokes each contour by itself and gathers the parts in one outline, so a caller paints them in
// a single call. The figures arrive already transformed, so width is taken in layer units and is
// not scaled here.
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
    // A paint that resolves to no colour skips its half, which is how PaintText asks for the fill
    // or the stroke alone by passing SvgPaint::None().
    if (Rgba color; TryResolveColor(fill, fillAlpha, color)) {
        FillContours(layer, figures, color, false);
        drawn = 1;
    }
    // The width test keeps zero, negative, infinite and NaN widths away from the outliner. The
    // stroke comes after the fill and so lies over its inner half.
    if (Rgba color; strokeWidth > 0 && std::isfinite(strokeWidth) && TryResolveColor(strokePaint, strokeAlpha, color)) {
        const auto stroke = StrokeOf(figures, strokeWidth);
        if (!stroke.empty()) {
            FillContours(layer, stroke, color, false);
            drawn = 1;
        }
    }
    return drawn;
}

// PaintText calls this twice for a run, with through false before the glyphs and true after them,
// and each call skips the other's lines. Returns 1 when at least one line was drawn, else 0.
int32_t PaintDecorations(const Canvas& layer, const SvgSceneTextRunCommand& run, const SvgTextLayout::PlacedRun& placed,
                         const SvgMatrix& t, bool through) {
    int32_t drawn = 0;
    for (const auto& d : placed.Decorations) {
        // Index refers to the run's own decoration list; an entry beyond its end is skipped rather
        // than read.
        if ((d.Line == SvgTextDecoration::LineThrough) != through || d.Index >= run.Decorations.size()) continue;
        const auto& paint = run.Decorations[d.Index];
        vector::PointList quad;
        // The corners are moved one by one, so a line under rotated or skewed text stays a slanted
        // quad.
        for (const SvgPoint p : d.Quad) {
            const SvgPoint q = t.Apply(p);
            quad.push_back({q.X, q.Y});
        }
        drawn |= PaintSolid(layer, vector::Outline{quad}, paint.Paint, paint.Alpha, paint.StrokePaint,
                            paint.StrokeWidth, paint.StrokeAlpha);
    }
    return drawn;
}

// A glyph document's scene that draws the one glyph: the document itself
// when its root is the glyph, else the document as definitions under a use
// of the glyph. Kept per document and glyph, as text repeats glyphs.
SvgScenePtr GlyphScene(const std::shared_ptr<const std::string>& stored, uint32_t glyph) {
    // Documents are told apart by address, not content, so a lookup never compares the markup
    // itself.
    struct Key {
        const std::string* Document;
        uint32_t Glyph;
        bool operator<(const Key& o) const { return std::tie(Document, Glyph) < std::tie(o.Document, o.Glyph); }
    };
    // Each entry also holds the document's shared pointer. That keeps the address in the key from
    // being reused by another document while the entry lives. Being per thread, the map needs no
    // lock.
    thread_local std::map<Key, std::pair<std::shared_ptr<const std::string>, SvgScenePtr>> kept;
    const Key key{stored.get(), glyph};
    if (const auto found = kept.find(key); found != kept.end()) return found->second.second;
    // The cache is emptied whole once it holds 256 entries. The scene is returned by value, so one
    // a caller is still drawing is not taken from it.
    if (kept.size() >= 256) kept.clear();
    SvgScenePtr scene;
    const auto bytes =
        SvgImageSource::InflateIfCompressed({reinterpret_cast<const uint8_t*>(stored->data()), stored->size()});
    if (bytes) {
        std::string markup(bytes->begin(), bytes->end());
        const std::string id = "glyph" + std::to_string(glyph);
        const size_t root = markup.find("<svg");
        // When no root is found, npos is passed along instead of being used as a search start, and
        // the check below then leaves the scene null.
        const size_t open = root == std::string::npos ? root : markup.find('>', root);
        // Searching from the end finds the root's closing tag even when the document holds nested
        // svg elements.
        const size_t close = markup.rfind("</svg>");
        if (open != std::string::npos && close != std::string::npos && close > open) {
            // This view points into markup, so it must not be used once markup is replaced below.
            const std::string_view start(markup.data() + root, open - root);
            // Only the root's opening tag is searched. The closing quote is part of the match, so
            // looking for glyph1 does not accept glyph12.
            const bool whole = start.find("id=\"" + id + "\"") != std::string_view::npos ||
                               start.find("id='" + id + "'") != std::string_view::npos;
            // The root's opening tag stays, everything inside it moves into defs, and a use of the
            // wanted id follows before the closing tag. Definitions are not drawn by themselves,
            // so the document's other glyphs stay hidden while gradients and shapes they share can
            // still be referenced.
            if (!whole)
                markup = markup.substr(0, open + 1) + "<defs>" + markup.substr(open + 1, close - open - 1) +
                         "</defs><use href='#" + id + "'/>" + markup.substr(close);
            // The document's size is no viewport: the glyph is in font units
            // from the origin whatever it says.
            scene = SvgSceneParser::Parse(markup, SvgMarkupOrigin::Foreign).Scene;
        }
    }
    // A null scene is kept as well, so a document that failed to inflate or had no usable root is
    // not tried again at each repeat of the glyph.
    kept.emplace(key, std::make_pair(stored, scene));
    return scene;
}

// Glyph documents that draw text in a colour font are not followed further.
thread_local int glyphDocumentDepth = 0;

// A run's colour glyphs over its plain ones: layers in their colours (the
// text's own where a layer names none), pictures and glyph documents, all
// weighed by the run's fill opacity.
int32_t PaintColorGlyphs(const Canvas& layer, const SvgSceneTextRunCommand& run, const SvgTextLayout::PlacedRun& placed,
                         const SvgMatrix& t) {
    int32_t drawn = 0;
    const float alpha = MathClamp(run.Alpha, 0.0f, 1.0f);
    Rgba own{0, 0, 0, 0};
    // own already carries the run's alpha from here, which is why only layers with a colour of
    // their own are weighed by alpha below.
    const bool hasOwn = TryResolveColor(run.Paint, run.Alpha, own);
    for (const auto& color : placed.Colors) {
        // The glyph's own transform applies first, then the text's, so m leads from glyph
        // coordinates straight to the layer.
        const SvgMatrix m = t * color.Transform;
        const auto& g = color.Glyph;
        for (const auto& l : g.Layers) {
            Rgba paint = own;
            if (l.Color) {
                paint = *l.Color;
                // Only the alpha byte is scaled: a layer alpha of 200 in a run at 0.5 becomes 100.
                paint[3] = RoundToByte(static_cast<float>(paint[3]) * alpha);
            } else if (!hasOwn) {
                // The layer wants the text's colour and the run has none; layers that name a
                // colour are still drawn.
                continue;
            }
            vector::Outline figures;
            for (const auto& figure : l.Outline) {
                // Fewer than three points enclose no area.
                if (figure.size() < 3) continue;
                vector::PointList points;
                for (const auto& p : figure) {
                    const SvgPoint q = m.Apply({p.X, p.Y});
                    points.push_back({q.X, q.Y});
                }
                figures.push_back(std::move(points));
            }
            if (!figures.empty()) {
                // Layers are painted as they are met, so later ones cover earlier ones and their
                // order must be kept.
                FillContours(layer, figures, paint, false);
                drawn = 1;
            }
        }
        if (g.Png && g.Width > 0 && g.Height > 0) {
            const auto loader = SvgImageSource::Loader();
            // With no loader set, or a picture that cannot be decoded, raster is empty and the
            // glyph's picture is left out.
            auto raster = loader ? loader->DecodeRaster(*g.Png) : std::nullopt;
            if (!raster || raster->Width <= 0 || raster->Height <= 0) continue;
            // Maps raster pixels to the glyph's box and then to the layer. A raster 128 pixels
            // wide in a box of width 64 is scaled by 0.5, so its right edge lands at Left + 64
            // before m applies.
            const SvgMatrix toLayer = m * SvgMatrix{g.Width / static_cast<float>(raster->Width),   0,      0,
                                                    g.Height / static_cast<float>(raster->Height), g.Left, g.Top};
            SvgMatrix layerToImage;
            // Sampling goes from layer pixels back to the image, so a transform that cannot be
            // inverted has nothing to draw.
            if (!SvgSceneRenderer::TryInvert(toLayer, layerToImage)) continue;
            const auto iw = static_cast<float>(raster->Width), ih = static_cast<float>(raster->Height);
            SvgSceneFillCommand fill;
            // The shape to fill is the picture's four corners in layer coordinates, so rotated or
            // skewed text tilts the picture too.
            fill.Contour = MakeList(std::vector<SvgPoint>{toLayer.Apply({0, 0}), toLayer.Apply({iw, 0}),
                                                          toLayer.Apply({iw, ih}), toLayer.Apply({0, ih})});
            fill.Contours = MakeList(std::vector<SvgPointList>{fill.Contour});
            fill.Transform = toLayer;
            fill.Alpha = alpha;
            // The raster is moved away here; its sizes had to be read before this point.
            fill.Image = SvgImagePaint{std::make_shared<const SvgRasterImage>(std::move(*raster)), layerToImage, true};
            SvgSceneDrawItem item;
            item.Fill = std::move(fill);
            drawn |= RasterizeItem(layer, item) != 0 ? 1 : 0;
        }
        // Text on the page draws glyph documents at depth 0, and text inside those at depth 1. At
        // depth 2 they are skipped, so a font whose glyph documents use the font itself comes to
        // an end.
        if (g.Svg && glyphDocumentDepth < 2) {
            const SvgScenePtr scene = GlyphScene(g.Svg, g.Glyph);
            if (!scene) continue;
            ++glyphDocumentDepth;
            const auto plan =
                SvgSceneRenderer::BuildPlan(scene.get(), m * SvgMatrix{g.Scale, 0, 0, g.Scale, g.OriginX, g.OriginY});
            // The group puts the run's opacity on the document as a whole, rather than on each of
            // its shapes.
            const SvgSceneGroupRenderNode group(plan->Nodes, alpha, SvgBlendMode::Normal, std::nullopt, std::nullopt);
            drawn |= RasterizeNode(layer, group, 1) != 0 ? 1 : 0;
            --glyphDocumentDepth;
        }
    }
    return drawn;
}

}  // namespace

// Text is drawn as its glyph outlines, filled and stroked the way shapes
// are: solid, gradient and pattern paint, with the paint servers spanning
// the whole text's bounding box.
int32_t PaintText(const Canvas& layer, const SvgSceneTextCommand& text) {
    if (text.Runs->empty()) return 0;
    // Each placed run names its source through RunIndex, so positions in placed and in Runs must
    // not be taken as equal.
    const auto placed = SvgTextLayout::Lay(SvgTextLayout::SharedRenderer(), text.X, text.Y, *text.Runs, nullptr, true);
    if (placed.empty()) return 0;
    const SvgMatrix& t = text.Transform;
    // outlines runs parallel to placed, one entry for each placed run even if it has no contours,
    // while all gathers every contour of the text.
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
            // This copy has to come before the move on the next line, which empties points.
            all.push_back(points);
            o.push_back(std::move(points));
        }
        outlines.push_back(std::move(o));
    }
    // Gradients span the text's box the plan measured, else its glyphs.
    if (const auto& b = text.PaintBox) {
        vector::PointList quad;
        for (const SvgPoint corner : {SvgPoint{b->MinX, b->MinY}, SvgPoint{b->MaxX, b->MinY},
                                      SvgPoint{b->MaxX, b->MaxY}, SvgPoint{b->MinX, b->MaxY}}) {
            const SvgPoint q = t.Apply(corner);
            quad.push_back({q.X, q.Y});
        }
        // The measured box replaces the glyph contours outright; all serves only to give gradients
        // their extent and is not painted itself.
        all = {std::move(quad)};
    }
    int32_t count = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        const SvgSceneTextRunCommand& run = (*text.Runs)[placed[i].RunIndex];
        const vector::Outline& glyphs = outlines[i];
        // Underlines and overlines lie under the glyphs, lines through
        // them on top.
        int32_t drawn = PaintDecorations(layer, run, placed[i], t, false);
        // A usable gradient wins, then a pattern, then the solid paint, so a gradient that is not
        // usable falls through to the next. glyphs is what gets painted, and all only sets the
        // gradient's span.
        const auto fill = [&] {
            if (run.Gradient && run.Gradient->IsUsable())
                return PaintGradient(layer, *run.Gradient, glyphs, false, run.Alpha, t, all);
            if (run.Pattern) return PaintPattern(layer, *run.Pattern, glyphs, false, run.Alpha);
            return PaintSolid(layer, glyphs, run.Paint, run.Alpha, SvgPaint::None(), 0, 0);
        };
        const auto stroke = [&] {
            const bool strokeGradient = run.StrokeGradient && run.StrokeGradient->IsUsable();
            const bool strokePattern = !strokeGradient && run.StrokePattern;
            if (!strokeGradient && !strokePattern)
                return PaintSolid(layer, glyphs, SvgPaint::None(), 0, run.StrokePaint, run.StrokeWidth,
                                  run.StrokeAlpha);
            // PaintSolid checks the width itself; the gradient and pattern paths need the same
            // check here before the outline is built.
            if (!(run.StrokeWidth > 0 && std::isfinite(run.StrokeWidth))) return 0;
            const auto outline = StrokeOf(glyphs, run.StrokeWidth);
            if (outline.empty()) return 0;
            return strokeGradient ? PaintGradient(layer, *run.StrokeGradient, outline, false, run.StrokeAlpha, t, all)
                                  : PaintPattern(layer, *run.StrokePattern, outline, false, run.StrokeAlpha);
        };
        // Whichever is painted second covers the other where they overlap, so StrokeFirst leaves
        // the glyph's fill at full weight.
        if (run.StrokeFirst) {
            drawn |= stroke();
            drawn |= fill();
        } else {
            drawn |= fill();
            drawn |= stroke();
        }
        if (!placed[i].Colors.empty()) drawn |= PaintColorGlyphs(layer, run, placed[i], t);
        drawn += PaintDecorations(layer, run, placed[i], t, true);
        // Counts runs, not painting steps: a run with an underline, a fill and a stroke adds 1,
        // and one that drew nothing adds 0.
        count += drawn != 0 ? 1 : 0;
    }
    return count;
}

}  // namespace zamo::svg::SvgSceneRasterizer::Detail

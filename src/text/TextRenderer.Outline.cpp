/*
 * Turns text into closed polygons with Y growing downwards, and derives the font measurements that
 * go with them. Glyphs are drawn through a sink that gathers their contours, and both the
 * whole-run and the per-cluster methods build on it. The run path shapes one line and moves its
 * baseline to Y = 0, and a thin wrapper adds the ascent back. The cluster path shapes a paragraph,
 * walks it in visual order and attaches colour forms where the face has them. Decoration metrics
 * and the run origin resolve the font the same way, so their values match the outlines in scale.
 */
#include <algorithm>
#include <optional>

#include <hb-ot.h>

#include "core/Errors.h"
#include "text/GlyphShapes.h"
#include "text/TextCanvas.h"
#include "text/TextRenderer.h"
#include "text/TextShaping.h"

namespace zamo::text {

namespace {

// Collects glyph outlines as closed polygons, curves flattened into 8 points
// each.
class GlyphOutlineCollector : public GlyphSink {
public:
    explicit GlyphOutlineCollector(GlyphOutline& outline) : outline_(outline) {}

    // Drops a contour the previous glyph left open, so its points can't leak into this one.
    void BeginGlyph() override { figure_.reset(); }
    // Starting a new contour replaces an unclosed one, which never reaches the outline: only
    // ClosePath hands figures over.
    void MoveTo(float x, float y) override {
        figure_.emplace(std::vector<PointF>{{x, y}});
        pen_ = {x, y};
        closingLine_ = false;
    }
    void LineTo(float x, float y) override {
        // HarfBuzz draws a last line back to the start before closing; the
        // closing step repeats the first point itself.
        closingLine_ = figure_ && figure_->size() > 1 && PointF{x, y} == figure_->front();
        if (figure_) figure_->push_back({x, y});
        pen_ = {x, y};
    }
    // Evaluates the cubic at t = 1/8 to 8/8 from the pen position. At i = 4 the weights are 0.125,
    // 0.375, 0.375 and 0.125. The last point is taken as given rather than computed, so rounding
    // can't shift the joint with the next segment.
    void CubicTo(float x1, float y1, float x2, float y2, float x, float y) override {
        closingLine_ = false;
        if (figure_) {
            const PointF p0 = pen_;
            for (int i = 1; i <= 8; ++i) {
                const float t = static_cast<float>(i) * 0.125f, mt = 1 - t;
                const float a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
                figure_->push_back(
                    i == 8 ? PointF{x, y}
                           : PointF{a * p0.X + b * x1 + c * x2 + d * x, a * p0.Y + b * y1 + c * y2 + d * y});
            }
        }
        pen_ = {x, y};
    }
    // Emits the contour with its first point repeated at the end. For A, B, C and a line back to
    // A, that last A is popped, three points remain and A is appended, giving A B C A. A contour
    // of fewer than three points, such as A, B, A after the pop, encloses nothing and is dropped.
    void ClosePath() override {
        if (figure_) {
            if (closingLine_) figure_->pop_back();
            if (figure_->size() > 2) {
                figure_->push_back(figure_->front());
                outline_.push_back(std::move(*figure_));
            }
        }
        figure_.reset();
        closingLine_ = false;
    }

private:
    // Borrowed, so the outline must outlive the collector. Successive glyphs append to it.
    GlyphOutline& outline_;
    // Empty while no contour is open; line, curve and close calls then add nothing.
    std::optional<std::vector<PointF>> figure_;
    PointF pen_;
    bool closingLine_ = false;
};

}  // namespace

// Figures are placed relative to the baseline, because the ascent is subtracted from each glyph's
// Y. Empty text returns before any font is resolved, leaving the result default-constructed.
TextRunOutline TextRenderer::OutlineRun(std::string_view text, std::string_view fontName, TextFontStyle fontStyle,
                                        float size, float tracking) const {
    TextRunOutline run;
    if (text.empty()) return run;
    const TextFont font = fonts_.ResolveFont(fontName, static_cast<int32_t>(fontStyle), size);
    const LineGlyphs line = ShapeLine(ToUtf16(text), font);
    run.Ascent = static_cast<float>(font.Face->Ascender()) * font.Size / static_cast<float>(font.Face->UnitsPerEm());
    GlyphOutlineCollector collector(run.Outline);
    // Tracking spreads whole grapheme clusters: the k-th from the left moves
    // by k times the tracking, so no glyph is stretched.
    int32_t clusters = 0;
    for (const TextPlacedGlyph& g : line.Glyphs) {
        DrawGlyph(*g.Face, g.GlyphId, g.Size, g.X + static_cast<float>(g.Cluster) * tracking, g.Y - run.Ascent,
                  collector);
        // Several glyphs can share a cluster, so the count comes from the highest index, not the
        // number of glyphs.
        clusters = std::max(clusters, g.Cluster + 1);
    }
    // Tracking is also counted after the last cluster: with three clusters and a tracking of 2 the
    // shifts are 0, 2 and 4, while the advance grows by 6.
    run.Advance = line.Advance + static_cast<float>(clusters) * tracking;
    return run;
}

namespace {

// The colour form of a glyph with the pen at (penX, baselineY): its COLR
// layers first, else its SVG document, else its picture.
std::optional<TextClusterOutline::ColorGlyph> ColorGlyphOf(const FontFace& face, uint32_t glyph, float size, float penX,
                                                           float baselineY) {
    TextClusterOutline::ColorGlyph color;
    for (const FontFace::ColorLayer& layer : face.ColorLayers(glyph)) {
        TextClusterOutline::ColorGlyph::Layer out{{}, layer.Color};
        // The collector writes into the local layer, so the drawing has to finish before the layer
        // is moved into the list.
        GlyphOutlineCollector collector(out.Outline);
        DrawGlyph(face, layer.Glyph, size, penX, baselineY, collector);
        color.Layers.push_back(std::move(out));
    }
    if (!color.Layers.empty()) return color;
    const float scale = size / static_cast<float>(face.UnitsPerEm());
    if (auto svg = face.ColorSvg(glyph)) {
        color.Svg = std::move(svg);
        color.Glyph = glyph;
        color.OriginX = penX;
        color.OriginY = baselineY;
        color.Scale = scale;
        return color;
    }
    if (auto picture = face.ColorPng(glyph)) {
        color.Png = std::make_shared<const std::vector<uint8_t>>(std::move(picture->Png));
        color.Left = penX + picture->Left * scale;
        // Top is measured upwards in font units while Y grows downwards, hence the subtraction. At
        // size 20 with 1000 units per em the scale is 0.02, so a Top of 800 puts the edge 16 above
        // the baseline.
        color.Top = baselineY - picture->Top * scale;
        color.Width = picture->Width * scale;
        color.Height = picture->Height * scale;
        return color;
    }
    return std::nullopt;
}

}  // namespace

// Returns clusters from left to right, each with its outline relative to its own left edge and the
// baseline; X holds the position in the line. SourceStart and SourceEnd lead back to the text,
// since visual order can differ from logical order.
std::vector<TextClusterOutline> TextRenderer::OutlineClusters(std::string_view text, std::string_view fontName,
                                                              TextFontStyle fontStyle, float size,
                                                              std::string_view features,
                                                              const std::string& variations) const {
    std::vector<TextClusterOutline> out;
    if (text.empty()) return out;
    TextFont font = fonts_.ResolveFont(fontName, static_cast<int32_t>(fontStyle), size);
    if (font.Face && !variations.empty()) {
        // Settings of axes the font lacks are passed over: a font that does
        // not vary is drawn as it is.
        std::string axes;
        // Splits the list at commas and keeps the pieces that parse and name an axis of the face.
        // For "wght=700,wdth=80" the pieces start at 0 and 9. The last one finds no comma, so the
        // end is clamped to 16 and the next start, 17, ends the loop.
        for (size_t at = 0; at < variations.size();) {
            const size_t comma = std::min(variations.find(',', at), variations.size());
            hb_variation_t v;
            if (hb_variation_from_string(variations.data() + at, static_cast<int>(comma - at), &v) &&
                font.Face->HasVariationAxis(v.tag))
                axes.append(axes.empty() ? "" : ",").append(variations, at, comma - at);
            at = comma + 1;
        }
        if (!axes.empty()) font.Face = font.Face->WithVariations(axes);
    }
    const std::u16string units = ToUtf16(text);
    // The length check comes before the count is narrowed to int32_t for shaping.
    CheckTextLength(units.size());
    const std::vector<RawLayoutCluster> clusters =
        ShapeParagraph(units, 0, static_cast<int32_t>(units.size()), [&](int32_t) {
            return ShapingStyle{font.Face, font.Size, std::string(features)};
        });
    std::vector<uint8_t> levels;
    levels.reserve(clusters.size());
    for (const RawLayoutCluster& c : clusters) levels.push_back(c.BidiLevel);
    float pen = 0;
    // Levels 0, 1, 1 give the order 0, 2, 1. With advances of 10, 6 and 8 in logical order,
    // cluster 2 lands at X = 10 and cluster 1 at X = 18.
    for (int32_t logical : VisualOrder(levels)) {
        const RawLayoutCluster& c = clusters[static_cast<size_t>(logical)];
        TextClusterOutline cluster;
        cluster.SourceStart = c.SourceStart;
        cluster.SourceEnd = c.SourceEnd;
        cluster.X = pen;
        cluster.Advance = c.Advance;
        cluster.RightToLeft = c.RightToLeft();
        GlyphOutlineCollector collector(cluster.Outline);
        float x = 0;
        const bool colored = c.Face->HasColorGlyphs();
        for (const ShapedGlyph& g : c.Glyphs) {
            // The figure count before and after drawing gives a half-open range of the plain
            // figures belonging to this glyph. It is stored with the colour form, and is empty if
            // the glyph has no contours.
            const size_t start = cluster.Outline.size();
            DrawGlyph(*c.Face, g.Id, c.Size, x + g.XOffset, -g.YOffset, collector);
            if (colored)
                if (auto color = ColorGlyphOf(*c.Face, g.Id, c.Size, x + g.XOffset, -g.YOffset)) {
                    color->FigureStart = start;
                    color->FigureEnd = cluster.Outline.size();
                    cluster.ColorGlyphs.push_back(std::move(*color));
                }
            // Offsets displace only the glyph itself; the advance alone moves the next one.
            x += g.XAdvance;
        }
        pen += c.Advance;
        out.push_back(std::move(cluster));
    }
    return out;
}

namespace {

// The typographic ascender and descender of the OS/2 table share one em
// between them; without the table the ascent and descent do.
float EmBoxTop(const FontFace& face, float size, float ascent, float descent) {
    hb_blob_t* blob = hb_face_reference_table(hb_font_get_face(face.Font()), HB_TAG('O', 'S', '/', '2'));
    unsigned length = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &length));
    float up = ascent, down = descent;
    // Both values are big-endian signed 16-bit numbers, and the second ends at byte 71, so a
    // shorter table is not read.
    if (bytes && length >= 72) {
        const auto at = [&](size_t i) { return static_cast<int16_t>((bytes[i] << 8) | bytes[i + 1]); };
        up = at(68);
        down = -static_cast<float>(at(70));
    }
    // The bytes belong to the blob, so the reference is released only after the last read.
    hb_blob_destroy(blob);
    return up > 0 && down >= 0 ? size * up / (up + down) : size;
}

}  // namespace

TextDecorationMetrics TextRenderer::DecorationMetrics(std::string_view fontName, TextFontStyle fontStyle,
                                                      float size) const {
    const TextFont font = fonts_.ResolveFont(fontName, static_cast<int32_t>(fontStyle), size);
    const float k = font.Size / static_cast<float>(font.Face->UnitsPerEm());
    // Reads a metric in font units and scales it to the size; the fallback is already scaled and
    // is used as it is.
    const auto metric = [&](hb_ot_metrics_tag_t tag, float fallback) {
        hb_position_t v = 0;
        return hb_ot_metrics_get_position(font.Face->Font(), tag, &v) ? static_cast<float>(v) * k : fallback;
    };
    TextDecorationMetrics m;
    m.Ascent = static_cast<float>(font.Face->Ascender()) * k;
    m.Descent = -metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, 0);
    m.XHeight = metric(HB_OT_METRICS_TAG_X_HEIGHT, font.Size / 2);
    m.SuperscriptRise = metric(HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_OFFSET, font.Size / 3);
    m.SubscriptDrop = metric(HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_OFFSET, font.Size / 5);
    m.UnderlineThickness = metric(HB_OT_METRICS_TAG_UNDERLINE_SIZE, font.Size / 14);
    // Font offsets grow upwards and these results downwards, so the sign flips, for the fallback
    // too: size 20 without the metric gives +2, below the baseline. The strikeout fallback gives
    // -6, above it.
    m.UnderlineMiddle = -metric(HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -font.Size / 10);
    m.StrikeoutThickness = metric(HB_OT_METRICS_TAG_STRIKEOUT_SIZE, font.Size / 14);
    m.StrikeoutMiddle = -metric(HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, font.Size * 0.3f);
    // A font can supply a metric that is zero or negative, in which case the fallback above was
    // not used. These checks put the same default in its place.
    if (!(m.UnderlineThickness > 0)) m.UnderlineThickness = font.Size / 14;
    if (!(m.StrikeoutThickness > 0)) m.StrikeoutThickness = font.Size / 14;
    m.EmBoxTop = EmBoxTop(*font.Face, font.Size, m.Ascent, m.Descent);
    if (!(m.XHeight > 0)) m.XHeight = font.Size / 2;
    if (!(m.SuperscriptRise > 0)) m.SuperscriptRise = font.Size / 3;
    if (!(m.SubscriptDrop > 0)) m.SubscriptDrop = font.Size / 5;
    return m;
}

GlyphOutline TextRenderer::BuildRunOutline(std::string_view text, std::string_view fontName, TextFontStyle fontStyle,
                                           float size, float tracking) const {
    TextRunOutline run = OutlineRun(text, fontName, fontStyle, size, tracking);
    for (auto& figure : run.Outline)
        for (PointF& p : figure) p.Y += run.Ascent;
    // A member of a local is not moved implicitly on return, so without std::move the figures
    // would be copied.
    return std::move(run.Outline);
}

// Gives the left end of the baseline within the raster. On the simple path the ink's left and top
// edges land at 4: ink.Left = -1.5 gives X = 5.5, and ink.Top = 3 with an ascent of 16 gives Y =
// 17. Otherwise the inset for the data applies on both axes.
PointF TextRenderer::MeasureRunOrigin(const TextData& data) const {
    const TextFont font = fonts_.ResolveFont(data.Font, static_cast<int32_t>(data.FontStyle), data.Size);
    const float ascent =
        static_cast<float>(font.Face->Ascender()) * font.Size / static_cast<float>(font.Face->UnitsPerEm());
    if (UsesSimpleRasterPath(data)) {
        const LineGlyphs line = ShapeLine(ToUtf16(data.Text), font);
        const InkBounds ink = MeasureInk([&](GlyphSink& sink) {
            for (const TextPlacedGlyph& g : line.Glyphs) DrawGlyphInk(*g.Face, g.GlyphId, g.Size, g.X, g.Y, sink);
        });
        return {4 - ink.Left, 4 - ink.Top + ascent};
    }
    const float pad = GetRasterInset(data);
    return {pad, pad + ascent};
}

}  // namespace zamo::text

/*
 * Turns text into RGBA pixels and puts them on text layers. RasterizeTextData picks the route:
 * plain one-line text goes to RasterizeText, which shapes, measures and fills it in one piece,
 * while other text is laid out first and then stroked and filled cluster by cluster. Both routes
 * draw on a local canvas and end in FinishRotation, which gives the final pixels and the point
 * where the text's anchor falls. CreateTextLayer and RefreshTextLayer render before they touch a
 * layer, then ApplyRaster stores the pixels and works out the layer's offset from that point.
 */
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "text/TextCanvas.h"
#include "text/TextRasterOps.h"
#include "text/TextRenderer.h"
#include "text/TextShaping.h"
#include "text/TextWarpShape.h"

namespace zamo::text {

namespace {

// Compared with the absolute angle, in the unit of TextData's Angle; at or below it the pixels are
// passed on without resampling.
constexpr float RotationThreshold = 0.01f;

// Feeds ink measurement at offset zero and stroke outlines at a cluster's final offset, so both
// work from the same glyph positions.
void SendGlyphs(std::span<const TextPlacedGlyph> glyphs, float dx, float dy, GlyphSink& sink) {
    for (const TextPlacedGlyph& g : glyphs) DrawGlyphInk(*g.Face, g.GlyphId, g.Size, g.X + dx, g.Y + dy, sink);
}

// Fills the glyphs in the colour; colour glyphs (emoji) paint their layers
// over the plain ones, each layer's alpha scaled by the text's.
void FillGlyphs(TextCanvas& canvas, std::span<const TextPlacedGlyph> glyphs, float dx, float dy, const Rgba& color) {
    // Holds pointers into the glyph span, which must stay alive and unmoved until the second loop
    // has painted them.
    std::vector<std::pair<const TextPlacedGlyph*, std::vector<FontFace::ColorLayer>>> colored;
    for (const TextPlacedGlyph& g : glyphs) {
        std::vector<FontFace::ColorLayer> layers = g.Face->ColorLayers(g.GlyphId);
        if (layers.empty())
            canvas.FillGlyph(*g.Face, g.GlyphId, g.Size, g.X + dx, g.Y + dy, color);
        else
            colored.emplace_back(&g, std::move(layers));
    }
    for (const auto& entry : colored) {
        const TextPlacedGlyph* g = entry.first;
        for (const FontFace::ColorLayer& layer : entry.second) {
            Rgba paint = layer.Color.value_or(color);
            // Only a layer with its own colour is scaled, because the fallback colour already
            // carries the text's alpha. Adding 127 rounds to nearest: a layer alpha of 128 under a
            // text alpha of 128 gives 16511 / 255 = 64, and a text alpha of 255 leaves the layer's
            // alpha unchanged.
            if (layer.Color) paint[3] = static_cast<uint8_t>((paint[3] * color[3] + 127) / 255);
            canvas.Fill([&](GlyphSink& sink) { DrawGlyph(*g->Face, layer.Glyph, g->Size, g->X + dx, g->Y + dy, sink); },
                        paint);
        }
    }
}

struct Finished {
    std::vector<uint8_t> Pixels;
    int32_t Width, Height;
    PointF Origin;
};

// Rotates the raster when the angle is large enough and carries the anchor
// point with it; unrotated, the origin is unrotatedOrigin.
Finished FinishRotation(TextCanvas& canvas, float angle, PointF anchor, PointF unrotatedOrigin) {
    const int32_t w = canvas.Width(), h = canvas.Height();
    std::vector<uint8_t> pixels = canvas.TakePixels();
    // Written as a negated comparison so that a NaN angle also takes the unrotated way out.
    if (!(std::fabs(angle) > RotationThreshold)) return {std::move(pixels), w, h, unrotatedOrigin};
    TextRaster rotated = TextRasterOps::RotateRgba(pixels, w, h, angle);
    const PointF origin = TextRasterOps::RotatedOrigin(w, h, rotated.Width, rotated.Height, anchor.X, anchor.Y, angle);
    return {std::move(rotated.Pixels), rotated.Width, rotated.Height, origin};
}

// Saturates instead of casting directly, since converting a float outside the int32 range to an
// integer is undefined in C++.
int32_t CeilToInt(float v) { return SaturateToInt32(std::ceil(static_cast<double>(v))); }

}  // namespace

// The result is a whole number of pixels. With a layer stroke of 2.5, a run stroke of 3.2 and no
// warp displacement it is 4 + 4 = 8. RasterizeTextData subtracts the 4 again to find the anchor,
// so the two must change together.
float TextRenderer::GetRasterInset(const TextData& data) {
    // A NaN width leaves the margin as it was.
    float m = data.StrokeWidth > 0 ? data.StrokeWidth : 0.0f;
    for (const TextStyleRun& run : data.StyleRuns)
        if (run.StrokeWidth > m) m = run.StrokeWidth;
    // Warped glyphs move by up to the warp's displacement; the margin holds
    // them so that no warp cuts glyphs off at the raster's edge.
    const float warp = TextWarpShape::MaxDisplacement(data.Warp.Kind, data.Warp.Bend, AtLeastOne(data.Size) * 1.2f);
    return std::ceil(m) + 4 + std::ceil(warp);
}

// Each condition rules out something RasterizeText has no parameter for or would draw as a single
// line. A NaN stroke width fails its test and so takes the full layout path.
bool TextRenderer::UsesSimpleRasterPath(const TextData& data) {
    return data.LayoutKind == TextLayoutKind::Point && data.Orientation == TextOrientation::Horizontal &&
           data.Text.find_first_of("\r\n") == std::string::npos && data.StyleRuns.empty() &&
           data.ParagraphRuns.empty() && data.Leading == 0 && data.Tracking == 0 && data.StrokeWidth <= 0 &&
           data.Warp.Kind.empty();
}

namespace {

// One line of text shaped and measured: its ink and the unrotated raster
// that holds it with a 4-pixel margin.
struct SimpleLine {
    LineGlyphs Line;
    InkBounds Ink;
    float LayoutWidth = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

SimpleLine ShapeSimpleLine(const TextRenderer& renderer, std::string_view text, std::string_view fontName, float size,
                           TextFontStyle fontStyle) {
    const TextFont font = renderer.Fonts().ResolveFont(fontName, static_cast<int32_t>(fontStyle), size);
    SimpleLine simple{ShapeLine(ToUtf16(text), font), {}, 0, 0, 0};
    // Measured with the pen at (0, 0), so Left and Top can be subtracted later to move the ink to
    // the margin.
    simple.Ink = MeasureInk([&](GlyphSink& sink) { SendGlyphs(simple.Line.Glyphs, 0, 0, sink); });
    // Takes the larger of ink and advance, so trailing spaces and overhanging glyphs both count.
    // Ink 30.2 wide with an advance of 32.5 gives a layout width of 32.5 and a raster width of 33
    // + 8 = 41.
    simple.LayoutWidth = std::max(simple.Ink.Width, simple.Line.Advance);
    simple.Width = std::max(1, CeilToInt(simple.LayoutWidth) + 8);
    simple.Height = std::max(1, CeilToInt(simple.Ink.Height) + 8);
    return simple;
}

}  // namespace

TextRasterResult TextRenderer::RasterizeText(std::string_view text, std::string_view fontName, const Rgba& color,
                                             TextAlignment, float size, float angle, bool antialias,
                                             TextFontStyle fontStyle) const {
    if (text.empty()) return {};
    const SimpleLine simple = ShapeSimpleLine(*this, text, fontName, size, fontStyle);
    TextRasterResult result;
    result.LayoutWidth = simple.LayoutWidth;
    result.LayoutHeight = simple.Ink.Height;
    TextCanvas canvas(simple.Width, simple.Height, antialias);
    // One placement for every alignment: a single line fills its own tight
    // raster, so alignment has nothing to move.
    const PointF pen{4 - simple.Ink.Left, 4 - simple.Ink.Top};
    // Subtracting the ink's Left and Top puts its top left corner at (4, 4), whatever bearing the
    // first glyph has.
    FillGlyphs(canvas, simple.Line.Glyphs, pen.X, pen.Y, color);
    // The anchor is the raster's corner whether or not the text turns, so
    // crossing the rotation threshold does not make the text jump.
    Finished done = FinishRotation(canvas, angle, {0, 0}, {0, 0});
    result.Pixels = std::move(done.Pixels);
    result.Width = done.Width;
    result.Height = done.Height;
    result.OriginX = done.Origin.X;
    result.OriginY = done.Origin.Y;
    return result;
}

std::pair<int32_t, int32_t> TextRenderer::MeasureText(std::string_view text, std::string_view fontName, float size,
                                                      TextFontStyle fontStyle) const {
    if (text.empty()) return {0, 0};
    // Uses the same shaping and sizing step as RasterizeText, which keeps the measured size equal
    // to that of the unrotated raster.
    const SimpleLine simple = ShapeSimpleLine(*this, text, fontName, size, fontStyle);
    return {simple.Width, simple.Height};
}

TextRasterResult TextRenderer::RasterizeTextData(const TextData& data, bool antialias) const {
    if (data.Text.empty()) return {};
    // Fallback is settled before the path is chosen, because RasterizeText leaves the flag at
    // false and the simple path has to set it afterwards. Blank run fonts are passed over and do
    // not count as missing.
    const TextFontResolution resolution = fonts_.ResolveFontFamily(data.Font);
    bool fallback = resolution.FallbackUsed;
    if (!fallback)
        for (const TextStyleRun& run : data.StyleRuns)
            if (!IsNullOrWhiteSpace(run.Font) && !fonts_.FindFamily(run.Font)) fallback = true;

    if (UsesSimpleRasterPath(data)) {
        TextRasterResult result = RasterizeText(data.Text, data.Font, data.Color, data.Alignment, data.Size, data.Angle,
                                                antialias, data.FontStyle);
        result.FontFallbackUsed = fallback;
        return result;
    }

    const TextLayoutResult layout = Layout(data);
    FontRegistry::GlyphStyles styles(fonts_, data, fonts_.LayerFamily(data));
    // Must equal the amplitude GetRasterInset uses, or displaced glyphs could outgrow the margin.
    const float amplitude = AtLeastOne(data.Size) * 1.2f;
    const float pad = GetRasterInset(data);
    // The anchor lies 4 pixels up and left of layout space. With a stroke of 3 and no warp, pad is
    // 7, layout starts at (7, 7) and the anchor is (3, 3). This matches the simple path, with its
    // ink at 4 and anchor at 0.
    const float strokeMargin = pad - 4;
    const int32_t w = std::max(1, CeilToInt(layout.Width) + 2 * static_cast<int32_t>(pad));
    const int32_t h = std::max(1, CeilToInt(layout.Height) + 2 * static_cast<int32_t>(pad));
    TextCanvas canvas(w, h, antialias);
    const bool warped = TextWarpShape::MaxDisplacement(data.Warp.Kind, data.Warp.Bend, amplitude) > 0;
    for (const TextLayoutLine& line : *layout.Lines) {
        const std::vector<TextPlacedGlyph>& glyphs = *line.Glyphs;
        // Takes neighbouring glyphs of one cluster together, so a base and its marks share one
        // style and one warp offset, and all their strokes lie beneath all their fills.
        for (size_t g = 0; g < glyphs.size();) {
            size_t next = g;
            while (next < glyphs.size() && glyphs[next].Cluster == glyphs[g].Cluster) ++next;
            const TextLayoutCluster& cluster = (*line.Clusters)[static_cast<size_t>(glyphs[g].Cluster)];
            const TextGlyphStyle& style = styles.At(cluster.SourceStart);
            // Places the cluster's centre as a fraction of the layout width: X 40 with advance 20
            // in a width of 200 gives 0.25. The zero tests avoid a division by zero for a layout
            // without extent.
            const float u = layout.Width > 0 ? (cluster.X + cluster.Advance / 2) / layout.Width : 0.0f;
            const float v = layout.Height > 0 ? cluster.Y / layout.Height : 0.0f;
            // One offset is taken for the whole cluster, so a warp moves glyphs without bending
            // their outlines.
            const PointF warp =
                warped ? TextWarpShape::Evaluate(data.Warp.Kind, u, v, data.Warp.Bend, amplitude) : PointF{0, 0};
            const float dx = pad + warp.X, dy = pad + style.BaselineShift + warp.Y;
            const std::span<const TextPlacedGlyph> clusterGlyphs(glyphs.data() + g, next - g);
            auto build = [&](GlyphSink& sink) { SendGlyphs(clusterGlyphs, dx, dy, sink); };
            // The stroke goes first and at double width, since the fill painted next covers the
            // part inside the glyph. The floor keeps thin strokes visible: a width of 0.2 would
            // give 0.4 and is drawn at 0.75.
            if (style.StrokeWidth > 0) canvas.Stroke(build, style.StrokeColor, std::max(0.75f, 2 * style.StrokeWidth));
            FillGlyphs(canvas, clusterGlyphs, dx, dy, style.Color);
            g = next;
        }
    }
    Finished done = FinishRotation(canvas, data.Angle, {strokeMargin, strokeMargin}, {strokeMargin, strokeMargin});
    TextRasterResult result;
    result.Pixels = std::move(done.Pixels);
    result.Width = done.Width;
    result.Height = done.Height;
    result.OriginX = done.Origin.X;
    result.OriginY = done.Origin.Y;
    result.LayoutWidth = layout.Width;
    result.LayoutHeight = layout.Height;
    result.FontFallbackUsed = fallback;
    return result;
}

namespace {

// Puts a raster on a text layer and records the layout results on its data.
void ApplyRaster(Layer& layer, TextRasterResult raster, const TextRenderer& renderer) {
    // Throws std::bad_variant_access for a layer without TextData, so callers establish the type
    // first.
    TextData& data = std::get<TextData>(layer.Data);
    // Empty text yields a raster of 0 by 0 without pixels; the layer then becomes a single pixel
    // of four zero bytes, so its size and its buffer still agree.
    layer.Width = static_cast<uint32_t>(std::max(1, raster.Width));
    layer.Height = static_cast<uint32_t>(std::max(1, raster.Height));
    layer.Pixels = raster.Pixels.empty() ? std::vector<uint8_t>(4, 0) : std::move(raster.Pixels);
    // Places the layer so that the raster's origin lands on the text's anchor: X 100 with OriginX
    // 3 gives an offset of 97.
    data.OffsetX = data.X - raster.OriginX;
    data.OffsetY = data.Y - raster.OriginY;
    data.UnrotatedW = raster.LayoutWidth;
    data.UnrotatedH = raster.LayoutHeight;
    data.FontFallbackUsed = raster.FontFallbackUsed;
    renderer.NoteMissingFont(layer);
}

}  // namespace

// Looks only at the layer's own font; a missing font named by a style run sets FontFallbackUsed
// but adds no note. Nothing is noted while the registry has no families.
void TextRenderer::NoteMissingFont(Layer& layer) const {
    const auto* data = std::get_if<TextData>(&layer.Data);
    if (!data || data->Text.empty() || IsNullOrWhiteSpace(data->Font) || !fonts_.HasFamilies()) return;
    const TextFontResolution resolution = fonts_.ResolveFontFamily(data->Font);
    if (!resolution.FallbackUsed) return;
    const std::string note =
        "Font '" + data->Font + "' is not available; '" + resolution.ResolvedName + "' is used instead.";
    if (!layer.ImportNotes) layer.ImportNotes.emplace();
    if (std::find(layer.ImportNotes->begin(), layer.ImportNotes->end(), note) == layer.ImportNotes->end())
        layer.ImportNotes->push_back(note);
}

std::shared_ptr<Layer> TextRenderer::CreateTextLayer(const TextData& data) const {
    TextRasterResult raster = RasterizeTextData(data, true);
    std::shared_ptr<Layer> layer = Layer::NewText("Text Layer", static_cast<uint32_t>(std::max(1, raster.Width)),
                                                  static_cast<uint32_t>(std::max(1, raster.Height)));
    // The data has to be in place before ApplyRaster, which writes the offsets and layout size
    // into the layer's copy.
    layer->Data = data;
    ApplyRaster(*layer, std::move(raster), *this);
    layer->MarkContentChanged();
    return layer;
}

void TextRenderer::RefreshTextLayer(Layer& layer) const {
    TextData* data = std::get_if<TextData>(&layer.Data);
    if (!data) throw InvalidOperationError("Not a text layer");
    TextRasterResult raster = RasterizeTextData(*data, true);
    ApplyRaster(layer, std::move(raster), *this);
    layer.MarkContentChanged();
    // Effects cached from the former pixels would no longer match the new ones.
    layer.EffectCache.Invalidate();
}

TextRaster TextRenderer::RasterizeTextDataAtScale(const TextData& data, bool antialias, float scale) const {
    if (!std::isfinite(scale) || scale <= 0)
        throw ArgumentOutOfRangeError("scale", scale, "Display scale must be finite and positive.");
    // Scaling works on a copy, so the caller's text keeps its measures. The anchor and layout size
    // are dropped from the result.
    TextData scaled = data;
    scaled.ScaleMeasures(scale);
    TextRasterResult raster = RasterizeTextData(scaled, antialias);
    return {std::move(raster.Pixels), raster.Width, raster.Height};
}

}  // namespace zamo::text

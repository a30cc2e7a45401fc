#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Unicode.h"
#include "document/Layer.h"
#include "document/Point2.h"
#include "document/TextData.h"
#include "text/FontFace.h"
#include "text/FontRegistry.h"
#include "text/TextCaretOps.h"
#include "text/TextLayoutCache.h"
#include "text/TextLayoutRecords.h"
#include "text/TextRasterOps.h"

namespace zamo::text {

// Straight-alpha RGBA pixels of a text and where its anchor falls on them.
struct TextRasterResult {
    std::vector<uint8_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    // The raster point onto which the TextData anchor (X, Y) falls.
    float OriginX = 0;
    float OriginY = 0;
    // The unrotated extent of the text.
    float LayoutWidth = 0;
    float LayoutHeight = 0;
    // The layer font, or a font a style run names, was not available and a
    // fallback was used.
    bool FontFallbackUsed = false;
};

// Closed polygons (flattened glyph outlines); each figure repeats its first
// point at the end and has at least 4 points.
using GlyphOutline = std::vector<std::vector<PointF>>;

// One grapheme cluster of a shaped line: its source (UTF-16 indices), the
// pen position and advance it was shaped with, and its glyphs with the pen
// at (0, 0) on the baseline. The other graphemes of a ligature have no
// glyphs but a share of its advance.
struct TextClusterOutline {
    int32_t SourceStart = 0, SourceEnd = 0;
    float X = 0;
    float Advance = 0;
    bool RightToLeft = false;
    GlyphOutline Outline;

    // A glyph the font draws in colour, in one of its forms: layers of
    // outlines (COLR), a picture (sbix, CBDT) or an SVG document. Its plain
    // figures in Outline are [FigureStart, FigureEnd), for painters that
    // draw the colour form instead.
    struct ColorGlyph {
        size_t FigureStart = 0, FigureEnd = 0;
        struct Layer {
            GlyphOutline Outline;
            // None: the text's own colour.
            std::optional<std::array<uint8_t, 4>> Color;
        };
        std::vector<Layer> Layers;
        // The PNG bytes and the box they fill, in pixels from the
        // cluster's pen (y down).
        std::shared_ptr<const std::vector<uint8_t>> Png;
        float Left = 0, Top = 0, Width = 0, Height = 0;
        // The document holding the glyph "glyph<Glyph>", drawn at Scale
        // pixels per font unit with the font's origin at (OriginX, 0).
        std::shared_ptr<const std::string> Svg;
        uint32_t Glyph = 0;
        float OriginX = 0, OriginY = 0, Scale = 1;
    };
    std::vector<ColorGlyph> ColorGlyphs;
};

// Where a font draws its decoration lines, in pixels at one size: offsets
// from the baseline to the middle of each line, downwards positive. The
// ascent, descent and x-height are distances from the baseline (positive),
// which also place the other baselines.
struct TextDecorationMetrics {
    float UnderlineMiddle = 0, UnderlineThickness = 0;
    float StrikeoutMiddle = 0, StrikeoutThickness = 0;
    float Ascent = 0, Descent = 0, XHeight = 0;
    // How far superscripts rise and subscripts drop.
    float SuperscriptRise = 0, SubscriptDrop = 0;
    // The top of the one-em box that upright ideographs stand in, above the
    // baseline: the typographic ascender's share of the typographic height.
    float EmBoxTop = 0;
};

// A shaped single line as glyph outlines, the pen starting at (0, 0) on the
// baseline (y grows downwards).
struct TextRunOutline {
    GlyphOutline Outline;
    // How far the pen moves: the shaped advances plus the tracking after
    // every grapheme cluster.
    float Advance = 0;
    // The face's ascender at this size.
    float Ascent = 0;
};

// The one door to text: its font registry (Fonts), text layout with shaping
// (HarfBuzz), bidirectional runs and line breaks (ICU), rasterisation of
// text layers, and glyph outlines. Caret and selection geometry over a
// finished layout is TextCaretOps.
//
// Font sizes are pixels. Nothing but loading a font into Fonts() changes the
// renderer; every other operation may run on several threads at once.
class TextRenderer {
public:
    // Families the renderer starts with.
    enum class FontSet { Installed, None };

    // Longer texts are refused (ZamoException), so that text from a file
    // lays out in bounded time.
    static constexpr size_t MaxTextLength = 200000;
    // Rasters are refused beyond this many pixels a side or bytes in all.
    static constexpr int32_t MaxRasterSide = 32767;
    static constexpr uint64_t MaxRasterBytes = uint64_t{1} << 30;

    explicit TextRenderer(FontSet fonts = FontSet::Installed) : fonts_(fonts == FontSet::Installed) {}

    // The fonts text is drawn in, and how a text's fonts resolve.
    FontRegistry& Fonts() { return fonts_; }
    const FontRegistry& Fonts() const { return fonts_; }

    // The margin between a text raster's edge and layout space: 4 pixels,
    // the widest stroke and the reach of the warp.
    static float GetRasterInset(const TextData& data);

    // ---- Layout ----

    TextLayoutResult Layout(const TextData& data) const;

    // ---- Rasterisation ----

    TextRasterResult RasterizeTextData(const TextData& data, bool antialias) const;
    static bool UsesSimpleRasterPath(const TextData& data);
    // The single-line path: the whole string shaped and filled once.
    TextRasterResult RasterizeText(std::string_view text, std::string_view fontName, const Rgba& color,
                                   TextAlignment alignment, float size, float angle, bool antialias,
                                   TextFontStyle fontStyle) const;
    // The width and height of RasterizeText's raster for the same text at
    // angle 0, without drawing it.
    std::pair<int32_t, int32_t> MeasureText(std::string_view text, std::string_view fontName, float size,
                                            TextFontStyle fontStyle) const;
    // A new "Text Layer" holding the raster and its own copy of data; no id.
    std::shared_ptr<Layer> CreateTextLayer(const TextData& data) const;
    // Re-renders a text layer from its TextData; InvalidOperationError "Not
    // a text layer" otherwise. The layer changes only once rendering worked.
    void RefreshTextLayer(Layer& layer) const;
    // Adds a note to a text layer whose font is not available (once).
    void NoteMissingFont(Layer& layer) const;
    // data with its sizes scaled; ArgumentOutOfRangeError ("scale") for a
    // scale that is not finite and positive.
    TextRaster RasterizeTextDataAtScale(const TextData& data, bool antialias, float scale) const;

    // ---- Glyph outlines and run measurement ----

    // The run's outlines with the top of the ascender at y = 0.
    GlyphOutline BuildRunOutline(std::string_view text, std::string_view fontName, TextFontStyle fontStyle, float size,
                                 float tracking) const;
    TextRunOutline OutlineRun(std::string_view text, std::string_view fontName, TextFontStyle fontStyle, float size,
                              float tracking) const;
    // The grapheme clusters of a single shaped line in visual order, each
    // with its own outline, so that callers can place them one by one;
    // features as ShapingStyle takes them, variations as
    // FontFace::WithVariations does, those of axes the font lacks passed
    // over (a later setting of an axis wins over an earlier one).
    std::vector<TextClusterOutline> OutlineClusters(std::string_view text, std::string_view fontName,
                                                    TextFontStyle fontStyle, float size, std::string_view features = {},
                                                    const std::string& variations = {}) const;
    // The font's underline, strikeout, ascender, descender, x-height and
    // script offsets at the size; a font that gives none (or zero) has an underline
    // and strikeout of a fourteenth of the size at a tenth below and three
    // tenths above the baseline, an x-height of half the size, and scripts
    // a third of the size up and a fifth down.
    TextDecorationMetrics DecorationMetrics(std::string_view fontName, TextFontStyle fontStyle, float size) const;
    // Where the start of the first baseline lies in the unrotated raster of
    // RasterizeTextData.
    PointF MeasureRunOrigin(const TextData& data) const;

private:
    FontRegistry fonts_;
    // Recent layouts, so that an edited text lays out again only around the
    // edit.
    TextLayoutCacheSlot layouts_;
};

}  // namespace zamo::text

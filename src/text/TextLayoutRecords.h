#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Numerics.h"

// What text layout and hit-testing hand between the text renderer, its
// rasteriser and the engine. Layout space: origin at the top-left corner of
// the text block, x to the right, y downwards, in pixels, before the raster
// inset and before the layer's rotation and placement. Source indices count
// UTF-16 code units of TextData::Text.
//
// The list members are shared immutable lists: records compare them by
// identity, so two separate layouts of the same text are never equal.

namespace zamo::text {

class FontFace;

// One text element (a grapheme cluster) placed on a line.
struct TextLayoutCluster {
    int32_t SourceStart = 0;
    int32_t SourceEnd = 0;
    // UTF-8 of the source between the two indices.
    std::string Text;
    // Top-left corner of the element's cell.
    float X = 0;
    float Y = 0;
    // After kerning and tracking; never negative.
    float Advance = 0;

    // Diagnostics: "TextLayoutCluster { Member = value, ... }" (lists by their size).
    std::string ToString() const;

    friend bool operator==(const TextLayoutCluster& a, const TextLayoutCluster& b) {
        return a.SourceStart == b.SourceStart && a.SourceEnd == b.SourceEnd && a.Text == b.Text &&
               NanEquals(a.X, b.X) && NanEquals(a.Y, b.Y) && NanEquals(a.Advance, b.Advance);
    }
};

// One possible caret position and the caret's box there: a thin vertical
// bar in horizontal text, a thin horizontal bar in vertical text.
struct TextCaretStop {
    int32_t SourceIndex = 0;
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    // Diagnostics: "TextCaretStop { Member = value, ... }" (lists by their size).
    std::string ToString() const;

    friend bool operator==(const TextCaretStop& a, const TextCaretStop& b) {
        return a.SourceIndex == b.SourceIndex && NanEquals(a.X, b.X) && NanEquals(a.Y, b.Y) &&
               NanEquals(a.Width, b.Width) && NanEquals(a.Height, b.Height);
    }
};

// One shaped glyph of a line, as the rasteriser draws it: the glyph of a
// face at a pixel size whose pen (baseline start) lies at (X, Y) in layout
// space.
struct TextPlacedGlyph {
    std::shared_ptr<const FontFace> Face;
    float Size = 1;
    uint32_t GlyphId = 0;
    // Index of the cluster in its line's Clusters that draws the glyph.
    int32_t Cluster = 0;
    float X = 0;
    float Y = 0;
};

struct TextLayoutLine {
    // For an empty line, the position of its empty paragraph (End = Start).
    int32_t SourceStart = 0;
    int32_t SourceEnd = 0;
    float X = 0;
    float Y = 0;
    // Horizontal text: the sum of the cluster advances; vertical: the column width.
    float Width = 0;
    // Horizontal text: the line height; vertical: the column length.
    float Height = 0;
    // In source order; empty for an empty line.
    std::shared_ptr<const std::vector<TextLayoutCluster>> Clusters;
    // One stop at SourceStart, then one after each cluster; never empty.
    std::shared_ptr<const std::vector<TextCaretStop>> CaretStops;
    // The shaped glyphs of the line's clusters, in layout space (not part of
    // the record's value).
    std::shared_ptr<const std::vector<TextPlacedGlyph>> Glyphs;

    // Diagnostics: "TextLayoutLine { Member = value, ... }" (lists by their size).
    std::string ToString() const;

    friend bool operator==(const TextLayoutLine& a, const TextLayoutLine& b) {
        return a.SourceStart == b.SourceStart && a.SourceEnd == b.SourceEnd && NanEquals(a.X, b.X) &&
               NanEquals(a.Y, b.Y) && NanEquals(a.Width, b.Width) && NanEquals(a.Height, b.Height) &&
               a.Clusters == b.Clusters && a.CaretStops == b.CaretStops;
    }
};

struct TextLayoutResult {
    float Width = 0;
    // Paragraph text with a positive BoxHeight: the BoxHeight.
    float Height = 0;
    // Paragraph text that needs more height than its BoxHeight.
    bool HasOverflow = false;
    // Visual lines (columns in vertical text); never empty.
    std::shared_ptr<const std::vector<TextLayoutLine>> Lines;

    // The SourceIndex of every caret stop, without duplicates, ascending; a
    // new array on each call.
    std::vector<int32_t> CaretIndices() const;

    // Diagnostics: "TextLayoutResult { Member = value, ... }" (lists by their size).
    std::string ToString() const;

    friend bool operator==(const TextLayoutResult& a, const TextLayoutResult& b) {
        return NanEquals(a.Width, b.Width) && NanEquals(a.Height, b.Height) && a.HasOverflow == b.HasOverflow &&
               a.Lines == b.Lines;
    }
};

// One highlighted rectangle of a selection, in layout space.
struct TextSelectionRect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    // Diagnostics: "TextSelectionRect { Member = value, ... }" (lists by their size).
    std::string ToString() const;

    friend bool operator==(const TextSelectionRect& a, const TextSelectionRect& b) {
        return NanEquals(a.X, b.X) && NanEquals(a.Y, b.Y) && NanEquals(a.Width, b.Width) &&
               NanEquals(a.Height, b.Height);
    }
};

// Caret and selection geometry over a layout (TextCaretOps).
struct VisualCaretMove {
    int32_t Index = 0;
    float Axis = 0;
};

struct VisualLineRange {
    int32_t Start = 0;
    int32_t End = 0;
};

struct CaretBox {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

// The answer of font resolution.
struct TextFontResolution {
    // The name asked for (a null request is empty).
    std::string RequestedName;
    // The family name in use, in the family table's form.
    std::string ResolvedName;
    bool FallbackUsed = false;

    // Diagnostics: "TextFontResolution { Member = value, ... }" (lists by their size).
    std::string ToString() const;

    friend bool operator==(const TextFontResolution&, const TextFontResolution&) = default;
};

}  // namespace zamo::text

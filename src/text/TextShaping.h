#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/FontFace.h"
#include "text/TextLayoutRecords.h"

// The internal steps of layout: a paragraph cut into grapheme clusters,
// itemised into runs of one font, size, bidirectional level and script, and
// shaped by HarfBuzz in the context of the whole paragraph.

namespace zamo::text {

struct ShapedGlyph {
    uint32_t Id = 0;
    // Pixels; y offsets up, as HarfBuzz gives them.
    float XAdvance = 0;
    float XOffset = 0;
    float YOffset = 0;
};

// The glyphs of one shaped cluster, in order. Most clusters have one glyph,
// which is held in place: a paragraph's clusters then cost no allocation
// each.
class ClusterGlyphs {
public:
    void push_back(const ShapedGlyph& glyph) {
        if (size_ == 0) {
            one_ = glyph;
        } else {
            if (size_ == 1) more_.push_back(one_);
            more_.push_back(glyph);
        }
        ++size_;
    }
    template <typename It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }
    void clear() {
        size_ = 0;
        more_.clear();
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    const ShapedGlyph* begin() const { return size_ <= 1 ? &one_ : more_.data(); }
    const ShapedGlyph* end() const { return begin() + size_; }

private:
    ShapedGlyph one_{};
    size_t size_ = 0;
    std::vector<ShapedGlyph> more_;
};

// One grapheme cluster of a paragraph, measured.
struct RawLayoutCluster {
    int32_t SourceStart = 0;
    int32_t SourceEnd = 0;
    // Pixels; a shaped cluster (a ligature) covering several graphemes
    // shares its advance equally among them.
    float Advance = 0;
    uint8_t BidiLevel = 0;
    std::shared_ptr<const FontFace> Face;
    float Size = 1;
    std::string Features;
    // The glyphs of the shaped cluster this grapheme begins, in visual
    // order; empty on the other graphemes of that shaped cluster.
    ClusterGlyphs Glyphs;
    // The script of the grapheme (HarfBuzz's tag; 0 for common).
    uint32_t Script = 0;
    // How many graphemes the shaped cluster covers (on its first grapheme).
    int32_t GroupSize = 1;
    // The grapheme begins a shaped cluster that HarfBuzz does not mark unsafe
    // to break at: the text may be cut before it and shaped in two parts with
    // the same glyphs.
    bool SafeToBreak = false;

    bool RightToLeft() const { return (BidiLevel & 1) != 0; }
};

// Font sizes below 1 are raised to 1; so is a NaN size from a file.
inline float AtLeastOne(float size) { return size >= 1 ? size : 1.0f; }

// ZamoException for a text longer than the renderer lays out.
void CheckTextLength(size_t utf16Length);

// A font and size per code unit of the paragraph, as style resolution gives
// them.
struct ShapingStyle {
    std::shared_ptr<const FontFace> Face;
    float Size = 1;
    // OpenType features turned on or off, as HarfBuzz writes them, separated
    // by commas ("smcp,-kern"); empty for the font's defaults.
    std::string Features = {};
};

// Cuts text[start, end) into grapheme clusters and shapes it; style(i) gives
// the style at source index i.
template <typename StyleAt>
std::vector<RawLayoutCluster> ShapeParagraph(std::u16string_view text, int32_t start, int32_t end, StyleAt&& style);

// The same with the styles given per grapheme start (the non-template core).
std::vector<RawLayoutCluster> ShapeGraphemes(std::u16string_view text, int32_t start, int32_t end,
                                             const std::vector<int32_t>& graphemeStarts,
                                             const std::vector<ShapingStyle>& styles);

// The same for the graphemes of text[start, end) shaped as part of the
// paragraph text[contextStart, contextEnd) (its context and bidi levels);
// script, when not common, is the script the first run starts in (that of
// the paragraph's run the range lies in).
std::vector<RawLayoutCluster> ShapeGraphemesInContext(std::u16string_view text, int32_t contextStart,
                                                      int32_t contextEnd, int32_t start, int32_t end,
                                                      const std::vector<int32_t>& graphemeStarts,
                                                      const std::vector<ShapingStyle>& styles, uint32_t script = 0);

// The script (HarfBuzz's tag) of a grapheme: that of its first code point
// with a real script; 0 (common) when none has.
uint32_t GraphemeScriptTag(std::u16string_view text, int32_t from, int32_t to);

// Whether the text holds a character that needs the bidi pass.
bool HasRightToLeft(std::u16string_view text);

// The grapheme boundaries of text[start, end), as source indices, start
// first and end last.
std::vector<int32_t> GraphemeBoundaries(std::u16string_view text, int32_t start, int32_t end);

// For each source index in [start, end], whether a line may break there
// (element i is the index start + i).
std::vector<bool> LineBreakOpportunities(std::u16string_view text, int32_t start, int32_t end);

// A single line of text in one font, shaped: glyphs placed from the pen's
// start in visual order with the baseline at the face's ascender, each
// glyph's Cluster being the visual rank of its grapheme cluster.
struct LineGlyphs {
    std::vector<TextPlacedGlyph> Glyphs;
    float Advance = 0;
};
LineGlyphs ShapeLine(std::u16string_view text, const TextFont& font);

// Logical indices of the clusters in visual order, left to right.
std::vector<int32_t> VisualOrder(const std::vector<uint8_t>& levels);

template <typename StyleAt>
std::vector<RawLayoutCluster> ShapeParagraph(std::u16string_view text, int32_t start, int32_t end, StyleAt&& style) {
    if (start >= end) return {};
    std::vector<int32_t> bounds = GraphemeBoundaries(text, start, end);
    std::vector<ShapingStyle> styles;
    styles.reserve(bounds.size());
    for (size_t i = 0; i + 1 < bounds.size(); ++i) styles.push_back(style(bounds[i]));
    return ShapeGraphemes(text, start, end, bounds, styles);
}

}  // namespace zamo::text

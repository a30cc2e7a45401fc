/*
 * Splits UTF-16 text into graphemes and shapes them with HarfBuzz, with ICU supplying boundaries,
 * line breaks and bidi levels. ShapeGraphemesInContext gives each grapheme its level, style and
 * script, gathers neighbours that agree into runs, and hands each run to ShapeRun, which writes
 * glyphs and advances back into the shared cluster list. That list stays in logical order;
 * VisualOrder supplies the order for display, as ShapeLine does when it places one line's glyphs.
 * Grapheme bounds are absolute text indices, whereas break flags and bidi levels count from the
 * start of the range they were computed for.
 */
#include "text/TextShaping.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>

#include "core/Errors.h"
#include "text/TextRenderer.h"

namespace zamo::text {

namespace {

const UChar* AsUChar(std::u16string_view text) { return reinterpret_cast<const UChar*>(text.data()); }

// Owns one ICU iterator over [start, end). ICU reads the text in place, so the text must outlive
// this object, and the positions it reports count from start. Copying is barred because two owners
// would close the same iterator.
struct BreakIterator {
    UBreakIterator* it = nullptr;
    BreakIterator(UBreakIteratorType type, std::u16string_view text, int32_t start, int32_t end) {
        UErrorCode status = U_ZERO_ERROR;
        it = ubrk_open(type, "", AsUChar(text) + start, end - start, &status);
        if (U_FAILURE(status)) throw InvalidOperationError(std::string("ICU break iterator: ") + u_errorName(status));
    }
    ~BreakIterator() { ubrk_close(it); }
    BreakIterator(const BreakIterator&) = delete;
    BreakIterator& operator=(const BreakIterator&) = delete;
};

// Joins a surrogate pair into one code point: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
// 0x1F600. A surrogate without its partner is returned as it is, so callers advance by one unit
// for it.
char32_t CodePointAt(std::u16string_view text, size_t i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    return unit;
}

// The script of a grapheme: that of its first code point with a real script;
// common (digits, punctuation, spaces) when none has.
hb_script_t GraphemeScript(std::u16string_view text, int32_t from, int32_t to) {
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    for (int32_t i = from; i < to;) {
        const char32_t cp = CodePointAt(text, static_cast<size_t>(i));
        const hb_script_t script = hb_unicode_script(funcs, cp);
        if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) return script;
        i += cp > 0xFFFF ? 2 : 1;
    }
    return HB_SCRIPT_COMMON;
}

// Works on single UTF-16 units, so characters beyond the basic plane are recognised by their high
// surrogate: D802 and D803 cover U+10800 to U+10FFF. The single values are the right-to-left mark
// and the embedding, override and isolate controls.
bool AnyRightToLeft(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t u) {
        return (u >= 0x0590 && u < 0x0900) || (u >= 0xFB1D && u < 0xFE00) || (u >= 0xFE70 && u < 0xFF00) ||
               (u >= 0xD802 && u <= 0xD803) || u == 0x200F || u == 0x202B || u == 0x202E || u == 0x2067;
    });
}

std::vector<uint8_t> BidiLevels(std::u16string_view text, int32_t start, int32_t end) {
    const int32_t length = end - start;
    std::vector<uint8_t> levels(static_cast<size_t>(length), 0);
    // Text without a right-to-left character needs no bidi pass.
    if (!AnyRightToLeft(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)))) return levels;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(length, 0, &status), ubidi_close);
    // The first strongly directional character sets the paragraph's direction, left to right when
    // there is none.
    ubidi_setPara(bidi.get(), AsUChar(text) + start, length, UBIDI_DEFAULT_LTR, nullptr, &status);
    const UBiDiLevel* source = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (U_FAILURE(status) || !source) throw InvalidOperationError(std::string("ICU bidi: ") + u_errorName(status));
    // The levels belong to the bidi object and vanish with it, hence the copy.
    std::copy(source, source + length, levels.begin());
    return levels;
}

// A stretch of graphemes shaped in one call. Script stays common until a grapheme with a real
// script joins.
struct Run {
    size_t First = 0;  // grapheme index
    size_t Last = 0;   // exclusive
    hb_script_t Script = HB_SCRIPT_COMMON;
};

// Shapes the graphemes [run.First, run.Last) and fills their advances and
// glyphs.
void ShapeRun(std::u16string_view text, int32_t paraStart, int32_t paraEnd, const std::vector<int32_t>& bounds,
              const Run& run, std::vector<RawLayoutCluster>& clusters) {
    // The first grapheme speaks for the whole run, since runs are split wherever face, size,
    // features or level differ.
    RawLayoutCluster& first = clusters[run.First];
    const FontFace& face = *first.Face;
    // Turns font units into pixels: an advance of 600 in a face of 1000 units per em at size 20 is
    // 12 pixels.
    const float scale = first.Size / static_cast<float>(face.UnitsPerEm());
    const int32_t runStart = bounds[run.First], runEnd = bounds[run.Last];

    std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb_buffer_create(), hb_buffer_destroy);
    // Passes the whole paragraph but shapes only the run, so HarfBuzz sees the neighbouring
    // characters and letters of a joining script keep their joined forms across a style change.
    // Cluster values consequently count from paraStart.
    hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const uint16_t*>(text.data()) + paraStart, paraEnd - paraStart,
                        static_cast<unsigned>(runStart - paraStart), runEnd - runStart);
    hb_buffer_set_direction(buffer.get(), first.RightToLeft() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (run.Script != HB_SCRIPT_COMMON) hb_buffer_set_script(buffer.get(), run.Script);
    // Fills in only the properties still unset, so it must follow the direction and script calls.
    hb_buffer_guess_segment_properties(buffer.get());
    std::vector<hb_feature_t> features;
    std::string_view rest = first.Features;
    // Reads a comma-separated list such as "liga=0,kern". A missing comma means the piece runs to
    // the end, and pieces HarfBuzz cannot parse are skipped.
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        hb_feature_t feature{};
        if (hb_feature_from_string(rest.data(), static_cast<int>(comma), &feature)) features.push_back(feature);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    hb_shape(face.Font(), buffer.get(), features.data(), static_cast<unsigned>(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

    // The grapheme that holds each glyph's cluster; a shaped cluster begins
    // at each grapheme some glyph's cluster falls into.
    // Glyph clusters mostly step to the next grapheme or the one before
    // (right to left), so the last answer's neighbours are tried first.
    size_t hint = run.First;
    auto graphemeOf = [&](uint32_t cluster) {
        const int32_t source = paraStart + static_cast<int32_t>(cluster);
        // The neighbour tests stay within the run, and bounds has one entry more than there are
        // graphemes, so looking at hint + 2 is still in range.
        if (bounds[hint] <= source && source < bounds[hint + 1]) return hint;
        if (hint + 1 < run.Last && bounds[hint + 1] <= source && source < bounds[hint + 2]) return ++hint;
        if (hint > run.First && bounds[hint - 1] <= source && source < bounds[hint]) return --hint;
        // Finds the last grapheme starting at or before the source index. With bounds 0, 1, 3, 4,
        // source 2 finds the bound 3 at index 2, and one less gives grapheme 1, which spans [1,
        // 3).
        auto it = std::upper_bound(bounds.begin() + static_cast<std::ptrdiff_t>(run.First),
                                   bounds.begin() + static_cast<std::ptrdiff_t>(run.Last), source);
        hint = std::max(run.First, static_cast<size_t>(it - bounds.begin()) - 1);
        return hint;
    };
    std::vector<uint8_t> begins(run.Last - run.First, 0);
    // The first grapheme opens a group even if no glyph refers to it, so the groups formed below
    // cover the whole run.
    begins[0] = 1;
    for (unsigned i = 0; i < count; ++i) begins[graphemeOf(infos[i].cluster) - run.First] = 1;

    std::vector<uint8_t> unsafe(run.Last - run.First, 0);
    for (unsigned i = 0; i < count; ++i) {
        size_t g = graphemeOf(infos[i].cluster);
        while (!begins[g - run.First]) --g;
        // HarfBuzz sets this flag where breaking before the cluster would change the shaping; a
        // line broken there needs its parts shaped again.
        if (hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) unsafe[g - run.First] = 1;
        // After shaping, the codepoint field holds a glyph index and no longer a character.
        clusters[g].Glyphs.push_back({infos[i].codepoint, static_cast<float>(positions[i].x_advance) * scale,
                                      static_cast<float>(positions[i].x_offset) * scale,
                                      static_cast<float>(positions[i].y_offset) * scale});
    }
    // Walks the groups, each a beginning grapheme plus those after it that got no glyphs. A
    // ligature of three graphemes with an advance of 18 gets GroupSize 3 on its first grapheme and
    // an Advance of 6 on all three.
    for (size_t g = run.First; g < run.Last;) {
        size_t next = g + 1;
        while (next < run.Last && !begins[next - run.First]) ++next;
        float advance = 0;
        for (const ShapedGlyph& glyph : clusters[g].Glyphs) advance += glyph.XAdvance;
        const auto size = static_cast<int32_t>(next - g);
        clusters[g].GroupSize = size;
        clusters[g].SafeToBreak = !unsafe[g - run.First];
        // A negative total is raised to zero here, while the glyphs keep their own advances.
        const float share = std::max(0.0f, advance / static_cast<float>(size));
        for (size_t k = g; k < next; ++k) clusters[k].Advance = share;
        g = next;
    }
}

}  // namespace

// The limit also lies far below the int32 range, so ShapeLine can narrow the length once this
// check has passed.
void CheckTextLength(size_t utf16Length) {
    const size_t limit = TextRenderer::MaxTextLength;
    if (utf16Length > limit)
        throw ZamoException("The text is too long to lay out: " + std::to_string(utf16Length) +
                            " characters, at most " + std::to_string(limit) + ".");
}

// Gives one entry more than there are graphemes, from start to end. For an e with a combining
// accent followed by x in [5, 8) the result is 5, 7, 8. An empty range gives just start, which
// means no graphemes.
std::vector<int32_t> GraphemeBoundaries(std::u16string_view text, int32_t start, int32_t end) {
    std::vector<int32_t> bounds{start};
    if (start >= end) return bounds;
    BreakIterator it(UBRK_CHARACTER, text, start, end);
    for (int32_t b = ubrk_next(it.it); b != UBRK_DONE; b = ubrk_next(it.it)) bounds.push_back(start + b);
    if (bounds.back() != end) bounds.push_back(end);
    return bounds;
}

// Entry i tells whether a line may break before the unit at start + i. For "ab cd" entries 3 and 5
// are true; entry 0 stays false because iteration begins after the first boundary.
std::vector<bool> LineBreakOpportunities(std::u16string_view text, int32_t start, int32_t end) {
    std::vector<bool> breaks(static_cast<size_t>(end - start) + 1, false);
    if (start >= end) return breaks;
    BreakIterator it(UBRK_LINE, text, start, end);
    for (int32_t b = ubrk_next(it.it); b != UBRK_DONE; b = ubrk_next(it.it)) breaks[static_cast<size_t>(b)] = true;
    return breaks;
}

// Entry v of the result is the logical index shown at visual position v: levels 0, 1, 1, 0 give 0,
// 2, 1, 3. Plain left-to-right text skips the ICU call.
std::vector<int32_t> VisualOrder(const std::vector<uint8_t>& levels) {
    std::vector<int32_t> order(levels.size());
    if (std::all_of(levels.begin(), levels.end(), [](uint8_t l) { return l == 0; })) {
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
        return order;
    }
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
    return order;
}

bool HasRightToLeft(std::u16string_view text) { return AnyRightToLeft(text); }

// Uses 0 for common, the same coding as the Script of a cluster and the script argument of
// ShapeGraphemesInContext.
uint32_t GraphemeScriptTag(std::u16string_view text, int32_t from, int32_t to) {
    const hb_script_t script = GraphemeScript(text, from, to);
    return script == HB_SCRIPT_COMMON ? 0 : static_cast<uint32_t>(script);
}

std::vector<RawLayoutCluster> ShapeGraphemes(std::u16string_view text, int32_t start, int32_t end,
                                             const std::vector<int32_t>& bounds,
                                             const std::vector<ShapingStyle>& styles) {
    return ShapeGraphemesInContext(text, start, end, start, end, bounds, styles);
}

// Expects bounds to hold at least one entry, styles to have one entry for each grapheme, and the
// context to contain [start, end).
std::vector<RawLayoutCluster> ShapeGraphemesInContext(std::u16string_view text, int32_t contextStart,
                                                      int32_t contextEnd, int32_t start, int32_t end,
                                                      const std::vector<int32_t>& bounds,
                                                      const std::vector<ShapingStyle>& styles, uint32_t script) {
    const size_t count = bounds.size() - 1;
    if (count == 0 || start >= end) return {};
    // Levels come from the whole context, so a piece shaped on its own keeps the direction it has
    // within its paragraph.
    const std::vector<uint8_t> levels = BidiLevels(text, contextStart, contextEnd);
    std::vector<RawLayoutCluster> clusters(count);
    std::vector<hb_script_t> scripts(count);
    for (size_t g = 0; g < count; ++g) {
        RawLayoutCluster& cluster = clusters[g];
        cluster.SourceStart = bounds[g];
        cluster.SourceEnd = bounds[g + 1];
        // The level of the first unit stands for the entire grapheme, which keeps a grapheme from
        // being divided between runs.
        cluster.BidiLevel = levels[static_cast<size_t>(bounds[g] - contextStart)];
        cluster.Face = styles[g].Face;
        cluster.Size = styles[g].Size;
        cluster.Features = styles[g].Features;
        scripts[g] = GraphemeScript(text, bounds[g], bounds[g + 1]);
        cluster.Script = scripts[g] == HB_SCRIPT_COMMON ? 0 : static_cast<uint32_t>(scripts[g]);
    }
    // Runs of one face, size and level; a grapheme of a real script other
    // than the run's starts a new run, common ones join the run they are in.
    Run run{0, 0, scripts[0] == HB_SCRIPT_COMMON && script ? static_cast<hb_script_t>(script) : scripts[0]};
    // The script argument counts only when the first grapheme is common, letting a piece that
    // opens with digits continue the script before it. The loop goes one step past the last
    // grapheme to shape the final run.
    for (size_t g = 0; g <= count; ++g) {
        bool split = g == count;
        if (!split && g > run.First) {
            const RawLayoutCluster& a = clusters[run.First];
            const RawLayoutCluster& b = clusters[g];
            split = a.Face != b.Face || a.Size != b.Size || a.Features != b.Features || a.BidiLevel != b.BidiLevel ||
                    (scripts[g] != HB_SCRIPT_COMMON && run.Script != HB_SCRIPT_COMMON && scripts[g] != run.Script);
        }
        if (split) {
            run.Last = g;
            if (run.Last > run.First) ShapeRun(text, contextStart, contextEnd, bounds, run, clusters);
            if (g < count) run = Run{g, g, scripts[g]};
        } else if (g < count && run.Script == HB_SCRIPT_COMMON) {
            // Leading common graphemes take on the first real script that joins them: in "12 abc"
            // the digits and the space are shaped as Latin together with the letters.
            run.Script = scripts[g];
        }
    }
    return clusters;
}

LineGlyphs ShapeLine(std::u16string_view text, const TextFont& font) {
    CheckTextLength(text.size());
    const auto length = static_cast<int32_t>(text.size());
    std::vector<RawLayoutCluster> clusters = ShapeParagraph(text, 0, length, [&](int32_t) {
        return ShapingStyle{font.Face, font.Size};
    });
    std::vector<uint8_t> levels;
    levels.reserve(clusters.size());
    for (const RawLayoutCluster& c : clusters) levels.push_back(c.BidiLevel);
    // Places the baseline so that the top of the ascender is at y = 0: an ascender of 800 in 1000
    // units at size 20 puts it at 16.
    const float ascent =
        static_cast<float>(font.Face->Ascender()) * font.Size / static_cast<float>(font.Face->UnitsPerEm());
    LineGlyphs line;
    int32_t rank = 0;
    for (int32_t logical : VisualOrder(levels)) {
        // A shaped cluster's glyphs hang on its first grapheme; its other
        // graphemes carry a share of the advance but no glyphs.
        const RawLayoutCluster& c = clusters[static_cast<size_t>(logical)];
        if (c.Glyphs.empty()) continue;
        for (const ShapedGlyph& g : c.Glyphs) {
            // HarfBuzz offsets point upwards and y grows downwards here, hence the subtraction.
            // The rank numbers the clusters that have glyphs from left to right, so it is no index
            // into the source text.
            line.Glyphs.push_back({font.Face, font.Size, g.Id, rank, line.Advance + g.XOffset, ascent - g.YOffset});
            // The pen moves by the glyphs' own advances and not by the clusters' shares, so a
            // ligature is counted once.
            line.Advance += g.XAdvance;
        }
        ++rank;
    }
    return line;
}

}  // namespace zamo::text

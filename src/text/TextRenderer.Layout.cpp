#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Errors.h"
#include "text/TextRenderer.h"
#include "text/TextShaping.h"

namespace zamo::text {

namespace {

constexpr float LineHeightFactor = 1.2f;
constexpr float CaretThicknessDivisor = 14.4f;

// A line before placement; ParagraphStart tells lines of different hard
// paragraphs apart. A line of kept text may leave its clusters to be made
// from Shape[Begin, End) when it is placed, and names the kept line of the
// same text (its source Shift units further on) that may stand for it.
struct RawLayoutLine {
    int32_t SourceStart = 0;
    int32_t SourceEnd = 0;
    int32_t ParagraphStart = 0;
    std::vector<RawLayoutCluster> Clusters;
    float Advance = 0;
    const ParagraphShape* Shape = nullptr;
    size_t Begin = 0, End = 0;
    const TextLayoutLine* Reuse = nullptr;
    int32_t Shift = 0;
};

float Positive(float v) { return v > 0 ? v : 0.0f; }

struct Insets {
    float Start = 0;
    float Right = 0;
};

Insets LineInsets(const TextParagraphRun* para, bool firstLine) {
    if (!para) return {};
    return {(firstLine ? para->FirstLineIndent : 0.0f) + Positive(para->LeftIndent), Positive(para->RightIndent)};
}

bool IsBoxText(const TextData& data) { return data.LayoutKind == TextLayoutKind::Paragraph && data.BoxWidth > 0; }

// The hard paragraphs, split at CR, LF or CR LF; text ending in a break has
// an empty last paragraph.
std::vector<std::pair<int32_t, int32_t>> HardParagraphs(std::u16string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    std::vector<std::pair<int32_t, int32_t>> paragraphs;
    for (int32_t start = 0;;) {
        int32_t end = start;
        while (end < length && text[static_cast<size_t>(end)] != u'\r' && text[static_cast<size_t>(end)] != u'\n')
            ++end;
        paragraphs.emplace_back(start, end);
        if (end >= length) break;
        const int32_t breakLength =
            text[static_cast<size_t>(end)] == u'\r' && end + 1 < length && text[static_cast<size_t>(end) + 1] == u'\n'
                ? 2
                : 1;
        start = end + breakLength;
        if (start == length) {
            paragraphs.emplace_back(start, start);
            break;
        }
    }
    return paragraphs;
}

// One line of a paragraph: its clusters [Begin, End) and their advance.
struct LineSpan {
    size_t Begin = 0, End = 0;
    float Advance = 0;
};

// Greedy wrapping of box text; point text stays on one line. advance(i),
// sourceEnd(i) and startsAt(i) describe the count (> 0) clusters; breaks is
// indexed from the paragraph's start.
template <typename AdvanceAt, typename EndAt, typename StartAt, typename Breaks>
std::vector<LineSpan> WrapSpans(const TextData& data, size_t count, AdvanceAt&& advance, EndAt&& sourceEnd,
                                StartAt&& sourceStart, const Breaks& breaks, int32_t paragraphStart) {
    std::vector<LineSpan> spans;
    if (!IsBoxText(data)) {
        float sum = 0;
        for (size_t i = 0; i < count; ++i) sum += advance(i);
        spans.push_back({0, count, sum});
        return spans;
    }
    size_t i = 0;
    bool firstLine = true;
    while (i < count) {
        const Insets insets = LineInsets(data.FindParagraphRun(sourceStart(i)), firstLine);
        const float available = MathMax(1.0f, data.BoxWidth - (insets.Start + insets.Right));
        size_t j = i;
        float w = 0;
        std::optional<size_t> b;
        float wAtB = 0;
        while (j < count) {
            const float next = w + advance(j);
            if (j > i && next > available) break;
            ++j;
            w = next;
            if (breaks[static_cast<size_t>(sourceEnd(j - 1) - paragraphStart)]) {
                b = j;
                wAtB = w;
            }
        }
        size_t lineEnd = j;
        if (j < count && b) {
            lineEnd = *b;
            w = wAtB;
        }
        const size_t end = std::max(i + 1, lineEnd);
        spans.push_back({i, end, w});
        i = end;
        firstLine = false;
    }
    return spans;
}

void AppendWrappedLines(const TextData& data, std::u16string_view text, std::vector<RawLayoutCluster> clusters,
                        int32_t paragraphStart, int32_t paragraphEnd, std::vector<RawLayoutLine>& lines) {
    if (clusters.empty()) {
        lines.push_back({paragraphStart, paragraphEnd, paragraphStart, {}, 0});
        return;
    }
    const std::vector<bool> breaks =
        IsBoxText(data) ? LineBreakOpportunities(text, paragraphStart, paragraphEnd) : std::vector<bool>{};
    const std::vector<LineSpan> spans = WrapSpans(
        data, clusters.size(), [&](size_t k) { return clusters[k].Advance; },
        [&](size_t k) { return clusters[k].SourceEnd; }, [&](size_t k) { return clusters[k].SourceStart; }, breaks,
        paragraphStart);
    if (!IsBoxText(data)) {
        lines.push_back({paragraphStart, paragraphEnd, paragraphStart, std::move(clusters), spans.front().Advance});
        return;
    }
    for (const LineSpan& span : spans) {
        RawLayoutLine line{
            clusters[span.Begin].SourceStart, clusters[span.End - 1].SourceEnd, paragraphStart, {}, span.Advance};
        line.Clusters.assign(std::make_move_iterator(clusters.begin() + static_cast<std::ptrdiff_t>(span.Begin)),
                             std::make_move_iterator(clusters.begin() + static_cast<std::ptrdiff_t>(span.End)));
        lines.push_back(std::move(line));
    }
}

// ---- Kept layouts ----

// Whether a layout of the text is kept for the edits that follow: text in
// the layer's one style, set in rows, left to right.
bool KeepsLayout(const TextData& data, std::u16string_view text) {
    return data.StyleRuns.empty() && data.ParagraphRuns.empty() && data.Orientation == TextOrientation::Horizontal &&
           !HasRightToLeft(text);
}

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The shaped advance of cluster i with the tracking after it (none after
// the paragraph's last).
float TrackedAdvance(const ParagraphShape& shape, size_t i, float tracking) {
    return i + 1 < shape.Count() ? Positive(shape.Advance[i] + tracking) : shape.Advance[i];
}

// Appends shaped clusters (source indices from `offset`, made relative to
// paragraphStart) to a paragraph shape.
void AppendClusters(ParagraphShape& shape, const std::vector<RawLayoutCluster>& clusters, int32_t paragraphStart) {
    for (const RawLayoutCluster& c : clusters) {
        shape.Bounds.push_back(c.SourceStart - paragraphStart);
        shape.Advance.push_back(c.Advance);
        shape.GroupSize.push_back(c.GroupSize);
        shape.SafeToBreak.push_back(c.SafeToBreak ? 1 : 0);
        shape.GlyphBegin.push_back(static_cast<uint32_t>(shape.Glyphs.size()));
        shape.Glyphs.insert(shape.Glyphs.end(), c.Glyphs.begin(), c.Glyphs.end());
    }
}

// Appends graphemes [from, to) of a kept shape, their indices moved by shift.
void AppendKept(ParagraphShape& shape, const ParagraphShape& kept, size_t from, size_t to, int32_t shift) {
    if (from >= to) return;
    const auto first = static_cast<std::ptrdiff_t>(from), last = static_cast<std::ptrdiff_t>(to);
    for (size_t g = from; g < to; ++g) shape.Bounds.push_back(kept.Bounds[g] + shift);
    const uint32_t glyphShift = static_cast<uint32_t>(shape.Glyphs.size()) - kept.GlyphBegin[from];
    for (size_t g = from; g < to; ++g) shape.GlyphBegin.push_back(kept.GlyphBegin[g] + glyphShift);
    shape.Glyphs.insert(shape.Glyphs.end(), kept.Glyphs.begin() + kept.GlyphBegin[from],
                        kept.Glyphs.begin() + kept.GlyphBegin[to]);
    shape.Advance.insert(shape.Advance.end(), kept.Advance.begin() + first, kept.Advance.begin() + last);
    shape.GroupSize.insert(shape.GroupSize.end(), kept.GroupSize.begin() + first, kept.GroupSize.begin() + last);
    shape.SafeToBreak.insert(shape.SafeToBreak.end(), kept.SafeToBreak.begin() + first,
                             kept.SafeToBreak.begin() + last);
}

void CloseShape(ParagraphShape& shape, int32_t length) {
    shape.Bounds.push_back(length);
    shape.GlyphBegin.push_back(static_cast<uint32_t>(shape.Glyphs.size()));
}

// The scripts of graphemes [from, to) of a paragraph shape: the count with
// a real script, and whether one differs from `script` (or any is real when
// script is 0 and strict).
struct ScriptCount {
    int32_t Real = 0;
    uint32_t First = 0;
    bool Mixed = false;
};
ScriptCount CountScripts(std::u16string_view text, int32_t paragraphStart, const std::vector<int32_t>& bounds,
                         size_t from, size_t to, uint32_t script) {
    ScriptCount count{0, script, false};
    for (size_t g = from; g < to; ++g) {
        const uint32_t tag = GraphemeScriptTag(text, paragraphStart + bounds[g], paragraphStart + bounds[g + 1]);
        if (!tag) continue;
        ++count.Real;
        if (!count.First)
            count.First = tag;
        else if (tag != count.First)
            count.Mixed = true;
    }
    return count;
}

// The paragraph text[start, end) shaped whole in one style.
std::shared_ptr<ParagraphShape> ShapeWhole(const TextData& data, std::u16string_view text, int32_t start, int32_t end,
                                           const ShapingStyle& style) {
    auto shape = std::make_shared<ParagraphShape>();
    if (start < end) {
        const std::vector<int32_t> bounds = GraphemeBoundaries(text, start, end);
        const std::vector<ShapingStyle> styles(bounds.size() - 1, style);
        const std::vector<RawLayoutCluster> clusters = ShapeGraphemes(text, start, end, bounds, styles);
        AppendClusters(*shape, clusters, start);
        for (const RawLayoutCluster& c : clusters) {
            if (!c.Script) continue;
            ++shape->ScriptGraphemes;
            if (!shape->Script)
                shape->Script = c.Script;
            else if (c.Script != shape->Script)
                shape->MixedScripts = true;
        }
    }
    CloseShape(*shape, end - start);
    if (IsBoxText(data)) shape->Breaks = LineBreakOpportunities(text, start, end);
    return shape;
}

// How far from an edit the shaping of the text around it is taken as it was.
constexpr int32_t KeptShapingMargin = 32;

// The kept shape of a paragraph with one edit in it, shaped again only
// between break points around the edit where the text is cut between
// words and HarfBuzz marks the cut safe; null when the edit reaches what a
// part cannot be shaped alone for (another script). Sets the part shaped
// again, [shapedFrom, shapedTo).
std::shared_ptr<ParagraphShape> ShapeAroundEdit(const TextData& data, std::u16string_view text, int32_t start,
                                                int32_t end, const ShapingStyle& style, std::u16string_view keptText,
                                                const ParagraphShape& kept, int32_t editStart, int32_t keptEditEnd,
                                                int32_t delta, int32_t& shapedFrom, int32_t& shapedTo) {
    if (kept.MixedScripts || kept.Count() == 0 || start == end) return nullptr;
    const std::u16string_view old = keptText.substr(static_cast<size_t>(start));
    const int32_t keptLength = kept.Bounds.back();
    auto cuttable = [&](size_t g) {
        const int32_t x = kept.Bounds[g];
        return kept.SafeToBreak[g] && x >= 2 && x < keptLength && old[static_cast<size_t>(x - 1)] == u' ' &&
               IsAsciiAlnum(old[static_cast<size_t>(x - 2)]) && IsAsciiAlnum(old[static_cast<size_t>(x)]);
    };
    const int32_t relStart = editStart - start, relKeptEnd = keptEditEnd - start;
    const size_t n = kept.Count();
    // The first grapheme shaped again, and the first kept after the edit.
    size_t first = 0;
    if (relStart - KeptShapingMargin > 0) {
        first = static_cast<size_t>(
                    std::upper_bound(kept.Bounds.begin(), kept.Bounds.end() - 1, relStart - KeptShapingMargin) -
                    kept.Bounds.begin()) -
                1;
        while (first > 0 && !cuttable(first)) --first;
    }
    size_t last = n;
    if (relKeptEnd + KeptShapingMargin < keptLength) {
        last = static_cast<size_t>(
            std::lower_bound(kept.Bounds.begin(), kept.Bounds.end() - 1, relKeptEnd + KeptShapingMargin) -
            kept.Bounds.begin());
        while (last < n && !cuttable(last)) ++last;
    }
    const int32_t from = kept.Bounds[first];
    const int32_t keptTo = kept.Bounds[last];
    const int32_t to = last == n ? end - start : keptTo + delta;
    shapedFrom = start + from;
    shapedTo = start + to;

    const std::vector<int32_t> bounds = GraphemeBoundaries(text, start + from, start + to);
    // The part's scripts must keep the paragraph one run of its script.
    const ScriptCount before = CountScripts(keptText, start, kept.Bounds, first, last, kept.Script);
    std::vector<int32_t> relBounds(bounds.size());
    for (size_t k = 0; k < bounds.size(); ++k) relBounds[k] = bounds[k] - start;
    const ScriptCount after = CountScripts(text, start, relBounds, 0, relBounds.size() - 1, kept.Script);
    if (after.Mixed || (after.Real && after.First != kept.Script)) return nullptr;
    if (kept.Script && kept.ScriptGraphemes - before.Real + after.Real == 0) return nullptr;

    auto shape = std::make_shared<ParagraphShape>();
    shape->Script = kept.Script;
    shape->ScriptGraphemes = kept.ScriptGraphemes - before.Real + after.Real;
    AppendKept(*shape, kept, 0, first, 0);
    if (from < to) {
        const std::vector<ShapingStyle> styles(bounds.size() - 1, style);
        AppendClusters(*shape,
                       ShapeGraphemesInContext(text, start, end, start + from, start + to, bounds, styles, kept.Script),
                       start);
    }
    AppendKept(*shape, kept, last, n, delta);
    CloseShape(*shape, end - start);
    if (IsBoxText(data)) {
        // Break opportunities depend on the text next to them: those inside
        // the part are found again, the rest are the kept ones.
        const std::vector<bool> inside = LineBreakOpportunities(text, start + from, start + to);
        shape->Breaks.reserve(static_cast<size_t>(end - start) + 1);
        shape->Breaks.insert(shape->Breaks.end(), kept.Breaks.begin(), kept.Breaks.begin() + from + 1);
        shape->Breaks.insert(shape->Breaks.end(), inside.begin() + 1, inside.end() - 1);
        shape->Breaks.insert(shape->Breaks.end(), kept.Breaks.begin() + (last == n ? keptLength : keptTo),
                             kept.Breaks.end());
    }
    return shape;
}

// The kept line of the layout that starts at `start` and ends at `end`.
const TextLayoutLine* FindLine(const TextLayoutResult& layout, int32_t start, int32_t end) {
    const std::vector<TextLayoutLine>& lines = *layout.Lines;
    auto it = std::lower_bound(lines.begin(), lines.end(), start,
                               [](const TextLayoutLine& line, int32_t s) { return line.SourceStart < s; });
    if (it == lines.end() || it->SourceStart != start || it->SourceEnd != end) return nullptr;
    return &*it;
}

// A kept line for text that moved by shift units.
TextLayoutLine ShiftedLine(const TextLayoutLine& kept, int32_t shift) {
    TextLayoutLine line = kept;
    if (shift == 0) return line;
    line.SourceStart += shift;
    line.SourceEnd += shift;
    auto clusters = std::make_shared<std::vector<TextLayoutCluster>>(*kept.Clusters);
    for (TextLayoutCluster& c : *clusters) {
        c.SourceStart += shift;
        c.SourceEnd += shift;
    }
    auto stops = std::make_shared<std::vector<TextCaretStop>>(*kept.CaretStops);
    for (TextCaretStop& stop : *stops) stop.SourceIndex += shift;
    line.Clusters = std::move(clusters);
    line.CaretStops = std::move(stops);
    return line;
}

// The clusters of a kept-text line, made from its paragraph's shape.
void MakeClusters(RawLayoutLine& line, const ShapingStyle& style, float tracking) {
    const ParagraphShape& shape = *line.Shape;
    line.Clusters.reserve(line.End - line.Begin);
    for (size_t g = line.Begin; g < line.End; ++g) {
        RawLayoutCluster c;
        c.SourceStart = line.ParagraphStart + shape.Bounds[g];
        c.SourceEnd = line.ParagraphStart + shape.Bounds[g + 1];
        c.Advance = TrackedAdvance(shape, g, tracking);
        c.Face = style.Face;
        c.Size = style.Size;
        c.Glyphs.assign(shape.Glyphs.begin() + shape.GlyphBegin[g], shape.Glyphs.begin() + shape.GlyphBegin[g + 1]);
        c.GroupSize = shape.GroupSize[g];
        c.SafeToBreak = shape.SafeToBreak[g] != 0;
        line.Clusters.push_back(std::move(c));
    }
}

// Shapes and wraps text in one style, taking from the kept layout what the
// edit between them left as it was; records the shapes in `keep`. Whether
// the text is an edit of the kept one: more than half of it stayed.
bool LayOutKeptText(const TextData& data, std::u16string_view text, const ShapingStyle& style, float tracking,
                    const CachedLayout* previous, CachedLayout& keep, std::vector<RawLayoutLine>& raw) {
    const auto length = static_cast<int32_t>(text.size());
    // The edit: the new text [editStart, editEnd) stands where the kept one
    // had [editStart, keptEditEnd).
    int32_t editStart = 0, editEnd = length, keptEditEnd = 0, delta = 0;
    if (previous) {
        const std::u16string_view old = previous->Text;
        const size_t limit = std::min(old.size(), text.size());
        size_t prefix = 0;
        while (prefix < limit && old[prefix] == text[prefix]) ++prefix;
        size_t suffix = 0;
        while (suffix < limit - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
        editStart = static_cast<int32_t>(prefix);
        editEnd = length - static_cast<int32_t>(suffix);
        keptEditEnd = static_cast<int32_t>(old.size() - suffix);
        delta = length - static_cast<int32_t>(old.size());
    }
    auto keptParagraph = [&](int32_t start, int32_t end) -> const CachedLayout::Paragraph* {
        const auto& paragraphs = previous->Paragraphs;
        auto it = std::lower_bound(paragraphs.begin(), paragraphs.end(), start,
                                   [](const CachedLayout::Paragraph& p, int32_t s) { return p.Start < s; });
        return it != paragraphs.end() && it->Start == start && it->End == end ? &*it : nullptr;
    };
    // The new text whose shaping is new: lines elsewhere may be the kept ones.
    int32_t dirtyStart = length + 1, dirtyEnd = -1;
    for (const auto& [start, end] : HardParagraphs(text)) {
        std::shared_ptr<const ParagraphShape> shape;
        if (previous && end <= editStart) {
            if (const CachedLayout::Paragraph* same = keptParagraph(start, end)) shape = same->Shape;
        } else if (previous && start >= editEnd) {
            if (const CachedLayout::Paragraph* same = keptParagraph(start - delta, end - delta)) shape = same->Shape;
        }
        if (!shape) {
            std::shared_ptr<ParagraphShape> made;
            int32_t from = start, to = end;
            const CachedLayout::Paragraph* edited =
                previous && start <= editStart && end >= editEnd ? keptParagraph(start, end - delta) : nullptr;
            if (edited)
                made = ShapeAroundEdit(data, text, start, end, style, previous->Text, *edited->Shape, editStart,
                                       keptEditEnd, delta, from, to);
            if (!made) {
                made = ShapeWhole(data, text, start, end, style);
                from = start;
                to = end;
            }
            dirtyStart = std::min(dirtyStart, from);
            dirtyEnd = std::max(dirtyEnd, to);
            shape = std::move(made);
        }
        keep.Paragraphs.push_back({start, end, std::move(shape)});
    }

    for (const CachedLayout::Paragraph& paragraph : keep.Paragraphs) {
        const ParagraphShape& shape = *paragraph.Shape;
        auto lineOf = [&](size_t begin, size_t finish, float advance) {
            RawLayoutLine line{paragraph.Start + shape.Bounds[begin],
                               paragraph.Start + shape.Bounds[finish],
                               paragraph.Start,
                               {},
                               advance};
            line.Shape = &shape;
            line.Begin = begin;
            line.End = finish;
            if (previous) {
                if (line.SourceEnd <= dirtyStart && line.SourceEnd <= editStart)
                    line.Reuse = FindLine(previous->Layout, line.SourceStart, line.SourceEnd);
                else if (line.SourceStart >= dirtyEnd && line.SourceStart >= editEnd) {
                    line.Shift = delta;
                    line.Reuse = FindLine(previous->Layout, line.SourceStart - delta, line.SourceEnd - delta);
                }
            }
            return line;
        };
        if (shape.Count() == 0) {
            RawLayoutLine line = lineOf(0, 0, 0);
            line.SourceEnd = paragraph.End;
            raw.push_back(std::move(line));
            continue;
        }
        const std::vector<LineSpan> spans = WrapSpans(
            data, shape.Count(), [&](size_t k) { return TrackedAdvance(shape, k, tracking); },
            [&](size_t k) { return paragraph.Start + shape.Bounds[k + 1]; },
            [&](size_t k) { return paragraph.Start + shape.Bounds[k]; }, shape.Breaks, paragraph.Start);
        for (const LineSpan& span : spans) raw.push_back(lineOf(span.Begin, span.End, span.Advance));
    }
    return previous && 2 * (editStart + (length - editEnd)) > length;
}

}  // namespace

TextLayoutResult TextRenderer::Layout(const TextData& data) const {
    const FontRegistry::NamedFamily family = fonts_.LayerFamily(data);
    const std::u16string text = ToUtf16(data.Text);
    CheckTextLength(text.size());

    // Raw lines: hard paragraphs at CR, LF or CR LF, each shaped and wrapped.
    std::vector<RawLayoutLine> raw;
    FontRegistry::GlyphStyles styles(fonts_, data, family);
    auto styleAt = [&](int32_t index) {
        const TextGlyphStyle& style = styles.At(index);
        return ShapingStyle{style.Font.Face, style.Size};
    };
    std::shared_ptr<CachedLayout> keep;
    // The kept layout this one takes from (its lines are held while this
    // one is placed), and the one it replaces when this text is an edit of it.
    std::shared_ptr<const CachedLayout> previous;
    const CachedLayout* edited = nullptr;
    ShapingStyle keptStyle;
    float keptTracking = 0;
    if (KeepsLayout(data, text)) {
        keptStyle = styleAt(0);
        keptTracking = styles.At(0).Tracking;
        keep = std::make_shared<CachedLayout>();
        keep->Style = data;
        keep->Style.Text.clear();
        keep->Face = keptStyle.Face;
        keep->Text = text;
        previous = layouts_->Closest(keep->Style, keptStyle.Face.get(), text);
        if (LayOutKeptText(data, text, keptStyle, keptTracking, previous.get(), *keep, raw)) edited = previous.get();
    } else {
        for (const auto& [start, end] : HardParagraphs(text)) {
            std::vector<RawLayoutCluster> clusters = ShapeParagraph(text, start, end, styleAt);
            // Tracking after every cluster but the paragraph's last.
            for (size_t i = 0; i + 1 < clusters.size(); ++i)
                clusters[i].Advance = Positive(clusters[i].Advance + styles.At(clusters[i].SourceStart).Tracking);
            AppendWrappedLines(data, text, std::move(clusters), start, end, raw);
        }
    }

    const float defaultLineHeight = LineHeightFactor * AtLeastOne(data.Size);
    std::vector<float> heights;
    heights.reserve(raw.size());
    for (const RawLayoutLine& line : raw) {
        float h = defaultLineHeight;
        if (line.Shape) {
            if (line.End > line.Begin) h = std::max(h, LineHeightFactor * keptStyle.Size);
        } else {
            for (const RawLayoutCluster& c : line.Clusters) h = std::max(h, LineHeightFactor * c.Size);
        }
        heights.push_back(h);
    }

    const bool vertical = data.Orientation == TextOrientation::Vertical;
    float width;
    if (vertical) {
        float sum = 0;
        for (float h : heights) sum += h;
        width = std::max(defaultLineHeight, sum);
    } else if (IsBoxText(data)) {
        width = data.BoxWidth;
    } else {
        float widest = 0;
        for (const RawLayoutLine& line : raw) widest = std::max(widest, line.Advance);
        width = std::max(1.0f, widest);
    }

    auto lines = std::make_shared<std::vector<TextLayoutLine>>();
    lines->reserve(raw.size());
    float yCursor = 0, columnCursor = 0, contentHeight = 0, longestColumn = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        RawLayoutLine& line = raw[i];
        const float h = heights[i];
        if (line.Shape && !line.Reuse) MakeClusters(line, keptStyle, keptTracking);
        const float t = std::max(1.0f, h / CaretThicknessDivisor);
        auto clusters = std::make_shared<std::vector<TextLayoutCluster>>();
        auto stops = std::make_shared<std::vector<TextCaretStop>>();
        auto glyphs = std::make_shared<std::vector<TextPlacedGlyph>>();
        auto fillClusters = [&] {
            clusters->reserve(line.Clusters.size());
            stops->reserve(line.Clusters.size() + 1);
            for (const RawLayoutCluster& c : line.Clusters) {
                const std::u16string_view source = std::u16string_view(text).substr(
                    static_cast<size_t>(c.SourceStart), static_cast<size_t>(c.SourceEnd - c.SourceStart));
                clusters->push_back({c.SourceStart, c.SourceEnd,
                                     source.size() == 1 && source[0] < 0x80
                                         ? std::string(1, static_cast<char>(source[0]))
                                         : FromUtf16(source),
                                     0, 0, c.Advance});
            }
        };
        if (!line.Reuse) fillClusters();
        float x, y;
        float lineWidth, lineHeight;
        // Logical cluster indices in visual order (left to right; top to
        // bottom in a column).
        std::vector<int32_t> order;
        if (!vertical) {
            const TextParagraphRun* para = data.FindParagraphRun(line.SourceStart);
            const bool first = i == 0 || raw[i - 1].ParagraphStart != line.ParagraphStart;
            const bool last = i + 1 == raw.size() || raw[i + 1].ParagraphStart != line.ParagraphStart;
            const float spaceBefore = first && para ? Positive(para->SpaceBefore) : 0.0f;
            const float spaceAfter = last && para ? Positive(para->SpaceAfter) : 0.0f;
            const float leading = para && para->Leading > 0 ? para->Leading : data.Leading;
            const Insets insets = LineInsets(para, first);
            const TextAlignment alignment = para ? para->Alignment : data.Alignment;
            if (alignment == TextAlignment::Center)
                x = (std::max(0.0f, width - insets.Start - insets.Right) - line.Advance) * 0.5f + insets.Start;
            else if (alignment == TextAlignment::Right)
                x = width - insets.Right - line.Advance;
            else
                x = insets.Start;
            yCursor += spaceBefore;
            y = yCursor;
            if (line.Reuse && !(line.Reuse->X == x && line.Reuse->Y == y && line.Reuse->Width == line.Advance &&
                                line.Reuse->Height == h)) {
                MakeClusters(line, keptStyle, keptTracking);
                line.Reuse = nullptr;
                fillClusters();
            }
            if (line.Reuse) {
                // The kept line of the same text in the same place.
                lines->push_back(ShiftedLine(*line.Reuse, line.Shift));
                yCursor = yCursor + h + Positive(leading) + spaceAfter;
                contentHeight = yCursor - Positive(leading);
                continue;
            }

            // Clusters take their place in visual order; a caret stop lies
            // at each cluster's trailing edge (the left one in right-to-left
            // runs), the first at the leading edge of the first cluster.
            std::vector<uint8_t> levels;
            levels.reserve(line.Clusters.size());
            for (const RawLayoutCluster& c : line.Clusters) levels.push_back(c.BidiLevel);
            float pen = 0;
            order = VisualOrder(levels);
            for (int32_t logical : order) {
                TextLayoutCluster& placed = (*clusters)[static_cast<size_t>(logical)];
                placed.X = x + pen;
                placed.Y = y;
                pen += placed.Advance;
            }
            const float startX = line.Clusters.empty() || !line.Clusters.front().RightToLeft()
                                     ? (clusters->empty() ? x : clusters->front().X)
                                     : clusters->front().X + clusters->front().Advance;
            stops->push_back({line.SourceStart, startX, y, t, h});
            for (size_t k = 0; k < clusters->size(); ++k) {
                const TextLayoutCluster& c = (*clusters)[k];
                const float edge = line.Clusters[k].RightToLeft() ? c.X : c.X + c.Advance;
                stops->push_back({c.SourceEnd, edge, y, t, h});
            }
            lineWidth = line.Advance;
            lineHeight = h;
            yCursor = yCursor + h + Positive(leading) + spaceAfter;
            contentHeight = yCursor - Positive(leading);
        } else {
            x = columnCursor;
            y = 0;
            for (size_t k = 0; k < clusters->size(); ++k) order.push_back(static_cast<int32_t>(k));
            stops->push_back({line.SourceStart, x, 0, h, t});
            float pen = 0;
            for (TextLayoutCluster& c : *clusters) {
                c.X = x;
                c.Y = pen;
                pen += h;
                stops->push_back({c.SourceEnd, x, pen, h, t});
            }
            lineWidth = h;
            lineHeight = pen;
            longestColumn = std::max(longestColumn, pen);
            columnCursor += h;
        }

        // Glyphs: a shaped cluster's glyphs start at the left edge of its
        // graphemes on this line (the top of the first in a column), with the
        // baseline at the face's ascender below the cell's top; they are
        // listed in visual order.
        for (int32_t logical : order) {
            const auto k = static_cast<size_t>(logical);
            const RawLayoutCluster& raw_ = line.Clusters[k];
            if (raw_.Glyphs.empty()) continue;
            const size_t groupEnd = std::min(line.Clusters.size(), k + static_cast<size_t>(raw_.GroupSize));
            float left = (*clusters)[k].X;
            if (!vertical)
                for (size_t m = k; m < groupEnd; ++m) left = std::min(left, (*clusters)[m].X);
            const float ascent =
                static_cast<float>(raw_.Face->Ascender()) * raw_.Size / static_cast<float>(raw_.Face->UnitsPerEm());
            float pen = left;
            const float baseline = (*clusters)[k].Y + ascent;
            for (const ShapedGlyph& g : raw_.Glyphs) {
                glyphs->push_back(
                    {raw_.Face, raw_.Size, g.Id, static_cast<int32_t>(k), pen + g.XOffset, baseline - g.YOffset});
                pen += g.XAdvance;
            }
        }
        lines->push_back({line.SourceStart, line.SourceEnd, x, y, lineWidth, lineHeight, std::move(clusters),
                          std::move(stops), std::move(glyphs)});
    }

    float height = vertical ? std::max(1.0f, longestColumn) : std::max(defaultLineHeight, contentHeight);
    bool overflow = false;
    if (data.LayoutKind == TextLayoutKind::Paragraph && data.BoxHeight > 0) {
        overflow = height > data.BoxHeight;
        height = data.BoxHeight;
    }
    TextLayoutResult result{width, height, overflow, std::move(lines)};
    if (keep) {
        keep->Layout = result;
        layouts_->Keep(std::move(keep), edited);
    }
    return result;
}

}  // namespace zamo::text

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
// paragraphs apart.
struct RawLayoutLine {
    int32_t SourceStart = 0;
    int32_t SourceEnd = 0;
    int32_t ParagraphStart = 0;
    std::vector<RawLayoutCluster> Clusters;
    float Advance = 0;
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

// Greedy wrapping of box text; point text stays on one line.
void AppendWrappedLines(const TextData& data, std::u16string_view text, std::vector<RawLayoutCluster> clusters,
                        int32_t paragraphStart, int32_t paragraphEnd, std::vector<RawLayoutLine>& lines) {
    if (clusters.empty()) {
        lines.push_back({paragraphStart, paragraphEnd, paragraphStart, {}, 0});
        return;
    }
    if (!IsBoxText(data)) {
        float sum = 0;
        for (const RawLayoutCluster& c : clusters) sum += c.Advance;
        lines.push_back({paragraphStart, paragraphEnd, paragraphStart, std::move(clusters), sum});
        return;
    }
    const std::vector<bool> breaks = LineBreakOpportunities(text, paragraphStart, paragraphEnd);
    const size_t count = clusters.size();
    size_t i = 0;
    bool firstLine = true;
    while (i < count) {
        const Insets insets = LineInsets(TextRenderer::ResolveParagraph(data, clusters[i].SourceStart), firstLine);
        const float available = MathMax(1.0f, data.BoxWidth - (insets.Start + insets.Right));
        size_t j = i;
        float w = 0;
        std::optional<size_t> b;
        float wAtB = 0;
        while (j < count) {
            const float next = w + clusters[j].Advance;
            if (j > i && next > available) break;
            ++j;
            w = next;
            if (breaks[static_cast<size_t>(clusters[j - 1].SourceEnd - paragraphStart)]) {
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
        RawLayoutLine line{clusters[i].SourceStart, clusters[end - 1].SourceEnd, paragraphStart, {}, w};
        line.Clusters.assign(std::make_move_iterator(clusters.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(clusters.begin() + static_cast<std::ptrdiff_t>(end)));
        lines.push_back(std::move(line));
        i = end;
        firstLine = false;
    }
}

}  // namespace

TextLayoutResult TextRenderer::Layout(const TextData& data) const {
    const NamedFamily family = LayerFamily(data);
    const std::u16string text = ToUtf16(data.Text);
    CheckTextLength(text.size());
    const auto length = static_cast<int32_t>(text.size());

    // Raw lines: hard paragraphs at CR, LF or CR LF, each shaped and wrapped.
    std::vector<RawLayoutLine> raw;
    GlyphStyles styles(*this, data, family);
    auto styleAt = [&](int32_t index) {
        const TextGlyphStyle& style = styles.At(index);
        return ShapingStyle{style.Font.Face, style.Size};
    };
    for (int32_t start = 0;;) {
        int32_t end = start;
        while (end < length && text[static_cast<size_t>(end)] != u'\r' && text[static_cast<size_t>(end)] != u'\n')
            ++end;
        std::vector<RawLayoutCluster> clusters = ShapeParagraph(text, start, end, styleAt);
        // Tracking after every cluster but the paragraph's last.
        for (size_t i = 0; i + 1 < clusters.size(); ++i)
            clusters[i].Advance = Positive(clusters[i].Advance + styles.At(clusters[i].SourceStart).Tracking);
        AppendWrappedLines(data, text, std::move(clusters), start, end, raw);
        if (end >= length) break;
        const int32_t breakLength =
            text[static_cast<size_t>(end)] == u'\r' && end + 1 < length && text[static_cast<size_t>(end) + 1] == u'\n'
                ? 2
                : 1;
        start = end + breakLength;
        if (start == length) {
            raw.push_back({start, start, start, {}, 0});
            break;
        }
    }

    const float defaultLineHeight = LineHeightFactor * AtLeastOne(data.Size);
    std::vector<float> heights;
    heights.reserve(raw.size());
    for (const RawLayoutLine& line : raw) {
        float h = defaultLineHeight;
        for (const RawLayoutCluster& c : line.Clusters) h = std::max(h, LineHeightFactor * c.Size);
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
        const RawLayoutLine& line = raw[i];
        const float h = heights[i];
        const float t = std::max(1.0f, h / CaretThicknessDivisor);
        auto clusters = std::make_shared<std::vector<TextLayoutCluster>>();
        auto stops = std::make_shared<std::vector<TextCaretStop>>();
        auto glyphs = std::make_shared<std::vector<TextPlacedGlyph>>();
        clusters->reserve(line.Clusters.size());
        stops->reserve(line.Clusters.size() + 1);
        for (const RawLayoutCluster& c : line.Clusters)
            clusters->push_back(
                {c.SourceStart, c.SourceEnd,
                 FromUtf16(std::u16string_view(text).substr(static_cast<size_t>(c.SourceStart),
                                                            static_cast<size_t>(c.SourceEnd - c.SourceStart))),
                 0, 0, c.Advance});
        float x, y;
        float lineWidth, lineHeight;
        // Logical cluster indices in visual order (left to right; top to
        // bottom in a column).
        std::vector<int32_t> order;
        if (!vertical) {
            const TextParagraphRun* para = ResolveParagraph(data, line.SourceStart);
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
    return {width, height, overflow, std::move(lines)};
}

}  // namespace zamo::text

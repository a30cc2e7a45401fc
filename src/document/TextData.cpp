/*
 * Finds the style and paragraph runs that cover a position in the text, resolves the style there,
 * and scales the text's measures. Resolving starts from the text's own values and lays the first
 * covering run over them. Later runs that overlap it have no effect on that position.
 */
#include "document/TextData.h"

#include <algorithm>

#include "core/Numerics.h"
#include "core/Unicode.h"

namespace zamo {

namespace {

// In 64 bits: Start + Length may pass the 32-bit range.
bool RangeCovers(int32_t start, int32_t length, int32_t index) {
    // Start 5 with Length 3 covers 5, 6 and 7; a Length of 0 or less covers nothing.
    return start <= index && static_cast<int64_t>(index) < static_cast<int64_t>(start) + length;
}

template <typename Run>
const Run* FirstCovering(const std::vector<Run>& runs, int32_t index) {
    auto it = std::find_if(runs.begin(), runs.end(), [&](const Run& run) { return run.Covers(index); });
    // The pointer leads into the vector, so it lasts only until the run list is changed.
    return it == runs.end() ? nullptr : &*it;
}

}  // namespace

bool TextStyleRun::Covers(int32_t index) const { return RangeCovers(Start, Length, index); }

bool TextParagraphRun::Covers(int32_t index) const { return RangeCovers(Start, Length, index); }

const TextStyleRun* TextData::FindStyleRun(int32_t index) const { return FirstCovering(StyleRuns, index); }

const TextParagraphRun* TextData::FindParagraphRun(int32_t index) const { return FirstCovering(ParagraphRuns, index); }

ResolvedTextStyle TextData::ResolveStyle(int32_t index) const {
    ResolvedTextStyle style;
    style.Font = Font;
    style.Style = FontStyle;
    style.Size = Size;
    style.Color = Color;
    style.Tracking = Tracking;
    style.BaselineShift = BaselineShift;
    style.StrokeColor = StrokeColor;
    style.StrokeWidth = StrokeWidth;
    if (const TextStyleRun* run = FindStyleRun(index)) {
        if (!run->Font.empty()) style.Font = run->Font;
        // Style, Tracking and BaselineShift have no unset value, so a covering run replaces them
        // even with its defaults.
        style.Style = run->Style;
        if (run->Size > 0) style.Size = run->Size;
        if (run->Color) style.Color = *run->Color;
        style.Tracking = run->Tracking;
        style.BaselineShift = run->BaselineShift;
        if (run->StrokeColor) style.StrokeColor = *run->StrokeColor;
        if (run->StrokeWidth > 0) style.StrokeWidth = run->StrokeWidth;
    }
    style.Size = MathMax(style.Size, 1.0f);
    return style;
}

ResolvedTextStyle TextData::ResolveStyleAtByte(size_t byteOffset) const {
    const size_t index = Utf8ToUtf16Index(Text, byteOffset);
    // Capped before narrowing, as a larger index would turn negative.
    return ResolveStyle(static_cast<int32_t>(std::min<size_t>(index, INT32_MAX)));
}

void TextData::ScaleMeasures(float scale) {
    Size *= scale;
    BoxWidth *= scale;
    BoxHeight *= scale;
    Leading *= scale;
    Tracking *= scale;
    BaselineShift *= scale;
    StrokeWidth *= scale;
    for (TextStyleRun& run : StyleRuns) {
        // A size or stroke width of 0 stays 0 and so still inherits the text's value.
        run.Size *= scale;
        run.Tracking *= scale;
        run.BaselineShift *= scale;
        run.StrokeWidth *= scale;
    }
}

void TextData::ScaleWithPixels(float scale) {
    // Scales the measures itself; calling ScaleMeasures as well would apply the factor twice.
    ScaleMeasures(scale);
    OffsetX *= scale;
    OffsetY *= scale;
    UnrotatedW *= scale;
    UnrotatedH *= scale;
}

}  // namespace zamo

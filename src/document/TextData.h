#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document/RecordSupport.h"
#include "document/Rgba.h"
#include "document/TextEnums.h"

// The content and styling of a text layer, laid out by the text renderer.
// Positions and sizes are canvas pixels. Run Start and Length count UTF-16
// code units of TextData::Text (the text itself is UTF-8).
//
// The records are values: a copy owns its runs, lists and bytes, and equality
// compares them by content (floats equal when both are NaN).

namespace zamo {

// Character styling of the code units [Start, Start + Length). Runs are not
// checked against the text or each other: a run may reach past the text,
// overlap another or be empty; it never covers an index outside its range.
struct TextStyleRun {
    int32_t Start = 0;
    int32_t Length = 0;
    // Empty: the TextData font.
    std::string Font;
    TextFontStyle Style = TextFontStyle::Regular;
    // 0 or less: the TextData size.
    float Size = 0;
    // Absent: the TextData colour. A new run holds transparent black, which
    // is used as given.
    std::optional<Rgba> Color = Rgba{};
    float Tracking = 0;
    float BaselineShift = 0;
    // Absent: the TextData outline colour.
    std::optional<Rgba> StrokeColor = Rgba{};
    // 0 or less: the TextData outline width.
    float StrokeWidth = 0;

    bool Covers(int32_t index) const;

    auto Tie() const {
        return std::tie(Start, Length, Font, Style, Size, Color, Tracking, BaselineShift, StrokeColor, StrokeWidth);
    }
    ZAMO_VALUE_RECORD(TextStyleRun)
};

// Settings of the paragraphs in [Start, Start + Length).
struct TextParagraphRun {
    int32_t Start = 0;
    int32_t Length = 0;
    TextAlignment Alignment = TextAlignment::Left;
    float LeftIndent = 0;
    float RightIndent = 0;
    float FirstLineIndent = 0;
    float SpaceBefore = 0;
    float SpaceAfter = 0;
    float Leading = 0;

    bool Covers(int32_t index) const;

    auto Tie() const {
        return std::tie(Start, Length, Alignment, LeftIndent, RightIndent, FirstLineIndent, SpaceBefore, SpaceAfter,
                        Leading);
    }
    ZAMO_VALUE_RECORD(TextParagraphRun)
};

struct TextWarpData {
    // Warp style name; blank means no warp.
    std::string Kind;
    // Percent.
    float Bend = 0;
    float Horizontal = 0;
    float Vertical = 0;

    auto Tie() const { return std::tie(Kind, Bend, Horizontal, Vertical); }
    ZAMO_VALUE_RECORD(TextWarpData)
};

struct TextEffect {
    std::string Kind = "Rotation";
    float Angle = 0;
    std::string WarpKind;
    float Amount = 0;
    float Depth = 0;
    float LightX = 0;
    float LightY = 0;
    float LightZ = 0;

    auto Tie() const { return std::tie(Kind, Angle, WarpKind, Amount, Depth, LightX, LightY, LightZ); }
    ZAMO_VALUE_RECORD(TextEffect)
};

// The style that applies to one code unit of the text.
struct ResolvedTextStyle {
    std::string Font;
    TextFontStyle Style = TextFontStyle::Regular;
    // At least 1.
    float Size = 1;
    Rgba Color{};
    float Tracking = 0;
    float BaselineShift = 0;
    Rgba StrokeColor{};
    float StrokeWidth = 0;

    auto Tie() const { return std::tie(Font, Style, Size, Color, Tracking, BaselineShift, StrokeColor, StrokeWidth); }
    ZAMO_VALUE_RECORD(ResolvedTextStyle)
};

struct TextData {
    // Line breaks separate lines and paragraphs.
    std::string Text;
    // Font family name.
    std::string Font;
    TextScript Script = TextScript::Auto;
    // The renderer lays out with at least 1.
    float Size = 0;
    Rgba Color{};
    // Anchor.
    float X = 0;
    float Y = 0;
    // Degrees; a rotation of at most 0.01 in magnitude is not applied.
    float Angle = 0;
    TextAlignment Alignment = TextAlignment::Left;
    TextOrientation Orientation = TextOrientation::Horizontal;
    std::vector<TextEffect> Effects;
    // Layout results, written by the renderer: X minus the left and Y minus
    // the top edge of the rendered bitmap, and the laid-out size before
    // rotation.
    float OffsetX = 0;
    float OffsetY = 0;
    float UnrotatedW = 0;
    float UnrotatedH = 0;
    TextLayoutKind LayoutKind = TextLayoutKind::Point;
    // The box of Paragraph layout. A BoxHeight above 0 fixes the layout
    // height (text that needs more overflows); 0 or less follows the text.
    float BoxWidth = 0;
    float BoxHeight = 0;
    TextFontStyle FontStyle = TextFontStyle::Regular;
    float Leading = 0;
    float Tracking = 0;
    float BaselineShift = 0;
    Rgba StrokeColor{};
    // A negative width is taken as 0.
    float StrokeWidth = 0;
    std::vector<TextStyleRun> StyleRuns;
    std::vector<TextParagraphRun> ParagraphRuns;
    TextWarpData Warp;
    // Layout result: some family was not available and another was used.
    bool FontFallbackUsed = false;
    // False for imported text that cannot be laid out again faithfully.
    bool IsEditable = true;
    // Notes from parsing imported type data.
    std::vector<std::string> ParseDiagnostics;
    // The imported PSD type-layer data, kept to write it back; absent for
    // text made in the editor.
    std::optional<std::vector<uint8_t>> TyShRaw;

    // The first run in list order that covers the UTF-16 code unit index, or
    // null.
    const TextStyleRun* FindStyleRun(int32_t index) const;
    const TextParagraphRun* FindParagraphRun(int32_t index) const;

    // The style of the UTF-16 code unit index: the covering style run's values
    // where it sets them, the text's own values elsewhere.
    ResolvedTextStyle ResolveStyle(int32_t index) const;
    // Grows or shrinks every measure the text is set in (sizes, box, leading,
    // tracking, shifts and strokes, its runs' too) by scale.
    void ScaleMeasures(float scale);
    // The measures and the layout's results (the offsets of the rendered
    // bitmap and the laid-out size) by scale, for a text whose pixels were
    // scaled by it.
    void ScaleWithPixels(float scale);
    // The same for the character at a byte offset of Text.
    ResolvedTextStyle ResolveStyleAtByte(size_t byteOffset) const;

    auto Tie() const {
        return std::tie(Text, Font, Script, Size, Color, X, Y, Angle, Alignment, Orientation, Effects, OffsetX, OffsetY,
                        UnrotatedW, UnrotatedH, LayoutKind, BoxWidth, BoxHeight, FontStyle, Leading, Tracking,
                        BaselineShift, StrokeColor, StrokeWidth, StyleRuns, ParagraphRuns, Warp, FontFallbackUsed,
                        IsEditable, ParseDiagnostics, TyShRaw);
    }
    ZAMO_VALUE_RECORD(TextData)
};

}  // namespace zamo

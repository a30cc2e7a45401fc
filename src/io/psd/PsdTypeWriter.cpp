/*
 * Turns a TextData into the bytes of a type layer's block: a transform, a text descriptor, a warp
 * descriptor and the bounds. BuildTyShBlock first has AsParagraphs bring the text to CR-ended
 * paragraphs, because the run lengths are counted on that form in UTF-16 units. EngineData then
 * composes the styled text as ASCII syntax in an Engine, and the finished bytes go into the
 * descriptor as one sized item. Style runs name fonts by index, so FontsOf has to give the same
 * order to the runs and to the font sets. No state outlives a call.
 */
#include "io/psd/PsdTypeWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/LineBreaks.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdTypeWriter {

namespace {

// A length of 0 announces a four-character key, so "warp" is written as 0 and its four letters,
// while "TextIndex" is written as 9 and its nine.
void Key(PsdWriter& w, std::string_view key) {
    w.WriteU32(key.size() == 4 ? 0 : static_cast<uint32_t>(key.size()));
    w.WriteAscii(key);
}

void EnumItem(PsdWriter& w, std::string_view key, std::string_view type, std::string_view value) {
    Key(w, key);
    w.WriteAscii("enum");
    Key(w, type);
    Key(w, value);
}

void DoubleItem(PsdWriter& w, std::string_view key, double v) {
    Key(w, key);
    w.WriteAscii("doub");
    w.WriteF64(v);
}

// EngineData text: ASCII, with strings as UTF-16 behind a byte-order mark and
// the bytes of "(", ")" and "\" escaped.
class Engine {
public:
    Engine& Ascii(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Writes only what stands between the parentheses; the callers add those themselves.
    Engine& String(std::string_view utf8) {
        bytes_.push_back(0xFE);
        bytes_.push_back(0xFF);
        for (char16_t unit : ToUtf16(utf8))
            for (uint8_t b : {static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit)}) {
                // The test runs on bytes, not characters, since either half of a unit may look
                // like a delimiter. "(" becomes 00 5C 28, and U+2829 becomes 5C 28 5C 29.
                if (b == 0x28 || b == 0x29 || b == 0x5C) bytes_.push_back(0x5C);
                bytes_.push_back(b);
            }
        return *this;
    }
    Engine& Number(float v) { return Ascii(FormatTrimmed(v, 4)); }
    Engine& Integer(int64_t v) { return Ascii(std::to_string(v)); }
    Engine& Flag(bool v) { return Ascii(v ? "true" : "false"); }
    // The fourth component goes first and 0 to 255 becomes 0 to 1, so {255, 0, 0, 128} gives about
    // 0.502, 1, 0, 0.
    Engine& Colour(const Rgba& c) {
        return Number(c[3] / 255.0f)
            .Ascii(" ")
            .Number(c[0] / 255.0f)
            .Ascii(" ")
            .Number(c[1] / 255.0f)
            .Ascii(" ")
            .Number(c[2] / 255.0f);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Photoshop's justification codes: right is 1 and centre 2.
int Justification(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Right: return 1;
        case TextAlignment::Center: return 2;
        case TextAlignment::Justify: return 3;
        default: return 0;
    }
}

// What a style sheet says of one stretch of the text.
struct Sheet {
    // An index into the list FontsOf returns, where 0 is the text's own font.
    size_t Font = 0;  // in the font set
    float Size = 0;
    TextFontStyle Style = TextFontStyle::Regular;
    float Tracking = 0;  // pixels
    float BaselineShift = 0;
    Rgba Color{};
    float StrokeWidth = 0;  // none at 0
    Rgba StrokeColor{};
    // Stretches joins neighbours that compare equal here, so a field added to the struct also
    // separates stretches that differ in it alone.
    bool operator==(const Sheet&) const = default;
};

// The values are matched to Sheet's fields by position. Several of them are floats, so swapping
// two such fields in the struct would still compile and exchange their values.
Sheet BaseSheet(const TextData& t) {
    return {0, t.Size, t.FontStyle, t.Tracking, t.BaselineShift, t.Color, t.StrokeWidth, t.StrokeColor};
}

// Shared by the normal sheet and the runs. It leaves out the fill colour, which both callers
// append, and the leading, tracking and shift, which only the runs add.
void StyleSheetData(Engine& e, const Sheet& s) {
    const bool bold = s.Style == TextFontStyle::Bold || s.Style == TextFontStyle::BoldItalic;
    const bool italic = s.Style == TextFontStyle::Italic || s.Style == TextFontStyle::BoldItalic;
    e.Ascii("/Font ").Integer(static_cast<int64_t>(s.Font)).Ascii(" /FontSize ").Number(s.Size);
    e.Ascii(" /FauxBold ").Flag(bold).Ascii(" /FauxItalic ").Flag(italic);
    e.Ascii(" /FontStyle ").Integer(static_cast<int32_t>(s.Style)).Ascii(" /AutoKerning true");
    // The outline: a text reopened and laid out again draws it as before.
    e.Ascii(" /StrokeFlag ").Flag(s.StrokeWidth > 0).Ascii(" /OutlineWidth ").Number(s.StrokeWidth);
    e.Ascii(" /StrokeColor << /Type 1 /Values [ ").Colour(s.StrokeColor).Ascii(" ] >>");
}

// The fonts the text is set in, its own first (named fontName in the file).
std::vector<std::string> FontsOf(const TextData& t) {
    std::vector<std::string> fonts{t.Font};
    for (const TextStyleRun& run : t.StyleRuns)
        if (!run.Font.empty() && std::find(fonts.begin(), fonts.end(), run.Font) == fonts.end())
            fonts.push_back(run.Font);
    return fonts;
}

// The style run array: one stretch of the text's own style for text without
// runs, else a stretch wherever the style its runs give changes. The last
// stretch reaches the end of the n units written, the closing return
// included (the runs end before it).
std::vector<std::pair<Sheet, int64_t>> Stretches(const TextData& t, size_t n) {
    // With a single stretch the font index is 0 and the length is all n units.
    if (t.StyleRuns.empty()) return {{BaseSheet(t), static_cast<int64_t>(n)}};
    // The index of the closing return. It needs n to be at least 1, which AsParagraphs ensures by
    // ending even an empty text with a CR.
    const auto length = static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()) - 1);
    // Style can change only where a run starts or ends, so these are the only places looked at.
    // The ends are summed in 64 bits so that a large start and length can't overflow. For "abcd"
    // and its return with a run at 1 of length 2, the cuts are 0, 1 and 3.
    std::vector<int32_t> cuts{0};
    for (const TextStyleRun& run : t.StyleRuns)
        for (const int64_t at : {int64_t{run.Start}, int64_t{run.Start} + run.Length})
            if (at > 0 && at < length) cuts.push_back(static_cast<int32_t>(at));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const std::vector<std::string> fonts = FontsOf(t);
    std::vector<std::pair<Sheet, int64_t>> stretches;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const ResolvedTextStyle style = t.ResolveStyle(cuts[i]);
        Sheet sheet = BaseSheet(t);
        // Units no run covers keep the text's own style.
        if (t.FindStyleRun(cuts[i])) {
            // The position in the font list is the index written. A font missing from the list
            // would give an index one past its end, so FontsOf must gather every font a run can
            // resolve to.
            sheet = {static_cast<size_t>(std::find(fonts.begin(), fonts.end(), style.Font) - fonts.begin()),
                     style.Size,
                     style.Style,
                     style.Tracking,
                     style.BaselineShift,
                     style.Color,
                     style.StrokeWidth,
                     style.StrokeColor};
        }
        // The last stretch runs to n, not to the last cut. Cuts 0, 1 and 3 with n = 5 give lengths
        // 1, 2 and 2, or a single 5 when the run's style equals the text's own.
        const int64_t end = i + 1 < cuts.size() ? cuts[i + 1] : static_cast<int64_t>(n);
        if (!stretches.empty() && stretches.back().first == sheet)
            stretches.back().second += end - cuts[i];
        else
            stretches.emplace_back(sheet, end - cuts[i]);
    }
    return stretches;
}

void Resources(Engine& e, const TextData& t, std::string_view fontName) {
    const int a = Justification(t.Alignment);
    e.Ascii("<< /TheNormalStyleSheet 0 /TheNormalParagraphSheet 0 /ParagraphSheetSet [ << /Name (")
        .String("Normal RGB")
        .Ascii(") /DefaultStyleSheet 0 /Properties << /Justification ")
        .Integer(a)
        .Ascii(" >> >> ] /StyleSheetSet [ << /Name (")
        .String("Normal RGB")
        .Ascii(") /StyleSheetData << ");
    StyleSheetData(e, BaseSheet(t));
    e.Ascii(" /FillColor << /Type 1 /Values [ ").Colour(t.Color);
    e.Ascii(" ] >> /FillFlag true /FillFirst true >> >> ] /FontSet [ ");
    // Same order as the indices in the style sheets. Only the first name is replaced, by fontName
    // or by Arial when that is empty; the others keep the names their runs give.
    const std::vector<std::string> fonts = FontsOf(t);
    for (size_t i = 0; i < fonts.size(); ++i)
        e.Ascii(i == 0 ? "<< /Name (" : " << /Name (")
            .String(i > 0              ? std::string_view(fonts[i])
                    : fontName.empty() ? "Arial"
                                       : fontName)
            .Ascii(") /Script 0 /FontType 0 /Synthetic 0 >>");
    e.Ascii(
        " ] /SuperscriptSize .583 /SuperscriptPosition .333"
        " /SubscriptSize .583 /SubscriptPosition .333 /SmallCapSize .7 >>");
}

// The lengths of the paragraphs, each with the CR that ends it, in UTF-16
// units: the paragraph runs Photoshop keeps one of for each.
std::vector<int64_t> ParagraphLengths(std::u16string_view text) {
    std::vector<int64_t> lengths;
    int64_t length = 0;
    for (char16_t unit : text) {
        ++length;
        // Hands over the count and restarts it at 0, so "ab", CR, CR gives 3 and 1: an empty
        // paragraph still counts its return.
        if (unit == u'\r') lengths.push_back(std::exchange(length, 0));
    }
    // Covers text that doesn't end in a CR; what AsParagraphs returns leaves nothing over here.
    if (length > 0) lengths.push_back(length);
    return lengths;
}

std::vector<uint8_t> EngineData(const TextData& t, std::string_view fontName) {
    const std::u16string units = ToUtf16(t.Text);
    const size_t n = units.size();
    const int a = Justification(t.Alignment);
    Engine e;
    // The break after the opening tells this writer's data from the earlier
    // one's, which kept the tracking in pixels.
    e.Ascii("<<\n/EngineDict << /Editor << /Text (").String(t.Text).Ascii(") >>");
    e.Ascii(
        " /StyleRun << /DefaultRunData << /StyleSheet << /StyleSheetData << >> >> >>"
        " /RunArray [");
    // The sheets and their lengths are written as two parallel arrays, so both loops must walk
    // this same list. The lengths add up to n.
    const std::vector<std::pair<Sheet, int64_t>> stretches = Stretches(t, n);
    for (const auto& [sheet, length] : stretches) {
        e.Ascii(" << /StyleSheet << /StyleSheetData << ");
        StyleSheetData(e, sheet);
        // The file's tracking is in thousandths of the size, the text's in
        // pixels.
        e.Ascii(" /Leading ").Number(t.Leading);
        // Tracking of 2 pixels at size 40 is written as 50. A size of 0 would divide by zero, so
        // it writes 0 instead.
        e.Ascii(" /Tracking ").Number(sheet.Size > 0 ? sheet.Tracking * 1000 / sheet.Size : 0);
        e.Ascii(" /BaselineShift ").Number(sheet.BaselineShift).Ascii(" /FillColor << /Type 1 /Values [ ");
        e.Colour(sheet.Color).Ascii(" ] >> >> >> >>");
    }
    e.Ascii(" ] /RunLengthArray [");
    for (const auto& stretch : stretches) e.Ascii(" ").Integer(stretch.second);
    e.Ascii(" ] /IsJoinable 1 >>");
    e.Ascii(
        " /ParagraphRun << /DefaultRunData << /ParagraphSheet << /DefaultStyleSheet 0 /Properties << >> >>"
        " /Adjustments << /Axis [ 1.0 0.0 1.0 ] /XY [ 0.0 0.0 ] >> >>"
        " /RunArray [");
    // One sheet and one length for each paragraph, again in parallel and adding up to n. All the
    // paragraphs share the text's one justification.
    const std::vector<int64_t> paragraphs = ParagraphLengths(units);
    for (size_t i = 0; i < paragraphs.size(); ++i)
        e.Ascii(" << /ParagraphSheet << /DefaultStyleSheet 0 /Properties << /Justification ")
            .Integer(a)
            .Ascii(" >> >> /Adjustments << /Axis [ 1.0 0.0 1.0 ] /XY [ 0.0 0.0 ] >> >>");
    e.Ascii(" ] /RunLengthArray [");
    for (const int64_t length : paragraphs) e.Ascii(" ").Integer(length);
    e.Ascii(" ] /IsJoinable 1 >>");
    e.Ascii(" /GridInfo << /GridIsOn false /ShowGrid false /GridSize 18.0 /GridLeading 22.0 >>");
    // Paragraph type renders into its box, whose corner is the origin.
    const bool boxed = t.LayoutKind == TextLayoutKind::Paragraph;
    const char* shape = boxed ? "1" : "0";
    e.Ascii(
         " /AntiAlias 4 /UseFractionalGlyphWidths true /Rendered << /Version 1 /Shapes << /WritingDirection 0"
         " /Children [ << /ShapeType ")
        .Ascii(shape)
        .Ascii(" /Procession 0 /Lines << /WritingDirection 0 /Children [ ] >> /Cookie << /Photoshop << /ShapeType ")
        .Ascii(shape);
    if (boxed)
        e.Ascii(" /BoxBounds [ 0.0 0.0 ").Number(t.BoxWidth).Ascii(" ").Number(t.BoxHeight).Ascii(" ]");
    else
        e.Ascii(" /PointBase [ 0.0 0.0 ]");
    e.Ascii(" /Base << /ShapeType ")
        .Ascii(shape)
        .Ascii(
            " /TransformPoint0 [ 1.0 0.0 ] /TransformPoint1 [ 0.0 1.0 ] /TransformPoint2 [ 0.0 0.0 ] >> >> >> >> ]"
            " >> >>");
    e.Ascii(" >>");
    // A space before each dictionary: readers take "/Name<<" for one token.
    e.Ascii(" /ResourceDict ");
    Resources(e, t, fontName);
    e.Ascii(" /DocumentResources ");
    // The same content as in ResourceDict, so a font index means the same font in either
    // dictionary.
    Resources(e, t, fontName);
    e.Ascii(" >>");
    return e.Bytes();
}

// Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
int32_t RoundToInt(float v) { return SaturateToInt32(std::nearbyint(v)); }

// The text as Photoshop's type holds it: each paragraph, the last one too,
// ended by a CR where the text breaks lines with LF (a CR LF read from
// elsewhere is one break), its style runs moved along.
TextData AsParagraphs(const TextData& t) {
    NormalizedLineBreaks lines = NormalizeLineBreaks(ToUtf16(t.Text));
    std::replace(lines.Text.begin(), lines.Text.end(), u'\n', u'\r');
    // Tests the text as it was given, so one ending in LF gets a further CR and keeps its empty
    // last paragraph: "a", LF becomes "a", CR, CR.
    if (!t.Text.ends_with('\r')) lines.Text.push_back(u'\r');
    TextData written = t;
    written.Text = FromUtf16(lines.Text);
    // The map from the line break step still fits: turning LF into CR moves nothing, and the added
    // CR comes after all other units.
    MapRunBounds(written.StyleRuns, lines.Map);
    return written;
}

}  // namespace

std::vector<uint8_t> BuildTyShBlock(const TextData& t, std::string_view fontName, std::optional<PointF> origin) {
    const TextData written = AsParagraphs(t);
    PsdWriter w;
    const double theta = t.Angle * std::numbers::pi / 180.0;
    // A given origin replaces X and Y in the transform only; the bounds at the end still use the
    // text's own place.
    const PointF at = origin.value_or(PointF{t.X, t.Y});
    w.WriteU16(1);
    // The two axes, then the place. An angle of 90 degrees gives 0, 1, -1, 0. Both axes have
    // length 1, so the transform turns the type without scaling it, and the engine data holds the
    // sizes as they are.
    for (double v : {std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta), static_cast<double>(at.X),
                     static_cast<double>(at.Y)})
        w.WriteF64(v);
    w.WriteU16(50);
    w.WriteU32(16);
    w.WriteU32(0);
    Key(w, "TxLr");
    // The number of items that follow, up to EngineData; it must change with any item added or
    // removed.
    w.WriteU32(6);
    Key(w, "Txt ");
    w.WriteAscii("TEXT");
    w.WriteUnicodeString(written.Text);
    EnumItem(w, "textGridding", "textGridding", "None");
    EnumItem(w, "Ornt", "Ornt", t.Orientation == TextOrientation::Vertical ? "Vert" : "Hrzn");
    EnumItem(w, "AntA", "Annt", "antiAliasSharp");
    Key(w, "TextIndex");
    w.WriteAscii("long");
    w.WriteI32(0);
    // Built before its item is begun, because its size is written ahead of its bytes.
    const std::vector<uint8_t> engine = EngineData(written, fontName);
    Key(w, "EngineData");
    w.WriteAscii("tdta");
    w.WriteU32(static_cast<uint32_t>(engine.size()));
    w.WriteBytes(engine);
    w.WriteU16(1);
    w.WriteU32(16);
    w.WriteU32(0);
    Key(w, "warp");
    // Counts the five warp items, which are written even when the text has no warp and the style
    // is warpNone.
    w.WriteU32(5);
    EnumItem(w, "warpStyle", "warpStyle", t.Warp.Kind.empty() ? "warpNone" : t.Warp.Kind);
    DoubleItem(w, "warpValue", t.Warp.Bend);
    DoubleItem(w, "warpPerspective", t.Warp.Horizontal);
    DoubleItem(w, "warpPerspectiveOther", t.Warp.Vertical);
    EnumItem(w, "warpRotate", "Ornt", "Hrzn");
    w.WriteI32(RoundToInt(t.X));
    w.WriteI32(RoundToInt(t.Y));
    // The larger of the measured and the box width is used. The sum is rounded, not its parts: X
    // 10.4 with widths 100 and 120 gives 130.
    w.WriteI32(RoundToInt(t.X + std::max(t.UnrotatedW, t.BoxWidth)));
    w.WriteI32(RoundToInt(t.Y + std::max(t.UnrotatedH, t.BoxHeight)));
    return w.Take();
}

}  // namespace zamo::psd::PsdTypeWriter

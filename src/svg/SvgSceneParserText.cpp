/*
 * Turns a text element and its spans into a scene node with a list of runs. CollectTextInheritance
 * first goes down the document and notes, for each text element it reaches, the properties that
 * its surroundings hand down; BuildText then takes one such entry. Inside BuildText a
 * TextCollector walks the element into one flat list of characters, each tied to its source
 * element, and then trims it and spreads the coordinate lists over it. BuildRuns cuts that list
 * into runs, and FitTextLengths matches textLength with them. The order matters, because the later
 * steps rely on character positions that trimming can still change.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Unicode.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgSceneParserDetail.h"
#include "svg/SvgTextOnPath.h"

namespace zamo::svg::SvgSceneParserDetail {

namespace {

// Reads the attribute alone; the style attribute is not asked.
std::optional<std::string> AttributeText(const RawSvgElement& e, std::string_view name) {
    if (const std::string* v = e.Attribute(name)) return *v;
    return std::nullopt;
}

// An unknown word and "inherit" both give nothing, which lets Derive keep the parent's direction.
std::optional<SvgWritingDirection> ReadTextDirection(const RawSvgElement& e) {
    const auto v = PropertyValue(e, "direction");
    if (!v) return std::nullopt;
    const std::string t = ToLowerInvariant(SvgTrim(*v));
    if (t == "rtl") return SvgWritingDirection::RightToLeft;
    if (t == "ltr") return SvgWritingDirection::LeftToRight;
    return std::nullopt;
}

// writing-mode: the vertical values and their SVG 1.1 names; anything else
// leaves the mode as it was.
std::optional<bool> ReadVertical(const RawSvgElement& e) {
    const auto v = PropertyValue(e, "writing-mode");
    if (!v) return std::nullopt;
    const std::string t = ToLowerInvariant(SvgTrim(*v));
    // Both vertical values give the same answer, so the side on which the columns start is not
    // kept.
    if (t == "tb" || t == "tb-rl" || t == "vertical-rl" || t == "vertical-lr") return true;
    if (t == "lr" || t == "lr-tb" || t == "rl" || t == "rl-tb" || t == "horizontal-tb") return false;
    return std::nullopt;
}

// A dominant- or alignment-baseline keyword; nothing for auto, inherit and
// the values that keep the parent's baseline.
std::optional<SvgTextBaseline> ReadBaseline(const RawSvgElement& e, std::string_view name) {
    const auto v = PropertyValue(e, name);
    if (!v) return std::nullopt;
    const std::string t = ToLowerInvariant(SvgTrim(*v));
    // Several keywords share one baseline: "before-edge" and "text-top" both mean TextTop, and
    // "ideographic" is treated as the bottom of the text.
    static const std::pair<const char*, SvgTextBaseline> names[] = {
        {"alphabetic", SvgTextBaseline::Alphabetic},
        {"baseline", SvgTextBaseline::Alphabetic},
        {"middle", SvgTextBaseline::Middle},
        {"central", SvgTextBaseline::Central},
        {"hanging", SvgTextBaseline::Hanging},
        {"mathematical", SvgTextBaseline::Mathematical},
        {"text-before-edge", SvgTextBaseline::TextTop},
        {"before-edge", SvgTextBaseline::TextTop},
        {"text-top", SvgTextBaseline::TextTop},
        {"text-after-edge", SvgTextBaseline::TextBottom},
        {"after-edge", SvgTextBaseline::TextBottom},
        {"text-bottom", SvgTextBaseline::TextBottom},
        {"ideographic", SvgTextBaseline::TextBottom},
    };
    for (const auto& [keyword, baseline] : names)
        if (t == keyword) return baseline;
    return std::nullopt;
}

// An element's own alignment baseline and, on a span, its baseline shift
// added to those of the spans around it: "baseline" adds nothing, a
// percentage is of the font size, sub and super step by the font's own
// offsets. The text element's own shift moves nothing.
void ApplyOwnBaseline(const RawSvgElement& e, bool span, SvgTextInherited& p) {
    // The alignment replaces the baseline in the element's own properties, from which its children
    // are derived, so spans inside it start from that baseline.
    if (p.Alignment) p.Baseline = *p.Alignment;
    const auto v = span ? PropertyValue(e, "baseline-shift") : std::nullopt;
    if (!v) return;
    const std::string t = ToLowerInvariant(SvgTrim(*v));
    if (t == "super") {
        // A net count of steps: a sub inside a super brings it back to 0. The distance is not
        // settled here.
        ++p.ScriptShift;
    } else if (t == "sub") {
        // A length or percentage uses the span's own size, so "50%" at size 20 adds 10. "baseline"
        // and "inherit" have no number in them, do not read and thus add nothing.
        --p.ScriptShift;
    } else if (const auto n = ReadTextLength(t, p.Size); n && std::isfinite(*n)) {
        p.BaselineShift += *n;
    }
}

// The text of an element and all its descendants in document order; a
// styled descendant sets `overrides`.
void CollectTextPathContent(const RawSvgElement& e, std::string& text, bool& overrides, bool isRoot) {
    // The root is left out of the check, since its own style belongs to the run and overrides
    // nothing.
    if (!isRoot) {
        static const char* typography[] = {"font-family", "font-size", "font-weight", "font-style", "letter-spacing"};
        bool styled = HasPresentation(e);
        // HasPresentation does not look at font-family and font-size, so the list is needed beside
        // it. The attribute's presence is enough, even with an empty value.
        for (const char* n : typography) styled = styled || e.Attribute(n) != nullptr;
        overrides = overrides || styled;
    }
    for (const auto& c : e.Content) {
        if (c.Text)
            text += *c.Text;
        else if (c.Element)
            CollectTextPathContent(*c.Element, text, overrides, false);
    }
}

// The typography a span or text path sets for its run.
void ReadRunTypography(const RawSvgElement& e, SvgTextRun& run) {
    // The first three come from attributes alone, while size, spacing and direction may also come
    // from the style attribute. An empty field leaves the choice to the node.
    run.FontFamily = AttributeText(e, "font-family");
    run.FontWeight = AttributeText(e, "font-weight");
    run.FontStyle = AttributeText(e, "font-style");
    run.FontSize = OptionalNumberProperty(e, "font-size");
    run.LetterSpacing = OptionalNumberProperty(e, "letter-spacing");
    run.Direction = ReadTextDirection(e);
}

// Makes the pattern for the runs of one text path. BuildRuns copies it for each piece and puts in
// the collected characters, so everything but the text carries over. Problems are reported and do
// not stop the run from being built.
SvgTextRun BuildTextPathRun(const RawSvgElement& e, const SvgSceneStyle& textStyle, SvgLosses& d) {
    SvgTextRun run;
    SvgTextPathData path;
    const std::string* href = e.Attribute("href");
    // The plain href wins when both forms are present.
    if (!href) href = e.Attribute("xlink:href");
    if (!href || href->empty())
        d.push_back({"textPath", "Text on a path has no reference; the run cannot be placed"});
    else
        path.Reference = *href;
    if (const std::string* offset = e.Attribute("startOffset")) {
        std::string_view t = SvgTrim(*offset);
        if (!t.empty() && t.back() == '%') {
            // The number keeps its percent scale: "50%" is stored as 50 with this flag set, and
            // whoever uses it has to divide.
            path.StartOffsetIsPercent = true;
            t.remove_suffix(1);
        }
        float v = 0;
        if (SvgNumbers::TryParse(t, v)) {
            path.StartOffset = v;
        } else {
            d.push_back({"textPath", "startOffset '" + *offset + "' is not a number; the run starts at the beginning"});
        }
    }
    path.Method = AttributeText(e, "method");
    path.Spacing = AttributeText(e, "spacing");
    // Only the success of the parse matters below; the keyword it delivers is not used.
    int keyword = 0;
    if (path.Method && !SvgTextOnPath::TryParseMethod(path.Method, keyword))
        d.push_back({"textPath", "method '" + *path.Method +
                                     "' is not supported; the authored value is kept and the run is not laid out"});
    if (path.Spacing && !SvgTextOnPath::TryParseSpacing(path.Spacing, keyword))
        d.push_back({"textPath", "spacing '" + *path.Spacing +
                                     "' is not supported; the authored value is kept and the run is not laid out"});
    std::string text;
    bool overrides = false;
    CollectTextPathContent(e, text, overrides, true);
    if (overrides)
        d.push_back(
            {"textPath", "A span inside textPath declares overrides; the segment carries the textPath's own style"});
    d.push_back({"textPath", "Text on a path is not laid out; the run is not drawn"});
    run.Text = std::move(text);
    run.TextPath = std::move(path);
    // An empty style means that the path takes the style of the text around it.
    if (HasPresentation(e)) run.Style = ReadStyle(e, textStyle, d);
    ReadRunTypography(e, run);
    return run;
}

}  // namespace

// ---- Lengths of text properties ----

// A length with its unit in user units; em and ex count from the font size.
std::optional<float> ReadTextLength(std::string_view v, float fontSize) {
    std::string_view t = SvgTrim(v);
    // Walks back over the letters or percent sign at the end, so "12.5px" splits into "12.5" and
    // "px". In "1e3" the last character is a digit, nothing is cut and the exponent stays in the
    // number.
    size_t cut = t.size();
    while (cut > 0 && (std::isalpha(static_cast<unsigned char>(t[cut - 1])) || t[cut - 1] == '%')) --cut;
    // An exponent without digits after it is no unit.
    if (cut > 0 && cut < t.size() && (t[cut] == 'e' || t[cut] == 'E') && t.substr(cut) != "em" && t.substr(cut) != "ex")
        return std::nullopt;
    float n = 0;
    // With cut at 0 the value is a bare word such as "normal", which is no length.
    if (cut == 0 || !SvgNumbers::TryParse(t.substr(0, cut), n)) return std::nullopt;
    const std::string unit = ToLowerInvariant(t.substr(cut));
    static const std::pair<const char*, float> units[] = {
        {"", 1}, {"px", 1}, {"pt", 4.0f / 3.0f}, {"pc", 16}, {"mm", 3.7795276f}, {"cm", 37.795276f}, {"in", 96}};
    for (const auto& [name, factor] : units)
        if (unit == name) return n * factor;
    if (unit == "em") return n * fontSize;
    // An ex is taken as half the font size, so "2ex" at size 16 gives 16.
    if (unit == "ex") return n * fontSize * 0.5f;
    // A percentage counts from the font size here. Where it means something else, as for
    // coordinates, textLength, letter-spacing and stroke lengths, the caller handles it before
    // coming here.
    if (unit == "%") return n * fontSize / 100;
    return std::nullopt;
}

// Resolves a font size against the parent's: "larger" at 20 gives 24, and "150%" or "1.5em" gives
// 30. A negative size does not count as read, so the inherited one stays.
std::optional<float> ReadFontSize(std::string_view v, float parent) {
    const std::string t = ToLowerInvariant(SvgTrim(v));
    static const std::pair<const char*, float> keywords[] = {{"xx-small", 9}, {"x-small", 10}, {"small", 13},
                                                             {"medium", 16},  {"large", 18},   {"x-large", 24},
                                                             {"xx-large", 32}};
    for (const auto& [name, size] : keywords)
        if (t == name) return size;
    if (t == "larger") return parent * 1.2f;
    if (t == "smaller") return parent / 1.2f;
    const auto size = ReadTextLength(t, parent);
    return size && *size >= 0 ? size : std::nullopt;
}

namespace {

// The numbers of a coordinate list (x, y, dx, dy, rotate), up to the first
// that does not read; percentages are of the given length.
std::vector<float> ReadTextList(const RawSvgElement& e, std::string_view name, float fontSize, bool angles,
                                float percentOf = 0) {
    std::vector<float> out;
    const std::string* v = e.Attribute(name);
    if (!v) return out;
    std::string_view rest = *v;
    while (true) {
        // Blanks and commas are skipped together, so "10,,20" gives two numbers with no gap
        // between them.
        const size_t begin = rest.find_first_not_of(" \t\r\n,");
        if (begin == std::string_view::npos) break;
        rest.remove_prefix(begin);
        const size_t stop = std::min(rest.find_first_of(" \t\r\n,"), rest.size());
        float n = 0;
        const std::string_view token = rest.substr(0, stop);
        if (angles) {
            // Angles are plain numbers; a token with a unit ends the list.
            if (!SvgNumbers::TryParse(token, n)) break;
            out.push_back(n);
        } else if (token.ends_with('%')) {
            if (!SvgNumbers::TryParse(token.substr(0, token.size() - 1), n)) break;
            // For "10 50% x 5" with a length of 200 the result is 10 and 100: the list ends at the
            // x and keeps what came before it.
            out.push_back(n * percentOf / 100);
        } else {
            const auto length = ReadTextLength(token, fontSize);
            if (!length) break;
            out.push_back(*length);
        }
        rest.remove_prefix(stop);
    }
    return out;
}

// ---- Inherited text properties ----

// The CSS font shorthand: optional style, variant and weight words, the
// size (with an optional "/line-height") and the family list, which is the
// rest. Anything else leaves the properties as they were.
bool ReadFontShorthand(std::string_view value, SvgTextInherited& c) {
    std::string_view rest = SvgTrim(value);
    // The work goes on in a copy, so a shorthand that fails half way leaves the caller's
    // properties untouched.
    SvgTextInherited out = c;
    // The shorthand resets what it does not mention, so "12px Arial" inside bold text is not bold.
    out.Style = "normal";
    out.Weight = "normal";
    out.SmallCaps = false;
    while (!rest.empty()) {
        const size_t stop = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        const std::string word = ToLowerInvariant(rest.substr(0, stop));
        const std::string_view after = SvgTrim(rest.substr(stop));
        if (word == "italic" || word == "oblique") {
            // For "italic 700 12px/1.5 Arial, serif" the first two words set style and weight,
            // "12px/1.5" is the first word that is neither, its part before the slash gives size
            // 12, and "Arial, serif" becomes the family.
            out.Style = word;
        } else if (word == "bold" || word == "bolder" || word == "lighter" ||
                   (word.size() == 3 && std::isdigit(static_cast<unsigned char>(word[0])) && word.substr(1) == "00")) {
            out.Weight = word;
        } else if (word == "small-caps") {
            out.SmallCaps = true;
        } else if (word != "normal") {
            // The line height after the slash is dropped. When there is no slash, find gives npos
            // and the whole word is taken.
            const std::string_view size = std::string_view(word).substr(0, word.find('/'));
            // An em or a percentage is measured against the size c still holds, which is the
            // parent's when Derive calls.
            const auto length = ReadTextLength(size, c.SizeSet ? c.Size : UnsetParentFontSize);
            // Size and family are both required. The family is taken from the original text, not
            // the lowered word, so its letter case survives.
            if (!length || after.empty()) return false;
            out.Size = *length;
            out.SizeSet = true;
            out.Family = std::string(after);
            c = out;
            return true;
        }
        rest = after;
    }
    // The words ran out before a size was found.
    return false;
}

// font-variation-settings: normal, or a list of a quoted four-letter axis
// tag and a number, separated by commas; anything else is invalid and
// leaves the inherited value.
std::optional<std::string> ReadVariationSettings(std::string_view value) {
    const std::string_view all = SvgTrim(value);
    // An empty string means that no axis is set and replaces the inherited settings; an empty
    // optional means invalid and leaves them.
    if (ToLowerInvariant(all) == "normal") return std::string();
    std::string out;
    // The end itself is included in the range, so an empty value or a trailing comma gives one
    // empty item, which the length test below refuses.
    for (size_t at = 0; at <= all.size();) {
        const size_t comma = std::min(all.find(',', at), all.size());
        const std::string_view item = SvgTrim(all.substr(at, comma - at));
        at = comma + 1;
        // Seven characters are the least an item can have: two quotes, the four of the tag and one
        // for the number. This check also keeps the index 5 within range.
        if (item.size() < 7 || (item[0] != '\'' && item[0] != '"') || item[5] != item[0]) return std::nullopt;
        const std::string_view tag = item.substr(1, 4);
        if (!std::all_of(tag.begin(), tag.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7e; })) return std::nullopt;
        float number = 0;
        const std::string_view text = SvgTrim(item.substr(6));
        if (text.empty() || !SvgNumbers::TryParse(text, number) || !std::isfinite(number)) return std::nullopt;
        // The result has the form "wght=700,slnt=-5", without blanks. AxesOf searches for its axis
        // in exactly this form.
        out += (out.empty() ? "" : ",") + std::string(tag) + "=" + SvgNumbers::Format(number);
    }
    return out;
}

// font-stretch: a keyword or a percentage.
std::optional<float> ReadFontStretch(std::string_view value) {
    // Keywords and percentages share one scale, so "condensed" and "75%" give the same 75.
    static const std::pair<const char*, float> keywords[] = {
        {"ultra-condensed", 50}, {"extra-condensed", 62.5f}, {"condensed", 75}, {"semi-condensed", 87.5f},
        {"normal", 100},         {"semi-expanded", 112.5f},  {"expanded", 125}, {"extra-expanded", 150},
        {"ultra-expanded", 200}};
    const std::string t = ToLowerInvariant(SvgTrim(value));
    for (const auto& [name, percent] : keywords)
        if (t == name) return percent;
    float percent = 0;
    // A negative percentage is refused and leaves the inherited width.
    if (t.ends_with('%') && SvgNumbers::TryParse(std::string_view(t).substr(0, t.size() - 1), percent) &&
        percent >= 0 && std::isfinite(percent))
        return percent;
    return std::nullopt;
}

// The axes a run's font takes: its settings, with the width of
// font-stretch where they leave the width axis alone.
std::string AxesOf(const SvgTextInherited& c) {
    // A stretch of 100 is the normal width and needs no axis. The name is looked for at the start
    // or after a comma, so that a match is a whole tag.
    if (c.Stretch == 100 || c.Variations.starts_with("wdth=") || c.Variations.find(",wdth=") != std::string::npos)
        return c.Variations;
    // With a stretch of 75 and the setting "wght=700" the result is "wdth=75,wght=700".
    const std::string width = "wdth=" + SvgNumbers::Format(c.Stretch);
    return c.Variations.empty() ? width : width + "," + c.Variations;
}

// Works out an element's text properties from its parent's. It starts with a copy and overwrites
// what the element sets in a readable form, so unreadable values and "inherit" both keep the
// parent's. The size must be settled before the letter spacing, which may be given in em.
SvgTextInherited Derive(const RawSvgElement& e, const SvgTextInherited& parent) {
    SvgTextInherited c = parent;
    // An inline font shorthand wins over the font attributes.
    const auto font = FindInlineStyleValue(e, "font");
    // The shorthand goes first, so that the longhand properties read below can still override it.
    const bool shorthand = font && SvgTrim(*font) != "inherit" && ReadFontShorthand(*font, c);
    const auto given = [&](std::string_view name) -> std::optional<std::string> {
        const bool longhand = name.substr(0, 5) == "font-";
        // Once a shorthand has been taken, font- attributes no longer count but inline longhands
        // do: with "font: 12px Arial" in the style, a font-size attribute of 20 is ignored, while
        // an inline font-size of 20px wins.
        auto v = shorthand && longhand ? FindInlineStyleValue(e, name) : PropertyValue(e, name);
        if (v && SvgTrim(*v) == "inherit") return std::nullopt;
        return v;
    };
    if (const auto v = given("font-family")) c.Family = std::string(SvgTrim(*v));
    if (const auto v = given("font-size"))
        if (const auto size = ReadFontSize(*v, parent.SizeSet ? parent.Size : UnsetParentFontSize)) {
            c.Size = *size;
            c.SizeSet = true;
        }
    if (const auto v = given("font-weight")) c.Weight = std::string(SvgTrim(*v));
    if (const auto v = given("font-style")) c.Style = std::string(SvgTrim(*v));
    if (const auto v = given("letter-spacing")) {
        const std::string_view t = SvgTrim(*v);
        float percent = 0;
        if (t == "normal")
            c.LetterSpacing = 0;
        else if (t.ends_with('%') && SvgNumbers::TryParse(t.substr(0, t.size() - 1), percent))
            c.LetterSpacing = percent * c.ViewportWidth / 100;  // of the viewport's width
        else if (const auto n = ReadTextLength(t, c.Size))
            c.LetterSpacing = *n;
    }
    if (const auto v = given("text-anchor")) {
        const std::string_view t = SvgTrim(*v);
        if (t == "start") c.Anchor = SvgTextAnchor::Start;
        if (t == "middle") c.Anchor = SvgTextAnchor::Middle;
        if (t == "end") c.Anchor = SvgTextAnchor::End;
    }
    if (const auto d = ReadTextDirection(e)) c.Direction = d;
    if (const auto vertical = ReadVertical(e)) c.Vertical = *vertical;
    if (const auto v = given("font-variant")) {
        const std::string t = ToLowerInvariant(SvgTrim(*v));
        if (t == "small-caps" || t == "normal") c.SmallCaps = t == "small-caps";
    }
    if (const auto v = given("font-variation-settings"))
        if (const auto axes = ReadVariationSettings(*v)) c.Variations = *axes;
    if (const auto v = given("paint-order"))
        if (const auto order = ParsePaintOrder(*v))
            c.StrokeFirst = std::find(order->begin(), order->end(), SvgPaintLayer::Stroke) <
                            std::find(order->begin(), order->end(), SvgPaintLayer::Fill);
    if (const auto v = given("font-stretch"))
        if (const auto stretch = ReadFontStretch(*v)) c.Stretch = *stretch;
    // font-kerning is a CSS property only, not a presentation attribute.
    if (const auto v = FindInlineStyleValue(e, "font-kerning")) {
        const std::string t = ToLowerInvariant(SvgTrim(*v));
        if (t == "none" || t == "normal" || t == "auto") c.NoKerning = t == "none";
    }
    // SVG 1.1's kerning: 0 turns the font's kerning off, auto back on.
    if (const auto v = given("kerning")) {
        const std::string_view t = SvgTrim(*v);
        // Starts at 1 so that a failed parse cannot look like a zero.
        float n = 1;
        // Inside the branch the value is either "auto" or zero, so the comparison turns kerning
        // off for zero and on for "auto". Other lengths change nothing.
        if (t == "auto" || (SvgNumbers::TryParse(t, n) && n == 0)) c.NoKerning = t != "auto";
    }
    // Unlike the alignment that follows, this baseline is handed down: a span that names none
    // keeps the one around it.
    if (const auto b = ReadBaseline(e, "dominant-baseline")) c.Baseline = *b;
    if (const auto a = PropertyValue(e, "alignment-baseline"); !a || SvgTrim(*a) != "inherit")
        c.Alignment = ReadBaseline(e, "alignment-baseline");
    // Values other than these two leave the inherited setting.
    if (const std::string* space = e.Attribute("xml:space")) {
        if (*space == "preserve") c.Preserve = true;
        if (*space == "default") c.Preserve = false;
    }
    return c;
}

// ---- Text content ----

// One element that holds text: the text itself, a span or a text path.
struct TextSource {
    // Points into the parsed document and owns nothing, so the document has to outlive the
    // collector.
    const RawSvgElement* Element = nullptr;
    SvgTextInherited Properties;
    // Empty while neither this element nor one between it and the text has a style of its own; the
    // run then uses the node's.
    std::optional<SvgSceneStyle> Style;
    // The source whose run the characters join: itself, or the text path
    // around it.
    size_t RunSource = 0;
    // A half-open range in the collector's character list. It takes in the characters of nested
    // spans, so the ranges of a parent and its children overlap.
    size_t Start = 0, End = 0;
    // Set on a text path only. Its presence also marks the source as one whose characters get no
    // coordinates from its own lists.
    std::optional<SvgTextRun> PathRun;
};

// One code point in UTF-8 with the source its run belongs to. The position fields stay empty
// unless a coordinate list reaches the character, and a set one makes BuildRuns start a new run.
struct TextCharacter {
    std::string Text;
    size_t Source = 0;
    bool Preserved = false;
    std::optional<float> X, Y, Dx, Dy, Rotate;
};

// The SVG element of the document that a tref names with a local reference.
const RawSvgElement* Referenced(const RawSvgElement& tref, const SvgTextInherited& properties) {
    // Finds the target of a tref. A bare "#", a reference to another document and a missing lookup
    // function all give null, and the tref then adds no characters.
    const std::string* href = tref.Attribute("href");
    if (!href) href = tref.AttributeByLocalName("href");
    if (!href || !properties.FindElement) return nullptr;
    const std::string_view h = SvgTrim(*href);
    if (h.size() < 2 || h.front() != '#') return nullptr;
    const RawSvgElement* target = properties.FindElement(h.substr(1));
    // Only elements of SVG's own lend their text; foreign markup does not.
    static constexpr std::string_view svgElements[] = {
        "a",    "circle", "defs",   "desc", "ellipse", "g",        "line",  "metadata", "path",  "polygon", "polyline",
        "rect", "switch", "symbol", "svg",  "text",    "textPath", "title", "tref",     "tspan", "use"};
    if (!target || std::find(std::begin(svgElements), std::end(svgElements), target->Name) == std::end(svgElements))
        return nullptr;
    return target;
}

// Flattens a text element into characters and the elements they came from. Call Walk once for the
// text element and then Finish; before that the ranges may reach past trailing blanks that are
// still to be removed. The style and the loss list are held by reference and must outlive the
// collector.
class TextCollector {
public:
    TextCollector(const SvgSceneStyle& textStyle, SvgLosses& d) : textStyle_(textStyle), d_(d) {}

    std::vector<TextSource> Sources;
    std::vector<TextCharacter> Characters;

    // Adds one element and, by recursion, the spans inside it. The properties come by value, so
    // changes made for this element reach its children but not its siblings. A set pathSource
    // means that the walk is inside a text path.
    void Walk(const RawSvgElement& e, SvgTextInherited properties, const std::optional<SvgSceneStyle>& style,
              std::optional<size_t> pathSource) {
        // The source list is empty only for the text element itself, which is how its own baseline
        // shift is left out.
        ApplyOwnBaseline(e, !Sources.empty(), properties);
        // A decoration keeps the style of the element that declares it, so a line from an outer
        // span is not repainted by an inner one.
        if (const uint8_t lines = ReadTextDecorationLines(e); lines && !pathSource)
            properties.Decorations.push_back({lines, style ? *style : textStyle_});
        // An index is kept and not a reference, because the recursion adds to Sources and may move
        // its elements.
        const size_t index = Sources.size();
        // Inside a path the characters are credited to the path's source, so nested spans do not
        // split its run.
        Sources.push_back({&e, properties, style, pathSource.value_or(index), Characters.size(), 0, std::nullopt});
        if (e.Name == "textPath" && !pathSource) {
            Sources[index].PathRun = BuildTextPathRun(e, textStyle_, d_);
            // Set after the path's own entry is stored, so only what lies inside the path is
            // redirected; the entry already points at itself.
            pathSource = index;
        }
        if (e.Name == "tref") {
            // The character data of the element it names stands for its
            // own content; the element's markup and style are not taken.
            if (const RawSvgElement* target = Referenced(e, properties)) {
                std::string data;
                bool styled = false;
                CollectTextPathContent(*target, data, styled, true);
                Append(data, Sources[index].RunSource, properties.Preserve);
            }
            Sources[index].End = Characters.size();
            // Returning here leaves out any children the tref itself has.
            return;
        }
        for (const auto& c : e.Content) {
            if (c.Text) {
                Append(*c.Text, Sources[index].RunSource, properties.Preserve);
                continue;
            }
            const RawSvgElement& child = *c.Element;
            // Elements not named here, such as title or desc, are passed over together with their
            // text. A second text path inside a path is passed over too, and so is a tref.
            const bool span = child.Name == "tspan" || child.Name == "a" || (child.Name == "tref" && !pathSource);
            if (!span && !(child.Name == "textPath" && !pathSource)) continue;
            // A skipped child gets no source and no characters, so it uses up no entries of the
            // coordinate lists around it.
            if (ReadAuthoredHidden(child) || !ReadConditionsHold(child)) continue;
            std::optional<SvgSceneStyle> childStyle = style;
            // Styles are not read inside a path, as its characters all take the style of the
            // path's run.
            if (HasPresentation(child) && !pathSource) childStyle = ReadStyle(child, style ? *style : textStyle_, d_);
            Walk(child, Derive(child, properties), childStyle, pathSource);
        }
        Sources[index].End = Characters.size();
    }

    // SVG 1.1 white space: without xml:space="preserve" newlines go, tabs
    // become spaces, spaces collapse and none leads or trails the text;
    // with it every newline and tab is a space.
    void Append(std::string_view text, size_t source, bool preserve) {
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t from = pos;
            char32_t cp = DecodeUtf8(text, pos);
            // Makes sure that the loop moves on if the decoder consumed nothing.
            if (pos == from) ++pos;
            // A newline is removed, not turned into a blank: "a", newline, "b" becomes "ab".
            if (!preserve && (cp == '\n' || cp == '\r')) continue;
            if (cp == '\n' || cp == '\r' || cp == '\t') cp = ' ';
            // The test looks at the last character of the whole text, so blanks also collapse
            // across elements: "a " followed by a span with " b" leaves one blank. An empty list
            // means a leading blank, which goes as well.
            if (!preserve && cp == ' ' && (Characters.empty() || Characters.back().Text == " ")) continue;
            TextCharacter c;
            AppendUtf8(c.Text, cp);
            c.Source = source;
            c.Preserved = preserve;
            Characters.push_back(std::move(c));
        }
    }

    // Removes trailing blanks and then gives the characters their positions. The trimming has to
    // come first, or a list entry could land on a character that is about to go.
    void Finish() {
        while (!Characters.empty() && Characters.back().Text == " " && !Characters.back().Preserved)
            Characters.pop_back();
        for (auto& s : Sources) {
            // Trimming may have shortened the list below a range that was noted during the walk,
            // so both ends are brought back inside it.
            s.Start = std::min(s.Start, Characters.size());
            s.End = std::min(s.End, Characters.size());
        }
        // Parents come before their spans, so a span's own values win.
        for (size_t i = 0; i < Sources.size(); ++i) {
            const TextSource& s = Sources[i];
            // Sources inside a path and the path itself get no positions from their own lists.
            if (s.RunSource != i || s.PathRun) continue;
            const auto& e = *s.Element;
            const float size = s.Properties.Size;
            // The text's own first x and y place the node itself.
            const size_t skip = i == 0 ? 1 : 0;
            const float w = s.Properties.ViewportWidth, h = s.Properties.ViewportHeight;
            Assign(s, ReadTextList(e, "x", size, false, w), &TextCharacter::X, skip, false);
            Assign(s, ReadTextList(e, "y", size, false, h), &TextCharacter::Y, skip, false);
            Assign(s, ReadTextList(e, "dx", size, false, w), &TextCharacter::Dx, 0, false);
            Assign(s, ReadTextList(e, "dy", size, false, h), &TextCharacter::Dy, 0, false);
            // The last angle turns the rest of the element's characters.
            Assign(s, ReadTextList(e, "rotate", size, true), &TextCharacter::Rotate, 0, true);
        }
    }

private:
    // Writes a list into one field of the characters in the source's range, starting at skip.
    // Characters beyond the end of the list keep what an outer element gave them, unless the last
    // value repeats: a rotate of "0 45" over four characters gives 0, 45, 45, 45.
    void Assign(const TextSource& s, const std::vector<float>& values, std::optional<float> TextCharacter::*field,
                size_t skip, bool repeatLast) {
        if (values.empty()) return;
        for (size_t k = skip; s.Start + k < s.End; ++k) {
            if (k >= values.size() && !repeatLast) break;
            Characters[s.Start + k].*field = values[std::min(k, values.size() - 1)];
        }
    }

    const SvgSceneStyle& textStyle_;
    SvgLosses& d_;
};

// Counts code points with the same stepping as Append, so that the counts agree with indexes into
// the character list.
size_t CountCharacters(std::string_view text) {
    size_t count = 0, pos = 0;
    while (pos < text.size()) {
        const size_t from = pos;
        DecodeUtf8(text, pos);
        if (pos == from) ++pos;
        ++count;
    }
    return count;
}

// Stores only what differs from the node. An empty field means that the run follows the node, so a
// change to the node's typography still reaches it.
void SetTypography(SvgTextRun& run, const SvgTextInherited& p, const SvgTextInherited& node) {
    if (p.Family != node.Family) run.FontFamily = p.Family;
    if (!SameFloat(p.Size, node.Size)) run.FontSize = p.Size;
    if (p.Weight != node.Weight) run.FontWeight = p.Weight;
    if (p.Style != node.Style) run.FontStyle = p.Style;
    if (!SameFloat(p.LetterSpacing, node.LetterSpacing)) run.LetterSpacing = p.LetterSpacing;
    if (p.Direction != node.Direction) run.Direction = p.Direction;
}

// Cuts the characters into runs: a run ends where the element changes,
// where a character has a position of its own, and around every turned
// character (each turns about its own origin).
std::vector<SvgTextRun> BuildRuns(const TextCollector& text) {
    std::vector<SvgTextRun> runs;
    // The first source is the text element itself, so Walk must have run before this.
    const SvgTextInherited& node = text.Sources.front().Properties;
    std::optional<size_t> current;
    bool currentTurned = false;
    for (const TextCharacter& c : text.Characters) {
        const TextSource& source = text.Sources[c.Source];
        const bool positioned = c.X || c.Y || c.Dx || c.Dy;
        // An angle of 0 does not count as turned and does not split a run. Characters on a path
        // are not turned at all.
        const bool turned = c.Rotate && *c.Rotate != 0 && !source.PathRun;
        // The last flag is what starts a new run after a turned character. "abcd" with rotate "0
        // 45 0" becomes the runs "a", "b" and "cd".
        if (current && *current == c.Source && !positioned && !turned && !currentTurned && !runs.empty()) {
            *runs.back().Text += c.Text;
            continue;
        }
        current = c.Source;
        currentTurned = turned;
        if (source.PathRun) {
            // A path that is cut into several runs gets a full copy of its pattern each time; only
            // the text differs.
            runs.push_back(*source.PathRun);
            runs.back().Text = c.Text;
            continue;
        }
        SvgTextRun run;
        run.Text = c.Text;
        run.X = c.X;
        run.Y = c.Y;
        run.Dx = c.Dx.value_or(0);
        run.Dy = c.Dy.value_or(0);
        if (turned) run.Rotate = c.Rotate;
        run.Style = source.Style;
        SetTypography(run, source.Properties, node);
        // The anchor is stored by difference like the typography, whereas the properties below are
        // copied into each run without a comparison.
        if (source.Properties.Anchor != node.Anchor) run.Anchor = source.Properties.Anchor;
        run.Decorations = source.Properties.Decorations;
        run.Baseline = source.Properties.Baseline;
        run.BaselineShift = source.Properties.BaselineShift;
        run.ScriptShift = source.Properties.ScriptShift;
        run.SmallCaps = source.Properties.SmallCaps;
        run.NoKerning = source.Properties.NoKerning;
        run.Variations = AxesOf(source.Properties);
        run.StrokeFirst = source.Properties.StrokeFirst;
        runs.push_back(std::move(run));
    }
    return runs;
}

// textLength on an element whose characters form one run fits that run.
void FitTextLengths(const TextCollector& text, std::vector<SvgTextRun>& runs) {
    // The index of each run's first character. The runs cover the character list in order and
    // without gaps, so adding up their lengths gives these positions.
    std::vector<size_t> firstCharacter;
    size_t start = 0;
    for (const auto& run : runs) {
        firstCharacter.push_back(start);
        start += CountCharacters(*run.Text);
    }
    for (const TextSource& s : text.Sources) {
        // An element without characters has no run to fit.
        if (s.PathRun || s.End <= s.Start) continue;
        const std::string* value = s.Element->Attribute("textLength");
        if (!value) continue;
        // A percentage is of the viewport along the text; zero pulls the
        // glyphs onto one another, a negative length is ignored.
        const std::string_view t = SvgTrim(*value);
        float percent = 0;
        const auto length =
            t.ends_with('%')
                ? (SvgNumbers::TryParse(t.substr(0, t.size() - 1), percent)
                       ? std::optional<float>(
                             percent *
                             (s.Properties.Vertical ? s.Properties.ViewportHeight : s.Properties.ViewportWidth) / 100)
                       : std::nullopt)
                : ReadTextLength(t, s.Properties.Size);
        // The negated test refuses NaN together with negative lengths, and infinity is refused
        // separately.
        if (!length || !(*length >= 0) || !std::isfinite(*length)) continue;
        for (size_t r = 0; r < runs.size(); ++r) {
            // The run must cover the element's range exactly. An element split by a positioned
            // character or a nested span matches no run, and its textLength has no effect. When a
            // span fills its parent completely both match, and the span, which comes later, wins.
            if (firstCharacter[r] != s.Start || firstCharacter[r] + CountCharacters(*runs[r].Text) != s.End) continue;
            runs[r].TextLength = *length;
            const std::string* adjust = s.Element->Attribute("lengthAdjust");
            runs[r].StretchGlyphs = adjust && SvgTrim(*adjust) == "spacingAndGlyphs";
        }
    }
}

}  // namespace

uint8_t ReadTextDecorationLines(const RawSvgElement& e) {
    // Gives the lines as bits, so "underline overline" sets two of them. Zero stands for an
    // absent, an empty and an invalid value as well as for "none". Decorations from outer elements
    // are not included; the callers gather those in a list.
    const auto v = PropertyValue(e, "text-decoration");
    if (!v) return 0;
    uint8_t lines = 0;
    std::string_view rest = *v;
    // The lines are a list separated by blanks; a word that is none of them
    // (a comma among them) makes the whole value invalid.
    while (!rest.empty()) {
        const size_t begin = rest.find_first_not_of(" \t\r\n");
        if (begin == std::string_view::npos) break;
        rest.remove_prefix(begin);
        const size_t stop = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        const std::string word = ToLowerInvariant(rest.substr(0, stop));
        if (word == "underline")
            lines |= SvgTextDecoration::Underline;
        else if (word == "overline")
            lines |= SvgTextDecoration::Overline;
        else if (word == "line-through")
            lines |= SvgTextDecoration::LineThrough;
        else if (word != "none" && word != "blink")
            return 0;
        rest.remove_prefix(stop);
    }
    return lines;
}

// Tells which of family, weight and style the element sets itself, as a mask. A readable font
// shorthand sets all three, even where it does not name a weight or style, because it resets them.
uint16_t OwnFontProperties(const RawSvgElement& e) {
    namespace P = SvgStyleProperty;
    const auto font = FindInlineStyleValue(e, "font");
    // The probe only serves to learn whether the shorthand reads; what it holds afterwards is
    // thrown away.
    if (SvgTextInherited probe; font && SvgTrim(*font) != "inherit" && ReadFontShorthand(*font, probe))
        return P::FontFamily | P::FontWeight | P::FontStyle;
    const auto sets = [&](std::string_view name) {
        const auto v = PropertyValue(e, name);
        return v && SvgTrim(*v) != "inherit";
    };
    return (sets("font-family") ? P::FontFamily : 0) | (sets("font-weight") ? P::FontWeight : 0) |
           (sets("font-style") ? P::FontStyle : 0);
}

// Goes down from root and stores, for each text element found, the properties of its parent. The
// text's own attributes are not in them, since BuildText derives those. The maps are keyed by
// address, so the elements must stay where they are while the maps are in use.
void CollectTextInheritance(const RawSvgElement& root, const SvgTextInherited& initial,
                            const SvgSceneStyle& initialStyle,
                            std::unordered_map<const RawSvgElement*, SvgTextInherited>& out,
                            std::unordered_map<const RawSvgElement*, SvgFontFace>& faces) {
    SvgTextInherited own = Derive(root, initial);
    static constexpr std::string_view Passing[] = {"svg", "g", "symbol", "a", "switch", "use"};
    // Only elements that hand their font on to content get an entry in faces.
    if (std::find(std::begin(Passing), std::end(Passing), root.Name) != std::end(Passing))
        faces[&root] = {own.Family, own.Weight, own.Style};
    // The style is needed here just for the decorations and for the children, so the losses met on
    // the way are dropped.
    SvgLosses ignored;
    const SvgSceneStyle style = ReadStyle(root, initialStyle, ignored);
    // Added after Derive and before the children are visited, so that they inherit the line
    // together with the paint of this element.
    if (const uint8_t lines = ReadTextDecorationLines(root)) own.Decorations.push_back({lines, style});
    for (const auto& child : root.Children) {
        // The walk stops at a text element; what lies inside it is left to BuildText.
        if (child->Name == "text")
            out[child.get()] = own;
        else
            CollectTextInheritance(*child, own, style, out, faces);
    }
}

// Builds the node for one text element from the properties that CollectTextInheritance stored for
// it. The node carries the text's own values, and the runs record where their spans differ.
std::shared_ptr<SvgTextSceneNode> BuildText(const RawSvgElement& e, const SvgSceneStyle& textStyle,
                                            const SvgTextInherited& inherited, SvgLosses& d) {
    SvgTextInherited own = Derive(e, inherited);
    // Lines declared around the text are drawn in the text's own paint.
    for (auto& decoration : own.Decorations) decoration.Style = textStyle;
    TextCollector text(textStyle, d);
    // The collector gets a copy of the properties, so the text's own decoration, which Walk adds,
    // ends up in the runs and not in own.
    text.Walk(e, own, std::nullopt, std::nullopt);
    text.Finish();
    auto node = std::make_shared<SvgTextSceneNode>();
    std::vector<SvgTextRun> runs = BuildRuns(text);
    // The lengths have to be fitted while the runs can still be changed, before they move into the
    // node's list.
    FitTextLengths(text, runs);
    node->Runs = MakeList(std::move(runs));
    node->FontFamily = own.Family;
    node->FontSize = own.Size;
    node->FontWeight = own.Weight;
    node->FontStyle = own.Style;
    node->LetterSpacing = own.LetterSpacing;
    node->LineHeight = NumberProperty(e, "line-height");
    // The lists are read a second time because Finish left out their first entries, which place
    // the node. An empty list puts it at 0.
    const auto xs = ReadTextList(e, "x", own.Size, false, own.ViewportWidth),
               ys = ReadTextList(e, "y", own.Size, false, own.ViewportHeight);
    node->X = xs.empty() ? 0 : xs.front();
    node->Y = ys.empty() ? 0 : ys.front();
    node->TextAnchor = own.Anchor;
    // The direction stays optional until here, so that runs can be compared with the node; left to
    // right is the default when no element names one.
    node->Direction = own.Direction.value_or(SvgWritingDirection::LeftToRight);
    node->Vertical = own.Vertical;
    node->SmallCaps = own.SmallCaps;
    node->NoKerning = own.NoKerning;
    node->Variations = AxesOf(own);
    node->StrokeFirst = own.StrokeFirst;
    return node;
}

}  // namespace zamo::svg::SvgSceneParserDetail

/*
 * Turns the style attribute and the presentation attributes of one parsed SVG element into values
 * of the scene model: paints, stroke settings, opacity, transform, visibility, references and
 * names. PropertyValue is the common way in: it asks the inline style first and the plain
 * attribute second, and the number, length and paint readers work on what it returns. Those
 * readers answer with an empty optional when a value does not read, so ReadStyle, which starts
 * from a copy of the parent's style, can leave the inherited value standing. A parent's style
 * therefore has to be read before its children's.
 */
#include <algorithm>
#include <set>

#include "core/Unicode.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgMarkupText.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgSceneParserDetail.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg::SvgSceneParserDetail {

// Looks a property up in the style attribute alone. The name is compared exactly, so a declaration
// written "Fill" does not answer a request for "fill". The result is a trimmed copy, because the
// views handed to the callback may point into the local buffer below.
std::optional<std::string> FindInlineStyleValue(const RawSvgElement& e, std::string_view name) {
    const std::string* style = e.Attribute("style");
    if (!style || SvgIsBlank(*style)) return std::nullopt;
    // CSS comments may stand anywhere between the declarations' tokens.
    std::string uncommented;
    // Most style values hold no comment, so the copy is made only when an opening mark is present.
    if (style->find("/*") != std::string::npos) {
        for (size_t i = 0; i < style->size();) {
            if (style->compare(i, 2, "/*") == 0) {
                const size_t end = style->find("*/", i + 2);
                // A comment that is never closed swallows the rest of the style, and the loop ends
                // there.
                i = end == std::string::npos ? style->size() : end + 2;
                uncommented.push_back(' ');
            } else {
                uncommented.push_back((*style)[i++]);
            }
        }
        // From here on style points at the local buffer, which lives until the function returns.
        style = &uncommented;
    }
    std::optional<std::string> found;
    ForEachDeclaration(*style, [&](std::string_view n, std::string_view v) {
        // Returning true passes over a declaration with another name; false reports that the
        // wanted one has been found.
        if (SvgTrim(n) != name) return true;
        found = std::string(SvgTrim(v));
        return false;
    });
    return found;
}

// An inline declaration hides the attribute of the same name even if its value later turns out to
// be unreadable. Inline values arrive trimmed while attribute values come back as written, so
// callers that compare words have to allow for blanks.
std::optional<std::string> PropertyValue(const RawSvgElement& e, std::string_view name) {
    if (auto inlineValue = FindInlineStyleValue(e, name)) return inlineValue;
    if (const std::string* a = e.Attribute(name)) return *a;
    return std::nullopt;
}

// Reads a plain number or one in px: "12px" and "12" both give 12. The suffix is cut only when
// something stands before it. An absent value and one that does not parse give the same empty
// result.
std::optional<float> ReadNumber(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view t = SvgTrim(*value);
    // CSS pixels are user units; drawing tools write them everywhere.
    if (t.size() > 2 && t.substr(t.size() - 2) == "px") t.remove_suffix(2);
    float v = 0;
    if (!SvgNumbers::TryParse(t, v)) return std::nullopt;
    return v;
}

// Adds the absolute units to what ReadNumber takes: "1in" gives 96, "12pt" gives 12 * 96 / 72 = 16
// and "10mm" about 37.8. Units that need a context, such as em or a percentage, are not in the
// table; ReadStrokeLength deals with those before it calls here.
std::optional<float> ReadLength(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view t = SvgTrim(*value);
    // The absolute units are converted at 96 pixels to the inch.
    static constexpr std::pair<std::string_view, float> units[] = {
        {"mm", 96.0f / 25.4f}, {"cm", 96.0f / 2.54f}, {"in", 96.0f}, {"pt", 96.0f / 72.0f}, {"pc", 16.0f}};
    for (const auto& [unit, factor] : units)
        if (t.size() > 2 && t.substr(t.size() - 2) == unit) {
            float v = 0;
            // Once a unit has matched, a bad number ends the search, as no other reading of the
            // value is possible.
            if (!SvgNumbers::TryParse(t.substr(0, t.size() - 2), v)) return std::nullopt;
            return v * factor;
        }
    return ReadNumber(value);
}

// Accepts a fraction or a percentage, so "50%" and "0.5" both give 0.5. The result is not limited
// to the range 0 to 1 here; ReadOpacity does that for itself.
std::optional<float> ReadOpacityNumber(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view t = SvgTrim(*value);
    if (!t.empty() && t.back() == '%') {
        const auto v = ReadNumber(std::string(t.substr(0, t.size() - 1)));
        if (!v) return std::nullopt;
        return *v / 100;
    }
    return ReadNumber(value);
}

// The fallback covers both a property that is left out and one whose length does not read. Use
// OptionalNumberProperty where an empty result has to reach the caller.
float NumberProperty(const RawSvgElement& e, std::string_view name, float fallback) {
    return ReadLength(PropertyValue(e, name)).value_or(fallback);
}

std::optional<float> OptionalNumberProperty(const RawSvgElement& e, std::string_view name) {
    return ReadLength(PropertyValue(e, name));
}

// Turns a paint value into a paint without looking up what a reference names. An unknown value
// ends as no paint, so ReadPaint sorts out invalid declarations first, where the inherited paint
// must survive.
SvgPaint ResolvePaint(std::string_view raw, SvgLosses& diagnostics) {
    const std::string_view v = SvgTrim(raw);
    if (AsciiEqualsIgnoreCase(v, "none")) return SvgPaint::None();
    if (AsciiEqualsIgnoreCase(v, "currentColor")) return SvgPaint::CurrentColor();
    if (v.size() >= 4 && AsciiStartsWithIgnoreCase(v, "url(")) {
        const size_t open = v.find('('), close = v.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
            // The raw text goes into the message untrimmed, so the author can find it in the
            // source.
            diagnostics.push_back({"paint", "Malformed paint reference '" + std::string(raw) + "'"});
            return SvgPaint::None();
        }
        // For "url('#g') red" the inner part is '#g' with its quotes, the id first comes out as g
        // with the closing quote still on it, and the text after the bracket, red, becomes the
        // fallback colour.
        std::string_view inner = v.substr(open + 1, close - open - 1);
        const size_t hash = inner.find('#');
        // Whatever stands before the '#' is dropped, the opening quote included. Without a '#' the
        // whole inner part is taken as the id.
        std::string_view id = SvgTrim(hash == std::string_view::npos ? inner : inner.substr(hash + 1));
        // url('#g') is valid CSS: the quotes are no part of the id.
        if (!id.empty() && (id.back() == '\'' || id.back() == '"')) id = SvgTrim(id.substr(0, id.size() - 1));
        // An opening quote can be left on the id only when there was no '#' to cut at.
        if (hash == std::string_view::npos && id.size() >= 2 && (id.front() == '\'' || id.front() == '"'))
            id = SvgTrim(id.substr(1));
        // A reference with nothing in it, such as "url(#)", paints nothing and is not reported.
        if (id.empty()) return SvgPaint::None();
        // The kind is LinearGradient for every reference, since the id has not been matched with
        // an element at this point. Code that resolves the id must not take the kind as proof of
        // what it names.
        SvgPaint paint = SvgPaint::Resource(SvgPaintKind::LinearGradient, std::string(id));
        // A colour after the reference stands in when the resource is missing.
        if (const std::string_view fallback = SvgTrim(v.substr(close + 1));
            AsciiEqualsIgnoreCase(fallback, "currentColor"))
            paint.FallbackCurrentColor = true;
        else if (!fallback.empty())
            paint.Color = SvgColorParser::Parse(fallback);
        return paint;
    }
    if (ColorPtr c = SvgColorParser::Parse(v)) return SvgPaint{SvgPaintKind::Solid, c, std::nullopt};
    return SvgPaint::None();
}

// An empty result means that the declaration is to be ignored and the caller keeps the paint it
// has. That differs from SvgPaint::None(), which is a valid answer and switches the paint off.
std::optional<SvgPaint> ReadPaint(std::string_view raw, const SvgPaint& inherited, SvgLosses& diagnostics) {
    const std::string_view v = SvgTrim(raw);
    // "inherit" takes the parent's paint; a value that is neither a keyword,
    // a reference nor a colour is an invalid declaration and is ignored.
    // "transparent" and the context paints, which only markers and use
    // elements could give a meaning, paint nothing.
    if (AsciiEqualsIgnoreCase(v, "inherit")) return inherited;
    if (AsciiEqualsIgnoreCase(v, "transparent") || AsciiEqualsIgnoreCase(v, "context-fill") ||
        AsciiEqualsIgnoreCase(v, "context-stroke"))
        return SvgPaint::None();
    // Keywords and references pass this test and are worked out by ResolvePaint; anything else has
    // to be a colour.
    if (!AsciiEqualsIgnoreCase(v, "none") && !AsciiEqualsIgnoreCase(v, "currentColor") &&
        !AsciiStartsWithIgnoreCase(v, "url(") && !SvgColorParser::Parse(v))
        return std::nullopt;
    // So is a reference followed by anything but a colour, none or
    // currentColor (an ICC colour after the fallback colour included).
    if (AsciiStartsWithIgnoreCase(v, "url(")) {
        const size_t close = v.find(')');
        // A missing bracket gives an empty fallback, so the value goes on to ResolvePaint, which
        // reports it. Without the test close + 1 would wrap round to 0 and the whole value would
        // be taken for the fallback.
        const std::string_view fallback = close == std::string_view::npos ? "" : SvgTrim(v.substr(close + 1));
        if (!fallback.empty() && !AsciiEqualsIgnoreCase(fallback, "none") &&
            !AsciiEqualsIgnoreCase(fallback, "currentColor") && !SvgColorParser::Parse(fallback))
            return std::nullopt;
    }
    return ResolvePaint(raw, diagnostics);
}

namespace {

bool IsNoneWord(std::string_view v) { return v.size() == 4 && AsciiEqualsIgnoreCase(v, "none"); }

// Both spellings are accepted in any letter case; another value or none at all means that the
// stroke scales.
bool IsNonScaling(const std::optional<std::string>& v) {
    if (!v) return false;
    const std::string_view t = SvgTrim(*v);
    return AsciiEqualsIgnoreCase(t, "non-scaling-stroke") || AsciiEqualsIgnoreCase(t, "NonScaling");
}

}  // namespace

namespace {

// "inherit" keeps the parent's value, as a property left out does.
bool IsInheritWord(const std::optional<std::string>& v) { return v && AsciiEqualsIgnoreCase(SvgTrim(*v), "inherit"); }

// The caller passes the bits to use, so one function serves both fill and stroke. Zero for other
// paints lets the result be added with an OR.
uint8_t ContextPaintOf(const std::string& value, uint8_t fromFill, uint8_t fromStroke) {
    const std::string_view v = SvgTrim(value);
    if (AsciiEqualsIgnoreCase(v, "context-fill")) return fromFill;
    if (AsciiEqualsIgnoreCase(v, "context-stroke")) return fromStroke;
    return 0;
}

}  // namespace

// Reads a stroke length against the given basis. A percentage counts from the diagonal, so "10%"
// of a diagonal of 200 is 20, and em and ex count from the font size. These cases come first
// because ReadLength knows neither.
std::optional<float> ReadStrokeLength(std::string_view value, const SvgLengthBasis& basis) {
    const std::string_view t = SvgTrim(value);
    if (t.size() > 1 && t.back() == '%') {
        float v = 0;
        if (!SvgNumbers::TryParse(t.substr(0, t.size() - 1), v)) return std::nullopt;
        return v * basis.Diagonal / 100;
    }
    if (t.size() > 2 && (t.ends_with("em") || t.ends_with("ex"))) return ReadTextLength(t, basis.FontSize);
    return ReadLength(std::string(t));
}

// Works out an element's style from its parent's. A property that is left out or does not read
// normally keeps the inherited value. When origin is given, it also receives a mask of the
// properties still inherited and the bits of the context paints used.
SvgSceneStyle ReadStyle(const RawSvgElement& e, const SvgSceneStyle& inherited, SvgLosses& diagnostics,
                        SvgStyleOrigin* origin, const SvgLengthBasis& basis) {
    namespace P = SvgStyleProperty;
    namespace C = SvgContextPaint;
    SvgSceneStyle s = inherited;
    // Every property starts inherited; each one the element sets is its own.
    uint16_t from = P::Fill | P::Stroke | P::StrokeWidth | P::FillOpacity | P::StrokeOpacity | P::LineCap |
                    P::LineJoin | P::MiterLimit | P::DashArray | P::DashOffset | P::FillRule;
    uint8_t context = 0;
    // Clears the bit of a property the element sets itself. Presence is enough; whether the value
    // reads is not looked at. An explicit "inherit" counts as left out.
    const auto own = [&](const char* name, uint16_t bit) {
        if (const auto v = PropertyValue(e, name); v && !IsInheritWord(v)) from &= static_cast<uint16_t>(~bit);
    };
    if (auto v = PropertyValue(e, "fill")) {
        if (auto paint = ReadPaint(*v, inherited.Fill, diagnostics)) {
            s.Fill = std::move(*paint);
            // For the paints the bit goes only when ReadPaint accepted the value, so an invalid
            // paint still counts as inherited.
            if (!IsInheritWord(v)) from &= static_cast<uint16_t>(~P::Fill);
        }
        // ReadPaint turns a context paint into no paint, so this bit is the one record of what was
        // asked for. A fill of "context-stroke" leaves s.Fill at none and sets FillFromStroke.
        context |= ContextPaintOf(*v, C::FillFromFill, C::FillFromStroke);
    }
    if (auto v = PropertyValue(e, "stroke")) {
        if (auto paint = ReadPaint(*v, inherited.Stroke, diagnostics)) {
            s.Stroke = std::move(*paint);
            if (!IsInheritWord(v)) from &= static_cast<uint16_t>(~P::Stroke);
        }
        context |= ContextPaintOf(*v, C::StrokeFromFill, C::StrokeFromStroke);
    }
    own("stroke-width", P::StrokeWidth);
    own("fill-opacity", P::FillOpacity);
    own("stroke-opacity", P::StrokeOpacity);
    own("stroke-linecap", P::LineCap);
    own("stroke-linejoin", P::LineJoin);
    own("stroke-miterlimit", P::MiterLimit);
    own("stroke-dasharray", P::DashArray);
    own("stroke-dashoffset", P::DashOffset);
    own("fill-rule", P::FillRule);
    // Both masks are complete here; the code below changes only the style itself.
    if (origin) *origin = {from, context};
    const auto strokeLength = [&](std::string_view name) -> std::optional<float> {
        const auto v = PropertyValue(e, name);
        return v ? ReadStrokeLength(*v, basis) : std::nullopt;
    };
    if (auto v = strokeLength("stroke-width")) s.StrokeWidth = *v;
    if (auto v = ReadOpacityNumber(PropertyValue(e, "fill-opacity"))) s.FillOpacity = *v;
    if (auto v = ReadOpacityNumber(PropertyValue(e, "stroke-opacity"))) s.StrokeOpacity = *v;
    // A word that is none of the three leaves the inherited cap, and the join and fill rule below
    // work the same way.
    if (auto v = PropertyValue(e, "stroke-linecap")) {
        if (*v == "butt")
            s.LineCap = SvgLineCap::Butt;
        else if (*v == "round")
            s.LineCap = SvgLineCap::Round;
        else if (*v == "square")
            s.LineCap = SvgLineCap::Square;
    }
    if (auto v = PropertyValue(e, "stroke-linejoin")) {
        if (*v == "miter")
            s.LineJoin = SvgLineJoin::Miter;
        else if (*v == "round")
            s.LineJoin = SvgLineJoin::Round;
        else if (*v == "bevel")
            s.LineJoin = SvgLineJoin::Bevel;
    }
    if (auto v = ReadNumber(PropertyValue(e, "stroke-miterlimit"))) s.MiterLimit = *v;
    if (auto v = strokeLength("stroke-dashoffset")) s.DashOffset = *v;
    // Drawing tools put dashes and the fill rule inside style= too, so both
    // are read as properties (the writer writes them as attributes).
    if (auto v = PropertyValue(e, "stroke-dasharray"); v && !SvgIsBlank(*v) && !IsNoneWord(*v)) {
        // A negative length or lengths that add up to nothing leave the
        // stroke solid.
        // Dashes are lengths apart by commas or spaces; a list with one that
        // does not read leaves the stroke solid too.
        std::vector<float> dashes;
        const std::string_view list = *v;
        for (size_t i = 0; i < list.size();) {
            // Runs of commas and blanks are skipped one by one, so "5, 3" and "5,,3" both give two
            // dashes. A blank may take more than one byte, hence the step by its length.
            if (list[i] == ',' || SvgWhiteSpaceLength(list, i)) {
                i += list[i] == ',' ? 1 : SvgWhiteSpaceLength(list, i);
                continue;
            }
            size_t end = i;
            while (end < list.size() && list[end] != ',' && !SvgWhiteSpaceLength(list, end)) ++end;
            const auto dash = ReadStrokeLength(list.substr(i, end - i), basis);
            // The -1 marks a dash that did not read: "5 x 3" becomes 5, -1, 3, and the test below
            // then clears the whole list.
            dashes.push_back(dash.value_or(-1));
            i = end;
        }
        float sum = 0;
        for (const float d : dashes) sum += d;
        // The negated comparisons also catch NaN, which a plain d < 0 would let through. "0 0"
        // fails on its sum.
        if (std::any_of(dashes.begin(), dashes.end(), [](float d) { return !(d >= 0); }) || !(sum > 0)) dashes.clear();
        // A cleared list is stored as well, so a faulty value makes the stroke solid and does not
        // bring back the parent's dashes.
        s.DashArray = MakeList(std::move(dashes));
    }
    auto vectorEffect = FindInlineStyleValue(e, "vector-effect");
    if (!vectorEffect)
        if (const std::string* a = e.Attribute("vector-effect")) vectorEffect = *a;
    if (!vectorEffect)
        if (const std::string* a = e.Attribute("VectorEffect")) vectorEffect = *a;
    // Assigned without a condition, since vector-effect is not inherited: an element that does not
    // name it gets a scaling stroke whatever its parent has.
    s.StrokeNonScaling = IsNonScaling(vectorEffect);
    if (auto v = PropertyValue(e, "fill-rule")) {
        if (*v == "nonzero")
            s.FillRule = SvgFillRule::NonZero;
        else if (*v == "evenodd")
            s.FillRule = SvgFillRule::EvenOdd;
    }
    return s.Normalized();
}

// Null stands for no colour of its own, and BakeCurrentColor takes null as nothing to replace.
ColorPtr ReadCurrentColor(const RawSvgElement& e) {
    const auto c = PropertyValue(e, "color");
    return c ? SvgColorParser::Parse(*c) : nullptr;
}

// Puts a known colour in place of currentColor, both where it is the paint itself and where it is
// the fallback of a reference. Once replaced, the paint no longer depends on the colour, so a
// later call with another colour does not change it.
SvgSceneStyle BakeCurrentColor(const SvgSceneStyle& style, const ColorPtr& color) {
    if (!color) return style;
    SvgSceneStyle s = style;
    if (s.Fill.Kind == SvgPaintKind::CurrentColor) s.Fill = SvgPaint::Solid(*color);
    if (s.Stroke.Kind == SvgPaintKind::CurrentColor) s.Stroke = SvgPaint::Solid(*color);
    for (SvgPaint* p : {&s.Fill, &s.Stroke})
        if (p->FallbackCurrentColor) {
            p->Color = color;
            // The flag has to go together with the new colour, or a later call would overwrite it.
            p->FallbackCurrentColor = false;
        }
    return s;
}

// Prefers a label attribute under whatever prefix it has, then the id, then the fallback. Blank
// values are passed over, but a name that is used keeps its outer blanks.
std::string ReadName(const RawSvgElement& e, std::string_view fallback) {
    if (const std::string* label = e.AttributeByLocalName("label"); label && !SvgIsBlank(*label)) return *label;
    if (const std::string* id = e.Attribute("id"); id && !SvgIsBlank(*id)) return *id;
    return std::string(fallback);
}

std::optional<std::string> ReadId(const RawSvgElement& e) {
    if (const std::string* id = e.Attribute("id"); id && !SvgIsBlank(*id)) return *id;
    return std::nullopt;
}

// Without a transform the origin has no effect, so it is not read at all. The viewport size is
// handed on for the origin.
SvgMatrix ReadTransform(const RawSvgElement& e, float viewportWidth, float viewportHeight) {
    // The transform property of a style rule or the style attribute wins
    // over the attribute, as for the presentation attributes.
    const auto t = PropertyValue(e, "transform");
    if (!t || SvgIsBlank(*t)) return SvgMatrix::Identity();
    const auto origin = PropertyValue(e, "transform-origin");
    return SvgTransformParser::AboutOrigin(SvgTransformParser::Parse(*t), origin ? *origin : std::string_view(),
                                           viewportWidth, viewportHeight);
}

// Absent and unreadable values both mean fully opaque. Others are limited, so "150%" gives 1 and
// "-0.2" gives 0.
float ReadOpacity(const RawSvgElement& e) {
    const auto v = ReadOpacityNumber(PropertyValue(e, "opacity"));
    if (!v) return 1;
    return std::clamp(*v, 0.0f, 1.0f);
}

// Looks at the attributes only. Display set in the style attribute is seen by ReadAuthoredHidden.
bool ReadVisible(const RawSvgElement& e) {
    if (const std::string* d = e.Attribute("display"); d && AsciiEqualsIgnoreCase(*d, "none")) return false;
    if (const std::string* v = e.Attribute("visibility"); v && AsciiEqualsIgnoreCase(*v, "hidden")) return false;
    return true;
}

// Tells whether the element's conditional attributes let it be used. For "fr, en-GB" the first tag
// fails and the second, lowered to "en-gb", matches. An empty systemLanguage never enters the loop
// and gives false.
bool ReadConditionsHold(const RawSvgElement& e) {
    // No extension is supported, and an empty list holds for none either.
    if (e.Attribute("requiredExtensions")) return false;
    const std::string* languages = e.Attribute("systemLanguage");
    if (!languages) return true;
    // The user's language is English: "en" and every "en-" tag match.
    std::string_view rest = *languages;
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        const std::string tag = ToLowerInvariant(SvgTrim(rest.substr(0, comma)));
        // The hyphen is part of the test, so a longer word that merely begins with "en" does not
        // match.
        if (tag == "en" || tag.rfind("en-", 0) == 0) return true;
        // After the last tag comma equals the size, and removing one more than is left would be
        // undefined behaviour; hence the limit.
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return false;
}

// The inline style wins here, so style="display:inline" shows an element whose display attribute
// says none.
bool ReadAuthoredHidden(const RawSvgElement& e) {
    const auto d = PropertyValue(e, "display");
    return d && AsciiEqualsIgnoreCase(SvgTrim(*d), "none");
}

std::optional<std::string> ReadReference(const RawSvgElement& e, std::string_view property) {
    const auto value = PropertyValue(e, property);
    return value ? ReadReferenceValue(*value) : std::nullopt;
}

// Takes the id out of a reference to the same document, with or without matching quotes: "url(#a)"
// and "url('#a')" both give a. Text after the closing bracket is ignored.
std::optional<std::string> ReadReferenceValue(std::string_view value) {
    if (SvgIsBlank(value) || AsciiEqualsIgnoreCase(SvgTrim(value), "none")) return std::nullopt;
    const std::string_view v = value;
    if (v.size() < 4 || !AsciiStartsWithIgnoreCase(v, "url(")) return std::nullopt;
    const size_t open = v.find('('), close = v.find(')');
    if (close == std::string_view::npos || close < open) return std::nullopt;
    std::string_view inner = SvgTrim(v.substr(open + 1, close - open - 1));
    if (inner.size() >= 2 && (inner[0] == '\'' || inner[0] == '"') && inner.back() == inner[0])
        inner = inner.substr(1, inner.size() - 2);
    const size_t hash = inner.find('#');
    // Anything before the '#' names another document, so "url(other.svg#a)" gives nothing.
    // ResolvePaint is more lenient and would take the id.
    if (hash == std::string_view::npos || !SvgIsBlank(inner.substr(0, hash))) return std::nullopt;
    const std::string_view id = SvgTrim(inner.substr(hash + 1));
    if (id.empty()) return std::nullopt;
    return std::string(id);
}

SvgBlendMode ReadBlendMode(const RawSvgElement& e) {
    // A value that is no blend mode is dropped, leaving the initial normal.
    // The property has no presentation attribute: only a style sets it.
    const auto v = FindInlineStyleValue(e, "mix-blend-mode");
    if (!v || SvgIsBlank(*v)) return SvgBlendMode::Normal;
    // The token is lowered first, so the letter case of the value does not matter.
    return SvgBlendModeFromToken(ToLowerInvariant(SvgTrim(*v))).value_or(SvgBlendMode::Normal);
}

bool ReadIsolation(const RawSvgElement& e) {
    // Like mix-blend-mode, isolation has no presentation attribute: only a
    // style sets it.
    const auto v = FindInlineStyleValue(e, "isolation");
    return v && AsciiEqualsIgnoreCase(SvgTrim(*v), "isolate");
}

namespace {

// The style attribute and the paint properties it may hold as attributes.
constexpr const char* kStyleAttributes[] = {"style",
                                            "fill",
                                            "stroke",
                                            "fill-opacity",
                                            "stroke-opacity",
                                            "stroke-width",
                                            "stroke-linecap",
                                            "stroke-linejoin",
                                            "stroke-miterlimit",
                                            "stroke-dasharray",
                                            "stroke-dashoffset",
                                            "fill-rule"};

}  // namespace

// Names the attributes that ReadExtraAttributes must leave out. A new attribute that the scene
// model starts to hold has to be added here, or it is kept among the extras as well. The set is
// built on the first call, and its transparent comparison allows lookup by view without making a
// string.
bool IsModelledAttribute(std::string_view name) {
    static const std::set<std::string, std::less<>> modelled = [] {
        std::set<std::string, std::less<>> names{
            "d", "r", "x", "y", "cx", "cy", "rx", "ry", "x1", "x2", "y1", "y2", "width", "height", "points", "href",
            "xlink:href", "id", "vector-effect", "VectorEffect", "color", "transform", "transform-origin", "opacity",
            "display", "visibility", "clip-path", "mask", "marker-start", "marker-mid", "marker-end", "mix-blend-mode",
            "isolation", "font-family", "font-size", "font-weight", "font-style", "letter-spacing", "line-height",
            "text-anchor", "direction",
            // Held by the text runs they apply to.
            "text-decoration", "dominant-baseline", "alignment-baseline"};
        names.insert(std::begin(kStyleAttributes), std::end(kStyleAttributes));
        return names;
    }();
    return modelled.count(name) > 0;
}

// Keeps the attributes the model has no place for, under their own names. The map is created at
// the first such attribute, so an element without any gives null, not an empty map.
std::shared_ptr<const AttributeMap> ReadExtraAttributes(const RawSvgElement& e) {
    std::shared_ptr<AttributeMap> extra;
    for (const auto& [n, v] : e.Attributes) {
        if (IsModelledAttribute(n)) continue;
        if (!extra) extra = std::make_shared<AttributeMap>();
        extra->Set(n, v);
    }
    return extra;
}

// Tells whether reading a style for the element is worthwhile. A style attribute counts whatever
// it declares, and an empty value does not count. font-family and font-size are not tested here;
// CollectTextPathContent adds them for itself.
bool HasPresentation(const RawSvgElement& e) {
    auto set = [&](const char* n) {
        const std::string* v = e.Attribute(n);
        return v && !v->empty();
    };
    for (const char* n : kStyleAttributes)
        if (set(n)) return true;
    return set("font-weight") || set("font-style") || set("letter-spacing");
}

}  // namespace zamo::svg::SvgSceneParserDetail

/*
 * Turns raw pattern and marker resources into paints with numbers, parsed content and a view box
 * matrix. ResolveAll and ResolveAllMarkers go through ResolveKind, which fills each resource's
 * gaps from its href chain and passes the merged copy to Resolve or ResolveMarker. Resources that
 * cannot be drawn are missing from the resulting map rather than reported. The view box functions
 * serve both kinds and can also be called on their own. The scene document is only read.
 */
#include "svg/SvgPatternPaint.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "svg/RawSvg.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg {

namespace {

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A missing, blank or unreadable text gives no value, so each caller picks its own fallback.
std::optional<float> TryNumber(const std::string* text) {
    if (!text) return std::nullopt;
    std::string_view t = *text;
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    float v = 0;
    if (t.empty() || !SvgNumbers::TryParse(t, v)) return std::nullopt;
    return v;
}

float NumberOf(const SvgPaintResource& r, const char* name) { return TryNumber(r.Attributes->Find(name)).value_or(0); }

// The children are stored as markup fragments, so they are joined under one svg root to parse as a
// document; the root is then dropped and its children returned. Markup that fails to parse counts
// as no content, which makes Resolve and ResolveMarker skip the resource.
SvgNodeList ParseContent(const SvgPaintResource& r) {
    if (r.ChildMarkup->empty()) return EmptyList<SvgNodePtr>();
    std::string markup = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (const auto& child : *r.ChildMarkup) markup += child;
    markup += "</svg>";
    try {
        // Resource content keeps the markup as the file had it.
        const auto parsed = SvgSceneParser::Parse(markup, SvgMarkupOrigin::Foreign);
        if (!parsed.Scene || parsed.Scene->Root->Children->empty()) return EmptyList<SvgNodePtr>();
        return MakeList(std::vector<SvgNodePtr>(*parsed.Scene->Root->Children));
    } catch (const FormatError&) {
    } catch (const ArgumentError&) {}
    return EmptyList<SvgNodePtr>();
}

// The tile's place and size may be percentages: of the viewport in user
// space, fractions of the box in bounding-box units.
float TileLength(const SvgPaintResource& r, const char* name, bool userSpace, float viewport) {
    // With a viewport 200 wide, "50%" gives 100 in user space and 0.5 in bounding-box units. A
    // missing attribute gives 0.
    const std::string* text = r.Attributes->Find(name);
    if (!text) return 0;
    std::string t = *text;
    while (!t.empty() && IsSpace(t.back())) t.pop_back();
    if (t.empty() || t.back() != '%') return NumberOf(r, name);
    t.pop_back();
    const float v = TryNumber(&t).value_or(0);
    return userSpace ? v / 100 * viewport : v / 100;
}

// Gives no paint when the tile has no positive size or nothing to draw. The units come first
// because they decide what a percentage means.
std::optional<SvgPatternPaint> Resolve(const SvgPaintResource& r, const SvgViewBox& viewport) {
    SvgPatternPaint p;
    const std::string* units = r.Attributes->Find("patternUnits");
    p.Units =
        units && *units == "userSpaceOnUse" ? SvgGradientUnits::UserSpaceOnUse : SvgGradientUnits::ObjectBoundingBox;
    const bool userSpace = p.Units == SvgGradientUnits::UserSpaceOnUse;
    p.Width = TileLength(r, "width", userSpace, viewport.Width);
    p.Height = TileLength(r, "height", userSpace, viewport.Height);
    // Written as a negation so that NaN is rejected too, and placed before the content is parsed,
    // which is the costlier step.
    if (!(p.Width > 0 && p.Height > 0)) return std::nullopt;
    p.Content = ParseContent(r);
    if (p.Content->empty()) return std::nullopt;
    if (const std::string* t = r.Attributes->Find("patternTransform")) {
        const std::string* origin = r.Attributes->Find("transform-origin");
        p.Transform = SvgTransformParser::AboutOrigin(SvgTransformParser::Parse(*t),
                                                      origin ? std::string_view(*origin) : std::string_view(),
                                                      viewport.Width, viewport.Height);
    }
    p.X = TileLength(r, "x", userSpace, viewport.Width);
    p.Y = TileLength(r, "y", userSpace, viewport.Height);
    p.Id = r.Id;
    // Needs the final tile size, so it must come after Width and Height are set.
    p.ViewBoxTransform = SvgPatternResolver::ResolveViewBox(r, p.Width, p.Height);
    p.ViewBox = SvgPatternResolver::ReadViewBox(r);
    if (const std::string* aspect = r.Attributes->Find("preserveAspectRatio")) p.PreserveAspectRatio = *aspect;
    const std::string* contentUnits = r.Attributes->Find("patternContentUnits");
    p.ContentInBoundingBox = contentUnits && *contentUnits == "objectBoundingBox";
    return p;
}

// A number, or a percentage of the given length.
float LengthOf(const SvgPaintResource& r, const char* name, float whole) {
    const std::string* v = r.Attributes->Find(name);
    if (!v) return 0;
    // "50%" of a whole of 24 gives 12. There is no units switch as in TileLength: percentages are
    // always of the given length.
    const std::string_view t = SvgTrim(*v);
    float percent = 0;
    if (t.ends_with('%') && SvgNumbers::TryParse(t.substr(0, t.size() - 1), percent)) return percent * whole / 100;
    return TryNumber(v).value_or(0);
}

// Percentages of a marker's size and reference point are of the
// document's viewport.
std::optional<SvgMarkerPaint> ResolveMarker(const SvgPaintResource& r, const SvgViewBox& viewport) {
    // Content is the only thing a marker must have; size and orientation fall back to defaults.
    SvgMarkerPaint m;
    m.Content = ParseContent(r);
    if (m.Content->empty()) return std::nullopt;
    const std::string* orient = r.Attributes->Find("orient");
    // A missing orient takes the same path as a written angle of 0.
    const std::string orientText = orient ? *orient : "0";
    if (AsciiEqualsIgnoreCase(orientText, "auto")) {
        m.Orient = SvgMarkerOrient::Auto;
    } else if (AsciiEqualsIgnoreCase(orientText, "auto-start-reverse")) {
        m.Orient = SvgMarkerOrient::AutoStartReverse;
    } else {
        m.Orient = SvgMarkerOrient::Angle;
        float degrees = 0;
        m.AngleDegrees = SvgNumbers::TryParseAngle(orientText, degrees) ? degrees : 0;
    }
    m.MarkerWidth = LengthOf(r, "markerWidth", viewport.Width);
    // LengthOf gives 0 for a missing attribute, which is how the default size of 3 comes in.
    if (!(m.MarkerWidth > 0)) m.MarkerWidth = 3;
    m.MarkerHeight = LengthOf(r, "markerHeight", viewport.Height);
    if (!(m.MarkerHeight > 0)) m.MarkerHeight = 3;
    const std::string* units = r.Attributes->Find("markerUnits");
    // Scaling with the stroke is the default; only an explicit userSpaceOnUse turns it off.
    m.ScalesWithStroke = !(units && AsciiEqualsIgnoreCase(*units, "userSpaceOnUse"));
    m.RefX = LengthOf(r, "refX", viewport.Width);
    m.RefY = LengthOf(r, "refY", viewport.Height);
    m.Id = r.Id;
    // Arrowheads are commonly drawn in a view box of their own; without it
    // they would be drawn at the wrong size.
    m.ViewBoxTransform = SvgPatternResolver::ResolveViewBox(r, m.MarkerWidth, m.MarkerHeight);
    // An inherited overflow is the definitions' own, which is visible: no
    // element a marker stands in clips.
    if (const std::string* overflow = r.Attributes->Find("overflow"))
        m.Clips = SvgTrim(*overflow) != "visible" && SvgTrim(*overflow) != "auto" && SvgTrim(*overflow) != "inherit";
    return m;
}

// The resource with what its href chain gives it (href before xlink:href):
// the attributes it leaves out, and the content when it has none, from the
// nearest resource of its kind that has them. A link back into the chain
// ends it.
SvgPaintResource WithReferencedAttributes(const SvgSceneDocument& document, const SvgPaintResource& resource) {
    SvgPaintResource merged = resource;
    // A copy of its own, as the map is shared with the resource in the document.
    auto attributes = std::make_shared<AttributeMap>(*resource.Attributes);
    // Starts with the resource's own id, so a link to itself ends the chain at once.
    std::set<std::string> seen{resource.Id};
    for (const SvgPaintResource* at = &resource;;) {
        const std::string* href = at->Attributes->Find("href");
        if (!href) href = at->Attributes->Find("xlink:href");
        // Only local references of the form "#id" are followed. The insert fails for an id already
        // visited, which keeps a loop such as a to b to a from running forever.
        if (!href || href->size() < 2 || (*href)[0] != '#' || !seen.insert(href->substr(1)).second) break;
        const SvgPaintResource* next = document.Resources->Find(href->substr(1));
        if (!next || next->ElementKind != resource.ElementKind) break;
        // The check is against the merged map, so nearer resources win: if this one has no width,
        // the next has 10 and the one after has 20, the result is 10. Ids and links are not
        // inherited, so the merged resource keeps its own identity.
        for (const auto& [name, value] : *next->Attributes)
            if (name != "id" && name != "href" && name != "xlink:href" && !attributes->Contains(name))
                attributes->Set(name, value);
        // Content is taken whole from the nearest resource that has some; children of several
        // resources are not mixed.
        if (merged.ChildMarkup->empty()) merged.ChildMarkup = next->ChildMarkup;
        at = next;
    }
    merged.Attributes = std::move(attributes);
    return merged;
}

// Resolves the resources of one kind into a map by id. The resolve function gets the merged copy
// and returns an empty optional for a resource to leave out.
template <class Paint, class Fn>
std::map<std::string, Paint> ResolveKind(const SvgSceneDocument* document, const char* kind, Fn resolve) {
    if (!document) throw ArgumentNullError("document");
    std::map<std::string, Paint> result;
    for (const auto& [id, resource] : *document->Resources)
        if (resource.ElementKind == kind)
            if (auto paint = resolve(WithReferencedAttributes(*document, resource)))
                result.insert_or_assign(id, std::move(*paint));
    return result;
}

std::string Num(float v) { return SvgNumbers::Format(v); }

}  // namespace

bool operator==(const SvgPatternPaint& a, const SvgPatternPaint& b) {
    return a.Id == b.Id && a.Content == b.Content && SameFloat(a.Width, b.Width) && SameFloat(a.Height, b.Height) &&
           a.Units == b.Units && SameFloat(a.X, b.X) && SameFloat(a.Y, b.Y) && a.Transform == b.Transform &&
           a.ViewBoxTransform == b.ViewBoxTransform && a.ViewBox == b.ViewBox &&
           a.PreserveAspectRatio == b.PreserveAspectRatio && a.ContentInBoundingBox == b.ContentInBoundingBox;
}

// Content is shown as a node count, and units as their enum number.
std::string ToString(const SvgPatternPaint& p) {
    return "SvgPatternPaint { Id = " + p.Id + ", Content = " + std::to_string(p.Content->size()) +
           " nodes, Width = " + Num(p.Width) + ", Height = " + Num(p.Height) +
           ", Units = " + std::to_string(static_cast<int>(p.Units)) + ", X = " + Num(p.X) + ", Y = " + Num(p.Y) +
           ", Transform = " + ToString(p.Transform) + ", ViewBoxTransform = " + ToString(p.ViewBoxTransform) +
           ", IsUsable = " + (p.IsUsable() ? "True" : "False") + " }";
}

namespace SvgPatternResolver {

std::optional<SvgViewBox> ReadViewBox(const SvgPaintResource& resource) {
    const std::string* text = resource.Attributes->Find("viewBox");
    return text ? ParseViewBox(*text) : std::nullopt;
}

// Reads four numbers separated by any run of blanks and commas, so "0,0 24  24" is accepted. Too
// few or too many parts, an unreadable number or a size that is not positive give no view box.
std::optional<SvgViewBox> ParseViewBox(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has no specified value, so it is cleared before the next part is
            // collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    if (parts.size() != 4) return std::nullopt;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        const auto n = TryNumber(&parts[i]);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    // FitViewBox divides by both sizes, so zero must not get through.
    if (!(v[2] > 0 && v[3] > 0)) return std::nullopt;
    return SvgViewBox{v[0], v[1], v[2], v[3]};
}

// Scales evenly by the smaller ratio and centres the rest. A box 0 0 10 20 in 40 by 40 has ratios
// 4 and 2, so s = 2, tx = (40 - 20) / 2 = 10 and ty = 0.
SvgMatrix FitViewBox(const SvgViewBox& box, float w, float h) {
    const float sx = w / box.Width, sy = h / box.Height, s = sx < sy ? sx : sy;
    const float tx = (w - s * box.Width) / 2, ty = (h - s * box.Height) / 2;
    // Applied from right to left: box corner to the origin, scale, then centre.
    return SvgMatrix{1, 0, 0, 1, tx, ty} * SvgMatrix{s, 0, 0, s, 0, 0} * SvgMatrix{1, 0, 0, 1, -box.MinX, -box.MinY};
}

namespace {

// A preserveAspectRatio value: [defer] <align> [meet | slice], the align
// one of none and the nine xM..YM.. keywords. A value that does not read
// so is the initial xMidYMid meet.
struct AspectRatio {
    bool None = false, Slice = false;
    float X = 0.5f, Y = 0.5f;  // where the box lies in the room left: 0 at the start, 1 at the end
};

AspectRatio ReadAspectRatio(std::string_view value) {
    std::vector<std::string_view> words;
    for (size_t i = 0; i < value.size();) {
        const auto blank = [&](size_t at) {
            return value[at] == ' ' || value[at] == '\t' || value[at] == '\n' || value[at] == '\r' || value[at] == '\f';
        };
        if (blank(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < value.size() && !blank(end)) ++end;
        words.push_back(value.substr(i, end - i));
        i = end;
    }
    // A leading defer is stepped over and has no effect on the result.
    size_t at = !words.empty() && words[0] == "defer" ? 1 : 0;
    AspectRatio aspect;
    if (at >= words.size()) return aspect;
    const std::string_view align = words[at++];
    static constexpr std::string_view edges[] = {"Min", "Mid", "Max"};
    const auto edge = [](std::string_view e) {
        for (size_t k = 0; k < 3; ++k)
            if (e == edges[k]) return static_cast<int>(k);
        return -1;
    };
    if (align == "none") {
        aspect.None = true;
    } else if (align.size() == 8 && align[0] == 'x' && align[4] == 'Y' && edge(align.substr(1, 3)) >= 0 &&
               edge(align.substr(5, 3)) >= 0) {
        // The index of the edge word, halved, is the share of the free room: "xMaxYMin" gives X =
        // 2 / 2 = 1 and Y = 0. The comparison is case-sensitive.
        aspect.X = static_cast<float>(edge(align.substr(1, 3))) / 2;
        aspect.Y = static_cast<float>(edge(align.substr(5, 3))) / 2;
    } else {
        // One wrong word discards the whole value, including parts already read.
        return {};
    }
    if (at < words.size()) {
        if (words[at] != "meet" && words[at] != "slice") return {};
        aspect.Slice = words[at++] == "slice";
    }
    // Words left over make the value invalid, so the defaults are returned here as well.
    return at == words.size() ? aspect : AspectRatio{};
}

}  // namespace

SvgMatrix FitViewBox(const SvgViewBox& box, float w, float h, std::string_view preserveAspectRatio) {
    const AspectRatio a = ReadAspectRatio(preserveAspectRatio);
    float sx = w / box.Width, sy = h / box.Height;
    // With none the axes scale separately and the box fills the whole area, so there is no room to
    // align in and Slice is not looked at.
    if (a.None) return SvgMatrix{sx, 0, 0, sy, -sx * box.MinX, -sy * box.MinY};
    // Meet takes the smaller ratio and shows the whole box; slice takes the larger and covers the
    // area. For a box 10 by 20 in 40 by 40, slice scales by 4, and the centred ty is 0.5 * (40 -
    // 80) = -20, so the box sticks out equally at top and bottom.
    sx = sy = a.Slice ? std::max(sx, sy) : std::min(sx, sy);
    const float tx = a.X * (w - sx * box.Width), ty = a.Y * (h - sy * box.Height);
    // The product of shift, scale and shift from the other overload, multiplied out.
    return SvgMatrix{sx, 0, 0, sy, tx - sx * box.MinX, ty - sy * box.MinY};
}

// Without a readable viewBox the content keeps its own coordinates, and preserveAspectRatio has no
// effect.
SvgMatrix ResolveViewBox(const SvgPaintResource& resource, float w, float h) {
    const auto box = ReadViewBox(resource);
    const std::string* aspect = resource.Attributes->Find("preserveAspectRatio");
    return box ? FitViewBox(*box, w, h, aspect ? std::string_view(*aspect) : std::string_view())
               : SvgMatrix::Identity();
}

SvgPatternMap ResolveAll(const SvgSceneDocument* document) {
    // The lambda reads the document only when ResolveKind calls it, which is after the null check
    // there.
    return ResolveKind<SvgPatternPaint>(document, "pattern",
                                        [&](const SvgPaintResource& r) { return Resolve(r, document->ViewBox); });
}

SvgMarkerMap ResolveAllMarkers(const SvgSceneDocument* document) {
    if (!document) throw ArgumentNullError("document");
    return ResolveKind<SvgMarkerPaint>(document, "marker",
                                       [&](const SvgPaintResource& r) { return ResolveMarker(r, document->ViewBox); });
}

}  // namespace SvgPatternResolver

}  // namespace zamo::svg

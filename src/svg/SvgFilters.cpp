/*
 * Reads SVG filter elements into SvgFilterDefinition values, writes them back as markup, and
 * resolves references to them. Parse looks up each child element in the Kinds table, lets
 * ParsePrimitive fill one primitive, then settles what that primitive takes from the filter
 * element itself. Unknown attributes and primitives are appended to the caller's losses while
 * parsing goes on. WriteAttributes and WritePrimitives go the other way and leave out many values
 * that equal the reading defaults, so both sides have to change together. A definition in bounding
 * box units must pass through WithPrimitivesInUserSpace before IsAppliedByRenderer can accept it.
 */
#include "svg/SvgFilters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "svg/RawSvg.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg {

namespace {

// One supported primitive: its enum value, its element name and the attributes it takes beyond the
// common set in ParsePrimitive. An attribute in neither set is reported as a loss.
struct KindInfo {
    SvgFilterPrimitiveKind kind;
    const char* element;
    std::vector<std::string> attributes;
};

const std::vector<KindInfo>& Kinds() {
    // The rows must stand in the order of the SvgFilterPrimitiveKind enumerators, because
    // KindToken uses the enum value as an index. A row added out of place would make the writer
    // emit another primitive's element name. The table is built on the first call and not changed
    // afterwards, so the pointers KindOf hands out stay valid.
    static const std::vector<KindInfo> kinds{
        {SvgFilterPrimitiveKind::GaussianBlur, "feGaussianBlur", {"stdDeviation"}},
        {SvgFilterPrimitiveKind::DropShadow,
         "feDropShadow",
         {"stdDeviation", "dx", "dy", "flood-color", "flood-opacity"}},
        {SvgFilterPrimitiveKind::Offset, "feOffset", {"dx", "dy"}},
        {SvgFilterPrimitiveKind::Blend, "feBlend", {"mode"}},
        {SvgFilterPrimitiveKind::Composite, "feComposite", {"operator", "k1", "k2", "k3", "k4"}},
        {SvgFilterPrimitiveKind::ColorMatrix, "feColorMatrix", {"type", "values"}},
        {SvgFilterPrimitiveKind::Flood, "feFlood", {"flood-color", "flood-opacity"}},
        {SvgFilterPrimitiveKind::ComponentTransfer, "feComponentTransfer", {}},
        {SvgFilterPrimitiveKind::Morphology, "feMorphology", {"operator", "radius"}},
        {SvgFilterPrimitiveKind::Turbulence,
         "feTurbulence",
         {"baseFrequency", "numOctaves", "seed", "stitchTiles", "type"}},
        {SvgFilterPrimitiveKind::DiffuseLighting,
         "feDiffuseLighting",
         {"surfaceScale", "diffuseConstant", "kernelUnitLength", "lighting-color"}},
        {SvgFilterPrimitiveKind::SpecularLighting,
         "feSpecularLighting",
         {"surfaceScale", "specularConstant", "specularExponent", "kernelUnitLength", "lighting-color"}},
        {SvgFilterPrimitiveKind::ConvolveMatrix,
         "feConvolveMatrix",
         {"order", "kernelMatrix", "divisor", "bias", "targetX", "targetY", "edgeMode", "preserveAlpha",
          "kernelUnitLength"}},
        {SvgFilterPrimitiveKind::Tile, "feTile", {}},
        {SvgFilterPrimitiveKind::DisplacementMap,
         "feDisplacementMap",
         {"scale", "xChannelSelector", "yChannelSelector"}},
        {SvgFilterPrimitiveKind::Image,
         "feImage",
         {"href", "xlink:href", "preserveAspectRatio", "crossorigin", "image-rendering"}},
        {SvgFilterPrimitiveKind::Merge, "feMerge", {}},
    };
    return kinds;
}

// Matches the element name exactly, case included, so "fegaussianblur" is not found. Null means an
// unsupported primitive, which Parse reports and skips.
const KindInfo* KindOf(std::string_view name) {
    for (const auto& k : Kinds())
        if (name == k.element) return &k;
    return nullptr;
}

// Indexes the table directly instead of searching it, which works only while rows and enumerators
// run in the same order.
const char* KindToken(SvgFilterPrimitiveKind kind) { return Kinds()[static_cast<size_t>(kind)].element; }

// A comma separates just as white space does, so "1,2" and "1 2" are both lists of two numbers.
bool IsFilterSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
std::vector<float> SplitNumbers(std::string_view text) { return SvgNumbers::ReadList(text, IsFilterSeparator); }

// An attribute of one or two numbers ("2" or "2 3"): the second defaults to
// the first; any other count leaves both as they were.
template <typename Number>
void ReadNumberPair(const AttributeMap& attrs, const std::string& name, Number& x, Number& y) {
    const std::string* text = attrs.Find(name);
    if (!text) return;
    const auto n = SplitNumbers(*text);
    if (n.size() != 1 && n.size() != 2) return;
    // The count is 1 or 2 here, so back() is the first number again for "2" and the second for "2
    // 3". The check above also keeps n[0] from being read on an empty list.
    x = n[0];
    y = n.back();
}

// Reads a length such as "25" or "25%". A percentage keeps its written value with the flag set, so
// "25%" gives 25 and true, not 0.25; whoever uses it divides by 100. Absent, blank and unreadable
// text all give the fallback, which lets callers pass either a real default or a NaN marker.
SvgFilterLength ReadLength(const AttributeMap& attrs, const std::string& name, SvgFilterLength fallback) {
    const std::string* v = attrs.Find(name);
    if (!v || SvgIsBlank(*v)) return fallback;
    std::string_view t = SvgTrim(*v);
    bool percent = false;
    if (!t.empty() && t.back() == '%') {
        percent = true;
        t.remove_suffix(1);
    }
    float n = 0;
    if (!SvgNumbers::TryParse(t, n)) return fallback;
    return {n, percent};
}

// An opacity as a number or a percentage, clamped to 0..1; 1 when absent
// or unreadable.
float ReadOpacity(const std::string* text) {
    if (!text) return 1;
    std::string_view t = SvgTrim(*text);
    const bool percent = !t.empty() && t.back() == '%';
    if (percent) t.remove_suffix(1);
    float o = 1;
    // Non-finite numbers are turned away before the clamp, since a NaN would pass through
    // std::clamp unchanged. Readable values work out as "50%" to 0.5, "1.7" to 1 and "-20%" to 0.
    if (!SvgNumbers::TryParse(t, o) || !std::isfinite(o)) return 1;
    return std::clamp(percent ? o / 100 : o, 0.0f, 1.0f);
}

// Hands back the attribute exactly as written, untrimmed, and keeps an absent attribute (none)
// apart from an empty one. Code that compares the result with a keyword has to trim it first, as
// Parse does for "inherit".
std::optional<std::string> Text(const AttributeMap& a, const std::string& name) {
    if (const std::string* v = a.Find(name)) return *v;
    return std::nullopt;
}

// Absent and unreadable both come out as 0, so this suits attributes whose default is 0. Where the
// default differs, or absence has to stay visible, ReadFloatInto and ReadOptionalFloat are used
// instead.
float ReadFloat(const AttributeMap& a, const std::string& name) {
    float v = 0;
    if (const std::string* s = a.Find(name))
        if (!SvgNumbers::TryParse(*s, v)) v = 0;
    return v;
}

// A number attribute that may be absent or unreadable (then none).
std::optional<float> ReadOptionalFloat(const AttributeMap& a, const std::string& name) {
    float n = 0;
    if (const std::string* v = a.Find(name); v && SvgNumbers::TryParse(SvgTrim(*v), n)) return n;
    return std::nullopt;
}

// Overwrites into only when the attribute holds a readable number.
void ReadFloatInto(const AttributeMap& a, const std::string& name, float& into) {
    if (const auto n = ReadOptionalFloat(a, name)) into = *n;
}

// The feFuncR, feFuncG, feFuncB and feFuncA children of a component
// transfer; the last of each kind counts.
void ReadTransferFunctions(const RawSvgElement& e, SvgFilterPrimitive& p, SvgLosses& losses) {
    // The position in this array is the index into p.Transfer: 0 for R, 1 for G, 2 for B, 3 for A.
    // WritePrimitives holds the same order, and the two must agree or channels would be swapped on
    // a round trip.
    static const char* names[] = {"feFuncR", "feFuncG", "feFuncB", "feFuncA"};
    static const std::set<std::string> accepted{"type",      "tableValues", "slope", "intercept",
                                                "amplitude", "exponent",    "offset"};
    for (const auto& child : e.Children) {
        const auto at =
            std::find_if(std::begin(names), std::end(names), [&](const char* n) { return child->Name == n; });
        if (at == std::end(names)) continue;
        // Each child starts from a default function, so a repeated feFuncR replaces the earlier
        // one as a whole. Attributes of the two are not merged.
        SvgTransferFunction f;
        AttributeMap a;
        for (const auto& [n, v] : child->Attributes) {
            if (!accepted.count(n))
                losses.push_back({"filter attribute", "Attribute '" + n + "' on " + child->Name +
                                                          " is outside the supported filter model"});
            a.Set(n, v);
        }
        if (const std::string* type = a.Find("type")) f.Type = std::string(SvgTrim(*type));
        if (const std::string* values = a.Find("tableValues")) f.TableValues = SplitNumbers(*values);
        ReadFloatInto(a, "slope", f.Slope);
        ReadFloatInto(a, "intercept", f.Intercept);
        ReadFloatInto(a, "amplitude", f.Amplitude);
        ReadFloatInto(a, "exponent", f.Exponent);
        ReadFloatInto(a, "offset", f.Offset);
        p.Transfer[static_cast<size_t>(at - std::begin(names))] = std::move(f);
    }
}

// The first light source child of a lighting primitive.
void ReadLightSource(const RawSvgElement& e, SvgFilterPrimitive& p, SvgLosses& losses) {
    static const std::set<std::string> accepted{
        "azimuth",          "elevation",        "x", "y", "z", "pointsAtX", "pointsAtY", "pointsAtZ",
        "specularExponent", "limitingConeAngle"};
    for (const auto& child : e.Children) {
        // The light is made afresh for each child, and children that are not light sources are
        // passed over by the final else. The kinds set here choose the element name when the light
        // is written.
        SvgLightSource light;
        if (child->Name == "feDistantLight")
            light.Kind = SvgLightKind::Distant;
        else if (child->Name == "fePointLight")
            light.Kind = SvgLightKind::Point;
        else if (child->Name == "feSpotLight")
            light.Kind = SvgLightKind::Spot;
        else
            continue;
        AttributeMap a;
        for (const auto& [n, v] : child->Attributes) {
            if (!accepted.count(n))
                losses.push_back({"filter attribute", "Attribute '" + n + "' on " + child->Name +
                                                          " is outside the supported filter model"});
            a.Set(n, v);
        }
        light.Azimuth = ReadFloat(a, "azimuth");
        light.Elevation = ReadFloat(a, "elevation");
        light.X = ReadFloat(a, "x");
        light.Y = ReadFloat(a, "y");
        light.Z = ReadFloat(a, "z");
        light.PointsAtX = ReadFloat(a, "pointsAtX");
        light.PointsAtY = ReadFloat(a, "pointsAtY");
        light.PointsAtZ = ReadFloat(a, "pointsAtZ");
        // These two are set only when the attribute is there, so that absence leaves the default
        // of SvgLightSource in place instead of 0. For the cone angle that matters because unset
        // means no limit was given, and the writer then leaves it out.
        if (a.Contains("specularExponent")) light.SpecularExponent = ReadFloat(a, "specularExponent");
        if (a.Contains("limitingConeAngle")) light.LimitingConeAngle = ReadFloat(a, "limitingConeAngle");
        p.Light = light;
        // Stops at the first light found. Later light elements are neither read nor checked for
        // unknown attributes.
        return;
    }
}

// Turns one element into a primitive. Some fields are read just for the kinds they belong to,
// while others, such as dx, k1 or flood-color, are read whatever the kind. Values that come from
// the enclosing filter element are not known here; Parse fills them in afterwards.
SvgFilterPrimitive ParsePrimitive(const KindInfo& kind, const RawSvgElement& e, SvgLosses& losses) {
    static const std::set<std::string> common{
        "id", "in", "in2", "result", "x", "y", "width", "height", "color-interpolation-filters"};
    AttributeMap attrs;
    for (const auto& [n, v] : e.Attributes) {
        bool accepted = common.count(n) > 0;
        for (const auto& a : kind.attributes) accepted = accepted || a == n;
        if (!accepted)
            losses.push_back(
                {"filter attribute", "Attribute '" + n + "' on " + e.Name + " is outside the supported filter model"});
        // An unsupported attribute is reported but still stored, so the reads below that do not
        // depend on the kind can pick it up. A dx on feFlood, for example, is listed as a loss and
        // also ends up in p.Dx.
        attrs.Set(n, v);
    }
    SvgFilterPrimitive p;
    p.Kind = kind.kind;
    // Only the two exact keywords change the flag. Other text, such as "auto", leaves the
    // primitive's default.
    if (const std::string* cif = attrs.Find("color-interpolation-filters"))
        if (const std::string_view v = SvgTrim(*cif); v == "sRGB" || v == "linearRGB") p.LinearRgb = v == "linearRGB";
    if (kind.kind == SvgFilterPrimitiveKind::ComponentTransfer) ReadTransferFunctions(e, p, losses);
    if (kind.kind == SvgFilterPrimitiveKind::Merge)
        for (const auto& child : e.Children) {
            if (child->Name != "feMergeNode") continue;
            for (const auto& [n, v] : child->Attributes)
                if (n != "in")
                    losses.push_back({"filter attribute",
                                      "Attribute '" + n + "' on feMergeNode is outside the supported filter model"});
            const std::string* in = child->Attribute("in");
            // A node without "in" still adds an entry, holding none, so the number and order of
            // the merge layers match the markup.
            p.MergeInputs.push_back(in ? std::optional<std::string>(*in) : std::nullopt);
        }
    if (kind.kind == SvgFilterPrimitiveKind::Morphology) {
        // Morphology has its own operator field, and CompositeOperator is left unset for it
        // further down. The writer emits both fields under the name "operator", so filling both
        // would put that attribute on the element twice.
        p.MorphologyOperator = Text(attrs, "operator");
        ReadNumberPair(attrs, "radius", p.RadiusX, p.RadiusY);
    }
    if (const std::string* sd = attrs.Find("stdDeviation")) {
        const auto n = SplitNumbers(*sd);
        // More than two deviations do not read: the blur is of none.
        if (n.size() > 2) {
            p.StdDeviationX = p.StdDeviationY = 0.0f;
        } else if (!n.empty()) {
            // One number serves both axes, as in "2" for 2 and 2, while "2 3" gives 2 across and 3
            // down. An empty list leaves the deviations untouched, which IsAppliedByRenderer tells
            // apart from an explicit 0.
            p.StdDeviationX = n[0];
            p.StdDeviationY = n.size() > 1 ? n[1] : n[0];
        }
    }
    if (const std::string* values = attrs.Find("values")) {
        auto n = SplitNumbers(*values);
        // A saturation runs from grey (0) to the colour as it is (1);
        // browsers hold a value beyond either end at that end.
        const std::string* type = attrs.Find("type");
        // The clamp applies to a saturate matrix with exactly one value, so "1.8" becomes 1 and
        // "-0.5" becomes 0. Other matrix types keep their numbers as read.
        if (kind.kind == SvgFilterPrimitiveKind::ColorMatrix && type && SvgTrim(*type) == "saturate" && n.size() == 1)
            n[0] = std::clamp(n[0], 0.0f, 1.0f);
        if (!n.empty()) p.ColorMatrixValues = MakeList(std::move(n));
    }
    // Opacity is filled in as soon as either flood property is present. With flood-color alone,
    // the lookup gives null and ReadOpacity answers 1; with neither, the field stays unset and the
    // writer omits it.
    if (attrs.Contains("flood-color") || attrs.Contains("flood-opacity"))
        p.FloodOpacity = ReadOpacity(attrs.Find("flood-opacity"));
    p.Id = Text(attrs, "id");
    p.In = Text(attrs, "in");
    p.In2 = Text(attrs, "in2");
    p.Result = Text(attrs, "result");
    p.BlendMode = Text(attrs, "mode");
    if (kind.kind != SvgFilterPrimitiveKind::Morphology) p.CompositeOperator = Text(attrs, "operator");
    if (kind.kind == SvgFilterPrimitiveKind::DiffuseLighting || kind.kind == SvgFilterPrimitiveKind::SpecularLighting) {
        ReadFloatInto(attrs, "surfaceScale", p.SurfaceScale);
        // The two lighting kinds share one constant field, and the attribute name is picked by
        // kind. The writer makes the same choice in reverse.
        ReadFloatInto(attrs,
                      kind.kind == SvgFilterPrimitiveKind::DiffuseLighting ? "diffuseConstant" : "specularConstant",
                      p.LightingConstant);
        ReadFloatInto(attrs, "specularExponent", p.SpecularExponent);
        p.LightingColor = Text(attrs, "lighting-color");
        ReadLightSource(e, p, losses);
    }
    if (kind.kind == SvgFilterPrimitiveKind::ConvolveMatrix) {
        // Without the attribute the order is a single 3, which stands for a 3 by 3 kernel.
        p.Order = attrs.Find("order") ? SplitNumbers(*attrs.Find("order")) : std::vector<float>{3};
        if (const std::string* k = attrs.Find("kernelMatrix")) p.KernelMatrix = SplitNumbers(*k);
        // The divisor and the targets stay unset when absent or unreadable, since their defaults
        // follow from the kernel and its order and cannot be given as a fixed number here. Bias
        // has a plain default of 0.
        p.Divisor = ReadOptionalFloat(attrs, "divisor");
        p.TargetX = ReadOptionalFloat(attrs, "targetX");
        p.TargetY = ReadOptionalFloat(attrs, "targetY");
        p.Bias = ReadOptionalFloat(attrs, "bias").value_or(0.0f);
        if (const std::string* m = attrs.Find("edgeMode")) p.EdgeMode = std::string(SvgTrim(*m));
        p.PreserveAlpha = attrs.Find("preserveAlpha") && SvgTrim(*attrs.Find("preserveAlpha")) == "true";
    }
    if (kind.kind == SvgFilterPrimitiveKind::Turbulence) {
        // Both frequencies are given a value before the read because ReadNumberPair leaves its
        // targets alone on a bad count. "0.05" gives 0.05 on both axes, while "1 2 3" leaves both
        // at 0.
        p.BaseFrequencyX = p.BaseFrequencyY = 0.0f;
        ReadNumberPair(attrs, "baseFrequency", p.BaseFrequencyX, p.BaseFrequencyY);
        if (const std::string* o = attrs.Find("numOctaves")) {
            float n = 1;
            // The finite check has to come before the cast, as converting a NaN to an integer is
            // undefined. The clamp then keeps the value in range and the cast drops the fraction:
            // 3.7 gives 3, 40 gives 16 and -5 gives -1.
            if (SvgNumbers::TryParse(SvgTrim(*o), n) && std::isfinite(n))
                // Octaves past 16 add less than a 65536th: they are not run.
                p.NumOctaves = static_cast<int32_t>(std::clamp(n, -1.0f, 16.0f));
        }
        p.Seed = ReadFloat(attrs, "seed");
        p.FractalNoise = attrs.Find("type") && SvgTrim(*attrs.Find("type")) == "fractalNoise";
        p.StitchTiles = attrs.Find("stitchTiles") && SvgTrim(*attrs.Find("stitchTiles")) == "stitch";
        // A type that is neither keyword is the initial turbulence.
    }
    if (kind.kind == SvgFilterPrimitiveKind::DisplacementMap) {
        p.DisplacementScale = ReadFloat(attrs, "scale");
        // A selector other than R, G, B or A is the initial A.
        const auto channel = [&](const char* name) {
            const std::string* v = attrs.Find(name);
            const std::string_view t = v ? SvgTrim(*v) : std::string_view("A");
            return t == "R" ? 0 : t == "G" ? 1 : t == "B" ? 2 : 3;
        };
        p.XChannel = channel("xChannelSelector");
        p.YChannel = channel("yChannelSelector");
    }
    if (kind.kind == SvgFilterPrimitiveKind::Image) {
        // A plain href wins over xlink:href when both are present, even if it is empty. The writer
        // has a single href field to work from, so a link read from xlink:href is written back as
        // href.
        p.Href = attrs.Contains("href") ? Text(attrs, "href") : Text(attrs, "xlink:href");
        p.PreserveAspectRatio = Text(attrs, "preserveAspectRatio");
        p.ImageRendering = Text(attrs, "image-rendering");
    }
    p.ColorMatrixType = Text(attrs, "type");
    p.FloodColor = Text(attrs, "flood-color");
    p.Dx = ReadFloat(attrs, "dx");
    p.Dy = ReadFloat(attrs, "dy");
    p.K1 = ReadFloat(attrs, "k1");
    p.K2 = ReadFloat(attrs, "k2");
    p.K3 = ReadFloat(attrs, "k3");
    p.K4 = ReadFloat(attrs, "k4");
    // The subregion exists only if at least one side is given. With x="5" alone, X is 5 and the
    // other three sides are NaN, so code that uses a side has to test it with isnan first;
    // comparing with NaN would be false for every value.
    if (attrs.Contains("x") || attrs.Contains("y") || attrs.Contains("width") || attrs.Contains("height")) {
        // What the primitive does not give is the filter region's (NaN here).
        const SvgFilterLength unset{NAN, false};
        p.SubRegion = SvgFilterRegion{ReadLength(attrs, "x", unset), ReadLength(attrs, "y", unset),
                                      ReadLength(attrs, "width", unset), ReadLength(attrs, "height", unset)};
    }
    return p;
}

}  // namespace

// Rewrites a chain given in fractions of the bounding box as one in user units, where x, y, w and
// h describe that box. Horizontal lengths grow by w and vertical ones by h: in a box of 200 by
// 100, a dx of 0.1 becomes 20 and a dy of 0.1 becomes 10. The result is marked as user space, so
// passing it in again returns it unchanged instead of scaling it twice.
SvgFilterDefinition WithPrimitivesInUserSpace(const SvgFilterDefinition& definition, float x, float y, float w,
                                              float h) {
    if (definition.PrimitiveUnits == SvgPrimitiveUnits::UserSpaceOnUse) return definition;
    // A side a subregion leaves out is the box's own (0 %, 0 %, 100 %,
    // 100 % of it), not the filter region's.
    const auto place = [](const SvgFilterLength& l, float origin, float size, float missing) {
        // With a box at x 10 and width 200, both 0.25 and "25%" give 10 + 0.25 * 200 = 60. Width
        // and height are passed an origin of 0, because they are sizes and must not be shifted by
        // the box's position.
        const float fraction = std::isnan(l.Value) ? missing : l.Percent ? l.Value / 100 : l.Value;
        return SvgFilterLength{origin + fraction * size, false};
    };
    std::vector<SvgFilterPrimitive> primitives;
    // Each primitive is copied before it is scaled, and the copies go into a new list, so the
    // definition passed in keeps its own values.
    for (SvgFilterPrimitive p : *definition.Primitives) {
        if (p.StdDeviationX) *p.StdDeviationX *= w;
        if (p.StdDeviationY) *p.StdDeviationY *= h;
        p.Dx *= w;
        p.Dy *= h;
        if (p.RadiusX) *p.RadiusX *= w;
        if (p.RadiusY) *p.RadiusY *= h;
        if (p.SubRegion)
            p.SubRegion = SvgFilterRegion{place(p.SubRegion->X, x, w, 0), place(p.SubRegion->Y, y, h, 0),
                                          place(p.SubRegion->Width, 0, w, 1), place(p.SubRegion->Height, 0, h, 1)};
        // Light sources keep their positions in user units, as browsers
        // place them: only the primitive's own lengths follow the box.
        primitives.push_back(std::move(p));
    }
    SvgFilterDefinition out = definition;
    out.PrimitiveUnits = SvgPrimitiveUnits::UserSpaceOnUse;
    out.Primitives = MakeList(std::move(primitives));
    return out;
}

namespace SvgFilterParser {

// Builds a definition from a filter resource. It does not fail as a whole: unsupported attributes
// are noted in losses, and a child that cannot be used is noted and dropped, while the rest of the
// chain keeps its order.
SvgFilterDefinition Parse(const SvgPaintResource& resource, SvgLosses& losses) {
    // The flood and lighting properties on the filter element are what its
    // primitives' "inherit" takes; its colour is what their currentColor
    // was read as. A transform has no effect on a filter.
    static const std::set<std::string> filterAttributes{"id",
                                                        "x",
                                                        "y",
                                                        "width",
                                                        "height",
                                                        "filterUnits",
                                                        "primitiveUnits",
                                                        "transform",
                                                        "color",
                                                        "color-interpolation-filters",
                                                        "flood-color",
                                                        "flood-opacity",
                                                        "lighting-color"};
    for (const auto& [name, value] : *resource.Attributes)
        if (!filterAttributes.count(name))
            losses.push_back(
                {"filter attribute", "Filter attribute '" + name + "' is outside the supported filter model"});
    SvgFilterDefinition d;
    d.Id = resource.Id;
    const AttributeMap& a = *resource.Attributes;
    // The default region reaches a tenth of the box past each side: for a box from 0 to 100 it
    // runs from -10 to 110. WriteAttributes leaves out these same four values, so a change here
    // needs the same change there.
    d.Region = {ReadLength(a, "x", {-10, true}), ReadLength(a, "y", {-10, true}), ReadLength(a, "width", {120, true}),
                ReadLength(a, "height", {120, true})};
    const std::string* fu = a.Find("filterUnits");
    // The defaults of the two unit attributes are opposite: filterUnits falls back to the bounding
    // box and primitiveUnits to user space. The keywords are compared exactly, without trimming,
    // so other text takes the fallback.
    d.FilterUnits = fu && *fu == "userSpaceOnUse" ? SvgFilterUnits::UserSpaceOnUse : SvgFilterUnits::ObjectBoundingBox;
    const std::string* pu = a.Find("primitiveUnits");
    d.PrimitiveUnits =
        pu && *pu == "objectBoundingBox" ? SvgPrimitiveUnits::ObjectBoundingBox : SvgPrimitiveUnits::UserSpaceOnUse;
    std::vector<SvgFilterPrimitive> chain;
    for (const std::string& markup : *resource.ChildMarkup) {
        // Each child is stored as its own piece of markup and gets an svg root around it for the
        // scanner. Of the elements found inside, the first is taken.
        const auto wrapper = RawSvgScanner::Scan("<svg>" + markup + "</svg>");
        if (!wrapper || wrapper->Children.empty()) {
            losses.push_back({"filter primitive", "Filter child markup could not be parsed as an element"});
            continue;
        }
        const RawSvgElement& e = *wrapper->Children[0];
        const KindInfo* kind = KindOf(e.Name);
        if (!kind) {
            losses.push_back({"filter primitive", "Primitive '" + e.Name + "' is outside the supported filter chain"});
            continue;
        }
        // The inheritance steps come after this call because ParsePrimitive does not see the
        // filter's own attributes.
        SvgFilterPrimitive primitive = ParsePrimitive(*kind, e, losses);
        const auto inherits = [](const std::optional<std::string>& v) { return v && SvgTrim(*v) == "inherit"; };
        // If the filter element does not carry the property either, the colour becomes none rather
        // than staying as the word "inherit", which would not read as a colour later.
        if (inherits(primitive.FloodColor)) primitive.FloodColor = Text(a, "flood-color");
        if (inherits(primitive.LightingColor)) primitive.LightingColor = Text(a, "lighting-color");
        // The raw attribute is looked at again because ParsePrimitive has already turned the word
        // "inherit", which is not a number, into an opacity of 1. Without an opacity on the filter
        // the result is 1 as well.
        if (const std::string* o = e.Attribute("flood-opacity"); o && SvgTrim(*o) == "inherit")
            primitive.FloodOpacity = ReadOpacity(a.Find("flood-opacity"));
        // The filter's colour space stands for primitives that name none.
        if (!e.Attribute("color-interpolation-filters"))
            if (const std::string* cif = a.Find("color-interpolation-filters"); cif && SvgTrim(*cif) == "sRGB")
                primitive.LinearRgb = false;
        chain.push_back(std::move(primitive));
    }
    d.Primitives = MakeList(std::move(chain));
    return d;
}

}  // namespace SvgFilterParser

namespace SvgFilterReference {

// Accepts "#blur", "url(#blur)" and the quoted url forms, and gives "blur" for each. Only
// fragments are taken, so "other.svg#blur" is refused. The id is cleared first and is empty
// whenever the result is false.
bool TryParseId(std::string_view reference, std::string& id) {
    id.clear();
    if (SvgIsBlank(reference)) return false;
    std::string_view t = SvgTrim(reference);
    if (t[0] == '#') {
        id = std::string(t.substr(1));
        return !id.empty();
    }
    // A text of exactly "url(" passes the length and prefix tests but ends in '(' and is refused
    // here. What remains has at least five characters, so size - 5 below cannot wrap around. For
    // "url(#a)", 7 - 5 = 2 characters are taken from position 4, giving "#a".
    if (t.size() < 4 || !AsciiStartsWithIgnoreCase(t, "url(") || t.back() != ')') return false;
    std::string_view inner = SvgTrim(t.substr(4, t.size() - 5));
    // A lone quote is left as it is, because size - 2 would wrap around on a single character.
    if (inner.size() > 1 && (inner[0] == '\'' || inner[0] == '"')) inner = inner.substr(1, inner.size() - 2);
    if (inner.empty() || inner[0] != '#') return false;
    id = std::string(inner.substr(1));
    return !id.empty();
}

// Null stands both for a reference that does not read and for an id without a definition. The
// result points into the caller's map, so it holds only as long as that entry does.
const SvgFilterDefinition* Resolve(std::string_view reference,
                                   const std::map<std::string, SvgFilterDefinition>& definitions) {
    std::string id;
    if (!TryParseId(reference, id)) return nullptr;
    const auto it = definitions.find(id);
    return it == definitions.end() ? nullptr : &it->second;
}

// Cuts a filter property value into url() references and runs of neighbouring functions.
// "blur(2px) url(#a) sepia(1) invert(1)" gives "blur(2px)", "url(#a)" and "sepia(1) invert(1)", in
// that order. A blank value, a bare word such as "none" and unbalanced brackets all give no list.
// The items are views into value and must not outlive its text.
std::optional<std::vector<std::string_view>> SplitList(std::string_view value) {
    std::vector<std::string_view> items;
    size_t run = std::string_view::npos, i = 0;
    // Ends the open run of functions, if there is one, at the given position and trims the space
    // before the next item. With no run open it adds nothing, so two url() items in a row leave no
    // empty item between them.
    const auto closeRun = [&](size_t end) {
        if (run != std::string_view::npos) items.push_back(SvgTrim(value.substr(run, end - run)));
        run = std::string_view::npos;
    };
    while (true) {
        while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
        if (i >= value.size()) break;
        const size_t start = i;
        while (i < value.size() && (std::isalpha(static_cast<unsigned char>(value[i])) || value[i] == '-')) ++i;
        // A name of at least one letter or hyphen must be followed at once by '('. This refuses
        // digits, commas between items and a space before the bracket.
        if (i == start || i >= value.size() || value[i] != '(') return std::nullopt;
        // Counting depth lets a function contain others, as in "drop-shadow(0 0 2px rgb(0,0,0))",
        // where the first ')' brings the depth from 2 to 1 and the second ends the item.
        int depth = 0;
        do {
            if (value[i] == '(') ++depth;
            if (value[i] == ')') --depth;
            ++i;
        } while (i < value.size() && depth > 0);
        if (depth != 0) return std::nullopt;
        if (AsciiStartsWithIgnoreCase(value.substr(start), "url(")) {
            closeRun(start);
            items.push_back(value.substr(start, i - start));
        } else if (run == std::string_view::npos) {
            // Only the start of the first function is kept; the functions that follow extend the
            // run until a url() or the end of the text closes it.
            run = start;
        }
    }
    // A run that reaches the end of the value has no url() after it to close it, so it is added
    // here.
    closeRun(value.size());
    if (items.empty()) return std::nullopt;
    return items;
}

}  // namespace SvgFilterReference

namespace SvgFilterWriter {

namespace {
std::string Num(float v) { return SvgNumbers::Format(v, 4); }
std::string Length(const SvgFilterLength& l) { return Num(l.Value) + (l.Percent ? "%" : ""); }
// Starts with a space, so it can follow directly on an element name or another attribute. The
// value stands between double quotes and is therefore escaped first.
void Append(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += RawSvgWriter::EscapeAttribute(value);
    out += '"';
}
}  // namespace

// Lists the attributes that differ from what Parse assumes when they are missing, so a filter with
// default region and units gives an empty map. The id is not among them.
std::map<std::string, std::string> WriteAttributes(const SvgFilterDefinition& d) {
    std::map<std::string, std::string> out;
    const SvgFilterLength minus10{-10, true}, full{120, true};
    if (!(d.Region.X == minus10)) out["x"] = Length(d.Region.X);
    if (!(d.Region.Y == minus10)) out["y"] = Length(d.Region.Y);
    if (!(d.Region.Width == full)) out["width"] = Length(d.Region.Width);
    if (!(d.Region.Height == full)) out["height"] = Length(d.Region.Height);
    if (d.FilterUnits == SvgFilterUnits::UserSpaceOnUse) out["filterUnits"] = "userSpaceOnUse";
    if (d.PrimitiveUnits == SvgPrimitiveUnits::ObjectBoundingBox) out["primitiveUnits"] = "objectBoundingBox";
    return out;
}

// Gives one complete element per primitive, in chain order. That order carries meaning, because a
// primitive without "in" takes the result of the one before it.
std::vector<std::string> WritePrimitives(const SvgFilterDefinition& d) {
    std::vector<std::string> out;
    for (const auto& p : *d.Primitives) {
        std::string s = "<";
        s += KindToken(p.Kind);
        // Leaves out empty strings as well as absent ones, so an attribute that was present but
        // empty is not written back.
        auto text = [&](const char* name, const std::optional<std::string>& v) {
            if (v && !v->empty()) Append(s, name, *v);
        };
        text("id", p.Id);
        text("in", p.In);
        text("in2", p.In2);
        text("result", p.Result);
        if (p.StdDeviationX) {
            std::string sd = Num(*p.StdDeviationX);
            // A second number is added only if it differs from the first, as the reader spreads a
            // single one over both axes.
            if (p.StdDeviationY && !SameFloat(*p.StdDeviationY, *p.StdDeviationX)) sd += " " + Num(*p.StdDeviationY);
            Append(s, "stdDeviation", sd);
        }
        if (p.Dx != 0) Append(s, "dx", Num(p.Dx));
        if (p.Dy != 0) Append(s, "dy", Num(p.Dy));
        text("mode", p.BlendMode);
        text("operator", p.CompositeOperator);
        if (p.K1 != 0) Append(s, "k1", Num(p.K1));
        if (p.K2 != 0) Append(s, "k2", Num(p.K2));
        if (p.K3 != 0) Append(s, "k3", Num(p.K3));
        if (p.K4 != 0) Append(s, "k4", Num(p.K4));
        text("type", p.ColorMatrixType);
        if (p.ColorMatrixValues && !(*p.ColorMatrixValues)->empty()) {
            std::string values;
            for (float v : **p.ColorMatrixValues) values += (values.empty() ? "" : " ") + Num(v);
            Append(s, "values", values);
        }
        text("href", p.Href);
        text("preserveAspectRatio", p.PreserveAspectRatio);
        text("image-rendering", p.ImageRendering);
        text("flood-color", p.FloodColor);
        if (p.FloodOpacity) Append(s, "flood-opacity", Num(*p.FloodOpacity));
        text("operator", p.MorphologyOperator);
        if (p.RadiusX) Append(s, "radius", Num(*p.RadiusX) + " " + Num(p.RadiusY.value_or(*p.RadiusX)));
        if (p.Kind == SvgFilterPrimitiveKind::Turbulence) {
            // Two zero frequencies are left out because the reader starts from zero.
            if (p.BaseFrequencyX && (*p.BaseFrequencyX != 0 || p.BaseFrequencyY.value_or(0) != 0))
                Append(s, "baseFrequency", Num(*p.BaseFrequencyX) + " " + Num(p.BaseFrequencyY.value_or(0)));
            if (p.NumOctaves != 1) Append(s, "numOctaves", std::to_string(p.NumOctaves));
            if (p.Seed != 0) Append(s, "seed", Num(p.Seed));
            if (p.StitchTiles) Append(s, "stitchTiles", "stitch");
            Append(s, "type", p.FractalNoise ? "fractalNoise" : p.BaseFrequencyX ? "turbulence" : "none");
        }
        const bool lighting =
            p.Kind == SvgFilterPrimitiveKind::DiffuseLighting || p.Kind == SvgFilterPrimitiveKind::SpecularLighting;
        if (lighting) {
            if (p.SurfaceScale != 1) Append(s, "surfaceScale", Num(p.SurfaceScale));
            if (p.LightingConstant != 1)
                Append(s, p.Kind == SvgFilterPrimitiveKind::DiffuseLighting ? "diffuseConstant" : "specularConstant",
                       Num(p.LightingConstant));
            if (p.Kind == SvgFilterPrimitiveKind::SpecularLighting && p.SpecularExponent != 1)
                Append(s, "specularExponent", Num(p.SpecularExponent));
            text("lighting-color", p.LightingColor);
        }
        if (p.Kind == SvgFilterPrimitiveKind::DisplacementMap) {
            static const char* channels[] = {"R", "G", "B", "A"};
            if (p.DisplacementScale != 0) Append(s, "scale", Num(p.DisplacementScale));
            // Index 3 is the default A and is omitted. The mask keeps the index within the four
            // letters whatever the field holds.
            if (p.XChannel != 3) Append(s, "xChannelSelector", channels[p.XChannel & 3]);
            if (p.YChannel != 3) Append(s, "yChannelSelector", channels[p.YChannel & 3]);
        }
        if (p.Kind == SvgFilterPrimitiveKind::ConvolveMatrix) {
            // Order and kernel are written even when they equal the defaults, unlike most of the
            // other attributes.
            const auto list = [&](const char* name, const std::vector<float>& values) {
                std::string joined;
                for (float v : values) joined += (joined.empty() ? "" : " ") + Num(v);
                Append(s, name, joined);
            };
            list("order", p.Order);
            list("kernelMatrix", p.KernelMatrix);
            if (p.Divisor) Append(s, "divisor", Num(*p.Divisor));
            if (p.Bias != 0) Append(s, "bias", Num(p.Bias));
            if (p.TargetX) Append(s, "targetX", Num(*p.TargetX));
            if (p.TargetY) Append(s, "targetY", Num(*p.TargetY));
            if (p.EdgeMode != "duplicate") Append(s, "edgeMode", p.EdgeMode);
            if (p.PreserveAlpha) Append(s, "preserveAlpha", "true");
        }
        // The colour space is written on each primitive that uses sRGB, since WriteAttributes puts
        // none on the filter element. An sRGB setting inherited from the filter therefore survives
        // as an attribute of its primitives.
        if (!p.LinearRgb) Append(s, "color-interpolation-filters", "sRGB");
        if (p.SubRegion) {
            // NaN marks a side that was not given. Leaving it out makes it come back as NaN when
            // the markup is read again.
            const auto given = [](const SvgFilterLength& l) { return !std::isnan(l.Value); };
            if (given(p.SubRegion->X)) Append(s, "x", Length(p.SubRegion->X));
            if (given(p.SubRegion->Y)) Append(s, "y", Length(p.SubRegion->Y));
            if (given(p.SubRegion->Width)) Append(s, "width", Length(p.SubRegion->Width));
            if (given(p.SubRegion->Height)) Append(s, "height", Length(p.SubRegion->Height));
        }
        if (p.Kind == SvgFilterPrimitiveKind::ComponentTransfer) {
            s += ">";
            static const char* names[] = {"feFuncR", "feFuncG", "feFuncB", "feFuncA"};
            for (size_t c = 0; c < 4; ++c) {
                const SvgTransferFunction& f = p.Transfer[c];
                // A channel equal to the default function gets no element, because a missing
                // feFunc child reads back as that same default.
                if (f == SvgTransferFunction{}) continue;
                s += "<";
                s += names[c];
                Append(s, "type", f.Type);
                if (!f.TableValues.empty()) {
                    std::string values;
                    for (float v : f.TableValues) values += (values.empty() ? "" : " ") + Num(v);
                    Append(s, "tableValues", values);
                }
                // Serves as the source of the defaults, so the comparisons follow
                // SvgTransferFunction if its initial values change.
                const SvgTransferFunction plain;
                if (f.Slope != plain.Slope) Append(s, "slope", Num(f.Slope));
                if (f.Intercept != plain.Intercept) Append(s, "intercept", Num(f.Intercept));
                if (f.Amplitude != plain.Amplitude) Append(s, "amplitude", Num(f.Amplitude));
                if (f.Exponent != plain.Exponent) Append(s, "exponent", Num(f.Exponent));
                if (f.Offset != plain.Offset) Append(s, "offset", Num(f.Offset));
                s += "/>";
            }
            s += "</feComponentTransfer>";
        } else if (p.Kind == SvgFilterPrimitiveKind::Merge) {
            s += ">";
            for (const auto& in : p.MergeInputs) {
                s += "<feMergeNode";
                if (in) Append(s, "in", *in);
                s += "/>";
            }
            s += "</feMerge>";
        } else if (lighting && p.Light) {
            const SvgLightSource& l = *p.Light;
            // Indexed by SvgLightKind, so the names must stay in the order of its enumerators. A
            // lighting primitive without a light goes to the last branch and is closed as an empty
            // element.
            static const char* lights[] = {"feDistantLight", "fePointLight", "feSpotLight"};
            s += "><";
            s += lights[static_cast<size_t>(l.Kind)];
            // A distant light has a direction and no position, so it gets the two angles; point
            // and spot lights get coordinates, and a spot light also the point it aims at.
            if (l.Kind == SvgLightKind::Distant) {
                Append(s, "azimuth", Num(l.Azimuth));
                Append(s, "elevation", Num(l.Elevation));
            } else {
                Append(s, "x", Num(l.X));
                Append(s, "y", Num(l.Y));
                Append(s, "z", Num(l.Z));
            }
            if (l.Kind == SvgLightKind::Spot) {
                Append(s, "pointsAtX", Num(l.PointsAtX));
                Append(s, "pointsAtY", Num(l.PointsAtY));
                Append(s, "pointsAtZ", Num(l.PointsAtZ));
                if (l.SpecularExponent != 1) Append(s, "specularExponent", Num(l.SpecularExponent));
                if (l.LimitingConeAngle) Append(s, "limitingConeAngle", Num(*l.LimitingConeAngle));
            }
            s += "/></";
            s += KindToken(p.Kind);
            s += ">";
        } else {
            s += "/>";
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace SvgFilterWriter

namespace SvgCapability {

// Drops one leading '#', so "#blur" and "blur" name the same result. The returned view shares the
// text of the input.
std::string_view ResultName(std::string_view input) {
    return !input.empty() && input[0] == '#' ? input.substr(1) : input;
}

// Absent or blank text gives opaque black, the initial flood colour. "transparent" is handled
// before the colour parser in any letter case, and none means that the text does not read as a
// colour.
std::optional<Rgba> ReadFloodColor(const std::optional<std::string>& color) {
    if (!color || SvgIsBlank(*color)) return Rgba{0, 0, 0, 255};
    if (AsciiEqualsIgnoreCase(SvgTrim(*color), "transparent")) return Rgba{0, 0, 0, 0};
    if (const ColorPtr parsed = SvgColorParser::Parse(*color)) return *parsed;
    return std::nullopt;
}

// Says whether the renderer can draw the whole chain; one failing primitive rules out all of it.
// Definitions in bounding box units are refused, so they have to be converted first. A chain
// without primitives passes.
bool IsAppliedByRenderer(const SvgFilterDefinition& d) {
    if (d.PrimitiveUnits != SvgPrimitiveUnits::UserSpaceOnUse) return false;
    // What else a primitive may get wrong has a fallback the chain applies
    // (an unknown input reads the previous result, an unknown operator or
    // matrix leaves its input as it is); a colour that does not read has
    // none.
    for (const auto& p : *d.Primitives) {
        using Kind = SvgFilterPrimitiveKind;
        // A drop shadow needs a deviation that was read. An explicit 0 passes, and so does a list
        // of more than two numbers, which the parser turns into 0.
        if (p.Kind == Kind::DropShadow && !p.StdDeviationX) return false;
        if ((p.Kind == Kind::DropShadow || p.Kind == Kind::Flood) && !ReadFloodColor(p.FloodColor)) return false;
        if ((p.Kind == Kind::DiffuseLighting || p.Kind == Kind::SpecularLighting) && !ReadFloodColor(p.LightingColor))
            return false;
    }
    return true;
}

}  // namespace SvgCapability

}  // namespace zamo::svg

#include "svg/SvgGradientPaint.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "svg/SvgGradientSampler.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg {

namespace {

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

SvgPoint LinearStart(const SvgGradientPaint& g, const SvgBounds& b, SvgPoint& end) {
    if (g.Units == SvgGradientUnits::UserSpaceOnUse) {
        end = {g.X2, g.Y2};
        return {g.X1, g.Y1};
    }
    const float w = b.MaxX - b.MinX > 0 ? b.MaxX - b.MinX : 0, h = b.MaxY - b.MinY > 0 ? b.MaxY - b.MinY : 0;
    end = {b.MinX + g.X2 * w, b.MinY + g.Y2 * h};
    return {b.MinX + g.X1 * w, b.MinY + g.Y1 * h};
}

std::string FmtFloat(float v) { return SvgNumbers::Format(v); }

}  // namespace

float SvgGradientPaint::ApplySpread(float t) const {
    if (!std::isfinite(t)) return 0;
    switch (Spread) {
        case SvgGradientSpread::Repeat: t = std::fmod(t, 1.0f); return t < 0 ? t + 1 : t;
        case SvgGradientSpread::Reflect:
            t = std::fmod(t, 2.0f);
            if (t < 0) t += 2;
            return t > 1 ? 2 - t : t;
        default: return Clamp01(t);
    }
}

Rgba SvgGradientPaint::Interpolate(float t) const {
    const auto& stops = *Stops;
    size_t i = 0;
    while (i < stops.size() && t > stops[i].Offset) ++i;
    if (i == 0) return *stops.front().Color;
    if (i == stops.size()) return *stops.back().Color;
    const auto& p = stops[i - 1];
    const auto& n = stops[i];
    const float span = n.Offset - p.Offset;
    const float w = span <= 1e-9f ? 0.0f : (t - p.Offset) / span;
    const float a0 = (*p.Color)[3] / 255.0f, a1 = (*n.Color)[3] / 255.0f, a = a0 + (a1 - a0) * w;
    // Colour and opacity are mixed apart, as SVG viewers do: a transparent
    // white stop fades towards the other stop through greys, not black.
    Rgba out{};
    for (int c = 0; c < 3; ++c) {
        const float q0 = (*p.Color)[c] / 255.0f, q1 = (*n.Color)[c] / 255.0f;
        out[c] = RoundToByte((q0 + (q1 - q0) * w) * 255.0f);
    }
    out[3] = RoundToByte(255.0f * a);
    return out;
}

Rgba SvgGradientPaint::Sample(float x, float y, const SvgBounds& bounds) const {
    return SvgGradientSampler(*this, bounds).At(x, y);
}

SvgGradientSampler::SvgGradientSampler(const SvgGradientPaint& paint, const SvgBounds& bounds, uint64_t pixels)
    : paint_(paint), bounds_(bounds) {
    stops_.reserve(paint.Stops->size());
    for (const auto& stop : *paint.Stops) {
        const Rgba& c = *stop.Color;
        stops_.push_back({stop.Offset, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f, c});
    }
    if (stops_.size() < 2) return;
    if (pixels >= TabulateFrom) {
        table_.resize(TableSize);
        for (size_t i = 0; i < TableSize; ++i)
            table_[i] = Interpolate(static_cast<float>(i) / static_cast<float>(TableSize - 1));
    }
    if (!paint.Transform.IsIdentity()) {
        transformed_ = true;
        boxWidth_ = bounds.Width();
        boxHeight_ = bounds.Height();
        // A bounding-box gradient's transform acts in the box's units: from
        // its corner, in fractions of its sides (rotate(30) turns about the
        // corner of the box, not about the user-space origin).
        boxUnits_ = paint.Units == SvgGradientUnits::ObjectBoundingBox && boxWidth_ > 0 && boxHeight_ > 0;
        inverse_ = paint.Transform.Invert();
    }
    if (!paint.IsRadial) {
        SvgPoint p2;
        const SvgPoint p1 = LinearStart(paint, bounds, p2);
        x1_ = p1.X;
        y1_ = p1.Y;
        dx_ = p2.X - p1.X;
        dy_ = p2.Y - p1.Y;
        length2_ = dx_ * dx_ + dy_ * dy_;
        return;
    }
    float cx = paint.Cx, cy = paint.Cy, r = paint.R, fx = paint.Fx, fy = paint.Fy, fr = paint.Fr;
    const float w = bounds.MaxX - bounds.MinX > 0 ? bounds.MaxX - bounds.MinX : 0,
                h = bounds.MaxY - bounds.MinY > 0 ? bounds.MaxY - bounds.MinY : 0;
    // In bounding-box units the circles are those of the unit box, drawn
    // stretched to the box: ellipses on a box that is not square.
    radialBox_ = paint.Units != SvgGradientUnits::UserSpaceOnUse && w > 0 && h > 0;
    if (paint.Units != SvgGradientUnits::UserSpaceOnUse && !radialBox_) {
        cx = bounds.MinX + paint.Cx * w;
        cy = bounds.MinY + paint.Cy * h;
        fx = bounds.MinX + paint.Fx * w;
        fy = bounds.MinY + paint.Fy * h;
        r = paint.R * std::sqrt(w * w + h * h) / 1.4142135f;
        fr = paint.Fr * std::sqrt(w * w + h * h) / 1.4142135f;
    }
    r_ = r;
    if (r <= 1e-6f) return;
    // A focal circle outside the end circle is left where it is: the two
    // circles make a cone, and what lies outside it is not painted.
    fx_ = fx;
    fy_ = fy;
    fr_ = fr;
    cdx_ = cx - fx;
    cdy_ = cy - fy;
    dr_ = r - fr;
    a_ = cdx_ * cdx_ + cdy_ * cdy_ - dr_ * dr_;
    touching_ = std::fabs(a_) <= 1e-6 * (cdx_ * cdx_ + cdy_ * cdy_ + dr_ * dr_) + 1e-12;
    // A power of two (a centred gradient of the unit box has a = -1/4): a
    // quotient by it is the product by its inverse, bit for bit, as both are
    // the one exact value rounded.
    int exponent = 0;
    if (std::fabs(std::frexp(a_, &exponent)) == 0.5) inverseA_ = 1.0 / a_;
}

float SvgGradientSampler::Parameter(float x, float y) const {
    if (!paint_.IsRadial) {
        if (length2_ <= 1e-9f) return 1;
        return ((x - x1_) * dx_ + (y - y1_) * dy_) / length2_;
    }
    if (r_ <= 1e-6f) return 1;
    if (radialBox_) {
        x = (x - bounds_.MinX) / (bounds_.MaxX - bounds_.MinX);
        y = (y - bounds_.MinY) / (bounds_.MaxY - bounds_.MinY);
    }
    // t where the circle between the focal circle (t = 0) and the end
    // circle (t = 1) passes through the point: |u - t d| = fr + t (r - fr).
    // No circle of a radius of at least 0 passes through a point outside
    // the cone the two circles make: NaN.
    const double ux = x - fx_, uy = y - fy_;
    const double bh = ux * cdx_ + uy * cdy_ + fr_ * dr_, c = ux * ux + uy * uy - fr_ * fr_;
    const auto ifRadius = [&](double t) { return fr_ + t * dr_ >= 0 ? static_cast<float>(t) : NAN; };
    // The focal circle touching the end circle from inside: the circles
    // between them fill the half plane on the end circle's side of where
    // they touch.
    if (touching_) {
        // Two equal circles about one centre: every circle between them is
        // that one, so the gradient steps from its start to its end there.
        if (std::fabs(cdx_) < 1e-9 && std::fabs(cdy_) < 1e-9) return c < 0 ? 0.0f : 1.0f;
        return bh == 0 ? NAN : ifRadius(c / (2 * bh));
    }
    const double disc = bh * bh - a_ * c;
    if (disc < 0) return NAN;
    // The larger root, unless its circle's radius would be negative.
    const double t1 = (bh + std::sqrt(disc)) / a_, t2 = (bh - std::sqrt(disc)) / a_;
    const double high = std::max(t1, t2), low = std::min(t1, t2);
    return fr_ + high * dr_ >= 0 ? static_cast<float>(high) : ifRadius(low);
}

Rgba SvgGradientSampler::Interpolate(float t) const {
    size_t i = 0;
    while (i < stops_.size() && t > stops_[i].Offset) ++i;
    if (i == 0) return stops_.front().Color;
    if (i == stops_.size()) return stops_.back().Color;
    const Stop& p = stops_[i - 1];
    const Stop& n = stops_[i];
    const float span = n.Offset - p.Offset;
    const float w = span <= 1e-9f ? 0.0f : (t - p.Offset) / span;
    // Colour and opacity are mixed apart, as SVG viewers do: a transparent
    // white stop fades towards the other stop through greys, not black.
    return {RoundToByte((p.Red + (n.Red - p.Red) * w) * 255.0f),
            RoundToByte((p.Green + (n.Green - p.Green) * w) * 255.0f),
            RoundToByte((p.Blue + (n.Blue - p.Blue) * w) * 255.0f),
            RoundToByte(255.0f * (p.Alpha + (n.Alpha - p.Alpha) * w))};
}

Rgba SvgGradientSampler::At(float x, float y) const {
    if (stops_.empty()) return {0, 0, 0, 0};
    if (stops_.size() == 1) return stops_.front().Color;
    if (transformed_) {
        SvgPoint p{x, y};
        if (boxUnits_) p = {(p.X - bounds_.MinX) / boxWidth_, (p.Y - bounds_.MinY) / boxHeight_};
        p = inverse_.Apply(p);
        if (boxUnits_) p = {bounds_.MinX + p.X * boxWidth_, bounds_.MinY + p.Y * boxHeight_};
        x = p.X;
        y = p.Y;
    }
    const float along = Parameter(x, y);
    if (std::isnan(along)) return {0, 0, 0, 0};
    return ColourAt(along);
}

Rgba SvgGradientSampler::ColourAt(float t) const {
    t = paint_.ApplySpread(t);
    if (!table_.empty()) return table_[static_cast<size_t>(t * static_cast<float>(TableSize - 1) + 0.5f)];
    return Interpolate(t);
}

bool operator==(const SvgGradientPaint& a, const SvgGradientPaint& b) {
    return a.IsRadial == b.IsRadial && a.Stops == b.Stops && a.Units == b.Units && a.Spread == b.Spread &&
           SameFloat(a.X1, b.X1) && SameFloat(a.Y1, b.Y1) && SameFloat(a.X2, b.X2) && SameFloat(a.Y2, b.Y2) &&
           SameFloat(a.Cx, b.Cx) && SameFloat(a.Cy, b.Cy) && SameFloat(a.R, b.R) && SameFloat(a.Fx, b.Fx) &&
           SameFloat(a.Fy, b.Fy) && SameFloat(a.Fr, b.Fr) && a.Transform == b.Transform;
}

std::string ToString(const SvgGradientPaint& g) {
    std::string s = "SvgGradientPaint { IsRadial = ";
    s += g.IsRadial ? "True" : "False";
    s += ", Stops = " + std::to_string(g.Stops->size()) + " stops";
    s += ", Units = " + std::to_string(static_cast<int>(g.Units));
    s += ", Spread = " + std::to_string(static_cast<int>(g.Spread));
    const std::pair<const char*, float> fields[] = {{"X1", g.X1}, {"Y1", g.Y1}, {"X2", g.X2}, {"Y2", g.Y2},
                                                    {"Cx", g.Cx}, {"Cy", g.Cy}, {"R", g.R},   {"Fx", g.Fx},
                                                    {"Fy", g.Fy}, {"Fr", g.Fr}};
    for (const auto& [name, value] : fields) s += std::string(", ") + name + " = " + FmtFloat(value);
    s += ", Transform = " + ToString(g.Transform);
    s += ", IsUsable = ";
    s += g.IsUsable() ? "True" : "False";
    return s + " }";
}

namespace SvgGradientResolver {

std::optional<std::string> AttributeText(std::string_view markup, std::string_view name) {
    size_t from = 0;
    while (!name.empty()) {
        const size_t at = markup.find(name, from);
        if (at == std::string_view::npos) return std::nullopt;
        size_t i = at + name.size();
        while (i < markup.size() && IsSpace(markup[i])) ++i;
        if (i >= markup.size() || markup[i] != '=') {
            from = at + 1;
            continue;
        }
        ++i;
        while (i < markup.size() && IsSpace(markup[i])) ++i;
        if (i >= markup.size() || (markup[i] != '"' && markup[i] != '\'')) return std::nullopt;
        const size_t close = markup.find(markup[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(markup.substr(i + 1, close - i - 1));
    }
    return std::nullopt;
}

std::optional<std::string> StyleValue(std::string_view markup, std::string_view property) {
    const auto style = AttributeText(markup, "style");
    if (!style) return std::nullopt;
    std::string_view rest = *style;
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        const std::string_view part = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        if (Trim(part.substr(0, colon)) == property) return std::string(Trim(part.substr(colon + 1)));
    }
    return std::nullopt;
}

namespace {

std::optional<float> Number(std::string_view text) {
    float v = 0;
    if (SvgNumbers::TryParse(text, v)) return v;
    return std::nullopt;
}

const std::string* Attr(const SvgPaintResource& r, const char* name) { return r.Attributes->Find(name); }

// The gradient this one takes from: href before xlink:href, wherever each
// stands among the attributes.
std::optional<std::string> InheritId(const SvgPaintResource& r) {
    const std::string* value = Attr(r, "href");
    if (!value) value = Attr(r, "xlink:href");
    if (!value) return std::nullopt;
    const size_t hash = value->find('#');
    return hash == std::string::npos ? *value : value->substr(hash + 1);
}

// A coordinate: a plain number, or a percentage of the bounding box (as a
// fraction) or of a user-space reference length.
std::optional<float> Coordinate(const SvgPaintResource& r, const char* name, SvgGradientUnits units,
                                float referenceLength) {
    const std::string* text = Attr(r, name);
    if (!text) return std::nullopt;
    if (const auto v = Number(*text)) return v;
    const std::string_view t = Trim(*text);
    if (t.size() > 1 && t.back() == '%') {
        if (const auto p = Number(t.substr(0, t.size() - 1)))
            return units == SvgGradientUnits::UserSpaceOnUse ? *p / 100 * referenceLength : *p / 100;
    }
    return std::nullopt;
}

// A number or a percentage.
std::optional<float> OpacityNumber(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.back() == '%') {
        const auto v = Number(text.substr(0, text.size() - 1));
        return v ? std::optional<float>(*v / 100) : std::nullopt;
    }
    return Number(text);
}

std::optional<float> ReadOpacity(std::string_view markup) {
    if (const auto a = AttributeText(markup, "stop-opacity"))
        if (const auto v = OpacityNumber(*a)) return v;
    if (const auto s = StyleValue(markup, "stop-opacity"))
        if (const auto v = OpacityNumber(*s)) return v;
    return std::nullopt;
}

float ReadStopOffset(std::string_view markup) {
    const auto text = AttributeText(markup, "offset");
    if (!text) return 0;
    std::string_view t = *text;
    float v = 0;
    if (!t.empty() && t.back() == '%') {
        if (!SvgNumbers::TryParse(t.substr(0, t.size() - 1), v)) return 0;
        v /= 100;
    } else if (!SvgNumbers::TryParse(t, v)) {
        return 0;
    }
    return Clamp01(v);
}

ColorPtr ReadStopColor(std::string_view markup) {
    if (const auto a = AttributeText(markup, "stop-color")) return SvgColorParser::Parse(*a);
    if (const auto s = StyleValue(markup, "stop-color")) return SvgColorParser::Parse(*s);
    return nullptr;
}

SharedList<SvgGradientStop> ReadStops(const SvgPaintResource& r) {
    std::vector<SvgGradientStop> stops;
    for (const auto& markup : *r.ChildMarkup) {
        if (markup.find("<stop") == std::string::npos) continue;
        SvgGradientStop stop;
        stop.Offset = ReadStopOffset(markup);
        ColorPtr color = ReadStopColor(markup);
        Rgba c = color ? *color : Rgba{0, 0, 0, 255};
        const float opacity = Clamp01(ReadOpacity(markup).value_or(1.0f));
        if (opacity < 1) c[3] = RoundToByte(opacity * static_cast<float>(c[3]));
        stop.Color = std::make_shared<const Rgba>(c);
        stops.push_back(stop);
    }
    if (stops.empty()) return EmptyList<SvgGradientStop>();
    // A stop before the one preceding it stands at that one's offset.
    for (size_t i = 1; i < stops.size(); ++i) stops[i].Offset = std::max(stops[i].Offset, stops[i - 1].Offset);
    return MakeList(std::move(stops));
}

struct Resolution {
    const SvgSceneDocument& document;
    SvgGradientMap resolved;
    // Ids whose resolution is under way: a link back to one of them ends
    // the chain as if it were absent.
    std::set<std::string> inProgress;
    // Which coordinates some gradient of an id's chain wrote, bit by bit
    // in the order x1 y1 x2 y2 cx cy r fx fy.
    std::map<std::string, unsigned> written;
    std::vector<std::string>* loops;
    // Links cut so far, and the results of walks that cut one, with the
    // coordinates they wrote.
    size_t cuts = 0;
    std::deque<std::pair<SvgGradientPaint, unsigned>> uncached;
    std::set<std::string> looped;

    const SvgGradientPaint* Resolve(const std::string& id) {
        if (const auto it = resolved.find(id); it != resolved.end()) return &it->second;
        const SvgPaintResource* r = document.Resources->Find(id);
        if (!r) return nullptr;
        const bool radial = r->ElementKind == "radialGradient";
        if (!radial && r->ElementKind != "linearGradient") return nullptr;
        if (!inProgress.insert(id).second) {
            // Each loop is noted once, whichever link its walks cut.
            const bool known = std::any_of(inProgress.begin(), inProgress.end(),
                                           [&](const std::string& link) { return looped.count(link) > 0; });
            if (loops && !known) loops->push_back(id);
            looped.insert(inProgress.begin(), inProgress.end());
            ++cuts;
            return nullptr;
        }
        const size_t cutsBefore = cuts;
        SvgGradientPaint paint;
        unsigned mask = 0;
        if (const auto parent = InheritId(*r); parent && *parent != id)
            if (const SvgGradientPaint* base = Resolve(*parent)) {
                paint = *base;
                mask = resolved.count(*parent) ? written[*parent] : uncached.back().second;
            }
        inProgress.erase(id);
        paint.IsRadial = radial;
        mask |= ApplyCoordinates(paint, *r, radial, mask);
        if (paint.Units == SvgGradientUnits::UserSpaceOnUse) ApplyUserSpaceDefaults(paint, mask);
        // What the gradient does not write it keeps from up the chain.
        if (const std::string* spread = Attr(*r, "spreadMethod"))
            paint.Spread = *spread == "repeat"    ? SvgGradientSpread::Repeat
                           : *spread == "reflect" ? SvgGradientSpread::Reflect
                                                  : SvgGradientSpread::Pad;
        if (const std::string* t = Attr(*r, "gradientTransform"); t && !t->empty()) {
            // Its origin is of the space it applies in: the box, in
            // bounding-box units, else the viewport.
            const bool box = paint.Units == SvgGradientUnits::ObjectBoundingBox;
            const std::string* origin = Attr(*r, "transform-origin");
            paint.Transform = SvgTransformParser::AboutOrigin(
                SvgTransformParser::Parse(*t), origin ? std::string_view(*origin) : std::string_view(),
                box ? 1 : document.ViewBox.Width, box ? 1 : document.ViewBox.Height);
        }
        if (auto stops = ReadStops(*r); !stops->empty()) paint.Stops = std::move(stops);
        // Kept even when not usable itself (no stops): gradients further
        // down the chain still take its attributes. A chain cut by a loop
        // holds for this walk only: entered elsewhere, the loop is cut at
        // another link.
        if (cuts != cutsBefore) return &uncached.emplace_back(paint, mask).first;
        written[id] = mask;
        return &resolved.emplace(id, paint).first->second;
    }

    // In user space the SVG defaults are fractions of the viewport (x2 at
    // 100%, the circle at 50%), not the bounding-box numbers.
    void ApplyUserSpaceDefaults(SvgGradientPaint& p, unsigned mask) const {
        const float w = document.ViewBox.Width, h = document.ViewBox.Height;
        const float values[] = {0, 0, w, 0, w / 2, h / 2, std::sqrt((w * w + h * h) / 2) / 2};
        float* fields[] = {&p.X1, &p.Y1, &p.X2, &p.Y2, &p.Cx, &p.Cy, &p.R};
        for (unsigned bit = 0; bit < 7; ++bit)
            if (!(mask & (1u << bit))) *fields[bit] = values[bit];
        if (!(mask & (1u << 7))) p.Fx = p.Cx;
        if (!(mask & (1u << 8))) p.Fy = p.Cy;
    }

    // `inherited` tells which coordinates the chain above already wrote.
    unsigned ApplyCoordinates(SvgGradientPaint& p, const SvgPaintResource& r, bool radial, unsigned inherited) const {
        if (const std::string* units = Attr(r, "gradientUnits"))
            p.Units =
                *units == "userSpaceOnUse" ? SvgGradientUnits::UserSpaceOnUse : SvgGradientUnits::ObjectBoundingBox;
        const float w = document.ViewBox.Width, h = document.ViewBox.Height;
        const float diagonal = std::sqrt((w * w + h * h) / 2);
        unsigned mask = 0;
        const auto read = [&](const char* name, float& field, float reference, unsigned bit) {
            if (const auto v = Coordinate(r, name, p.Units, reference)) {
                field = *v;
                mask |= 1u << bit;
            }
        };
        if (!radial) {
            read("x1", p.X1, w, 0);
            read("y1", p.Y1, h, 1);
            read("x2", p.X2, w, 2);
            read("y2", p.Y2, h, 3);
            return mask;
        }
        read("cx", p.Cx, w, 4);
        read("cy", p.Cy, h, 5);
        read("r", p.R, diagonal, 6);
        // A negative focal radius is an error that leaves it at 0.
        if (const auto fr = Coordinate(r, "fr", p.Units, diagonal); fr && *fr >= 0) p.Fr = *fr;
        const auto fx = Coordinate(r, "fx", p.Units, w), fy = Coordinate(r, "fy", p.Units, h);
        // An unwritten focal point sits on the centre, unless a gradient up
        // the chain placed it.
        if (fx)
            p.Fx = *fx;
        else if (!(inherited & (1u << 7)))
            p.Fx = p.Cx;
        if (fy)
            p.Fy = *fy;
        else if (!(inherited & (1u << 8)))
            p.Fy = p.Cy;
        return mask | (fx ? 1u << 7 : 0u) | (fy ? 1u << 8 : 0u);
    }
};

}  // namespace

SvgGradientMap ResolveAll(const SvgSceneDocument* document, std::vector<std::string>* loops) {
    if (!document) throw ArgumentNullError("document");
    Resolution resolution{*document, {}, {}, {}, loops, 0, {}, {}};
    SvgGradientMap usable;
    for (const auto& [id, resource] : *document->Resources)
        if (const SvgGradientPaint* paint = resolution.Resolve(id); paint && paint->IsUsable())
            usable.emplace(id, *paint);
    return usable;
}

}  // namespace SvgGradientResolver

}  // namespace zamo::svg

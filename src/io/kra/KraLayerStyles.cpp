#include "io/kra/KraLayerStyles.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/GradientStopOrder.h"
#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/FxMath.h"
#include "io/psd/PsdEffectReader.h"
#include "io/psd/PsdFillLayers.h"

namespace zamo::kra {

namespace KraEffectSize {
namespace {

using Alike = std::span<const std::array<float, 2>>;

// Sizes here against the sizes Krita draws alike, as measured; past the
// last point they go on as the last two do. Krita blurs a shadow and an
// inner glow less, and draws a stroke a pixel narrower.
constexpr std::array<std::array<float, 2>, 4> ShadowSizes{{{0, 0}, {3, 3}, {6, 9}, {20, 30}}};
constexpr std::array<std::array<float, 2>, 4> GlowSizes{{{0, 0}, {3, 3}, {6, 7.5f}, {20, 28}}};
constexpr std::array<std::array<float, 2>, 2> StrokeSizes{{{0, 1}, {1, 2}}};

Alike SizesOf(std::string_view kind) {
    if (kind == "DropShadow" || kind == "InnerShadow") return ShadowSizes;
    if (kind == "InnerGlow") return GlowSizes;
    if (kind == "Stroke") return StrokeSizes;
    return {};
}

float Through(Alike alike, float size, size_t from, size_t to) {
    if (alike.empty() || !std::isfinite(size)) return size;
    if (size <= alike[0][from]) return alike[0][to];
    size_t i = 1;
    while (i + 1 < alike.size() && size > alike[i][from]) ++i;
    return alike[i - 1][to] +
           (size - alike[i - 1][from]) * (alike[i][to] - alike[i - 1][to]) / (alike[i][from] - alike[i - 1][from]);
}

}  // namespace

float AsKritaDraws(std::string_view kind, float size) { return Through(SizesOf(kind), size, 0, 1); }
float AsDrawnHere(std::string_view kind, float kritaSize) { return Through(SizesOf(kind), kritaSize, 1, 0); }

}  // namespace KraEffectSize

namespace KraShadowOffset {
namespace {

using Offset = std::array<double, 2>;

// The whole pixels the shadow renderer moves a shadow by: its offset
// rounded, angle 0 casting it to the left and 90 straight down.
Offset HereOf(float angle, float distance) {
    const float a = FxMath::Radians(angle);
    return {RoundHalfEven(-std::cos(a) * distance), RoundHalfEven(std::sin(a) * distance)};
}

// The whole pixels Krita moves it by: the offset of its whole distance, in
// double precision, rounded half away from zero.
Offset KritaOf(float angle, float distance) {
    const double a = angle * std::numbers::pi / 180, d = std::trunc(static_cast<double>(distance));
    return {std::round(-std::cos(a) * d), std::round(std::sin(a) * d)};
}

bool Finite(float angle, float distance) { return std::isfinite(angle) && std::isfinite(distance); }

Placement Towards(float angle, const Offset& offset, bool wholeDistance) {
    if (offset[0] == 0 && offset[1] == 0) return {angle, 0};
    const double length = std::hypot(offset[0], offset[1]);
    return {static_cast<float>(std::atan2(offset[1], -offset[0]) * 180 / std::numbers::pi),
            static_cast<float>(wholeDistance ? std::round(length) : length)};
}

}  // namespace

Placement AsKritaDraws(float angle, float distance) {
    if (!Finite(angle, distance)) return {angle, distance};
    const Offset here = HereOf(angle, distance);
    if (KritaOf(angle, distance) == here) return {angle, distance};
    // Krita moves by the whole distance's offset, rounded: the nearest whole
    // distance towards the pixels moved here lands within half a pixel of
    // each.
    const Placement placement = Towards(angle, here, true);
    return KritaOf(placement.Angle, placement.Distance) == here ? placement : Placement{angle, distance};
}

Placement AsDrawnHere(float angle, float distance) {
    if (!Finite(angle, distance)) return {angle, distance};
    const Offset krita = KritaOf(angle, distance);
    if (HereOf(angle, distance) == krita) return {angle, distance};
    return Towards(angle, krita, false);
}

}  // namespace KraShadowOffset

namespace KraGradientDirection {

bool ReverseAsKritaDraws(uint32_t gradientType, bool reverse) {
    return gradientType == static_cast<uint32_t>(GradientStyle::Reflected) ? !reverse : reverse;
}

}  // namespace KraGradientDirection

namespace KraGradientSmoothing {
namespace {

// Each half of a span, up to its midpoint and past it, is cut into this
// many runs at least, and a run further in halves until a straight run
// strays from the curve by at most half a level at its quarters.
constexpr uint32_t Runs = 16;
constexpr float Straight = 0.5f;

Rgba ValueOf(const GradientColorStop& stop) { return stop.Color; }
uint8_t ValueOf(const GradientTransparencyStop& stop) { return stop.Opacity; }

// How far a stop lies from the straight run between two others.
float Off(const GradientColorStop& lo, const GradientColorStop& hi, const GradientColorStop& at, float f) {
    float off = 0;
    for (size_t c = 0; c < 3; ++c)
        off = std::max(off, std::abs(lo.Color[c] + f * (static_cast<float>(hi.Color[c]) - lo.Color[c]) - at.Color[c]));
    return off;
}
float Off(const GradientTransparencyStop& lo, const GradientTransparencyStop& hi, const GradientTransparencyStop& at,
          float f) {
    return std::abs(lo.Opacity + f * (static_cast<float>(hi.Opacity) - lo.Opacity) - at.Opacity);
}

// The stops sampled inside the run from lo to hi (lo already in out).
template <typename Stop, typename Sample>
void Refine(std::vector<Stop>& out, const Stop& lo, const Stop& hi, Sample& sample) {
    const uint32_t width = hi.Location - lo.Location;
    if (width < 2) return;
    bool straight = true;
    for (const uint32_t quarter : {1u, 2u, 3u}) {
        const uint32_t at = lo.Location + width * quarter / 4;
        if (at == lo.Location) continue;
        straight = straight && Off(lo, hi, sample(at), static_cast<float>(at - lo.Location) / width) <= Straight;
    }
    if (straight) return;
    const Stop mid = sample(lo.Location + width / 2);
    Refine(out, lo, mid, sample);
    out.push_back(mid);
    Refine(out, mid, hi, sample);
}

// Sorted stops with those sampled between each two of different values (the
// midpoints of the spans given); the sample takes a location. Every location
// is then brought into 0..4096 as the gradient is drawn here, the last at
// the end. Tells whether it added any.
template <typename Stop, typename Sample>
bool Sampled(std::vector<Stop>& stops, const std::vector<int32_t>& midpoints, float length, Sample&& sample) {
    std::vector<Stop> out;
    for (size_t i = 0; i < stops.size(); ++i) {
        out.push_back(stops[i]);
        if (i + 1 == stops.size() || ValueOf(stops[i]) == ValueOf(stops[i + 1])) continue;
        const double a = stops[i].Location, b = stops[i + 1].Location;
        const double mid = a + (b - a) * (i < midpoints.size() ? std::clamp(midpoints[i], 1, 99) / 100.0 : 0.5);
        for (uint32_t j = 1; j <= 2 * Runs; ++j) {
            const double p = j < Runs ? a + (mid - a) * j / Runs : mid + (b - mid) * (j - Runs) / Runs;
            const auto at = static_cast<uint32_t>(std::lround(p));
            if (at <= out.back().Location) continue;
            const Stop next = at < b ? sample(at) : stops[i + 1];
            Refine(out, Stop(out.back()), next, sample);
            if (at < b) out.push_back(next);
        }
    }
    const bool added = out.size() > stops.size();
    if (length > 4096)
        for (Stop& stop : out) stop.Location = static_cast<uint32_t>(std::lround(stop.Location * 4096.0 / length));
    stops = std::move(out);
    return added;
}

template <typename Stop>
float Length(const std::vector<Stop>& stops) {
    uint32_t largest = 4096;
    for (const Stop& stop : stops) largest = std::max(largest, stop.Location);
    return static_cast<float>(largest);
}

}  // namespace

std::optional<GradientDef> AsKritaDraws(const GradientDef& gradient) {
    if (gradient.Noise || gradient.ColorStops.empty()) return std::nullopt;
    const GradientPtr sorted = GradientStopOrder::SortedForSampling(std::make_shared<const GradientDef>(gradient));
    GradientDef out = *sorted;
    const float colors = Length(out.ColorStops), opacities = Length(out.TransparencyStops);
    const bool colorsAdded = Sampled(out.ColorStops, out.ColorStopMidpoints, colors, [&](uint32_t at) {
        return GradientColorStop{at, EffectGenerators::SampleGradient(*sorted, static_cast<float>(at) / colors)};
    });
    const bool opacitiesAdded =
        Sampled(out.TransparencyStops, out.TransparencyStopMidpoints, opacities, [&](uint32_t at) {
            return GradientTransparencyStop{
                at, EffectGenerators::SampleGradientTransparency(*sorted, static_cast<float>(at) / opacities)};
        });
    if (!colorsAdded && !opacitiesAdded) return std::nullopt;
    // The samples hold the midpoints: every run is straight.
    out.ColorStopMidpoints.clear();
    out.TransparencyStopMidpoints.clear();
    return out;
}

}  // namespace KraGradientSmoothing

namespace KraEffectReader {

using namespace psd;

namespace {

// The first object under the key, at any depth.
const DescriptorStructure* FindObject(const DescriptorStructure& d, std::string_view key) {
    if (const DescriptorStructure* child = d.Child(key)) return child;
    for (const std::string& name : d.Keys)
        if (const DescriptorStructure* child = d.Child(name))
            if (const DescriptorStructure* found = FindObject(*child, key)) return found;
    return nullptr;
}

// A shadow is moved as Krita moves it, unless its object holds the angle
// and distance its written ones were made from (the file is one of ours,
// the shadow as it was written).
void PlaceShadows(const DescriptorStructure& d, std::span<const std::shared_ptr<LayerEffect>> effects) {
    for (const auto& [key, kind] : {std::pair{"DrSh", "DropShadow"}, std::pair{"IrSh", "InnerShadow"}}) {
        const DescriptorStructure* object = FindObject(d, key);
        const auto* angle = object ? object->Get<UnitFloatStructure>(KraShadowOffset::OwnAngleKey) : nullptr;
        const auto* distance = object ? object->Get<UnitFloatStructure>(KraShadowOffset::OwnDistanceKey) : nullptr;
        bool first = true;
        for (const auto& effect : effects) {
            if (!effect || effect->Kind() != kind || effect->UseGlobalLight()) continue;
            const KraShadowOffset::Placement written{effect->Angle(), effect->Distance()};
            KraShadowOffset::Placement here = KraShadowOffset::AsDrawnHere(written.Angle, written.Distance);
            if (first && angle && distance) {
                const KraShadowOffset::Placement own{static_cast<float>(angle->Value),
                                                     static_cast<float>(distance->Value)};
                if (KraShadowOffset::AsKritaDraws(own.Angle, own.Distance) == written) here = own;
            }
            first = false;
            effect->SetAngle(here.Angle);
            effect->SetDistance(here.Distance);
        }
    }
}

// A gradient overlay draws as Krita draws it from its reverse flag (as it
// was written, for the files of this system), with the stops its object
// keeps of its own where it keeps them (the file is one of ours).
void ReadGradientOverlays(const DescriptorStructure& d, std::span<const std::shared_ptr<LayerEffect>> effects) {
    const DescriptorStructure* object = FindObject(d, "GrFl");
    const DescriptorStructure* own = object ? object->Child(KraGradientSmoothing::OwnGradientKey) : nullptr;
    for (const auto& effect : effects) {
        if (!effect || effect->Kind() != "GradientOverlay" || !effect->Gradient()) continue;
        const uint32_t type = effect->Gradient()->GradientType;
        effect->SetInvert(KraGradientDirection::ReverseAsKritaDraws(type, effect->Invert()));
        if (!own) continue;
        GradientDef gradient = DescriptorAccessors::ParseGradientFromEntries(*own);
        gradient.GradientType = type;
        effect->SetGradient(std::make_shared<const GradientDef>(std::move(gradient)));
        own = nullptr;
    }
}

std::string StyleUuid(const DescriptorStructure& identity) {
    const auto* text = identity.Get<std::string>("Idnt");
    if (!text) return {};
    std::string_view s = Trim(*text);
    while (!s.empty() && s.front() == '\0') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

KraAslLibrary ReadAslStyles(std::span<const uint8_t> data) {
    const uint64_t size = data.size();
    if (size < 14) throw LayerEffectParseError("ASL data too short");
    if (std::memcmp(data.data() + 2, "8BSL", 4) != 0) throw LayerEffectParseError("Invalid ASL signature");
    const uint64_t countAt = 12 + uint64_t{DescriptorAccessors::ReadU32(data, 8)};
    if (countAt > size || size - countAt < 4) throw LayerEffectParseError("ASL truncated before numStyles");
    const uint32_t count = DescriptorAccessors::ReadU32(data, countAt);
    // The patterns that pattern overlays, pattern strokes and bevel
    // textures name, as a PSD file's pattern block holds them.
    const std::vector<PsdFillLayers::EmbeddedPattern> patterns =
        PsdFillLayers::ParsePatternCollection(data.subspan(12, static_cast<size_t>(countAt - 12)));
    KraAslLibrary library;
    uint64_t start = countAt + 4;
    uint32_t read = 0;
    for (; read < count && start <= size && size - start >= 8; ++read) {
        const uint64_t end = start + 4 + uint64_t{DescriptorAccessors::ReadU32(data, start)};
        // A record longer than the data is read as far as the data goes.
        if (end > size) library.Damaged = true;
        const std::span<const uint8_t> record = data.first(static_cast<size_t>(std::min(end, size)));
        std::string uuid;
        std::vector<std::shared_ptr<LayerEffect>> effects;
        uint64_t at = start + 4;
        for (int part = 0; part < 2; ++part) {
            if (at > record.size() || record.size() - at < 8) {
                library.Damaged = true;
                break;
            }
            SliceCursor cursor(record, static_cast<uint32_t>(at + 4));
            DescriptorStructure d;
            try {
                d = PsdDescriptorParser::ReadDescriptorBody(cursor, {true, true});
            } catch (const std::exception&) {
                library.Damaged = true;
                break;
            }
            if (d.Truncated) library.Damaged = true;
            if (part == 0)
                uuid = StyleUuid(d);
            else {
                const size_t before = effects.size();
                EffectWalker::CollectEffects(EffectFamily::Kra, d, effects);
                PlaceShadows(d, std::span(effects).subspan(before));
                ReadGradientOverlays(d, std::span(effects).subspan(before));
            }
            at = cursor.Position();
        }
        PsdFillLayers::AttachEmbeddedTextures(effects, patterns);
        for (const auto& effect : effects)
            if (effect) effect->SetSize(KraEffectSize::AsDrawnHere(effect->Kind(), effect->Size()));
        if (!effects.empty()) library.Styles.push_back({std::move(uuid), std::move(effects)});
        start = end;
    }
    // Fewer records than the count promised: the file was cut short.
    if (read < count) library.Damaged = true;
    return library;
}

std::vector<KraAslStyleEntry> ParseAslStyles(std::span<const uint8_t> data) { return ReadAslStyles(data).Styles; }

}  // namespace KraEffectReader

}  // namespace zamo::kra

namespace zamo::kra::KraPatternPlacement {

std::optional<PixelRect> InkBox(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                std::span<const uint8_t> mask) {
    int32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x)
            if (rgba[(row + static_cast<size_t>(x)) * 4 + 3] != 0 &&
                (mask.empty() || mask[row + static_cast<size_t>(x)]))
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = y + 1;
    }
    if (x0 >= x1) return std::nullopt;
    return PixelRect{x0, y0, x1, y1};
}

namespace {

// The tile the overlay draws here at its scale, as a pattern of its own at
// 100 %; none unless the scale gives whole tiles (and changes them) and the
// pattern is not turned.
PixelSourcePtr AtFullSize(const LayerEffect& overlay, const PixelSourcePtr& pattern) {
    const double scale = overlay.Scale();
    if (!(scale > 0) || scale == 100 || std::fmod(static_cast<double>(overlay.Angle()), 360.0) != 0) return nullptr;
    const double w = pattern->Width * scale / 100, h = pattern->Height * scale / 100;
    constexpr double Largest = 4096;
    if (!(w >= 1 && h >= 1 && w <= Largest && h <= Largest) || w != std::floor(w) || h != std::floor(h)) return nullptr;
    const auto tw = static_cast<int32_t>(w), th = static_cast<int32_t>(h);
    const std::vector<uint8_t> whole(static_cast<size_t>(tw) * static_cast<size_t>(th), 255);
    std::vector<uint8_t> tile =
        EffectPipeline::GeneratePatternOverlay(whole, tw, th, pattern.get(), overlay.Scale(), 0, 0, 0);
    return std::make_shared<const EffectPixelSource>(
        EffectPixelSource{std::move(tile), static_cast<uint32_t>(tw), static_cast<uint32_t>(th)});
}

}  // namespace

PlacedPattern AsKritaTilesIt(const LayerEffect& overlay, int32_t inkLeft, int32_t inkTop, float originX,
                             float originY) {
    PlacedPattern placed{overlay.PatternSource(), overlay.Scale()};
    PixelSourcePtr pattern = placed.Pattern;
    if (!pattern || !pattern->IsUsable()) return placed;
    if (pattern->Samples.size() < uint64_t{pattern->Width} * pattern->Height * 4) return placed;
    if (PixelSourcePtr full = AtFullSize(overlay, pattern)) placed = {full, 100}, pattern = std::move(full);
    const int64_t w = pattern->Width, h = pattern->Height;
    // The texel a canvas pixel p takes is R (p - origin) / scale here and
    // R (p + ink corner) / scale in Krita: the pattern moves by
    // R (ink corner + origin) / scale.
    const double t = static_cast<double>(overlay.Angle()) * 3.14159265358979323846 / 180.0;
    const double f = placed.Scale > 0 ? 100.0 / placed.Scale : 1.0;
    const double u = inkLeft + static_cast<double>(originX), v = inkTop + static_cast<double>(originY);
    const auto wrap = [](double value, int64_t size) {
        if (!std::isfinite(value)) return int64_t{0};
        const int64_t whole = static_cast<int64_t>(std::llround(std::fmod(value, static_cast<double>(size))));
        return ((whole % size) + size) % size;
    };
    const int64_t sx = wrap((u * std::cos(t) - v * std::sin(t)) * f, w);
    const int64_t sy = wrap((v * std::cos(t) + u * std::sin(t)) * f, h);
    if (sx == 0 && sy == 0) return placed;
    EffectPixelSource moved{std::vector<uint8_t>(static_cast<size_t>(w * h * 4)), pattern->Width, pattern->Height};
    for (int64_t j = 0; j < h; ++j)
        for (int64_t i = 0; i < w; ++i)
            std::copy_n(pattern->Samples.begin() + ((((j - sy + h) % h) * w + (i - sx + w) % w) * 4), 4,
                        moved.Samples.begin() + (j * w + i) * 4);
    placed.Pattern = std::make_shared<const EffectPixelSource>(std::move(moved));
    return placed;
}

}  // namespace zamo::kra::KraPatternPlacement

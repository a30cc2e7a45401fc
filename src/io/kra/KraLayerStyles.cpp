#include "io/kra/KraLayerStyles.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/Unicode.h"
#include "fx/EffectPipeline.h"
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

namespace KraEffectReader {

using namespace psd;

namespace {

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
            else
                EffectWalker::CollectEffects(EffectFamily::Kra, d, effects);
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

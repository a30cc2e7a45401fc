#include "filter/FilterOps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/Errors.h"
#include "document/Layer.h"
#include "filter/AutoAdjustOps.h"
#include "filter/BorderOps.h"
#include "filter/ColorAdjustGraphite.h"
#include "filter/ColorModeOps.h"
#include "filter/ColorTransferOps.h"
#include "filter/DistortOps.h"
#include "filter/FilterSupport.h"
#include "filter/Lut3D.h"
#include "filter/NoisePatternOps.h"
#include "filter/PluginRegistry.h"
#include "filter/ProceduralBorderOps.h"
#include "filter/ProceduralTextures.h"
#include "filter/QuantizeOps.h"
#include "filter/RegionFilters.h"
#include "filter/StylizeOps.h"
#include "filter/WaveletOps.h"

namespace zamo::FilterOps {

namespace {

using FilterSupport::ThrowBadNumber;
using FilterSupport::ThrowWrongKind;

// The dispatcher's strict key readers. params is null unless the caller's
// value is a JSON object; a duplicate key reads its last occurrence.
class Keys {
public:
    explicit Keys(const JsonValue* params) : params_(params) {}

    const JsonValue* Find(std::string_view key) const { return params_ ? params_->FindLast(key) : nullptr; }

    float Float(std::string_view key, float fallback) const {
        const JsonValue* v = Find(key);
        if (!v) return fallback;
        if (!v->IsNumber()) ThrowWrongKind("Number", *v);
        // Any number, to the nearest float (out of range gives infinity).
        return static_cast<float>(std::strtod(v->NumberText().c_str(), nullptr));
    }

    int32_t Int(std::string_view key, int32_t fallback) const {
        const JsonValue* v = Find(key);
        if (!v) return fallback;
        if (!v->IsNumber()) ThrowWrongKind("Number", *v);
        const auto value = v->TryGetInt32();
        if (!value) ThrowBadNumber();
        return *value;
    }

    uint8_t Byte(std::string_view key, uint8_t fallback) const {
        const JsonValue* v = Find(key);
        if (!v) return fallback;
        if (!v->IsNumber()) ThrowWrongKind("Number", *v);
        const auto value = v->TryGetUInt32();
        if (!value || *value > 255) ThrowBadNumber();
        return static_cast<uint8_t>(*value);
    }

    bool Bool(std::string_view key, bool fallback) const {
        const JsonValue* v = Find(key);
        if (!v) return fallback;
        if (!v->IsBool()) ThrowWrongKind("Boolean", *v);
        return v->GetBool();
    }

private:
    const JsonValue* params_;
};

using RunFn = std::function<void(Layer&, const Keys&, const JsonValue*)>;
// A neighbourhood filter over a region of a view (see RegionFilters), which
// lets a selection cost only its bounds.
using RegionFn = std::function<void(ConstRgbaView, PixelRect, RgbaView, const Keys&, const JsonValue*)>;

// A built-in filter: its catalogue entry and the operation that runs it on
// the whole layer, or its region form, or neither while the operation's
// family is not part of the library yet.
struct BuiltIn {
    const char* Id;
    const char* Name;
    RunFn Run;
    RegionFn Region = nullptr;
};

// The region filter bound to its parameters.
RegionFilters::Filter Bind(const RegionFn& region, const Keys& keys, const JsonValue* params) {
    return [&region, &keys, params](ConstRgbaView source, PixelRect rect, RgbaView destination) {
        region(source, rect, destination, keys, params);
    };
}

RunFn Plain(void (*op)(Layer&)) {
    return [op](Layer& layer, const Keys&, const JsonValue*) { op(layer); };
}

// An operation that reads the parameter object itself.
RunFn Whole(void (*op)(Layer&, const JsonValue*)) {
    return [op](Layer& layer, const Keys&, const JsonValue* params) { op(layer, params); };
}

// The textures share one operation that picks the material by id.
RunFn Texture(const char* id) {
    return [id](Layer& layer, const Keys&, const JsonValue* params) {
        ProceduralTextures::ApplyTexture(layer, id, params);
    };
}

void ReduceColors(Layer& layer, const Keys&, const JsonValue* params) {
    QuantizeOps::ApplyReduceColors(layer, {}, params);
}

const std::vector<BuiltIn>& Table() {
    static const std::vector<BuiltIn> table = [] {
        std::vector<BuiltIn> t = {
            {"brightness_contrast", "Brightness / Contrast",
             [](Layer& layer, const Keys& keys, const JsonValue* params) {
                 if (!keys.Bool("use_classic", false)) {
                     ColorAdjustGraphite::ApplyBrightnessContrastPs(layer, params);
                     return;
                 }
                 ApplyBrightnessContrast(layer, keys.Float("brightness", 0), keys.Float("contrast", 0));
             }},
            {"brightness_contrast_ps", "Brightness / Contrast (PS)",
             Whole(ColorAdjustGraphite::ApplyBrightnessContrastPs)},
            {"hue_saturation", "Hue / Saturation / Lightness",
             [](Layer& layer, const Keys& keys, const JsonValue*) {
                 const float hue = keys.Float("hue", 0), saturation = keys.Float("saturation", 1);
                 ApplyHueSaturation(layer, hue, saturation, keys.Float("lightness", 0));
             }},
            {"invert", "Invert", Plain(ApplyInvert)},
            {"grayscale", "Grayscale", Plain(ApplyGrayscale)},
            {"auto_tone", "Auto Tone", nullptr},
            {"auto_contrast", "Auto Contrast", nullptr},
            {"auto_color", "Auto Color", nullptr},
            {"reduce_colors", "Reduce Colors", ReduceColors},
            {"indexed", "Indexed Color", ReduceColors},
            {"bitmap", "Bitmap",
             [](Layer& layer, const Keys&, const JsonValue* p) { ColorModeOps::ApplyBitmap(layer, {}, p); }},
            {"cmyk", "CMYK Color",
             [](Layer& layer, const Keys&, const JsonValue*) { ColorModeOps::ApplyCmyk(layer, {}); }},
            {"levels", "Levels", Whole(ColorAdjustGraphite::ApplyLevels)},
            {"curves", "Curves", Whole(ColorAdjustGraphite::ApplyCurves)},
            {"vibrance", "Vibrance",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyVibrance(layer, keys.Float("vibrance", 0)); }},
            {"exposure", "Exposure",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyExposure(layer, keys.Float("exposure", 0)); }},
            {"posterize", "Posterize",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyPosterize(layer, keys.Int("levels", 4)); }},
            {"threshold", "Threshold",
             [](Layer& layer, const Keys& keys, const JsonValue*) {
                 ApplyThreshold(layer, keys.Byte("threshold", 128));
             }},
            {"channel_mixer", "Channel Mixer", Whole(ColorAdjustGraphite::ApplyChannelMixer)},
            {"black_and_white", "Black & White", Whole(ColorAdjustGraphite::ApplyBlackAndWhite)},
            {"selective_color", "Selective Color", Whole(ColorAdjustGraphite::ApplySelectiveColor)},
            {"gamma_correction", "Gamma Correction", Whole(ColorAdjustGraphite::ApplyGammaCorrection)},
            {"extract_channel", "Extract Channel", Whole(ColorAdjustGraphite::ApplyExtractChannel)},
            {"gradient_map", "Gradient Map", Whole(ColorModeOps::ApplyGradientMap)},
            {"color_lookup", "Color Lookup", nullptr},
            {"match_color", "Match Color", nullptr},
            {"box_blur", "Box Blur",
             [](Layer& layer, const Keys&, const JsonValue* params) {
                 ApplyBoxBlur(layer, static_cast<uint32_t>(ReadBoxBlurRadius(params != nullptr, params)));
             }},
            {"gaussian_blur", "Gaussian Blur", nullptr,
             [](ConstRgbaView source, PixelRect region, RgbaView out, const Keys& keys, const JsonValue*) {
                 RegionFilters::GaussianBlur(source, region, out, keys.Float("radius", 2));
             }},
            {"motion_blur", "Motion Blur",
             [](Layer& layer, const Keys& keys, const JsonValue*) {
                 const int32_t distance = keys.Int("distance", 10);
                 ApplyMotionBlur(layer, distance, keys.Float("angle", 0));
             }},
            {"gaussian_blur_gamma", "Gaussian Blur (Gamma-Aware)", Whole(ColorModeOps::ApplyGaussianBlurGamma)},
            {"box_blur_gamma", "Box Blur (Gamma-Aware)", Whole(ColorModeOps::ApplyBoxBlurGamma)},
            {"median_filter", "Median Filter", nullptr,
             [](ConstRgbaView source, PixelRect region, RgbaView out, const Keys&, const JsonValue* params) {
                 RegionFilters::Median(source, region, out, ColorModeOps::GetUInt("radius", 1, params));
             }},
            {"mosaic", "Mosaic",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyMosaic(layer, keys.Int("size", 8)); }},
            {"average", "Average", Plain(ApplyAverage)},
            {"oil_paint", "Oil Paint", Whole(StylizeOps::ApplyOilPaint)},
            {"crystallize", "Crystallize", Whole(StylizeOps::ApplyCrystallize)},
            {"vignette", "Vignette", Whole(StylizeOps::ApplyVignette)},
            {"solarize", "Solarize", Whole(StylizeOps::ApplySolarize)},
            {"pinch", "Pinch",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyPinch(layer, keys.Float("amount", 0.5f)); }},
            {"twirl", "Twirl",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyTwirl(layer, keys.Float("angle", 45)); }},
            {"sharpen", "Sharpen", Plain(ApplySharpen)},
            {"emboss", "Emboss", Plain(ApplyEmboss)},
            {"find_edges", "Find Edges", Plain(ApplyFindEdges)},
            {"add_noise", "Add Noise",
             [](Layer& layer, const Keys& keys, const JsonValue*) { ApplyAddNoise(layer, keys.Float("amount", 25)); }},
            {"clouds", "Clouds", Whole(ColorModeOps::ApplyClouds)},
            {"dehaze", "Dehaze", Whole(StylizeOps::ApplyDehaze)},
            {"noise_pattern", "Noise Pattern", Whole(NoisePatternOps::ApplyNoisePattern)},
            {"texture_clouds", "Texture: Clouds", Texture("texture_clouds")},
            {"texture_grass", "Texture: Grass", Texture("texture_grass")},
            {"texture_sand", "Texture: Sand", Texture("texture_sand")},
            {"texture_dirt", "Texture: Dirt", Texture("texture_dirt")},
            {"texture_water", "Texture: Water", Texture("texture_water")},
            {"texture_rain", "Texture: Rain", Texture("texture_rain")},
            {"texture_stone", "Texture: Stone", Texture("texture_stone")},
            {"texture_bricks", "Texture: Bricks", Texture("texture_bricks")},
            {"texture_wood_oak", "Texture: Wood Oak", Texture("texture_wood_oak")},
            {"texture_wood_pine", "Texture: Wood Pine", Texture("texture_wood_pine")},
            {"texture_wood_dark", "Texture: Wood Dark", Texture("texture_wood_dark")},
            {"texture_metal_steel", "Texture: Metal Steel", Texture("texture_metal_steel")},
            {"texture_metal_gold", "Texture: Metal Gold", Texture("texture_metal_gold")},
            {"texture_metal_copper", "Texture: Metal Copper", Texture("texture_metal_copper")},
            {"texture_linen", "Texture: Linen", Texture("texture_linen")},
            {"texture_glass", "Texture: Glass", Texture("texture_glass")},
            {"sky_replacement", "Sky Replacement", Whole(ProceduralTextures::ApplySkyReplacement)},
            {"unsharp_mask", "Unsharp Mask", nullptr,
             [](ConstRgbaView source, PixelRect region, RgbaView out, const Keys& keys, const JsonValue*) {
                 const float radius = keys.Float("radius", 1.5f);
                 RegionFilters::UnsharpMask(source, region, out, radius, keys.Float("amount", 1));
             }},
            {"border", "Border", Whole(BorderOps::ApplyBorder)},
            {"erode_border", "Erode Border", Whole(BorderOps::ApplyErodeBorder)},
            {"fade_border", "Fade Border", Whole(BorderOps::ApplyFadeBorder)},
            {"irregular_border", "Irregular Border", Whole(BorderOps::ApplyIrregularBorder)},
            {"frame", "Two-Color Frame", Whole(BorderOps::ApplyFrame)},
            {"bevel_border", "3D Bevel Border", Whole(BorderOps::ApplyBevelBorder)},
            {"shadow_border", "Drop Shadow Border", Whole(BorderOps::ApplyDropShadowBorder)},
            {"vignette_border", "Vignette Border", Whole(BorderOps::ApplyVignetteBorder)},
            {"dashed_border", "Dashed Border", Whole(BorderOps::ApplyDashedBorder)},
            {"round_corners", "Round Corners", Whole(BorderOps::ApplyCornerRounding)},
            {"metallic_border", "Metallic Chrome Border", Whole(ProceduralBorderOps::ApplyMetallicBorder)},
            {"gold_frame", "Baroque Gold Leaf Frame", Whole(ProceduralBorderOps::ApplyGoldFrame)},
            {"floral_border", "Floral Vine Border", Whole(ProceduralBorderOps::ApplyFloralBorder)},
            {"nature_motif_border", "Nature & Bug Motif Border", Whole(ProceduralBorderOps::ApplyNatureMotifBorder)},
            {"art_deco_border", "Art Deco Geometric Border", Whole(ProceduralBorderOps::ApplyArtDecoBorder)},
            {"filmstrip_border", "35mm Filmstrip Frame", Whole(ProceduralBorderOps::ApplyFilmstripBorder)},
            {"celtic_border", "Celtic Knotwork Border", Whole(ProceduralBorderOps::ApplyCelticBorder)},
            {"wood_frame", "Wood Grain Timber Frame", Whole(ProceduralBorderOps::ApplyWoodFrame)},
            {"neon_border", "Neon Glow Cyberpunk Border", Whole(ProceduralBorderOps::ApplyNeonBorder)},
            {"checker_border", "Checkerboard Tile Border", Whole(ProceduralBorderOps::ApplyCheckerBorder)},
            {"pearl_border", "Dotted Pearl Border", Whole(ProceduralBorderOps::ApplyPearlBorder)},
            {"stitch_border", "Leather Saddle Stitch Border", Whole(ProceduralBorderOps::ApplyStitchBorder)},
            {"polka_dot_border", "Polka Dot Border", Whole(ProceduralBorderOps::ApplyPolkaDotBorder)},
            {"ornate_corner_frame", "Baroque Ornate Corner Frame", Whole(ProceduralBorderOps::ApplyOrnateCornerFrame)},
            {"greek_key_border", "Greek Key Meander Border", Whole(ProceduralBorderOps::ApplyGreekKeyBorder)},
            {"halftone_border", "Halftone Pop-Art Border", Whole(ProceduralBorderOps::ApplyHalftoneBorder)},
            {"marble_border", "Carrara Marble Stone Border", Whole(ProceduralBorderOps::ApplyMarbleBorder)},
            {"lace_border", "Antique Lace Crochet Border", Whole(ProceduralBorderOps::ApplyLaceBorder)},
            {"wave_border", "Scalloped Wave Border", Whole(ProceduralBorderOps::ApplyWaveBorder)},
            {"pinstripe_border", "Tuxedo Pinstripe Border", Whole(ProceduralBorderOps::ApplyPinstripeBorder)},
            {"melt", "Melt (Dikey Damlama)", Whole(DistortOps::ApplyMelt)},
            {"shear", "Shear (Kaydırma)", Whole(DistortOps::ApplyShear)},
            {"wavelet_denoise", "Wavelet Denoise", Whole(WaveletOps::ApplyWaveletDenoise)},
        };
        return t;
    }();
    return table;
}

const BuiltIn* FindBuiltIn(std::string_view id) {
    for (const BuiltIn& entry : Table())
        if (id == entry.Id) return &entry;
    return nullptr;
}

}  // namespace

std::vector<CatalogueEntry> BuiltInFilterIds() {
    std::vector<CatalogueEntry> entries;
    entries.reserve(Table().size());
    for (const BuiltIn& entry : Table()) entries.push_back({entry.Id, entry.Name});
    return entries;
}

std::vector<CatalogueEntry> FilterIds() {
    std::vector<CatalogueEntry> entries = BuiltInFilterIds();
    for (auto& [id, label] : PluginRegistry::PluginFilterIds()) entries.push_back({id, label});
    return entries;
}

bool IsBuiltInFilterId(std::string_view id) { return FindBuiltIn(id) != nullptr; }

int32_t ReadBoxBlurRadius(bool isObject, const JsonValue* parameters) {
    const JsonValue* v = isObject && parameters ? parameters->FindLast("radius") : nullptr;
    if (!v) return 3;
    if (!v->IsNumber()) return 0;
    const double d = std::strtod(v->NumberText().c_str(), nullptr);
    if (!std::isfinite(d) || d < 0) return 0;
    if (d > 1'000'000.0) return 1'000'000;
    return static_cast<int32_t>(std::round(d));
}

bool ApplyFilterRegistered(Layer& layer, const std::string& id, const JsonValue* parameters) {
    const JsonValue* object = parameters && parameters->IsObject() ? parameters : nullptr;
    const BuiltIn* entry = FindBuiltIn(id);
    // The two self-masking lookups run only through the masked path.
    if (entry && (id == "color_lookup" || id == "match_color")) entry = nullptr;
    if (!entry) return PluginRegistry::TryApplyFilter(layer, id, parameters);
    const Keys keys(object);
    if (entry->Region)
        RegionFilters::FilterWholeLayer(layer, Bind(entry->Region, keys, object));
    else if (entry->Run)
        entry->Run(layer, keys, object);
    else
        throw NotSupportedError("The filter '" + id + "' is not available yet.");
    return true;
}

bool ApplyFilterMasked(Layer& layer, const std::string& id, std::span<const uint8_t> mask,
                       const JsonValue* parameters) {
    const size_t pixelCount = static_cast<size_t>(layer.Width) * layer.Height;
    // A mask from another coordinate space would select the wrong pixels.
    if (!mask.empty() && mask.size() != pixelCount)
        throw ArgumentError("malformed filter mask: expected " + std::to_string(pixelCount) + " bytes, got " +
                                std::to_string(mask.size()),
                            "mask");
    if (id == "auto_tone") return AutoAdjustOps::ApplyAutoTone(layer, mask, parameters);
    if (id == "auto_contrast") return AutoAdjustOps::ApplyAutoContrast(layer, mask, parameters);
    if (id == "auto_color") return AutoAdjustOps::ApplyAutoColor(layer, mask, parameters);
    if (id == "color_lookup") return ColorLookupOps::ApplyColorLookup(layer, mask, parameters);
    if (id == "match_color") return ColorTransferOps::ApplyMatchColor(layer, mask, parameters);
    if (id == "reduce_colors") return QuantizeOps::ApplyReduceColors(layer, mask, parameters);
    if (const BuiltIn* entry = FindBuiltIn(id); entry && entry->Region && !mask.empty()) {
        const JsonValue* object = parameters && parameters->IsObject() ? parameters : nullptr;
        const Keys keys(object);
        return RegionFilters::FilterMasked(layer, mask, Bind(entry->Region, keys, object));
    }

    const std::vector<uint8_t> snapshot = layer.Pixels;
    const bool wasDirty = layer.Dirty;
    try {
        if (!ApplyFilterRegistered(layer, id, parameters)) throw ArgumentError("Unknown filter: " + id);
    } catch (...) {
        // A filter that fails part way (a plugin working in place) must not
        // leave a half-filtered layer behind.
        layer.Pixels = snapshot;
        layer.Dirty = wasDirty;
        throw;
    }
    if (!mask.empty() && layer.Pixels.size() == snapshot.size()) {
        uint8_t* out = layer.Pixels.data();
        const uint8_t* in = snapshot.data();
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == 0) std::memcpy(out + 4 * i, in + 4 * i, 4);
    }
    const bool changed = layer.Pixels != snapshot;
    if (changed) layer.Dirty = true;
    return changed;
}

}  // namespace zamo::FilterOps

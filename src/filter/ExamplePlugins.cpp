/*
 * Recolours RGBA bytes pixel by pixel, either through a weighted colour mix or by mapping
 * brightness onto a ramp between two colours. Each pixel depends on itself alone, so the loops
 * ignore width and height and leave an incomplete last group of bytes untouched. Optional
 * parameters of the wrong kind fall back to the defaults.
 */
#include "filter/ExamplePlugins.h"

#include <algorithm>
#include <memory>

#include "core/Errors.h"
#include "filter/FilterSupport.h"
#include "filter/PluginRegistry.h"

namespace zamo {

namespace {

// Clamp to 0..255, then drop the fraction.
uint8_t Store(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

const JsonValue* FindKey(const JsonValue* parameters, std::string_view key) {
    return parameters && parameters->IsObject() ? parameters->FindLast(key) : nullptr;
}

}  // namespace

void SepiaPlugin::Apply(std::vector<uint8_t>& rgba, int32_t, int32_t, const JsonValue* parameters) {
    float k = 1.0f;
    if (const JsonValue* v = FindKey(parameters, "intensity"); v && v->IsNumber()) {
        // Beyond single precision the value saturates; either way it ends clamped.
        const double d = v->TryGetDouble().value_or(1.0);
        k = std::clamp(static_cast<float>(d), 0.0f, 1.0f);
    }
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // All three channels are read before any is written, since every output mixes all of them.
        // At full intensity white gives about 344, 306 and 238.9, stored as 255, 255 and 238.
        const float r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        const float tr = 0.393f * r + 0.769f * g + 0.189f * b;
        const float tg = 0.349f * r + 0.686f * g + 0.168f * b;
        const float tb = 0.272f * r + 0.534f * g + 0.131f * b;
        rgba[i] = Store(r + (tr - r) * k);
        rgba[i + 1] = Store(g + (tg - g) * k);
        rgba[i + 2] = Store(b + (tb - b) * k);
    }
}

// Starts from opaque black, so a short array keeps the rest: [300, 20] becomes 255, 20, 0, 255.
// Elements after the fourth are not looked at.
std::array<uint8_t, 4> DuotonePlugin::ParseColor(const JsonValue& element) {
    std::array<uint8_t, 4> color{0, 0, 0, 255};
    const auto& items = element.Items();
    for (size_t i = 0; i < items.size() && i < 4; ++i) {
        const auto value = items[i].IsNumber() ? items[i].TryGetUInt32() : std::nullopt;
        if (!value) FilterSupport::ThrowBadNumber();
        color[i] = static_cast<uint8_t>(std::min<uint32_t>(*value, 255));
    }
    return color;
}

void DuotonePlugin::Apply(std::vector<uint8_t>& rgba, int32_t, int32_t, const JsonValue* parameters) {
    std::array<uint8_t, 4> shadow{12, 16, 48, 255};
    std::array<uint8_t, 4> light{255, 214, 170, 255};
    // Both colours are parsed before the first write, so a malformed one fails with the buffer
    // unchanged.
    if (const JsonValue* v = FindKey(parameters, "shadow_color"); v && v->IsArray()) shadow = ParseColor(*v);
    if (const JsonValue* v = FindKey(parameters, "light_color"); v && v->IsArray()) light = ParseColor(*v);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The weights sum to 1, so t runs from 0 for black to 1 for white. Grey 128 gives t of
        // about 0.502, and with the default colours red becomes 12 + 243 x 0.502, stored as 133.
        const float t = (0.299f * rgba[i] + 0.587f * rgba[i + 1] + 0.114f * rgba[i + 2]) / 255.0f;
        for (size_t c = 0; c < 3; ++c) {
            const float s = shadow[c];
            rgba[i + c] = Store(s + (static_cast<float>(light[c]) - s) * t);
        }
    }
}

void RegisterExamplePlugins() {
    PluginRegistry::RegisterFilter(std::make_shared<SepiaPlugin>());
    PluginRegistry::RegisterFilter(std::make_shared<DuotonePlugin>());
}

}  // namespace zamo

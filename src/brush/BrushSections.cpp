/*
 * Computes a texture's grey level, with neutral values for non-finite settings.
 */
#include "brush/BrushSections.h"

#include <algorithm>
#include <cmath>

namespace zamo {

float BrushTexture::Level(float texel) const {
    const float b = std::isfinite(Brightness) ? std::clamp(Brightness, -1.0f, 1.0f) * 0.5882353f : 0.0f;
    const float c = std::isfinite(Contrast) ? std::clamp(Contrast, -1.0f, 1.0f) : 0.0f;
    // Positive contrast amplifies brightness too; negative contrast adds it after narrowing the
    // spread, which -1 halves.
    float w = c >= 0.0f ? (texel + b - 0.5f) / std::max(0.0001f, 1.0f - c) + 0.5f
                        : (texel - 0.5f) * (c * 0.5f + 1.0f) + 0.5f + b;
    w = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.5f;
    return Invert ? 1.0f - w : w;
}

}  // namespace zamo

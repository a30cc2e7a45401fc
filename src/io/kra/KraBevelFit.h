#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/LayerEffect.h"
#include "io/kra/KraEffectFit.h"

// Krita lights a bevel otherwise than this system (EmbossRelief::
// GenerateKritaBevel): the flat face as a highlight whatever the altitude,
// the slopes in bands that saturate. A bevel of ours is written with the
// parameters whose relief, as Krita draws it on the layer's own pixels,
// comes closest to ours; its own are kept beside them for reading back.
namespace zamo::kra::KraBevelFit {

// The parameters of a bevel that Krita's relief depends on.
struct Relief {
    float Size = 0;
    float Depth = 0;
    float Soften = 0;
    float Altitude = 0;
    float HighlightOpacity = 0;  // 0..1
    float ShadowOpacity = 0;     // 0..1
    friend bool operator==(const Relief&, const Relief&) = default;
};

// The bevel's own relief parameters.
Relief Of(const LayerEffect& bevel);

// The relief Krita must be given to draw the bevel (enabled, with its angle
// resolved) on the layer's straight RGBA pixels as closely as it can to the
// way this system draws it, both seen over the opaque backdrop: fewest
// pixels off by more than 8 levels, then fewest levels off. A bevel of up
// to 20 pixels keeps its size and softening and takes its depth, altitude
// and opacities from a few steps (opacities in steps of 5 %); a larger one
// keeps its altitude and takes its size (down to half its own, in whole
// pixels), softening (up to 16), depth (from 75 %) and opacities so. The
// bevel's own where none comes closer. None for a bevel Krita draws alike
// or the fit does not judge: one read from a Krita file, a stroke emboss,
// one with a texture, a layer without pixels or one of more than 2^17
// pixels with its margin.
std::optional<Relief> AsKritaDraws(const LayerEffect& bevel, std::span<const uint8_t> rgba, int32_t width,
                                   int32_t height, const Rgba& backdrop = KraEffectFit::White);

}  // namespace zamo::kra::KraBevelFit

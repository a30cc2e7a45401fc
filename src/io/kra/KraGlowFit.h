#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/GradientDef.h"
#include "document/LayerEffect.h"

// Krita draws a glow otherwise than this system (EffectGenerators::
// GenerateGlow with KritaGlow): its softer glow a sampled Gaussian, a
// choke or spread of whole pixels strengthened tenfold, the strength
// starting over from none past the range, every inner glow soft, and a
// gradient glow's colours and strength following the softer glow, unless
// the gradient is not opaque throughout: then its opacity at each pixel's
// place is the strength. A glow of ours is written with the parameters
// (and the gradient, of its own colour for a glow of one) whose glow, as
// Krita draws it on the layer's own pixels, comes closest to ours; its own
// are kept beside them for reading back.
namespace zamo::kra::KraGlowFit {

// The parameters of a glow Krita is given, in its own terms: the size its
// file holds (KritaEffectSizes), the spread of an outer glow or the choke
// of an inner one and the range in percent, the opacity 0..1, and the
// gradient as Krita runs it (straight from stop to stop), none for a glow
// of one colour drawn so (compared by identity, as gradients are).
struct Glow {
    float Size = 0;
    float Spread = 0;
    float Range = 0;
    float Opacity = 0;
    GradientPtr Gradient;
    friend bool operator==(const Glow&, const Glow&) = default;
};

// The glow's own parameters in Krita's terms (its size as Krita must be
// given it to blur as much, its own gradient).
Glow Of(const LayerEffect& glow);

// The parameters Krita must be given to draw the glow on the layer's
// straight RGBA pixels as closely as it can to the way this system draws
// it, both seen over white: the pixels off by more than 8 levels and the
// levels off, each weighed by its share of the tolerance a file is held to
// (a far pixel as 600 levels). Sizes and percentages in whole steps, as
// Krita keeps them; a gradient's stops moved so that its colours fall where
// ours do, or a gradient whose opacity carries our glow's strength where
// Krita places its pixels (clear at its end). The glow's own where none
// comes clearly closer (by a tenth).
// The search draws a bounded number of pixels in all, so that a save never
// stalls. None for a glow the fit does not judge: one read from a Krita
// file (drawn as Krita draws it already), a disabled one, a layer without
// pixels or one of more than 2^17 pixels with the glow's margin.
std::optional<Glow> AsKritaDraws(const LayerEffect& glow, std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace zamo::kra::KraGlowFit

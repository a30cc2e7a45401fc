#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/EffectPixelSource.h"
#include "document/LayerStyles.h"
#include "document/PixelRect.h"
#include "io/kra/KraBevelFit.h"
#include "io/kra/KraGlowFit.h"

namespace zamo::kra {

// Where a layer's gradients lie: the frame this system lays an aligned
// gradient on and the box of the layer's pixels Krita lays it on, in the
// same pixels.
struct KraGradientBoxes {
    PixelRect Frame;
    PixelRect Box;
};

// Which of a layer's glows and bevel came from a Krita file and draw as
// Krita draws them: they are written without the key that marks one of this
// system's, so that reading the file back draws them as Krita does again.
struct KraKritaDrawn {
    bool Outer = false;
    bool Inner = false;
    bool Bevel = false;
};

// The parameters Krita is given for a layer's first enabled outer and inner
// glow (KraGlowFit), where they are not the glow's own.
struct KraKritaGlows {
    std::optional<KraGlowFit::Glow> Outer = std::nullopt;
    std::optional<KraGlowFit::Glow> Inner = std::nullopt;
};

// One layer's style as the layer-style library stores it: the identifier its
// `layerstyle` attribute names (without braces), its records in order and,
// for a layer with pixels, where its gradients lie (a linear overlay aligned
// with it is written as Krita must be given it to lay it as it lies here).
struct KraAslStyleSource {
    std::string Uuid;
    std::vector<LayerStyle> Styles;
    std::optional<KraGradientBoxes> Boxes = std::nullopt;
    KraKritaDrawn KritaDrawn{};
    // The relief Krita is given for the first bevel of the records
    // (KraBevelFit), where it is not the bevel's own.
    std::optional<KraBevelFit::Relief> KritaRelief = std::nullopt;
    KraKritaGlows KritaGlows{};
};

// A pattern the styles refer to: its identifier and name (as the records
// name it) and its pixels, RGBA or, for a bevel's texture, one grey byte a
// pixel.
struct KraAslPattern {
    std::string Id;
    std::string Name;
    PixelSourcePtr Pixels;
    bool Gray = false;
};

// The "layerstyles.asl" file of a KRA archive: an ASL frame with the
// patterns the styles refer to and one action-descriptor style per layer.
// Records refer to patterns by name and identifier; a pattern stroke names
// its pattern by the one text it holds, as both.
namespace KraAslDescriptorWriter {

// The whole file, with the patterns (whose pixels must be usable) in its
// pattern section. Fails with an ArgumentError for "stylesPerLayer" when an
// entry has no style ("Every ASL style entry must carry at least one style"),
// a blank identifier ("Every ASL style entry must carry a uuid") or when
// there is no entry ("At least one ASL style entry is required").
std::vector<uint8_t> WriteAslStyles(std::span<const KraAslStyleSource> stylesPerLayer,
                                    std::span<const KraAslPattern> patterns = {});

// One style block without its length prefix: the identity descriptor and the
// "Styl" descriptor holding the effects.
std::vector<uint8_t> BuildStyleBlock(std::string_view identifier, std::span<const LayerStyle> styles,
                                     std::span<const KraAslPattern> patterns = {},
                                     const std::optional<KraGradientBoxes>& boxes = std::nullopt,
                                     KraKritaDrawn kritaDrawn = {},
                                     const std::optional<KraBevelFit::Relief>& kritaRelief = std::nullopt,
                                     const KraKritaGlows& kritaGlows = {});

// The ASL key of a blend-mode label ("Linear Burn" gives "linearBurn");
// labels outside the vocabulary give "Nrml".
std::string_view AslBlendKey(std::string_view label);

}  // namespace KraAslDescriptorWriter
}  // namespace zamo::kra

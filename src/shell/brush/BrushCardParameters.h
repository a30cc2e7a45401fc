#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "brush/BrushSections.h"
#include "brush/BrushTip.h"
#include "document/BlendMode.h"

namespace zamo {

// How a brush card fills the brush settings when it is picked: the plain
// values in user units (percent, degrees, pixels), the bitmap tip, the ten
// setting sections and the tip flags. Holders treat a published instance as
// immutable and edit copies; a copy shares the mask and the sections.
struct BrushCardParameters {
    float Size = 30.0f;
    float Opacity = 100.0f;
    float Hardness = 28.8f;
    float Spacing = 25.0f;
    float Flow = 100.0f;
    float Angle = 0.0f;
    float Roundness = 100.0f;
    // Fractions, 1 = 100 %.
    float Jitter = 0.0f;
    float Scatter = 0.0f;
    float RotationRandom = 0.0f;
    float Density = 100.0f;
    bool ColorVariant = false;
    float VariantAmount = 20.0f;
    // 8-bit alpha stamp of a bitmap tip, row-major; null for none.
    std::shared_ptr<const std::vector<uint8_t>> TipMask;
    int32_t TipMaskWidth = 0;
    int32_t TipMaskHeight = 0;
    std::shared_ptr<const BrushShapeDynamics> ShapeDynamics;
    std::shared_ptr<const BrushScattering> Scattering;
    std::shared_ptr<const BrushTexture> Texture;
    std::shared_ptr<const DualBrushSettings> DualBrush;
    std::shared_ptr<const BrushColorDynamics> ColorDynamics;
    std::shared_ptr<const BrushTransfer> Transfer;
    std::shared_ptr<const BrushPose> Pose;
    std::shared_ptr<const BrushSmoothing> Smoothing;
    std::shared_ptr<const BrushSectionLocks> Locks;
    std::shared_ptr<const BrushMixerSettings> Mixer;
    bool Noise = false;
    bool WetEdges = false;
    bool BuildUp = false;
    float BuildUpRate = 0.0f;
    bool ProtectTexture = false;
    bool SpacingEnabled = true;
    bool FlipX = false;
    bool FlipY = false;
    bool Aliased = false;
    bool Square = false;
    bool TimeEnabled = false;
    float TimeSizeStart = 1.0f;
    float TimeSizeEnd = 1.0f;
    float TimeAngleStart = 0.0f;
    float TimeAngleEnd = 0.0f;
    // The stroke blend mode of a brush kept as a whole tip (saved or
    // imported), which picking the card brings back; none for the built-in
    // cards, which paint in the mode the user has chosen.
    std::optional<zamo::BlendMode> BlendMode;

    // Floats equal when equal or both NaN; the mask and the sections by identity.
    bool operator==(const BrushCardParameters& other) const;

    // The card that paints like the tip. Time dynamics are not taken from it.
    static std::shared_ptr<const BrushCardParameters> FromTip(const BrushTip& tip);
    // A copy of these parameters whose ten sections are recomputed from the tip.
    std::shared_ptr<const BrushCardParameters> WithSectionsFrom(const BrushTip& tip) const;

    // Null for an absent section, else clone(section) when keep(section), else null.
    template <typename Section>
    static std::shared_ptr<const Section> KeepSection(
        const std::shared_ptr<const Section>& section, const std::function<bool(const Section&)>& keep,
        const std::function<std::shared_ptr<const Section>(const Section&)>& clone) {
        if (section == nullptr || !keep(*section)) {
            return nullptr;
        }
        return clone(*section);
    }

    // Whether a section equals a new one of its type. For the sections that a
    // card keeps by their Enabled flag, that flag is not compared; a dynamic is
    // default with any linear curve, a pattern only without pixels.
    static bool IsDefault(const BrushShapeDynamics& section);
    static bool IsDefault(const BrushScattering& section);
    static bool IsDefault(const BrushTexture& section);
    static bool IsDefault(const DualBrushSettings& section);
    static bool IsDefault(const BrushColorDynamics& section);
    static bool IsDefault(const BrushTransfer& section);
    static bool IsDefault(const BrushPose& section);
    static bool IsDefault(const BrushDynamic& dynamic);
    static bool IsDefault(const BrushPattern& pattern);
    static bool IsDefault(const BrushSmoothing& section);
    static bool IsDefault(const BrushSectionLocks& section);
    static bool IsDefault(const BrushMixerSettings& section);

private:
    void TakeSectionsFrom(const BrushTip& tip);
};

}  // namespace zamo

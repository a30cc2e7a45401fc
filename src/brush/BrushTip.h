#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/BrushSections.h"
#include "brush/BrushStyle.h"
#include "brush/BrushTipParameters.h"
#include "document/BlendMode.h"

namespace zamo {

// Every setting of one brush. A plain mutable record without validation: each
// consumer clamps what it reads.
//
// The ten sections are shared and immutable (copy on change): copying a tip
// shares its sections, which lets the brush user interface compare sections
// by identity; to edit one, replace it with an edited copy. Clone is the deep
// copy that shares nothing.
class BrushTip {
public:
    BrushTip();

    BrushTip Clone() const;

    BrushStyle Style = BrushStyle::Round;
    // The settings the brush declares with their ranges (BrushTipParameters).
    float Size = BrushTipParameters::Size.Default;
    float Opacity = BrushTipParameters::Opacity.Default;
    float Hardness = BrushTipParameters::Hardness.Default;
    float Spacing = BrushTipParameters::Spacing.Default;
    float Jitter = 0.0f;
    float Scatter = 0.0f;
    // Radians.
    float Angle = 0.0f;
    float Roundness = BrushTipParameters::Roundness.Default;
    float SprayParticleSize = 2.0f;
    int32_t SprayDensity = 100;
    // Sampled tip: one coverage byte per pixel, TipMaskWidth x TipMaskHeight.
    std::vector<uint8_t> TipMask;
    int32_t TipMaskWidth = 0;
    int32_t TipMaskHeight = 0;
    float Flow = BrushTipParameters::Flow.Default;
    float VariantAmount = 0.0f;
    float Density = 1.0f;
    // Fraction of a full turn, 0..1.
    float RotationRandom = 0.0f;
    float TimeSizeStart = 1.0f;
    float TimeSizeEnd = 1.0f;
    // Radians.
    float TimeAngleStart = 0.0f;
    float TimeAngleEnd = 0.0f;
    float SmudgeRate = 0.0f;
    float ColorRate = 1.0f;
    float PaintThickness = 0.0f;
    float ImpastoDepth = 0.0f;
    // Degrees.
    float ImpastoAngle = 45.0f;
    float ImpastoAltitude = 45.0f;
    float DepletionRate = 0.3f;
    float WetnessDeposit = 0.0f;
    float PickupRate = 0.0f;
    float PigmentMix = 0.0f;
    float StreakPreservation = 0.0f;
    // Seconds; 0 leaves the layer's own value.
    float DryingHalfLife = 0.0f;
    // How a stroke painted through the stroke buffer is merged onto the layer.
    zamo::BlendMode BlendMode = zamo::BlendMode::Normal;
    // Build-up dabs per second, valid range (0, 1000].
    float BuildUpRate = 20.0f;
    bool ColorVariant = false;
    bool DrawingAngle = false;
    bool TimeEnabled = false;
    bool SpacingEnabled = true;
    bool FlipX = false;
    bool FlipY = false;
    bool Aliased = false;
    bool Square = false;
    bool Noise = false;
    bool WetEdges = false;
    bool BuildUp = false;
    bool ProtectTexture = false;

    // Never null in a tip the system builds; consumers treat null as absent.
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
};

}  // namespace zamo

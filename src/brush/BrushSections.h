#pragma once

#include <cstdint>
#include <vector>

#include "brush/BrushDynamic.h"
#include "brush/BrushMaskMode.h"
#include "brush/BrushStyle.h"

// The ten optional setting sections of a BrushTip. They are plain records
// without validation: every consumer clamps what it reads, and a section with
// an Enabled flag takes effect only when the flag is set. Every member is held
// by value, so copying a section is a deep copy; equality compares values.

namespace zamo {

struct BrushShapeDynamics {
    BrushDynamic SizeDynamic;
    BrushDynamic AngleDynamic;
    BrushDynamic RoundnessDynamic;
    // How much pen tilt squashes the tip, 0..2.
    float TiltScale = 0.0f;
    bool Enabled = false;
    bool FlipXJitter = false;
    bool FlipYJitter = false;
    // Tilt and rotation of the pose project the tip.
    bool BrushProjection = false;

    bool operator==(const BrushShapeDynamics&) const = default;
};

struct BrushScattering {
    // Its Jitter is the scatter amount, 0..10.
    BrushDynamic ScatterDynamic;
    BrushDynamic CountDynamic;
    // Copies per dab, 1..16.
    int32_t Count = 1;
    bool Enabled = false;
    // Scatter along and across the stroke instead of across only.
    bool BothAxes = false;

    bool operator==(const BrushScattering&) const = default;
};

// A texture pattern: a grey-level image, or the parameters of a procedural
// grain tile.
struct BrushPattern {
    std::vector<uint8_t> Pixels;
    // 1: Pixels holds a grey-level image; anything else: procedural grain.
    int32_t Kind = 0;
    // Carried with the pattern; the brush engine does not read it.
    int32_t ProceduralStyle = 2;
    int32_t ProceduralSize = 128;
    int32_t Seed = 1;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const BrushPattern&) const = default;
};

struct BrushTexture {
    BrushPattern Pattern;
    BrushDynamic DepthDynamic;
    // 0.01..10.
    float Scale = 1.0f;
    // -1..1.
    float Brightness = 0.0f;
    // -1..1.
    float Contrast = 0.0f;
    BrushMaskMode Mode = BrushMaskMode::Multiply;
    // 0..1.
    float Depth = 1.0f;
    bool Enabled = false;
    bool Invert = false;
    // Vary the depth per dab.
    bool TextureEachTip = false;

    // A texel value 0..1 passed through the brightness, contrast and invert
    // settings.
    float Level(float texel) const;

    bool operator==(const BrushTexture&) const = default;
};

struct DualBrushSettings {
    std::vector<uint8_t> TipMask;
    BrushMaskMode Mode = BrushMaskMode::Multiply;
    // Bitmap when TipMask is used.
    BrushStyle Style = BrushStyle::Round;
    int32_t TipMaskWidth = 0;
    int32_t TipMaskHeight = 0;
    // 1..5000 px.
    float Size = 20.0f;
    float Hardness = 1.0f;
    float Roundness = 1.0f;
    // Radians.
    float Angle = 0.0f;
    // 0.01..10.
    float Spacing = 0.25f;
    float Scatter = 0.0f;
    // 1..16.
    int32_t Count = 1;
    bool Enabled = false;
    bool BothAxes = false;
    // Mirror the second tip horizontally.
    bool Flip = false;

    bool operator==(const DualBrushSettings&) const = default;
};

struct BrushColorDynamics {
    BrushDynamic ForegroundBackgroundDynamic;
    // Each 0..1.
    float HueJitter = 0.0f;
    float SaturationJitter = 0.0f;
    float BrightnessJitter = 0.0f;
    // -1..1.
    float Purity = 0.0f;
    bool Enabled = false;
    // Vary every dab rather than once per stroke.
    bool ApplyPerTip = true;

    bool operator==(const BrushColorDynamics&) const = default;
};

struct BrushTransfer {
    BrushDynamic OpacityDynamic;
    BrushDynamic FlowDynamic;
    BrushDynamic WetnessDynamic;
    BrushDynamic MixDynamic;
    bool Enabled = false;

    bool operator==(const BrushTransfer&) const = default;
};

struct BrushPose {
    // Degrees, -90..90.
    float TiltX = 0.0f;
    float TiltY = 0.0f;
    // Degrees, 0..360.
    float Rotation = 0.0f;
    // 0..1.
    float Pressure = 1.0f;
    bool Enabled = false;
    // The pose value replaces the pen's.
    bool OverrideTilt = false;
    bool OverrideRotation = false;
    bool OverridePressure = false;

    bool operator==(const BrushPose&) const = default;
};

struct BrushSmoothing {
    // 0..1.
    float Amount = 0.0f;
    bool Enabled = true;
    bool PulledString = false;
    bool CatchUp = true;
    bool CatchUpOnEnd = true;
    bool AdjustForZoom = true;

    bool operator==(const BrushSmoothing&) const = default;
};

// Which sections the brush user interface keeps when another brush is
// chosen; the brush engine does not read them.
struct BrushSectionLocks {
    bool ShapeDynamics = false;
    bool Scattering = false;
    bool Texture = false;
    bool DualBrush = false;
    bool ColorDynamics = false;
    bool Transfer = false;
    bool Pose = false;
    bool Noise = false;
    bool WetEdges = false;
    bool BuildUp = false;
    bool Smoothing = false;
    bool ProtectTexture = false;

    bool operator==(const BrushSectionLocks&) const = default;
};

// When any value differs from these defaults the mixer overrides the wet-paint
// model's wetness deposit, paint load, pigment mix and flow. Each 0..1.
struct BrushMixerSettings {
    float Wet = 0.5f;
    float Load = 0.5f;
    float Mix = 0.5f;
    float Flow = 1.0f;
    bool SampleAllLayers = false;

    bool operator==(const BrushMixerSettings&) const = default;
};

}  // namespace zamo

#pragma once

#include <string>
#include <tuple>
#include <variant>

#include "document/ContourCurve.h"
#include "document/GradientDef.h"
#include "document/Point2.h"
#include "document/RecordSupport.h"
#include "document/Rgba.h"

// The stored form of a layer style: one immutable value record per effect
// kind. Choices are label strings (matched through StyleLabels) and blend
// modes are blend-mode labels (read through BlendModes::ModeFromLabel).
// Opacities are fractions 0..1, angles degrees, distances and sizes pixels,
// the other amounts percent.
//
// Equality compares the kind, Enabled and every member in declaration order:
// floats equal when numerically equal or both NaN, strings, colours and pairs
// by content, contours and gradients by identity (they are shared objects).
// The hash agrees with it.

namespace zamo {

struct LayerStyleBase {
    // Whether the effect takes part in rendering.
    bool Enabled = false;
};

struct DropShadowStyle : LayerStyleBase {
    float Opacity = 0;
    float Angle = 0;
    float Distance = 0;
    float Spread = 0;
    float Size = 0;
    Rgba Color{};
    std::string BlendMode = "Normal";
    float Noise = 0;
    bool AntiAlias = false;
    // The layer conceals the shadow beneath it.
    bool KnockOut = false;
    ContourPtr Contour;

    auto Tie() const {
        return std::tie(Enabled, Opacity, Angle, Distance, Spread, Size, Color, BlendMode, Noise, AntiAlias, KnockOut,
                        Contour);
    }
    ZAMO_VALUE_RECORD(DropShadowStyle)
};

struct InnerShadowStyle : LayerStyleBase {
    float Opacity = 0;
    float Angle = 0;
    float Distance = 0;
    // Becomes the effect's Choke.
    float Spread = 0;
    float Size = 0;
    Rgba Color{};
    std::string BlendMode = "Normal";
    float Noise = 0;
    bool AntiAlias = false;
    ContourPtr Contour;

    auto Tie() const {
        return std::tie(Enabled, Opacity, Angle, Distance, Spread, Size, Color, BlendMode, Noise, AntiAlias, Contour);
    }
    ZAMO_VALUE_RECORD(InnerShadowStyle)
};

struct OuterGlowStyle : LayerStyleBase {
    float Opacity = 0;
    float Spread = 0;
    float Size = 0;
    Rgba Color{};
    std::string BlendMode = "Normal";
    // "Softer" or "Precise".
    std::string Technique = "Softer";
    // Contour range, percent.
    float Range = 50;
    float Jitter = 0;
    float Noise = 0;
    bool AntiAlias = false;
    // Reverse the glow gradient (the effect's Invert).
    bool Reverse = false;
    ContourPtr Contour;
    GradientPtr Gradient;

    auto Tie() const {
        return std::tie(Enabled, Opacity, Spread, Size, Color, BlendMode, Technique, Range, Jitter, Noise, AntiAlias,
                        Reverse, Contour, Gradient);
    }
    ZAMO_VALUE_RECORD(OuterGlowStyle)
};

struct InnerGlowStyle : LayerStyleBase {
    float Opacity = 0;
    // Becomes the effect's Choke.
    float Spread = 0;
    float Size = 0;
    Rgba Color{};
    std::string BlendMode = "Normal";
    std::string Technique = "Softer";
    // "Edge" or "Center": where the glow starts.
    std::string Source = "Edge";
    float Range = 50;
    float Jitter = 0;
    float Noise = 0;
    bool AntiAlias = false;
    bool Reverse = false;
    ContourPtr Contour;
    GradientPtr Gradient;

    auto Tie() const {
        return std::tie(Enabled, Opacity, Spread, Size, Color, BlendMode, Technique, Source, Range, Jitter, Noise,
                        AntiAlias, Reverse, Contour, Gradient);
    }
    ZAMO_VALUE_RECORD(InnerGlowStyle)
};

struct BevelEmbossStyle : LayerStyleBase {
    float Depth = 0;
    float Size = 0;
    float Angle = 0;
    float Altitude = 0;
    float HighlightOpacity = 0;
    float ShadowOpacity = 0;
    // "Up" or "Down".
    std::string Direction = "Up";
    std::string Style = "Inner Bevel";
    std::string Technique = "Smooth";
    float Soften = 0;
    std::string HighlightBlendMode = "Screen";
    Rgba HighlightColor{};
    std::string ShadowBlendMode = "Multiply";
    Rgba ShadowColor{};
    // Name of the gloss contour.
    std::string Contour;
    // The gloss contour's points; when absent, readers use the linear contour
    // under the name in Contour.
    ContourPtr ContourCurve;
    // The contour section's own contour (the shape of the bevel's profile);
    // when absent, the linear one.
    ContourPtr ShapeContour;
    bool AntiAliasGloss = false;
    float ContourRange = 0;
    // The contour section is switched on.
    bool UseShape = false;
    // The texture section is switched on.
    bool UseTexture = false;
    bool TextureInvert = false;
    bool TextureAlign = true;
    float TextureScale = 100;
    float TextureDepth = 100;
    std::string TexturePatternId;
    std::string TexturePatternName;
    // Texture origin offset, pixels.
    PointF TexturePhase;

    auto Tie() const {
        return std::tie(Enabled, Depth, Size, Angle, Altitude, HighlightOpacity, ShadowOpacity, Direction, Style,
                        Technique, Soften, HighlightBlendMode, HighlightColor, ShadowBlendMode, ShadowColor, Contour,
                        ContourCurve, ShapeContour, AntiAliasGloss, ContourRange, UseShape, UseTexture, TextureInvert,
                        TextureAlign, TextureScale, TextureDepth, TexturePatternId, TexturePatternName, TexturePhase);
    }
    ZAMO_VALUE_RECORD(BevelEmbossStyle)
};

struct SatinStyle : LayerStyleBase {
    float Opacity = 0;
    float Angle = 0;
    float Distance = 0;
    float Size = 0;
    Rgba Color{};
    bool Invert = false;
    std::string BlendMode = "Normal";
    bool AntiAlias = false;
    ContourPtr Contour;

    auto Tie() const {
        return std::tie(Enabled, Opacity, Angle, Distance, Size, Color, Invert, BlendMode, AntiAlias, Contour);
    }
    ZAMO_VALUE_RECORD(SatinStyle)
};

struct ColorOverlayStyle : LayerStyleBase {
    float Opacity = 0;
    Rgba Color{};
    std::string BlendMode = "Normal";

    auto Tie() const { return std::tie(Enabled, Opacity, Color, BlendMode); }
    ZAMO_VALUE_RECORD(ColorOverlayStyle)
};

struct GradientOverlayStyle : LayerStyleBase {
    float Opacity = 0;
    std::string BlendMode = "Normal";
    float Angle = 0;
    float Scale = 0;
    // The gradient style (a GradientStyle value) for a Gradient that names
    // none: a non-zero type inside Gradient wins, and this value takes over
    // only when that type is 0 (linear) or there is no Gradient.
    uint32_t GradientType = 0;
    float OffsetHorizontal = 0;
    float OffsetVertical = 0;
    // Reverse the gradient (the effect's Invert).
    bool Reverse = false;
    bool AlignWithLayer = true;
    bool Dither = false;
    // When absent, readers use GradientDef::BlackToWhite of GradientType.
    GradientPtr Gradient;

    auto Tie() const {
        return std::tie(Enabled, Opacity, BlendMode, Angle, Scale, GradientType, OffsetHorizontal, OffsetVertical,
                        Reverse, AlignWithLayer, Dither, Gradient);
    }
    ZAMO_VALUE_RECORD(GradientOverlayStyle)
};

struct PatternOverlayStyle : LayerStyleBase {
    float Opacity = 0;
    std::string BlendMode = "Normal";
    float Scale = 0;
    std::string PatternName;
    std::string PatternId;
    float Angle = 0;
    bool AlignWithLayer = true;
    // Pattern origin offset, pixels.
    PointF Phase;

    // The key readers look the pattern up under: PatternId, or PatternName
    // when the id is empty.
    const std::string& EffectivePatternId() const { return PatternId.empty() ? PatternName : PatternId; }

    auto Tie() const {
        return std::tie(Enabled, Opacity, BlendMode, Scale, PatternName, PatternId, Angle, AlignWithLayer, Phase);
    }
    ZAMO_VALUE_RECORD(PatternOverlayStyle)
};

struct StrokeStyle : LayerStyleBase {
    float Size = 0;
    // "Inside", "Center" or "Outside".
    std::string Position = "Center";
    float Opacity = 0;
    Rgba Color{};
    std::string BlendMode = "Normal";
    // "Color", "Gradient" or "Pattern".
    std::string FillType = "Color";
    GradientPtr Gradient;
    std::string PatternName;
    // Percent, for gradient and pattern fills.
    float Scale = 100;
    // Degrees, for gradient fills.
    float Angle = 0;
    // Reverse a gradient fill (the effect's Invert).
    bool Reverse = false;
    // A gradient fill's offset (percent) or a pattern fill's phase (pixels).
    float OffsetHorizontal = 0;
    float OffsetVertical = 0;
    // A gradient fill laid across the canvas, not aligned with the layer. Kept
    // as the exception so that records written before it read as aligned.
    bool Unaligned = false;

    auto Tie() const {
        return std::tie(Enabled, Size, Position, Opacity, Color, BlendMode, FillType, Gradient, PatternName, Scale,
                        Angle, Reverse, OffsetHorizontal, OffsetVertical, Unaligned);
    }
    ZAMO_VALUE_RECORD(StrokeStyle)
};

// One record of a layer's Styles. Records of different kinds are never equal.
using LayerStyle = std::variant<DropShadowStyle, InnerShadowStyle, OuterGlowStyle, InnerGlowStyle, BevelEmbossStyle,
                                SatinStyle, ColorOverlayStyle, GradientOverlayStyle, PatternOverlayStyle, StrokeStyle>;

// The record's hash, including its kind.
size_t Hash(const LayerStyle& style);

}  // namespace zamo

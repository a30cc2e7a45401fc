#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Event.h"
#include "core/Numerics.h"
#include "document/BlendMode.h"
#include "document/ContourCurve.h"
#include "document/EffectPixelSource.h"
#include "document/GradientDef.h"
#include "document/LayerEffectEnums.h"
#include "document/Rgba.h"

// Every property of LayerEffect, once, in declaration order: type, name and
// the value of a new effect. A new effect is a disabled drop shadow with zero
// opacity; creators set Kind, Enabled, Opacity and the parameters of the kind.
// Opacities are fractions 0..1, angles degrees, sizes and offsets pixels,
// the other amounts percent.
#define ZAMO_LAYER_EFFECT_PROPERTIES(P)                                    \
    P(std::string, Kind, "DropShadow")                                     \
    P(bool, Enabled, false)                                                \
    P(::zamo::BlendMode, BlendMode, ::zamo::BlendMode::Normal)             \
    P(::zamo::Rgba, Color, (::zamo::Rgba{0, 0, 0, 0}))                     \
    P(float, Opacity, 0.0f)                                                \
    P(float, Angle, 0.0f)                                                  \
    P(float, Distance, 0.0f)                                               \
    P(float, Spread, 0.0f)                                                 \
    P(float, Size, 0.0f)                                                   \
    P(float, Noise, 0.0f)                                                  \
    P(float, Choke, 0.0f)                                                  \
    /* Inner glow source: 0 edge, 1 centre. */                             \
    P(int32_t, Source, 0)                                                  \
    P(::zamo::ContourPtr, Contour, nullptr)                                \
    P(::zamo::ContourPtr, GlossContour, nullptr)                           \
    P(::zamo::BevelStyle, Style, ::zamo::BevelStyle::InnerBevel)           \
    /* Bevel technique; glows use 0 softer, 1 precise. */                  \
    P(::zamo::Technique, Technique, ::zamo::Technique::Smooth)             \
    /* Bevel depth in percent; extrusion depth in pixels for Extrude3D. */ \
    P(float, Depth, 0.0f)                                                  \
    P(float, LightX, 0.0f)                                                 \
    P(float, LightY, 0.0f)                                                 \
    P(float, LightZ, 1.0f)                                                 \
    P(::zamo::Direction, Direction, ::zamo::Direction::Up)                 \
    P(float, Soften, 0.0f)                                                 \
    P(float, Altitude, 0.0f)                                               \
    P(::zamo::BlendMode, HighlightBlend, ::zamo::BlendMode::Screen)        \
    P(::zamo::Rgba, HighlightColor, (::zamo::Rgba{255, 255, 255, 255}))    \
    P(float, HighlightOpacity, 0.75f)                                      \
    P(::zamo::BlendMode, ShadowBlend, ::zamo::BlendMode::Multiply)         \
    P(::zamo::Rgba, ShadowColor, (::zamo::Rgba{0, 0, 0, 255}))             \
    P(float, ShadowOpacity, 0.75f)                                         \
    /* Satin: invert; glows and gradient overlay: reverse the gradient. */ \
    P(bool, Invert, false)                                                 \
    P(::zamo::GradientPtr, Gradient, nullptr)                              \
    P(std::string, PatternId, "")                                          \
    /* A pattern scale of 0 or less is taken as 100. */                    \
    P(float, Scale, 0.0f)                                                  \
    P(std::string, PatternName, "")                                        \
    P(::zamo::PixelSourcePtr, PatternSource, nullptr)                      \
    P(::zamo::StrokePosition, Position, ::zamo::StrokePosition::Inside)    \
    P(::zamo::StrokeFillType, FillType, ::zamo::StrokeFillType::Color)     \
    P(bool, UseTexture, false)                                             \
    P(bool, TextureInvert, false)                                          \
    P(bool, TextureAlign, true)                                            \
    P(float, TextureScale, 100.0f)                                         \
    P(float, TextureDepth, 100.0f)                                         \
    P(std::string, TexturePatternId, "")                                   \
    P(std::string, TexturePatternName, "")                                 \
    P(::zamo::PixelSourcePtr, TextureSource, nullptr)                      \
    P(float, Range, 50.0f)                                                 \
    /* A glow drawn as Krita draws it: its strength starts over from */    \
    /* none past its range, an inner glow's gradient runs as an outer */   \
    /* glow's does and its choke or spread is split as Krita splits it. */ \
    P(bool, KritaGlow, false)                                              \
    /* A bevel drawn as Krita draws it (a Krita file's). */                \
    P(bool, KritaBevel, false)                                             \
    P(float, Jitter, 0.0f)                                                 \
    P(bool, AntiAlias, false)                                              \
    P(bool, AntiAliasGloss, false)                                         \
    P(bool, KnockOut, false)                                               \
    P(bool, Dither, false)                                                 \
    P(bool, UseShape, false)                                               \
    P(bool, AlignWithLayer, true)                                          \
    /* The effect takes its Angle from the layer stack's global light. */  \
    P(bool, UseGlobalLight, false)                                         \
    P(float, OffsetHorizontal, 0.0f)                                       \
    P(float, OffsetVertical, 0.0f)

namespace zamo {

// The working form of one effect of a layer style, observable so that the
// style editor can bind to it. The kind is a name ("DropShadow",
// "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin",
// "ColorOverlay", "GradientOverlay", "PatternOverlay", "Stroke", "Extrude3D");
// each kind reads its own properties and the others are carried along.
//
// An effect is an identity object: layers share effects through shared_ptr.
// Contours, gradients and pixel sources are shared with copies and records
// and never changed in place; a change stores a new object.
//
// Setters store any value (range checks belong to the renderer and editor).
// A setter whose value equals the stored one does nothing; otherwise it
// stores the value and then raises PropertyChanged with the property's name.
// Floats are equal when numerically equal or both NaN, colours and strings by
// content, contours and gradients by identity, pixel sources by value.
//
// Every effect carries a revision drawn from one process-wide counter: a new
// effect takes the next value, and so does every stored change (before
// PropertyChanged is raised). An image rendered from effects after reading
// LatestRevision() is therefore stale as soon as any of them has a higher
// revision, whoever forgot to say so.
class LayerEffect {
public:
    LayerEffect() : revision_(NextRevision()) {}
    LayerEffect(const LayerEffect&) = delete;
    LayerEffect& operator=(const LayerEffect&) = delete;

    // Raised after a setter stored a new value: (effect, property name).
    // Handlers run synchronously, in subscription order, on the setter's
    // thread; subscribing is safe from any thread.
    Event<const LayerEffect&, std::string_view> PropertyChanged;

#define ZAMO_LAYER_EFFECT_ACCESSORS(Type, Name, Default) \
    const Type& Name() const { return fields_.Name; }    \
    void Set##Name(Type value) { SetField(fields_.Name, std::move(value), #Name); }
    ZAMO_LAYER_EFFECT_PROPERTIES(ZAMO_LAYER_EFFECT_ACCESSORS)
#undef ZAMO_LAYER_EFFECT_ACCESSORS

    // A new effect with every property of this one (shared objects shared)
    // and Angle replaced. Neither effect raises anything; the copy starts
    // without subscribers.
    std::shared_ptr<LayerEffect> CloneWithAngle(float angle) const;

    // The counter value of this effect's creation or last stored change.
    uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }
    // The highest revision handed out so far, to any effect.
    static uint64_t LatestRevision();

    // Calls visit(name, getter, setter) for every property in declaration
    // order, with member-function pointers, for code that handles all
    // properties alike.
    template <typename Visitor>
    static void VisitProperties(Visitor&& visit) {
#define ZAMO_LAYER_EFFECT_VISIT(Type, Name, Default) \
    visit(std::string_view(#Name), &LayerEffect::Name, &LayerEffect::Set##Name);
        ZAMO_LAYER_EFFECT_PROPERTIES(ZAMO_LAYER_EFFECT_VISIT)
#undef ZAMO_LAYER_EFFECT_VISIT
    }

private:
    struct Fields {
#define ZAMO_LAYER_EFFECT_FIELD(Type, Name, Default) Type Name = Default;
        ZAMO_LAYER_EFFECT_PROPERTIES(ZAMO_LAYER_EFFECT_FIELD)
#undef ZAMO_LAYER_EFFECT_FIELD
    };

    template <typename T>
    static bool SameValue(const T& stored, const T& value) {
        if constexpr (std::is_floating_point_v<T>)
            return NanEquals(stored, value);
        else if constexpr (std::is_same_v<T, PixelSourcePtr>)
            return stored == value || (stored && value && *stored == *value);
        else
            return stored == value;
    }

    template <typename T>
    void SetField(T& field, T value, std::string_view name) {
        if (SameValue(field, value)) return;
        field = std::move(value);
        revision_.store(NextRevision(), std::memory_order_release);
        PropertyChanged.Emit(*this, name);
    }

    static uint64_t NextRevision();

    Fields fields_;
    std::atomic<uint64_t> revision_;
};

}  // namespace zamo

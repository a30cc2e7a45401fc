#include "fx/EffectPipeline.h"

#include <algorithm>
#include <cstring>

#include "composite/BlendOps.h"
#include "composite/RgbaSize.h"
#include "core/Errors.h"
#include "fx/EffectGenerators.h"
#include "fx/FxHelpers.h"
#include "fx/FxMath.h"
#include "fx/ScratchBuffers.h"

namespace zamo::EffectPipeline {
namespace {

using Buffer = std::vector<uint8_t>;

constexpr Rgba OpaqueWhite{255, 255, 255, 255};

const LayerEffect* FirstEnabled(const EffectList& effects, std::string_view kind) {
    for (const auto& effect : effects)
        if (effect && effect->Enabled() && effect->Kind() == kind) return effect.get();
    return nullptr;
}

const LayerEffect* FirstEnabledBevel(const EffectList& effects, BevelStyle style) {
    for (const auto& effect : effects)
        if (effect && effect->Enabled() && effect->Kind() == "BevelEmboss" && effect->Style() == style)
            return effect.get();
    return nullptr;
}

template <typename Keep>
EffectList Filtered(const EffectList& effects, Keep&& keep) {
    EffectList kept;
    for (const auto& effect : effects)
        if (effect && keep(*effect)) kept.push_back(effect);
    return kept;
}

size_t CheckedLayer(std::span<const uint8_t> pixels, int32_t width, int32_t height) {
    const size_t n = FxMath::PixelCount(width, height);
    CheckedRgbaBytes(width, height);
    if (pixels.size() < n * 4)
        throw ArgumentError("The source buffer is shorter than the declared layer dimensions.", "pixels");
    return n;
}

void CheckedShape(std::span<const uint8_t> shape, size_t n) {
    if (!shape.empty() && shape.size() < n)
        throw ArgumentError("The shape is shorter than the declared layer dimensions.", "shape");
}

// The pixels with the shape as their alpha: what the effects measure.
Buffer WithShapeAlpha(std::span<const uint8_t> pixels, std::span<const uint8_t> shape, size_t n) {
    Buffer shaped(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(n * 4));
    for (size_t i = 0; i < n; ++i) shaped[4 * i + 3] = shape[i];
    return shaped;
}

void Fade(Buffer& rgba, float fillOpacity) {
    if (!(fillOpacity < 1.0f)) return;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = RoundToByte(rgba[i] * fillOpacity);
}

float Clamped01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// What an overlay may colour of pixel i: all of it, or what a shape's own
// stroke over the fill leaves (share is empty or one byte per pixel).
float BesideTheStroke(std::span<const uint8_t> share, size_t i) {
    return share.empty() ? 1.0f : static_cast<float>(255 - share[i]) / 255.0f;
}

// An overlay surface drawn in a blend mode, faded where the stroke lies.
Buffer BesideTheStroke(Buffer surface, std::span<const uint8_t> share) {
    for (size_t i = 0; i < share.size(); ++i)
        if (share[i] != 0) surface[4 * i + 3] = RoundToByte(surface[4 * i + 3] * BesideTheStroke(share, i));
    return surface;
}

// A Normal overlay mixes its colour into the layer inside the layer's shape.
template <typename Mix>
void NormalOverlay(Buffer& layer, const Buffer& overlay, size_t n, Mix&& mix) {
    for (size_t i = 0; i < n; ++i) {
        if (overlay[4 * i + 3] == 0) continue;
        mix(i, layer.data() + 4 * i, overlay.data() + 4 * i);
    }
}

void MixRgb(uint8_t* px, const uint8_t* colour, float k) {
    for (int c = 0; c < 3; ++c) px[c] = RoundToByte(px[c] * (1.0f - k) + colour[c] * k);
}

// A Normal overlay of weight k inside the layer's shape (its unfaded alpha,
// cover) over the content its fill opacity faded: the overlay shows by k,
// the content by what is left of it. At full fill this mixes the colours and
// keeps the shape's alpha.
void MixInside(uint8_t* px, const uint8_t* colour, float k, uint8_t cover, bool faded) {
    if (!faded) {
        MixRgb(px, colour, k);
        px[3] = cover;
        return;
    }
    const float c = cover / 255.0f, a = px[3] / 255.0f;
    const float over = c * k, under = a * (1.0f - k), out = over + under;
    if (!(out > 0.0f)) {
        px[3] = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) px[i] = RoundToByte((colour[i] * over + px[i] * under) / out);
    px[3] = RoundToByte(out * 255.0f);
}

// A stroke of colour stroke over `cover` (0..255) of a pixel at opacity o:
// the content under it is taken away, the rest of the content and the
// stroke share the pixel.
void KnockOutUnder(uint8_t* px, const uint8_t* stroke, float cover, float o) {
    const float content = std::max(0.0f, px[3] - cover), over = cover * o, out = content + over;
    if (!(out > 0.0f)) return;
    for (int c = 0; c < 3; ++c) px[c] = RoundToByte((stroke[c] * over + px[c] * content) / out);
    px[3] = RoundToByte(out);
}

// What is left of a pixel's content (alpha, 0..255) beside an inside or
// centre stroke whose surface alpha there is strength (its coverage times
// its opacity): an inside stroke lies within the content and takes its
// coverage of it; a centre stroke covers the pixel regardless of where the
// outline crosses it.
float ContentBeside(const LayerEffect& stroke, float content, float strength) {
    const float o = Clamped01(stroke.Opacity());
    if (!(o > 0.0f)) return content;
    const float cover = std::min(255.0f, strength / o);
    if (stroke.Position() == StrokePosition::Inside) return std::max(0.0f, content - cover);
    return content * (255.0f - cover) / 255.0f;
}

// An inside or centre stroke in a mode other than Normal blends with what
// lies behind the layer, the content it covers taken away: drawn behind the
// layer by the expanded pass. Not under a fill that fades the content.
bool StrokeLiesBehind(const LayerEffect& stroke, bool faded) {
    return !faded && stroke.Position() != StrokePosition::Outside && stroke.BlendMode() != BlendMode::Normal &&
           stroke.Opacity() > 0.0f;
}

// The wanted rectangle within a surface of width x height, none when it
// covers the surface.
std::optional<PixelRect> WindowOf(const std::optional<PixelRect>& wanted, int32_t width, int32_t height) {
    if (!wanted) return std::nullopt;
    const PixelRect window = wanted->ClampTo(width, height);
    if (window.Width() == width && window.Height() == height) return std::nullopt;
    return window;
}

EmbossRelief::BevelRasters Bevel(const EffectList& effects, const LayerEffect& bevel, std::span<const uint8_t> alpha,
                                 int32_t width, int32_t height, bool measuredStroke,
                                 const std::optional<PixelRect>& wanted = std::nullopt) {
    EmbossRelief::BevelParams params = BevelParamsOf(bevel);
    params.Within = WindowOf(wanted, width, height);
    return EmbossRelief::GenerateBevelEmboss(
        alpha, width, height, params, BuildStrokeEmbossBand(effects, bevel, alpha, width, height), measuredStroke);
}

std::pair<Buffer, Buffer> Texture(const LayerEffect& bevel, std::span<const uint8_t> alpha, int32_t width,
                                  int32_t height) {
    return GenerateTextureRelief(alpha, width, height, bevel.TexturePatternName(), bevel.TextureInvert(),
                                 bevel.TextureSource().get(), bevel.TextureScale(), bevel.TextureDepth(), bevel.Angle(),
                                 bevel.HighlightColor(), bevel.ShadowColor());
}

void DrawPair(std::span<uint8_t> target, const Buffer& highlight, const Buffer& shadow, const LayerEffect& bevel,
              size_t n, float scale = 1.0f) {
    FxHelpers::CompositeEffect(target, highlight, bevel.HighlightBlend(), n, scale * bevel.HighlightOpacity());
    FxHelpers::CompositeEffect(target, shadow, bevel.ShadowBlend(), n, scale * bevel.ShadowOpacity());
}

// The emboss relief, lit inside and outside the layer, over the layer's own
// surface. Its relief already shares each partly covered pixel between the
// two sides by the coverage, so it is drawn once, as merged images show:
// split again around the surface, an edge pixel kept only the square of
// each side's share.
void DrawEmbossOver(Buffer& result, const EffectList& effects, const LayerEffect& bevel, const Buffer& padded,
                    int32_t paddedWidth, int32_t paddedHeight, std::span<const uint8_t> internalSurface, int32_t width,
                    int32_t height, EffectPadding padding, float edgeGamma) {
    const size_t n = static_cast<size_t>(paddedWidth) * static_cast<size_t>(paddedHeight);
    const Buffer a = FxHelpers::ExtractAlpha(padded, n);
    const auto [highlight, shadow] = Bevel(effects, bevel, a, paddedWidth, paddedHeight, false);
    CompositeOriginalSurface(result, paddedWidth, internalSurface, width, height, padding.Left, padding.Top, edgeGamma);
    DrawPair(result, highlight, shadow, bevel, n);
}

EffectGenerators::GradientBox BoxOf(const PixelRect& r) {
    return {static_cast<float>(r.X0), static_cast<float>(r.Y0), static_cast<float>(r.X1), static_cast<float>(r.Y1)};
}

// The box of a gradient effect on the surface: the canvas for one not
// aligned with the layer, where the canvas is known; none (the layer's own
// frame) otherwise.
std::optional<EffectGenerators::GradientBox> CanvasBox(const LayerEffect& effect, const LayerFill& fill) {
    if (effect.AlignWithLayer() || !fill.Canvas) return std::nullopt;
    return BoxOf(*fill.Canvas);
}

// The box of an aligned gradient overlay: the frame from the centre of its
// first pixel to the centre of its last, as the layer's own rectangle without
// one.
EffectGenerators::GradientBox FrameBox(const std::optional<PixelRect>& frame, int32_t width, int32_t height) {
    if (!frame) return EffectGenerators::LayerGradientBox(width, height);
    const EffectGenerators::GradientBox inner =
        EffectGenerators::LayerGradientBox(static_cast<int32_t>(std::clamp<int64_t>(frame->Width(), 1, INT32_MAX)),
                                           static_cast<int32_t>(std::clamp<int64_t>(frame->Height(), 1, INT32_MAX)));
    const float x = static_cast<float>(frame->X0), y = static_cast<float>(frame->Y0);
    return {x + inner.X0, y + inner.Y0, x + inner.X1, y + inner.Y1};
}

// The box of a gradient overlay: the canvas's (above), else the fill's frame.
EffectGenerators::GradientBox OverlayBox(const LayerEffect& effect, const LayerFill& fill, int32_t width,
                                         int32_t height) {
    if (const std::optional<EffectGenerators::GradientBox> canvas = CanvasBox(effect, fill)) return *canvas;
    return FrameBox(fill.Frame, width, height);
}

// The same fill seen on a surface padded around the layer.
LayerFill PaddedFill(float opacity, const LayerFill& fill, EffectPadding padding) {
    auto moved = [&](const std::optional<PixelRect>& r) -> std::optional<PixelRect> {
        if (!r) return std::nullopt;
        auto by = [](int32_t v, int32_t d) {
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
        };
        return PixelRect{by(r->X0, padding.Left), by(r->Y0, padding.Top), by(r->X1, padding.Left),
                         by(r->Y1, padding.Top)};
    };
    LayerFill padded(opacity);
    padded.Canvas = moved(fill.Canvas);
    padded.Frame = moved(fill.Frame);
    return padded;
}

// A colour stroke drawn on the window of the mask that reaches the wanted
// pixels (them and the stroke's reach around them) and placed on a clear
// surface of the mask's size: its distances end within the reach, so within
// the wanted pixels it has the bytes a stroke of the whole mask has there.
// None when the window is the whole mask.
std::optional<Buffer> ColourStrokeOnWindow(const LayerEffect& stroke, std::span<const uint8_t> alpha, int32_t width,
                                           int32_t height, const PixelRect& wanted) {
    const std::optional<int32_t> reach = OwnReach(stroke);
    if (!reach || stroke.FillType() != StrokeFillType::Color) return std::nullopt;
    const PixelRect window =
        PixelRect::Clamped(int64_t{wanted.X0} - *reach, int64_t{wanted.Y0} - *reach, int64_t{wanted.X1} + *reach,
                           int64_t{wanted.Y1} + *reach, width, height);
    if (window.Width() == width && window.Height() == height) return std::nullopt;
    Buffer surface = ScratchBuffers::Bytes(FxMath::PixelCount(width, height) * 4);
    if (window.IsEmpty()) return surface;
    const auto ww = static_cast<int32_t>(window.Width()), wh = static_cast<int32_t>(window.Height());
    Buffer part =
        ScratchBuffers::Bytes(static_cast<size_t>(ww) * static_cast<size_t>(wh), ScratchBuffers::Contents::Any);
    for (int32_t y = 0; y < wh; ++y)
        std::copy_n(alpha.data() + static_cast<size_t>(window.Y0 + y) * static_cast<size_t>(width) + window.X0, ww,
                    part.data() + static_cast<size_t>(y) * static_cast<size_t>(ww));
    Buffer drawn = EffectGenerators::GenerateStroke(part, ww, wh, stroke.Position(), stroke.Color(), stroke.Size(),
                                                    stroke.Opacity());
    for (int32_t y = 0; y < wh; ++y)
        std::copy_n(drawn.data() + static_cast<size_t>(y) * static_cast<size_t>(ww) * 4, static_cast<size_t>(ww) * 4,
                    surface.data() + (static_cast<size_t>(window.Y0 + y) * static_cast<size_t>(width) + window.X0) * 4);
    ScratchBuffers::Keep(std::move(part));
    ScratchBuffers::Keep(std::move(drawn));
    return surface;
}

// The stroke as its fill type says: a gradient fill draws its gradient, a
// pattern fill its pattern, a colour fill (and a gradient fill without stops)
// the stroke's colour. With a wanted rectangle a colour stroke may be drawn
// only as far as the wanted pixels need (ColourStrokeOnWindow).
Buffer StrokeSurface(const LayerEffect& stroke, std::span<const uint8_t> alpha, int32_t width, int32_t height,
                     const LayerFill& fill, const std::optional<PixelRect>& wanted = std::nullopt) {
    if (stroke.FillType() == StrokeFillType::Pattern)
        return EffectGenerators::GeneratePatternStroke(
            alpha, width, height, stroke.Position(), stroke.PatternSource().get(), stroke.Angle(), stroke.Scale(),
            stroke.OffsetHorizontal(), stroke.OffsetVertical(), stroke.Size(), stroke.Opacity());
    if (stroke.FillType() == StrokeFillType::Gradient && stroke.Gradient() && stroke.Gradient()->HasColors())
        return EffectGenerators::GenerateGradientStroke(alpha, width, height, stroke.Position(), *stroke.Gradient(),
                                                        stroke.Invert(), stroke.Angle(), stroke.Scale(),
                                                        stroke.OffsetHorizontal(), stroke.OffsetVertical(),
                                                        stroke.Size(), stroke.Opacity(), CanvasBox(stroke, fill));
    if (wanted)
        if (std::optional<Buffer> windowed = ColourStrokeOnWindow(stroke, alpha, width, height, *wanted))
            return std::move(*windowed);
    return EffectGenerators::GenerateStroke(alpha, width, height, stroke.Position(), stroke.Color(), stroke.Size(),
                                            stroke.Opacity());
}

Buffer ShadowSurface(const LayerEffect& e, std::span<const uint8_t> alpha, int32_t width, int32_t height,
                     const std::optional<PixelRect>& wanted) {
    return EffectGenerators::GenerateShadow(alpha, width, height, e.Color(), e.Angle(), e.Distance(), e.Spread(),
                                            e.Size(), wanted, e.Contour().get());
}

// The glow shows beside the shape, never through it: of each pixel it fills
// what the shape (alpha) leaves beside the content drawn over it at the fill
// over (the content's alpha of pixel i at content[i * step]). Under a whole
// fill that is all the content leaves, so an antialiased edge lies over the
// whole glow as over the backdrop, as merged images show; under no fill,
// what the shape leaves.
Buffer OuterGlowSurface(const LayerEffect& e, std::span<const uint8_t> alpha, std::span<const uint8_t> content,
                        size_t step, int32_t width, int32_t height, const std::optional<PixelRect>& wanted,
                        float over) {
    Buffer glow = EffectGenerators::GenerateGlow(alpha, width, height, e.Color(),
                                                 GlowParamsOf(e, false, WindowOf(wanted, width, height)));
    for (size_t i = 0; i < alpha.size(); ++i) {
        uint8_t& g = glow[4 * i + 3];
        const float cover = over * static_cast<float>(content[i * step]);
        if (g == 0 || cover >= static_cast<float>(alpha[i])) continue;
        g = RoundToByte((255.0f - alpha[i]) / (255.0f - cover) * static_cast<float>(g));
    }
    return glow;
}

// The effects drawn on a surface padded around the layer, with each pattern
// stroke's tiles moved by the padding: they stay where they lie on the layer
// (as an overlay's, drawn on the layer's own size), whatever the margin.
EffectList PatternsOnTheLayer(const EffectList& effects, EffectPadding padding) {
    if (padding.Left == 0 && padding.Top == 0) return effects;
    EffectList placed;
    placed.reserve(effects.size());
    for (const auto& effect : effects) {
        if (!effect || effect->Kind() != "Stroke" || effect->FillType() != StrokeFillType::Pattern) {
            placed.push_back(effect);
            continue;
        }
        auto moved = effect->CloneWithAngle(effect->Angle());
        moved->SetOffsetHorizontal(effect->OffsetHorizontal() + static_cast<float>(padding.Left));
        moved->SetOffsetVertical(effect->OffsetVertical() + static_cast<float>(padding.Top));
        placed.push_back(std::move(moved));
    }
    return placed;
}

}  // namespace

EffectGenerators::GlowParams GlowParamsOf(const LayerEffect& e, bool inner, std::optional<PixelRect> within) {
    EffectGenerators::GlowParams p;
    p.Within = within;
    p.Inner = inner;
    p.Precise = static_cast<int32_t>(e.Technique()) == 1;
    p.Spread = inner ? e.Choke() : e.Spread();
    p.Size = e.Size();
    p.Range = e.Range();
    p.KritaGlow = e.KritaGlow();
    p.Centre = inner && e.Source() == 1;
    p.Gradient = e.Gradient().get();
    p.Reverse = e.Invert();
    p.Contour = e.Contour().get();
    return p;
}

EmbossRelief::BevelParams BevelParamsOf(const LayerEffect& bevel) {
    EmbossRelief::BevelParams p;
    p.Direction = bevel.Direction();
    p.Technique = bevel.Technique();
    p.Style = bevel.Style();
    p.Depth = bevel.Depth();
    p.Size = bevel.Size();
    p.Soften = bevel.Soften();
    p.Angle = bevel.Angle();
    p.Altitude = bevel.Altitude();
    p.HighlightColor = bevel.HighlightColor();
    p.ShadowColor = bevel.ShadowColor();
    p.GlossContour = bevel.GlossContour() ? bevel.GlossContour().get() : bevel.Contour().get();
    p.ProfileContour = bevel.Contour().get();
    p.NormalBlend = bevel.HighlightBlend() == BlendMode::Normal || bevel.ShadowBlend() == BlendMode::Normal;
    p.Krita = bevel.KritaBevel();
    return p;
}

std::vector<uint8_t> ApplyLayerEffectsCore(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                           const EffectList& effectsIn, bool deferBevelTextures, bool skipEmbossRelief,
                                           LayerFill fill, std::vector<BehindStyleSurface>* behindSurfaces,
                                           std::optional<PixelRect> wanted, std::span<const uint8_t> shape,
                                           std::optional<float> coverFill, bool interiorOnly) {
    const size_t n = CheckedLayer(pixels, width, height);
    CheckedShape(shape, n);
    Buffer layer = ScratchBuffers::Bytes(n * 4, ScratchBuffers::Contents::Any);
    std::copy_n(pixels.begin(), n * 4, layer.begin());
    // Interior effects blended as a group are drawn into the content at full
    // strength and faded with it; otherwise they lie over the faded content.
    // Within a shape the content's own alpha is a fill that fades it.
    const bool faded = fill.Opacity < 1.0f || !shape.empty();
    const bool fadedUnderInterior = faded && !fill.InteriorAsGroup;
    if (!fill.InteriorAsGroup || effectsIn.empty()) Fade(layer, fill.Opacity);
    if (effectsIn.empty()) return layer;
    const EffectList effects = WithinLimits(effectsIn);
    Buffer alpha = shape.empty() ? FxHelpers::ExtractAlpha(pixels, n)
                                 : Buffer(shape.begin(), shape.begin() + static_cast<std::ptrdiff_t>(n));
    // A shape's own stroke lies over the fill's overlays.
    const std::span<const uint8_t> ownStroke =
        fill.Stroke.Share.size() == n ? fill.Stroke.Share : std::span<const uint8_t>{};

    // Overlays of a clip base whose clipped layers are drawn are deferred
    // with its bevel: they lie over the clipped layers.
    if (const LayerEffect* e = deferBevelTextures ? nullptr : FirstEnabled(effects, "PatternOverlay")) {
        const Buffer o = GeneratePatternOverlay(alpha, width, height, e->PatternSource().get(), e->Scale(), e->Angle(),
                                                e->OffsetHorizontal(), e->OffsetVertical());
        if (e->BlendMode() != BlendMode::Normal) {
            FxHelpers::CompositeInsideEffect(layer, BesideTheStroke(o, ownStroke), e->BlendMode(), n, e->Opacity());
        } else {
            const float k = Clamped01(e->Opacity());
            NormalOverlay(layer, o, n, [&](size_t i, uint8_t* px, const uint8_t* op) {
                MixInside(px, op, k * BesideTheStroke(ownStroke, i), op[3], fadedUnderInterior);
            });
        }
    }
    if (const LayerEffect* e = deferBevelTextures ? nullptr : FirstEnabled(effects, "GradientOverlay");
        e && e->Gradient()) {
        // A Normal overlay is weighed by the gradient's own transparency
        // alone: the shape's edge coverage is the alpha MixInside keeps, and
        // weighing by it too lets the content's colour show through the edge.
        const bool normal = e->BlendMode() == BlendMode::Normal;
        const Buffer g = EffectGenerators::GenerateGradientOverlay(
            normal ? EffectGenerators::BuildCoverageMask(alpha, 1) : alpha, width, height, *e->Gradient(), e->Invert(),
            e->Angle(), e->Scale(), e->OffsetHorizontal(), e->OffsetVertical(), false,
            OverlayBox(*e, fill, width, height));
        if (!normal) {
            FxHelpers::CompositeInsideEffect(layer, BesideTheStroke(g, ownStroke), e->BlendMode(), n, e->Opacity());
        } else {
            const float k = Clamped01(e->Opacity());
            NormalOverlay(layer, g, n, [&](size_t i, uint8_t* px, const uint8_t* gp) {
                MixInside(px, gp, k * gp[3] / 255.0f * BesideTheStroke(ownStroke, i), alpha[i], fadedUnderInterior);
            });
        }
    }
    if (const LayerEffect* e = deferBevelTextures ? nullptr : FirstEnabled(effects, "ColorOverlay")) {
        const Buffer c = EffectGenerators::GenerateColorOverlay(alpha, width, height, e->Color());
        if (e->BlendMode() != BlendMode::Normal) {
            FxHelpers::CompositeInsideEffect(layer, BesideTheStroke(c, ownStroke), e->BlendMode(), n, e->Opacity());
        } else {
            const float k = Clamped01(e->Opacity());
            NormalOverlay(layer, c, n, [&](size_t i, uint8_t* px, const uint8_t* cp) {
                MixInside(px, e->Color().data(), k * BesideTheStroke(ownStroke, i), cp[3], fadedUnderInterior);
            });
        }
    }
    if (const LayerEffect* e = FirstEnabled(effects, "Satin")) {
        FxHelpers::CompositeEffectSourceScaled(
            layer,
            EffectGenerators::GenerateSatin(alpha, width, height, e->Color(), e->Invert(), e->Contour().get(),
                                            e->Angle(), e->Distance(), e->Size(), e->AntiAlias()),
            e->BlendMode(), n, e->Opacity());
    }
    if (const LayerEffect* e = FirstEnabled(effects, "InnerGlow")) {
        FxHelpers::CompositeEffectSourceScaled(
            layer,
            EffectGenerators::GenerateGlow(alpha, width, height, e->Color(),
                                           GlowParamsOf(*e, true, WindowOf(wanted, width, height))),
            e->BlendMode(), n, e->Opacity());
    }
    if (fill.InteriorAsGroup) Fade(layer, fill.Opacity);
    if (const LayerEffect* e = FirstEnabled(effects, "InnerShadow")) {
        FxHelpers::CompositeEffectSourceScaled(
            layer,
            EffectGenerators::GenerateInnerShadow(alpha, width, height, e->Color(), e->Angle(), e->Distance(),
                                                  e->Choke(), e->Size(), e->Contour().get()),
            e->BlendMode(), n, e->Opacity());
    }
    const LayerEffect* stroke = FirstEnabled(effects, "Stroke");
    // An inside stroke lies over the overlays: deferred with them.
    if (stroke && deferBevelTextures && stroke->Position() == StrokePosition::Inside) stroke = nullptr;
    if (stroke && stroke->Position() == StrokePosition::Inside && stroke->BlendMode() == BlendMode::Normal) {
        // Inside the shape a Normal stroke replaces the layer's colour by its
        // weight and keeps the shape's alpha, as an overlay does: laid over a
        // soft edge it would thicken the edge. A stroke below full opacity
        // takes the content it covers away with it: what lies behind the
        // layer shows through it, not the content.
        const float o = Clamped01(stroke->Opacity());
        Buffer surface = StrokeSurface(*stroke, alpha, width, height, fill, wanted);
        NormalOverlay(layer, surface, n, [&](size_t i, uint8_t* px, const uint8_t* sp) {
            if (o < 1.0f && o > 0.0f && !faded) {
                KnockOutUnder(px, sp, std::min(sp[3] / o, static_cast<float>(alpha[i])), o);
                return;
            }
            MixInside(px, sp, std::min(1.0f, sp[3] / static_cast<float>(alpha[i])), alpha[i], faded);
        });
        ScratchBuffers::Keep(std::move(surface));
    } else if (stroke && StrokeLiesBehind(*stroke, faded)) {
        // Only the content under it is taken away here; the stroke itself
        // blends with what lies behind the layer (the expanded pass).
        const Buffer surface = StrokeSurface(*stroke, alpha, width, height, fill, wanted);
        for (size_t i = 0; i < n; ++i)
            if (layer[4 * i + 3] != 0)
                layer[4 * i + 3] = RoundToByte(ContentBeside(*stroke, layer[4 * i + 3], surface[4 * i + 3]));
    } else if (stroke && stroke->Position() == StrokePosition::Center && stroke->BlendMode() == BlendMode::Normal &&
               stroke->Opacity() < 1.0f && stroke->Opacity() > 0.0f && !faded) {
        // A centre stroke below full opacity takes away the content it covers,
        // its outer half a rim pixel's share of it too; over a clear pixel it
        // lies alone.
        NormalOverlay(layer, StrokeSurface(*stroke, alpha, width, height, fill, wanted), n,
                      [&](size_t, uint8_t* px, const uint8_t* sp) {
                          const float content = ContentBeside(*stroke, px[3], sp[3]), over = sp[3] * 1.0f,
                                      out = content + over;
                          if (!(out > 0.0f)) return;
                          for (int c = 0; c < 3; ++c) px[c] = RoundToByte((sp[c] * over + px[c] * content) / out);
                          px[3] = RoundToByte(out);
                      });
    } else if (stroke && stroke->Position() != StrokePosition::Outside) {
        FxHelpers::CompositeInsideEffect(layer, StrokeSurface(*stroke, alpha, width, height, fill, wanted),
                                         stroke->BlendMode(), n, 1.0f);
    }
    std::optional<std::pair<Buffer, Buffer>> outsideBevel;
    const LayerEffect* bevel = FirstEnabled(effects, "BevelEmboss");
    if (bevel) {
        std::optional<EmbossRelief::BevelRasters> relief;
        const bool emboss = bevel->Style() == BevelStyle::Emboss || bevel->Style() == BevelStyle::PillowEmboss;
        if (!(skipEmbossRelief && emboss)) relief = Bevel(effects, *bevel, alpha, width, height, false, wanted);
        if (bevel->UseTexture() && !deferBevelTextures) {
            const auto [th, ts] = Texture(*bevel, alpha, width, height);
            FxHelpers::CompositeInsideEffect(layer, th, bevel->HighlightBlend(), n, bevel->HighlightOpacity());
            FxHelpers::CompositeInsideEffect(layer, ts, bevel->ShadowBlend(), n, bevel->ShadowOpacity());
        }
        if (relief && (bevel->Style() == BevelStyle::OuterBevel || bevel->Style() == BevelStyle::Emboss)) {
            Buffer insideHighlight(n * 4), insideShadow(n * 4);
            outsideBevel.emplace(Buffer(n * 4), Buffer(n * 4));
            for (size_t i = 0; i < n; ++i) {
                if (alpha[i] == 0 && interiorOnly && bevel->Style() == BevelStyle::OuterBevel) continue;
                Buffer& h = alpha[i] != 0 ? insideHighlight : outsideBevel->first;
                Buffer& s = alpha[i] != 0 ? insideShadow : outsideBevel->second;
                std::memcpy(h.data() + 4 * i, relief->first.data() + 4 * i, 4);
                std::memcpy(s.data() + 4 * i, relief->second.data() + 4 * i, 4);
            }
            if (!deferBevelTextures) DrawPair(layer, insideHighlight, insideShadow, *bevel, n);
        } else if (relief && !deferBevelTextures) {
            DrawPair(layer, relief->first, relief->second, *bevel, n);
        }
        if (relief) {
            ScratchBuffers::Keep(std::move(relief->first));
            ScratchBuffers::Keep(std::move(relief->second));
        }
    }

    Buffer behind = ScratchBuffers::Bytes(n * 4);
    auto behindEffect = [&](Buffer surface, const LayerEffect& e) {
        if (behindSurfaces) {
            behindSurfaces->push_back({std::move(surface), e.BlendMode(), e.Opacity()});
        } else {
            FxHelpers::CompositeEffect(behind, surface, e.BlendMode(), n, e.Opacity());
        }
    };
    std::optional<Buffer> outsideStroke;
    if (stroke && stroke->Position() == StrokePosition::Outside)
        outsideStroke = StrokeSurface(*stroke, alpha, width, height, fill, wanted);
    if (const LayerEffect* e = FirstEnabled(effects, "DropShadow")) {
        Buffer shadow = ShadowSurface(*e, alpha, width, height, wanted);
        // A shadow the layer knocks out is cut away under the outside stroke
        // too, as far as the stroke covers each pixel: it does not show
        // through a stroke that is not opaque, nor through the transparency
        // of a gradient or pattern stroke's fill, as merged images show.
        if (e->KnockOut() && outsideStroke) {
            const float o = Clamped01(stroke->Opacity());
            std::optional<Buffer> band;
            if (stroke->FillType() != StrokeFillType::Color)
                band =
                    EffectGenerators::GenerateStrokeCoverage(alpha, width, height, stroke->Position(), stroke->Size());
            for (size_t i = 0; i < n; ++i) {
                uint8_t& a = shadow[4 * i + 3];
                if (a == 0) continue;
                const uint8_t s = (*outsideStroke)[4 * i + 3];
                const float cover = band ? (*band)[i] / 255.0f : o > 0.0f ? std::min(1.0f, s / (255.0f * o)) : 0.0f;
                if (cover > 0.0f) a = RoundToByte(a * (1.0f - cover));
            }
        }
        behindEffect(std::move(shadow), *e);
    }
    if (const LayerEffect* e = FirstEnabled(effects, "OuterGlow"))
        behindEffect(OuterGlowSurface(*e, alpha, pixels.subspan(3), 4, width, height, wanted,
                                      Clamped01(coverFill.value_or(fill.Opacity))),
                     *e);
    if (const LayerEffect* e = FirstEnabled(effects, "Extrude3D")) {
        const Rgba colour = e->Color()[3] != 0 ? e->Color() : OpaqueWhite;
        FxHelpers::CompositeEffect(
            behind,
            EffectGenerators::GenerateExtrude3D(alpha, width, height, colour, e->Depth(), e->Angle(), e->LightX(),
                                                e->LightY(), e->LightZ()),
            e->BlendMode(), n, e->Opacity());
    }
    if (outsideStroke) {
        Buffer surface = std::move(*outsideStroke);
        if (!shape.empty()) {
            // Under a fill fading within its shape an outside stroke fills
            // what the shape leaves of each pixel, beside the content drawn
            // over it (the pixels' own alpha): none of it shows through the
            // faded fill. Where the fill is whole this is the plain stroke.
            for (size_t i = 0; i < n; ++i) {
                const int content = pixels[4 * i + 3];
                if (content == 255 || content >= alpha[i]) continue;
                const float beside = static_cast<float>(255 - alpha[i]) / static_cast<float>(255 - content);
                surface[4 * i + 3] = RoundToByte(beside * static_cast<float>(surface[4 * i + 3]));
            }
        }
        FxHelpers::CompositeEffect(behind, surface, stroke->BlendMode(), n, 1.0f);
        ScratchBuffers::Keep(std::move(surface));
    }
    if (outsideBevel) DrawPair(behind, outsideBevel->first, outsideBevel->second, *bevel, n);

    // The layer with its inner effects over everything behind it.
    FxHelpers::CompositeEffect(behind, layer, BlendMode::Normal, n, 1.0f);
    ScratchBuffers::Keep(std::move(layer));
    ScratchBuffers::Keep(std::move(alpha));
    return behind;
}

std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                               const EffectList& effectsIn, bool deferBevelTextures, LayerFill fill,
                                               std::span<const uint8_t> shape, std::optional<PixelRect> wanted) {
    const EffectList effects = WithinLimits(effectsIn);
    const LayerEffect* bevel = FirstEnabled(effects, "BevelEmboss");
    const bool emboss = bevel && bevel->Style() == BevelStyle::Emboss;
    const bool pillow = bevel && bevel->Style() == BevelStyle::PillowEmboss;
    const bool strokeEmboss = bevel && bevel->Style() == BevelStyle::StrokeEmboss && HasEnabledStroke(effects);
    const EffectList inside = Filtered(effects, [&](const LayerEffect& e) {
        const std::string& kind = e.Kind();
        if (kind == "DropShadow" || kind == "OuterGlow" || kind == "Extrude3D") return false;
        if (kind == "Stroke") return e.Position() != StrokePosition::Outside && !emboss && !strokeEmboss;
        // Krita lights the face of an outer bevel as well.
        if (kind == "BevelEmboss")
            return (e.Style() != BevelStyle::OuterBevel || e.KritaBevel()) && !pillow && !strokeEmboss;
        return true;
    });
    return ApplyLayerEffectsCore(pixels, width, height, inside, deferBevelTextures, emboss || pillow, fill, nullptr,
                                 wanted, shape, std::nullopt, true);
}

std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                               const EffectList& effectsIn, EffectPadding padding, LayerFill fill,
                                               std::optional<std::span<const uint8_t>> internalSurface,
                                               bool deferBevelTextures, std::vector<BehindStyleSurface>* behindSurfaces,
                                               std::optional<PixelRect> wanted, std::span<const uint8_t> shape) {
    const EffectList effects = WithinLimits(effectsIn);
    const size_t layerPixels = CheckedLayer(pixels, width, height);
    CheckedShape(shape, layerPixels);
    Buffer computed;
    if (!internalSurface) {
        // Only the wanted pixels of the interior are drawn whole.
        const std::optional<PixelRect> inside =
            wanted ? std::optional(PixelRect::Clamped(
                         int64_t{wanted->X0} - padding.Left, int64_t{wanted->Y0} - padding.Top,
                         int64_t{wanted->X1} - padding.Left, int64_t{wanted->Y1} - padding.Top, width, height))
                   : std::nullopt;
        computed = ApplyInternalLayerEffects(pixels, width, height, effects, deferBevelTextures, fill, shape, inside);
        internalSurface = computed;
    } else if (internalSurface->size() != layerPixels * 4) {
        throw ArgumentError("The internal surface must exactly match the original layer dimensions.",
                            "internalSurface");
    }
    // Everything drawn around the interior measures the shape.
    Buffer shaped;
    if (!shape.empty()) shaped = WithShapeAlpha(pixels, shape, layerPixels);
    const std::span<const uint8_t> measured = shape.empty() ? pixels : std::span<const uint8_t>(shaped);
    Buffer padded = PadLayerPixels(measured, width, height, padding);
    const int32_t pw = CheckedPaddedSide(padding.Left, width, padding.Right);
    const int32_t ph = CheckedPaddedSide(padding.Top, height, padding.Bottom);
    const size_t n = static_cast<size_t>(pw) * static_cast<size_t>(ph);

    const LayerEffect* bevel = FirstEnabled(effects, "BevelEmboss");
    const LayerEffect* embossBevel = bevel && bevel->Style() == BevelStyle::Emboss ? bevel : nullptr;
    const EffectList outer =
        PatternsOnTheLayer(Filtered(effects,
                                    [](const LayerEffect& e) {
                                        const std::string& kind = e.Kind();
                                        return kind == "DropShadow" || kind == "OuterGlow" || kind == "Extrude3D" ||
                                               (kind == "Stroke" && e.Position() == StrokePosition::Outside) ||
                                               (kind == "BevelEmboss" && e.Style() == BevelStyle::OuterBevel);
                                    }),
                           padding);
    const EffectList centre = PatternsOnTheLayer(
        Filtered(effects,
                 [](const LayerEffect& e) { return e.Kind() == "Stroke" && e.Position() == StrokePosition::Center; }),
        padding);
    // The effects behind the layer measure the shape; an outside stroke
    // also sees the content's alpha (hidden here, drawn with the interior).
    const Buffer paddedShape = shape.empty() ? Buffer() : FxHelpers::ExtractAlpha(padded, n);
    const Buffer paddedContent = shape.empty() ? Buffer() : PadLayerPixels(pixels, width, height, padding);
    // Without effects behind the layer the surface starts clear, as it does
    // beneath them: its pixels never depend on which effects draw elsewhere.
    Buffer result = outer.empty() ? ScratchBuffers::Bytes(n * 4)
                                  : ApplyLayerEffectsCore(shape.empty() ? padded : paddedContent, pw, ph, outer, false,
                                                          false, PaddedFill(0.0f, fill, padding), behindSurfaces,
                                                          wanted, paddedShape, fill.Opacity);

    // An inside or centre stroke that blends with what lies behind the layer
    // goes behind it, after the shadows and glows; where the content it took
    // away leaves the backdrop showing, the stroke shows as strongly as over
    // the bare backdrop.
    const LayerEffect* firstStroke = FirstEnabled(effects, "Stroke");
    const bool embossedStroke =
        embossBevel || (bevel && bevel->Style() == BevelStyle::StrokeEmboss && HasEnabledStroke(effects));
    const bool strokeBehind = firstStroke && !embossedStroke &&
                              !(firstStroke->Position() == StrokePosition::Inside && deferBevelTextures) &&
                              StrokeLiesBehind(*firstStroke, fill.Opacity < 1.0f || !shape.empty());
    if (strokeBehind) {
        const Buffer a = FxHelpers::ExtractAlpha(padded, n);
        const EffectList placed = PatternsOnTheLayer({effects.begin(), effects.end()}, padding);
        Buffer surface =
            StrokeSurface(*FirstEnabled(placed, "Stroke"), a, pw, ph, PaddedFill(fill.Opacity, fill, padding));
        for (size_t i = 0; i < n; ++i) {
            uint8_t& s = surface[4 * i + 3];
            if (s == 0) continue;
            const float left = ContentBeside(*firstStroke, a[i], s);
            s = left < 255.0f ? RoundToByte(std::min(255.0f, s * 255.0f / (255.0f - left))) : 0;
        }
        if (behindSurfaces)
            behindSurfaces->push_back({std::move(surface), firstStroke->BlendMode(), 1.0f});
        else
            FxHelpers::CompositeEffect(result, surface, firstStroke->BlendMode(), n, 1.0f);
    }

    auto isInsideStroke = [](const LayerEffect& e) {
        return e.Enabled() && e.Kind() == "Stroke" && e.Position() != StrokePosition::Outside;
    };
    std::optional<Buffer> strokeLayer;
    if (bevel && bevel->Style() == BevelStyle::StrokeEmboss && HasEnabledStroke(effects)) {
        const EffectList strokes = PatternsOnTheLayer(Filtered(effects, isInsideStroke), padding);
        if (!strokes.empty())
            strokeLayer =
                ApplyLayerEffectsCore(padded, pw, ph, strokes, false, false, PaddedFill(0.0f, fill, padding), nullptr);
    } else if (!centre.empty() && !strokeBehind) {
        // Only the part of the centre stroke beyond the layer's rectangle:
        // within it the interior holds the stroke, over clear pixels too.
        Buffer c =
            ApplyLayerEffectsCore(padded, pw, ph, centre, false, false, PaddedFill(0.0f, fill, padding), nullptr);
        for (int32_t y = padding.Top; y < padding.Top + height; ++y)
            for (int32_t x = padding.Left; x < padding.Left + width; ++x)
                c[4 * (static_cast<size_t>(x) + static_cast<size_t>(pw) * static_cast<size_t>(y)) + 3] = 0;
        FxHelpers::CompositeEffect(result, c, BlendMode::Normal, n, 1.0f);
    }

    const LayerEffect* pillow = FirstEnabledBevel(effects, BevelStyle::PillowEmboss);
    if (embossBevel) {
        DrawEmbossOver(result, effects, *embossBevel, padded, pw, ph, *internalSurface, width, height, padding,
                       fill.EdgeGamma);
        const EffectList strokes = Filtered(effects, isInsideStroke);
        if (!strokes.empty()) {
            const Buffer s = ApplyLayerEffectsCore(measured, width, height, strokes, false, false,
                                                   PaddedFill(0.0f, fill, {}), nullptr);
            CompositeOriginalSurface(result, pw, s, width, height, padding.Left, padding.Top);
        }
    } else if (pillow) {
        DrawEmbossOver(result, {}, *pillow, padded, pw, ph, *internalSurface, width, height, padding, fill.EdgeGamma);
    } else {
        CompositeOriginalSurface(result, pw, *internalSurface, width, height, padding.Left, padding.Top,
                                 fill.EdgeGamma);
        if (strokeLayer) FxHelpers::CompositeEffect(result, *strokeLayer, BlendMode::Normal, n, 1.0f);
        if (const LayerEffect* strokeEmboss = FirstEnabledBevel(effects, BevelStyle::StrokeEmboss)) {
            const LayerEffect* stroke = FirstEnabled(effects, "Stroke");
            const Buffer a = FxHelpers::ExtractAlpha(padded, n);
            const auto band = BuildStrokeEmbossBand(effects, *strokeEmboss, a, pw, ph);
            if (band && stroke) {
                const auto [highlight, shadow] = EmbossRelief::GenerateBevelEmboss(
                    a, pw, ph, BevelParamsOf(*strokeEmboss), band, stroke->Position() == StrokePosition::Center);
                DrawPair(result, highlight, shadow, *strokeEmboss, n);
            }
        }
    }
    ScratchBuffers::Keep(std::move(padded));
    ScratchBuffers::Keep(std::move(computed));
    return result;
}

bool OnlyBehindTheLayer(const EffectList& effects) {
    return std::all_of(effects.begin(), effects.end(), [](const auto& e) {
        return !e || !e->Enabled() || e->Kind() == "DropShadow" || e->Kind() == "OuterGlow";
    });
}

std::vector<BehindStyleSurface> ShadowAndGlowSurfaces(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                      const EffectList& effectsIn, EffectPadding padding,
                                                      float fillOpacity, std::optional<PixelRect> wanted,
                                                      std::span<const uint8_t> shape) {
    if (!OnlyBehindTheLayer(effectsIn))
        throw ArgumentError("Only a drop shadow and an outer glow may be drawn without the layer.", "effects");
    const EffectList effects = WithinLimits(effectsIn);
    const size_t layerPixels = CheckedLayer(pixels, width, height);
    CheckedShape(shape, layerPixels);
    const int32_t pw = CheckedPaddedSide(padding.Left, width, padding.Right);
    const int32_t ph = CheckedPaddedSide(padding.Top, height, padding.Bottom);
    // What the expanded pass measures them by: the shape, else the pixels'
    // alpha, on the padded surface; and, with a shape, the content's own
    // alpha, which the glow lies beside.
    const size_t padded = static_cast<size_t>(pw) * static_cast<size_t>(ph);
    Buffer alpha = ScratchBuffers::Bytes(padded);
    Buffer content = shape.empty() ? Buffer() : ScratchBuffers::Bytes(padded);
    for (int32_t y = 0; y < height; ++y) {
        const size_t to =
            static_cast<size_t>(y + padding.Top) * static_cast<size_t>(pw) + static_cast<size_t>(padding.Left);
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* own = (shape.empty() ? alpha.data() : content.data()) + to;
        for (int32_t x = 0; x < width; ++x) own[x] = pixels[4 * (at + static_cast<size_t>(x)) + 3];
        if (!shape.empty()) std::copy_n(shape.data() + at, width, alpha.data() + to);
    }
    std::vector<BehindStyleSurface> behind;
    if (const LayerEffect* e = FirstEnabled(effects, "DropShadow"))
        behind.push_back({ShadowSurface(*e, alpha, pw, ph, wanted), e->BlendMode(), e->Opacity()});
    if (const LayerEffect* e = FirstEnabled(effects, "OuterGlow"))
        behind.push_back(
            {OuterGlowSurface(*e, alpha, shape.empty() ? alpha : content, 1, pw, ph, wanted, Clamped01(fillOpacity)),
             e->BlendMode(), e->Opacity()});
    ScratchBuffers::Keep(std::move(alpha));
    if (!content.empty()) ScratchBuffers::Keep(std::move(content));
    return behind;
}

void ApplyDeferredBevelTextures(std::span<uint8_t> surface, std::span<const uint8_t> basePixels, int32_t width,
                                int32_t height, const EffectList& effectsIn, float opacity, ShapeStroke stroke,
                                std::optional<PixelRect> frame, std::optional<PixelRect> canvas) {
    const size_t n = FxMath::PixelCount(width, height);
    if (surface.size() < n * 4 || basePixels.size() < n * 4)
        throw ArgumentError("Texture surfaces must contain the declared RGBA dimensions.");
    const EffectList effects = WithinLimits(effectsIn);
    const Buffer a = FxHelpers::ExtractAlpha(basePixels, n);
    const float k = Clamped01(opacity);
    const std::span<uint8_t> target = surface.first(n * 4);
    LayerFill fill(1.0f);
    fill.Canvas = canvas;
    fill.Frame = frame;
    // The overlays first, in the order the layer's own rendering draws them,
    // each over the base's shape.
    // A gradient's alpha already holds the shape's under its transparency.
    auto overlay = [&](Buffer o, const LayerEffect& e, bool ownAlpha) {
        for (size_t i = 0; i < n; ++i)
            if (!ownAlpha) o[4 * i + 3] = a[i];
        FxHelpers::CompositeEffect(target, o, e.BlendMode(), n, k * Clamped01(e.Opacity()));
    };
    if (const LayerEffect* e = FirstEnabled(effects, "PatternOverlay")) {
        overlay(GeneratePatternOverlay(a, width, height, e->PatternSource().get(), e->Scale(), e->Angle(),
                                       e->OffsetHorizontal(), e->OffsetVertical()),
                *e, false);
    }
    if (const LayerEffect* e = FirstEnabled(effects, "GradientOverlay"); e && e->Gradient()) {
        overlay(EffectGenerators::GenerateGradientOverlay(a, width, height, *e->Gradient(), e->Invert(), e->Angle(),
                                                          e->Scale(), e->OffsetHorizontal(), e->OffsetVertical(), false,
                                                          OverlayBox(*e, fill, width, height)),
                *e, true);
    }
    if (const LayerEffect* e = FirstEnabled(effects, "ColorOverlay"))
        overlay(EffectGenerators::GenerateColorOverlay(a, width, height, e->Color()), *e, false);
    // The shape's own stroke over them and over the clipped layers.
    if (stroke.Share.size() == n) {
        Buffer band(n * 4);
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(band.data() + 4 * i, stroke.Color.data(), 3);
            band[4 * i + 3] = static_cast<uint8_t>((a[i] * stroke.Share[i] + 127) / 255);
        }
        FxHelpers::CompositeEffect(target, band, BlendMode::Normal, n, k);
    }
    // Then an inside stroke, unless an emboss draws it with its relief.
    const LayerEffect* strokeEffect = FirstEnabled(effects, "Stroke");
    const LayerEffect* firstBevel = FirstEnabled(effects, "BevelEmboss");
    const bool embossed =
        firstBevel && (firstBevel->Style() == BevelStyle::Emboss || firstBevel->Style() == BevelStyle::StrokeEmboss);
    if (strokeEffect && !embossed && strokeEffect->Position() == StrokePosition::Inside)
        FxHelpers::CompositeEffect(target, StrokeSurface(*strokeEffect, a, width, height, fill),
                                   strokeEffect->BlendMode(), n, k);
    for (const auto& effect : effects) {
        if (!effect->Enabled() || effect->Kind() != "BevelEmboss") continue;
        const auto [highlight, shadow] = Bevel(effects, *effect, a, width, height, false);
        DrawPair(target, highlight, shadow, *effect, n, k);
        if (effect->UseTexture()) {
            const auto [th, ts] = Texture(*effect, a, width, height);
            DrawPair(target, th, ts, *effect, n, k);
        }
    }
}

std::vector<uint8_t> PadLayerPixels(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                    EffectPadding padding) {
    const int32_t pw = CheckedPaddedSide(padding.Left, width, padding.Right);
    const int32_t ph = CheckedPaddedSide(padding.Top, height, padding.Bottom);
    CheckedLayer(pixels, width, height);
    Buffer padded = ScratchBuffers::Bytes(CheckedRgbaBytes(pw, ph));
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(padded.data() + (static_cast<size_t>(y + padding.Top) * static_cast<size_t>(pw) +
                                     static_cast<size_t>(padding.Left)) *
                                        4,
                    pixels.data() + static_cast<size_t>(y) * row, row);
    }
    return padded;
}

void CompositeOriginalSurface(std::span<uint8_t> destination, int32_t destinationWidth, std::span<const uint8_t> source,
                              int32_t width, int32_t height, int32_t offsetX, int32_t offsetY, float gamma) {
    if (offsetX < 0 || offsetY < 0 || width < 0 || height < 0) throw OverflowError();
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(source, n * 4, "source");
    const uint64_t rows = static_cast<uint64_t>(offsetY) + static_cast<uint64_t>(height);
    if (static_cast<int64_t>(offsetX) + width > destinationWidth ||
        (height > 0 && rows * static_cast<uint64_t>(std::max(0, destinationWidth)) * 4 > destination.size())) {
        throw ArgumentOutOfRangeError("destination");
    }
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const size_t d = 4 * (static_cast<size_t>(offsetX) +
                              static_cast<size_t>(destinationWidth) * static_cast<size_t>(offsetY + y));
        if (gamma != 1.0f)
            BlendOps::BlendNormalRowWithGamma(destination.subspan(d, row), source.subspan(row * y, row), gamma, 1.0f);
        else
            BlendOps::BlendRowSkippingTransparent(destination.subspan(d, row), source.subspan(row * y, row),
                                                  BlendMode::Normal, nullptr, 1.0f);
    }
}

std::optional<std::vector<uint8_t>> BuildStrokeEmbossBand(const EffectList& effects, const LayerEffect& bevel,
                                                          std::span<const uint8_t> alpha, int32_t width,
                                                          int32_t height) {
    if (bevel.Style() != BevelStyle::StrokeEmboss) return std::nullopt;
    const LayerEffect* stroke = FirstEnabled(effects, "Stroke");
    if (!stroke) return std::nullopt;
    return EffectGenerators::GenerateStrokeCoverage(alpha, width, height, stroke->Position(), stroke->Size());
}

bool HasEnabledStroke(const EffectList& effects) { return FirstEnabled(effects, "Stroke") != nullptr; }

}  // namespace zamo::EffectPipeline

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "composite/BlendOps.h"
#include "composite/ByteArrayPool.h"
#include "composite/IEffectRenderer.h"
#include "composite/PreparedAdjustment.h"
#include "composite/TiledLayer.h"
#include "document/Layer.h"

// The compositor's working form of one call: the layer walk is first turned
// into a list of steps, each changing the pixels of one surface, and the list
// is then run band by band, every band of rows taking all steps in order.
// Every step but the deferred bevel texture changes a pixel only from that
// pixel's own earlier value, so the order within one pixel is the walk's and
// the result is the walk's, while a band of the output stays in the cache
// across all layers. Deferred bevel textures draw from a whole region and
// split the list: the steps before one finish on every band first.
namespace zamo {

// A buffer steps draw into: the caller's output canvas, or a temporary
// buffer covering the region being composited (id 1 and up).
struct PlanSurface {
    uint8_t* Data = nullptr;
    // Canvas position of the buffer's first pixel; rows of Width pixels.
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    uint8_t* At(int32_t x, int32_t y) const {
        return Data +
               (static_cast<size_t>(y - OriginY) * static_cast<size_t>(Width) + static_cast<size_t>(x - OriginX)) * 4;
    }
    std::span<uint8_t> Bytes() const { return {Data, static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4}; }
};

// What cuts a clipped source's alpha: the clip base's own pixels, or, when
// Surface is set, the plan surface that holds a group base's content (cut by
// the group's mask). Backdrop, when set, is the surface that holds what lay
// beneath the base before it was drawn, at Opacity.
struct ClipSource {
    const Layer* Base = nullptr;
    int32_t Surface = -1;
    int32_t Backdrop = -1;
    float Opacity = 1.0f;

    ClipSource(const Layer* base = nullptr, int32_t surface = -1, int32_t backdrop = -1, float opacity = 1.0f)
        : Base(base), Surface(surface), Backdrop(backdrop), Opacity(opacity) {}
};

// How the pixels of one layer, or of a buffer that stands for it, go onto a
// surface: the source alpha cut by the clip base, then blended in Mode at
// w = mask / 255 x opacity (x the blend-if contribution); pixels whose alpha
// or mask is 0 are left alone.
struct PixelBlend {
    BlendMode Mode = BlendMode::Normal;
    float Opacity = 1.0f;
    // Null, or ranges that are not passive.
    const BlendIfRanges* BlendIf = nullptr;
    // Null, or a layer whose mask is enabled.
    const Layer* Mask = nullptr;
    // Null, or the clip base whose masked alpha cuts the source alpha.
    const Layer* ClipBase = nullptr;
    // A surface whose alpha stands for the clip base's pixels, or -1.
    int32_t ClipSurface = -1;
    // The surface that holds what lay beneath the clip base before it was
    // drawn at ClipOpacity: the source then composites atop the base's share
    // of each pixel (CompositeRows::BlendAtopShare), or -1.
    int32_t ClipBackdrop = -1;
    float ClipOpacity = 1.0f;
    // The colour channels the blend may change (Layer::BlendChannels); the
    // others keep the target's values.
    uint8_t Channels = Layer::AllBlendChannels;
    // In Normal, the gamma the colours mix at where the source covers part
    // of a pixel (BlendOps::BlendNormalRowWithGamma); 1 mixes them plainly.
    float Gamma = 1.0f;
    // Null, or the layer to whose own pixels (alpha not 0) Gamma is limited.
    const Layer* GammaWithin = nullptr;
    // In Dissolve, the seed of the pattern the pixels draw from (the layer's
    // id), so a layer dissolves alike on every composite.
    uint64_t DissolveSeed = 0;

    static PixelBlend Make(BlendMode mode, float opacity, const BlendIfRanges* blendIf, const Layer* maskLayer,
                           ClipSource clip);
    // The same blend onto the layer's blend channels only, dissolving in
    // the layer's own pattern.
    PixelBlend Within(const Layer& layer) const {
        PixelBlend blend = *this;
        blend.Channels = layer.BlendChannels;
        blend.DissolveSeed = layer.Id;
        return blend;
    }
};

// A source of pixels in rows: a dense buffer of RowPixels per row whose
// first pixel lies at canvas (OriginX, OriginY). Pixels past the end of the
// buffer are skipped.
struct DenseRows {
    std::span<const uint8_t> Pixels;
    int64_t OriginX = 0;
    int64_t OriginY = 0;
    int64_t RowPixels = 0;
};

// The tile mirror of a layer at canvas (OriginX, OriginY); columns at or past
// Width are not read.
struct TileRows {
    const TiledLayer* Mirror = nullptr;
    int64_t OriginX = 0;
    int64_t OriginY = 0;
    int64_t Width = 0;
};

// Another surface of the plan at the same canvas positions.
struct SurfaceRows {
    int32_t Surface = 0;
};

// Blends a source over the canvas rectangle X0, Y0 to X1, Y1 (exclusive),
// already clipped to the region, onto the target surface. Keep holds the
// buffer a dense source points into when the plan must keep it alive.
struct BlendStep {
    std::variant<DenseRows, TileRows, SurfaceRows> Source;
    PixelBlend Blend;
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t Target = 0;
    std::shared_ptr<const void> Keep;
};

// An adjustment layer over the whole region of the target.
struct AdjustStep {
    const Layer* AdjustmentLayer = nullptr;
    std::shared_ptr<const PreparedAdjustment> Adjustment;
    float Opacity = 1.0f;
    BlendMode Mode = BlendMode::Normal;
    int32_t Target = 0;
    // A surface whose alpha limits where the adjustment reaches, or -1.
    int32_t Within = -1;
    // A clipped adjustment reaches only where its clip base is.
    ClipSource Clip = {};
};

// Zeroes a surface over the region (the part of it the surface covers): a
// temporary one, or the output when the walk replaces what it held.
struct ClearStep {
    int32_t Surface = 0;
};

// Sets the pixels of a surface over the canvas rectangle X0, Y0 to X1, Y1
// (exclusive), already clipped to the region, to one straight RGBA colour.
struct FillStep {
    int32_t Surface = 0;
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t X1 = 0;
    int32_t Y1 = 0;
    Rgba Color = {};
};

// The deferred bevel texture of a clip base, drawn over the region of the
// target at the base's effective opacity.
struct DeferredTextureStep {
    const Layer* Base = nullptr;
    float Opacity = 1.0f;
    int32_t Target = 0;
};

// A knockout: the target turns towards the backdrop surface by the shape
// surface's alpha (premultiplied), so what was drawn there is cut back to
// what lay beneath it before.
struct RevealStep {
    int32_t Shape = 0;
    int32_t Backdrop = 0;
    int32_t Target = 0;
};

// The colour of a group's content drawn over a share of the backdrop,
// with what that share of the backdrop gave taken out again: where the
// target (the content drawn alone) has alpha, its colour becomes the one
// the seen surface shows as if the backdrop had not been beneath it.
struct TakeOutBackdropStep {
    int32_t Seen = 0;
    int32_t Backdrop = 0;
    int32_t Target = 0;
    float Share = 0;
};

// Adds the surface's count of pixels that are not opaque over the region to
// Count, band by band as the walk leaves each (its rows are still at hand).
struct CountTransparentStep {
    int32_t Surface = 0;
    std::atomic<int64_t>* Count = nullptr;
};

using PlanStep = std::variant<BlendStep, AdjustStep, ClearStep, FillStep, DeferredTextureStep, RevealStep,
                              TakeOutBackdropStep, CountTransparentStep>;

class CompositePlan {
public:
    // output is the caller's canvas of canvasWidth x canvasHeight; the
    // region is already clamped and not empty.
    CompositePlan(std::span<uint8_t> output, int32_t canvasWidth, int32_t canvasHeight, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, bool parallel, std::shared_ptr<const IEffectRenderer> renderer);

    static constexpr int32_t OutputSurface = 0;

    // A temporary surface over the region, zeroed by a step added now. Its id
    // stays the caller's until ReleaseTemporary; later steps may reuse it.
    int32_t AcquireTemporary();
    // The same over only the part of the region within rect (not empty):
    // steps may touch it there alone. Such a surface is never reused.
    int32_t AcquireTemporary(const PixelRect& rect);
    void ReleaseTemporary(int32_t surface);

    void Add(PlanStep step) { steps_.push_back(std::move(step)); }

    // Runs every step; rows in parallel when the plan was made so.
    void Run();

private:
    void RunBands(std::span<const PlanStep> steps) const;
    // One step over the rows y0 to y1 (exclusive), on the surfaces given:
    // the plan's own, or those with the output standing for a band of it.
    void RunBandStep(std::span<const PlanSurface> surfaces, const PlanStep& step, int32_t y0, int32_t y1) const;
    void RunDeferred(const DeferredTextureStep& step) const;

    std::vector<PlanSurface> surfaces_;
    std::vector<ByteArrayPool::Lease> leases_;
    std::vector<int32_t> free_;
    // Per surface, whether it covers the whole region (only those are reused).
    std::vector<bool> whole_;
    std::vector<PlanStep> steps_;
    int32_t canvasWidth_;
    int32_t canvasHeight_;
    int32_t x0_;
    int32_t y0_;
    int32_t x1_;
    int32_t y1_;
    bool parallel_;
    std::shared_ptr<const IEffectRenderer> renderer_;
};

// Row helpers shared by the steps and by the single-pixel operations.
namespace CompositeRows {

// Canvas position of the layer's pixel (0, 0): its offsets truncated, and a
// text layer's text offsets on top.
struct Origin {
    int64_t X = 0;
    int64_t Y = 0;
};
Origin LayerOrigin(const Layer& layer);

// True when the layer's mask takes part: present with bounds, not disabled.
bool HasActiveMask(const Layer& layer);

// The mask values of canvas pixels x .. x + count - 1 of row y into out.
void MaskRow(const Layer& layer, int32_t x, int32_t y, int32_t count, uint8_t* out);

// A source alpha cut by its clip base's alpha: trunc(alpha x base / 255 +
// 0.5) in single precision, which is exactly (alpha x base + 127) / 255 in
// integers (the quotient never lies within float error of a half).
uint8_t ClipAlpha(uint8_t alpha, uint8_t baseAlpha);

// The pixel target turned towards backdrop by weight shape / 255, in
// premultiplied form: 0 leaves it, 255 makes it the backdrop.
void RevealPixel(uint8_t* target, const uint8_t* backdrop, uint8_t shape);

// The clip base's alpha at canvas pixels x .. x + count - 1 of row y, 0
// outside it, cut by its mask value as ClipAlpha cuts.
void ClipBaseAlphaRow(const Layer& base, int32_t x, int32_t y, int32_t count, uint8_t* out);

// The same for a group base whose content the surface holds: the surface's
// alpha, cut by the group's mask.
void ClipSurfaceAlphaRow(const Layer& base, const PlanSurface& surface, int32_t x, int32_t y, int32_t count,
                         uint8_t* out);

// A clipped source composites atop its base's share of the target pixel, as
// PSD merged images show: the share is what the base (covering base of the
// pixel, 0..1) added over backdrop, the pixel beneath it. The source blends
// in mode at weight onto the share's colour, which it replaces; what the
// backdrop still shows through and the pixel's alpha stay as they were.
// Dissolve draws from random.
void BlendAtopShare(uint8_t* target, const uint8_t* backdrop, float base, const uint8_t* source, BlendMode mode,
                    float weight, IRandomByteSource* random = nullptr);

}  // namespace CompositeRows

}  // namespace zamo

/*
 * Composites layers in two phases: first a list of steps over numbered surfaces is recorded, then
 * Run plays the list back over the region. Surface ids are fixed while recording, and acquiring a
 * temporary surface also records the clear that prepares it. Playback cuts the region into bands
 * of rows and takes one band through a whole run of steps before the next, on several threads if
 * asked. A deferred texture step works on more than one band, so it splits the list and runs alone
 * between two such runs. Blend steps from pixels, tiles or surfaces all end in BlendSpan, which
 * turns mask, clip base and blend-if into source alphas and weights.
 */
#include "composite/CompositePlan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "composite/AdjustmentLayerOps.h"
#include "composite/BlendIfOps.h"
#include "composite/BlendOps.h"
#include "composite/CompositeCall.h"
#include "composite/RgbaSize.h"
#include "core/Numerics.h"
#include "core/StreamingStores.h"

namespace zamo {
namespace {

// A band of the region small enough to stay in the cache while every step
// passes over it.
constexpr int64_t BandPixels = 32768;

// Outputs from this size on are written past the cache: half the last
// level's size of a desktop processor, so a region the caller reads next
// that still fits there stays.
constexpr int64_t StreamedRegionBytes = int64_t{16} << 20;

// Per-thread rows of the prepared source, its weights, mask values and clip
// base alphas.
struct RowScratch {
    // Four bytes a pixel, while the other three rows hold one entry a pixel.
    std::vector<uint8_t> Source;
    std::vector<float> Weights;
    std::vector<uint8_t> Mask;
    std::vector<uint8_t> Base;
};

// The four rows grow together and never shrink, so the size of Mask stands for all of them.
// Contents are left over from the last span on this thread, so a caller has to write an entry
// before reading it.
RowScratch& Scratch(int32_t count) {
    thread_local RowScratch scratch;
    const auto n = static_cast<size_t>(count);
    if (scratch.Mask.size() < n) {
        scratch.Source.resize(n * 4);
        scratch.Weights.resize(n);
        scratch.Mask.resize(n);
        scratch.Base.resize(n);
    }
    return scratch;
}

// The surfaces a clipped step reads, or null: a group base's content, and
// what lay beneath the base.
struct ClipSurfaces {
    const PlanSurface* Content = nullptr;
    const PlanSurface* Backdrop = nullptr;
};

// Puts the colour channels outside the set back to their values in before.
void KeepChannels(uint8_t channels, uint8_t* pixels, const uint8_t* before, size_t count) {
    // Bit c of the set stands for byte c of a pixel. With the set 0b101 just the byte at index 1
    // is put back. Alpha is never restored, so a blend limited to some channels still adds its
    // coverage.
    for (int c = 0; c < 3; ++c) {
        if (channels & (1 << c)) continue;
        for (size_t i = 0; i < count; ++i) pixels[i * 4 + c] = before[i * 4 + c];
    }
}

// Blends n source pixels of canvas row y from column x on: plainly, or at
// the blend's gamma (where its layer has pixels, when it is limited).
void BlendRow(const PixelBlend& b, uint8_t* dst, const uint8_t* src, int32_t x, int32_t y, size_t n,
              std::span<const float> weights) {
    // Gamma counts for Normal mode alone; other modes take the ordinary path below whatever Gamma
    // holds.
    const bool gamma = b.Gamma != 1.0f && b.Mode == BlendMode::Normal;
    // The pattern is given the canvas position of the span, so it does not depend on how a row is
    // cut into tiles or on which thread draws it.
    const BlendOps::DissolvePattern pattern{b.DissolveSeed, x, y};
    if (gamma && !b.GammaWithin) {
        BlendOps::BlendNormalRowWithGamma({dst, n * 4}, {src, n * 4}, b.Gamma, b.Opacity, weights);
        return;
    }
    const Layer* within = gamma ? b.GammaWithin : nullptr;
    const CompositeRows::Origin origin = within ? CompositeRows::LayerOrigin(*within) : CompositeRows::Origin{};
    const int64_t ly = int64_t{y} - origin.Y;
    // A row above or below the layer, or a layer whose buffer is shorter than its size calls for,
    // has no pixels to limit the gamma to, and the whole span is blended plainly.
    const bool rowMeets = within && ly >= 0 && ly < int64_t{within->Height} &&
                          within->Pixels.size() >= static_cast<size_t>(within->Width) * within->Height * 4;
    if (!rowMeets) {
        BlendOps::BlendRowSkippingTransparent({dst, n * 4}, {src, n * 4}, b.Mode, nullptr, b.Opacity, weights,
                                              &pattern);
        return;
    }
    // The target is blended in place, so its old pixels are kept: those under the layer are set
    // back and blended a second time, from the same start, at the gamma.
    thread_local std::vector<uint8_t> before;
    if (before.size() < n * 4) before.resize(n * 4);
    std::memcpy(before.data(), dst, n * 4);
    // No dissolve pattern is passed, since this point is reached in Normal mode only.
    BlendOps::BlendRowSkippingTransparent({dst, n * 4}, {src, n * 4}, b.Mode, nullptr, b.Opacity, weights);
    const uint8_t* row = within->Pixels.data() + static_cast<size_t>(ly) * within->Width * 4;
    for (size_t i = 0; i < n; ++i) {
        const int64_t lx = int64_t{x} + static_cast<int64_t>(i) - origin.X;
        // Columns beside the layer and its fully transparent pixels keep the plain result from
        // above.
        if (lx < 0 || lx >= int64_t{within->Width} || row[lx * 4 + 3] == 0) continue;
        std::memcpy(dst + i * 4, before.data() + i * 4, 4);
        // An empty span means no weights at all and must stay empty, as there is nothing to take a
        // subspan of.
        BlendOps::BlendNormalRowWithGamma({dst + i * 4, 4}, {src + i * 4, 4}, b.Gamma, b.Opacity,
                                          weights.empty() ? weights : weights.subspan(i, 1));
    }
}

// Blends count source pixels onto the target pixels of canvas row y from
// column x on. Where a mask, a clip base or blend-if take part, the source
// row is first copied with the clipped alphas (0 where the mask is 0, so the
// pixel is skipped) and each pixel's weight. A source whose clip base's
// backdrop is held composites atop the base's share instead.
void BlendSpan(const PixelBlend& b, ClipSurfaces clip, uint8_t* dst, const uint8_t* src, int32_t x, int32_t y,
               int32_t count) {
    if (count <= 0) return;
    const auto n = static_cast<size_t>(count);
    // The span is blended with all channels and then partly undone. The inner call has the full
    // set, so it cannot enter this branch again and overwrite the saved row.
    if (b.Channels != Layer::AllBlendChannels) {
        // The channels left out are put back from the target as it was.
        thread_local std::vector<uint8_t> before;
        if (before.size() < n * 4) before.resize(n * 4);
        std::memcpy(before.data(), dst, n * 4);
        PixelBlend all = b;
        all.Channels = Layer::AllBlendChannels;
        BlendSpan(all, clip, dst, src, x, y, count);
        KeepChannels(b.Channels, dst, before.data(), n);
        return;
    }
    // With nothing to change alphas or weights, the source is blended where it lies and no row is
    // copied.
    if (!b.Mask && !b.ClipBase && !b.BlendIf) {
        BlendRow(b, dst, src, x, y, n, {});
        return;
    }
    RowScratch& scratch = Scratch(count);
    uint8_t* pixels = scratch.Source.data();
    std::memcpy(pixels, src, n * 4);
    // The weight already contains the opacity: a mask value of 128 at opacity 0.5 gives about
    // 0.25. Later factors are multiplied onto it.
    if (b.Mask) {
        CompositeRows::MaskRow(*b.Mask, x, y, count, scratch.Mask.data());
        for (size_t i = 0; i < n; ++i) {
            if (scratch.Mask[i] == 0) pixels[i * 4 + 3] = 0;
            scratch.Weights[i] = ByteToUnit(scratch.Mask[i]) * b.Opacity;
        }
    } else {
        std::fill_n(scratch.Weights.begin(), n, b.Opacity);
    }
    // With a backdrop held, the source alpha stays uncut here, because BlendAtopShare takes the
    // base's alpha as a separate share. Cutting it here as well would count the base twice.
    const bool atop = b.ClipBase && clip.Backdrop;
    if (b.ClipBase) {
        if (clip.Content)
            CompositeRows::ClipSurfaceAlphaRow(*b.ClipBase, *clip.Content, x, y, count, scratch.Base.data());
        else
            CompositeRows::ClipBaseAlphaRow(*b.ClipBase, x, y, count, scratch.Base.data());
        if (!atop) {
            for (size_t i = 0; i < n; ++i)
                pixels[i * 4 + 3] = CompositeRows::ClipAlpha(pixels[i * 4 + 3], scratch.Base[i]);
        }
    }
    // This has to come before any blending of the span, since the contribution depends on the
    // target pixel as it lies beneath the source. Pixels already cut to alpha 0 draw nothing, so
    // their contribution is not computed.
    if (b.BlendIf) {
        for (size_t i = 0; i < n; ++i) {
            if (pixels[i * 4 + 3] == 0) continue;
            scratch.Weights[i] *= BlendIfOps::ComputeContribution(
                *b.BlendIf, std::span<const uint8_t>(pixels + i * 4, 4), std::span<const uint8_t>(dst + i * 4, 4));
        }
    }
    if (atop) {
        // The backdrop is kept over the base's own rectangle, outside which
        // the base has no share to composite atop.
        const PlanSurface& kept = *clip.Backdrop;
        // Rows the kept backdrop does not cover are left as they are.
        if (y < kept.OriginY || y >= kept.OriginY + kept.Height) return;
        // Both ends are offsets into the span. For x 10, count 20 and a backdrop from column 15
        // that is 8 wide, first is 5 and end is 13.
        const int64_t first = std::clamp<int64_t>(int64_t{kept.OriginX} - x, 0, count);
        const int64_t end = std::clamp<int64_t>(int64_t{kept.OriginX} + kept.Width - x, first, count);
        if (first == end) return;
        const uint8_t* beneath = kept.At(static_cast<int32_t>(x + first), y);
        // The index i counts from the span's start but beneath starts at first, hence the
        // subtraction for the backdrop pixel alone.
        for (auto i = static_cast<size_t>(first); i < static_cast<size_t>(end); ++i) {
            BlendOps::DissolvePixelDraw draw(b.DissolveSeed, int64_t{x} + static_cast<int64_t>(i), y);
            CompositeRows::BlendAtopShare(dst + i * 4, beneath + (i - static_cast<size_t>(first)) * 4,
                                          ByteToUnit(scratch.Base[i]) * b.ClipOpacity, pixels + i * 4, b.Mode,
                                          scratch.Weights[i], &draw);
        }
        return;
    }
    // If only the clip base takes part, each weight equals the opacity, so no weights are handed
    // on and BlendRow works from the opacity.
    const bool uniform = !b.Mask && !b.BlendIf;
    BlendRow(b, dst, pixels, x, y, n,
             uniform ? std::span<const float>() : std::span<const float>(scratch.Weights.data(), n));
}

// The columns [first, end) of a dense row that the buffer holds.
int64_t AvailableEnd(const DenseRows& source, int64_t localY, int64_t first, int64_t end) {
    // Counts the pixels from the start of this row to the end of the buffer. With 250 pixels in
    // rows of 100, row 2 holds 50. The count is negative once the buffer ends before the row, and
    // the result is then first, an empty range.
    const int64_t held = static_cast<int64_t>(source.Pixels.size() / 4) - localY * source.RowPixels;
    return std::max(first, std::min(end, held));
}

// Step columns and y are canvas positions and become local by subtracting the source's origin.
// Just the far end is trimmed to the buffer, so the step's rectangle must not start left of or
// above the source.
void BlendDenseRow(const BlendStep& step, const DenseRows& source, const PlanSurface& target, ClipSurfaces clip,
                   int32_t y) {
    const int64_t ly = y - source.OriginY;
    const int64_t first = step.X0 - source.OriginX;
    const int64_t end = AvailableEnd(source, ly, first, step.X1 - source.OriginX);
    if (end <= first) return;
    const uint8_t* src = source.Pixels.data() + static_cast<size_t>((ly * source.RowPixels + first) * 4);
    BlendSpan(step.Blend, clip, target.At(step.X0, y), src, step.X0, y, static_cast<int32_t>(end - first));
}

// The mirror is walked tile by tile, each piece going to BlendSpan as a span of its own. Local
// positions must not be negative, because the divisions and remainders below find tiles correctly
// only from 0 up.
void BlendTileRow(const BlendStep& step, const TileRows& source, const PlanSurface& target, ClipSurfaces clip,
                  int32_t y) {
    constexpr int64_t Size = Tile::Size;
    const int64_t ly = y - source.OriginY;
    const int64_t first = step.X0 - source.OriginX;
    const int64_t end = std::min<int64_t>(step.X1 - source.OriginX, source.Width);
    const auto ty = static_cast<int32_t>(ly / Size);
    const auto rowInTile = static_cast<size_t>(ly % Size);
    // The end is rounded up, so a tile that the range touches with a single column is still
    // visited.
    for (int64_t tx = first / Size; tx < (end + Size - 1) / Size; ++tx) {
        const Tile* tile = source.Mirror->Find(static_cast<int32_t>(tx), ty);
        // A tile the mirror does not hold contributes nothing and the target stays as it is there.
        if (!tile) continue;
        const int64_t from = std::max(tx * Size, first);
        const int64_t to = std::min(tx * Size + Size, end);
        if (from >= to) continue;
        const auto x = static_cast<int32_t>(from + source.OriginX);
        const uint8_t* src = tile->Pixels.data() + rowInTile * tile->Stride() + static_cast<size_t>(from % Size) * 4;
        BlendSpan(step.Blend, clip, target.At(x, y), src, x, y, static_cast<int32_t>(to - from));
    }
}

}  // namespace

// The blend-if ranges, mask layer and clip base are kept as pointers, so they must live until the
// plan has run. Channels, gamma and the dissolve seed are not set here and keep their defaults
// unless the caller changes them.
PixelBlend PixelBlend::Make(BlendMode mode, float opacity, const BlendIfRanges* blendIf, const Layer* maskLayer,
                            ClipSource clip) {
    PixelBlend blend;
    blend.Mode = mode;
    blend.Opacity = opacity;
    // Ranges that let everything through, like an inactive mask below, become null, which keeps
    // BlendSpan on its path without a copied row.
    blend.BlendIf = blendIf && !blendIf->IsPassive() ? blendIf : nullptr;
    blend.Mask = maskLayer && CompositeRows::HasActiveMask(*maskLayer) ? maskLayer : nullptr;
    blend.ClipBase = clip.Base;
    // Without a base, both surface ids are forced to -1, the value RunBandStep reads as no
    // surface.
    blend.ClipSurface = clip.Base ? clip.Surface : -1;
    blend.ClipBackdrop = clip.Base ? clip.Backdrop : -1;
    blend.ClipOpacity = clip.Opacity;
    return blend;
}

CompositePlan::CompositePlan(std::span<uint8_t> output, int32_t canvasWidth, int32_t canvasHeight, int32_t x0,
                             int32_t y0, int32_t x1, int32_t y1, bool parallel,
                             std::shared_ptr<const IEffectRenderer> renderer)
    : canvasWidth_(canvasWidth),
      canvasHeight_(canvasHeight),
      x0_(x0),
      y0_(y0),
      x1_(x1),
      y1_(y1),
      parallel_(parallel),
      renderer_(std::move(renderer)) {
    // The caller's canvas is the first surface. The three lists run in parallel, indexed by
    // surface id, so each needs an entry here: an empty lease, because the plan does not own these
    // bytes, and false, so the output can never enter the free list.
    surfaces_.push_back(PlanSurface{output.data(), 0, 0, canvasWidth, canvasHeight});
    leases_.emplace_back();
    whole_.push_back(false);
}

// Hands out a surface as large as the region, taking a released one before borrowing another.
// Reuse is decided while recording, so a surface may be released as soon as the last step that
// reads it has been added.
int32_t CompositePlan::AcquireTemporary() {
    int32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        const int32_t width = x1_ - x0_;
        const int32_t height = y1_ - y0_;
        // The lease keeps the bytes borrowed for as long as the plan exists; the surface entry
        // holds just a pointer to them.
        leases_.push_back(ByteArrayPool::Shared().Borrow(CheckedRgbaBytes(width, height)));
        surfaces_.push_back(PlanSurface{leases_.back().Bytes().data(), x0_, y0_, width, height});
        whole_.push_back(true);
        id = static_cast<int32_t>(surfaces_.size() - 1);
    }
    // The clear is a step and not done at once, because a reused surface still serves the steps
    // recorded earlier. On playback those finish with the old content in each band before it is
    // zeroed for the new use.
    Add(ClearStep{id});
    return id;
}

// A rectangle that fills the region, or misses it, yields a surface of the full region, so the
// returned id is usable in either case. A smaller surface suits only steps that stay inside its
// rectangle; reveal, take-out, adjustment and count steps run over all of the region's columns.
int32_t CompositePlan::AcquireTemporary(const PixelRect& rect) {
    const PixelRect within = rect.Intersect(PixelRect{x0_, y0_, x1_, y1_});
    if (within == PixelRect{x0_, y0_, x1_, y1_} || within.IsEmpty()) return AcquireTemporary();
    // The steps recorded for a surface run with its geometry as it is at the
    // end, so one of its own size is never handed out again.
    const auto width = static_cast<int32_t>(within.Width()), height = static_cast<int32_t>(within.Height());
    leases_.push_back(ByteArrayPool::Shared().Borrow(CheckedRgbaBytes(width, height)));
    surfaces_.push_back(PlanSurface{leases_.back().Bytes().data(), within.X0, within.Y0, width, height});
    whole_.push_back(false);
    const auto id = static_cast<int32_t>(surfaces_.size() - 1);
    Add(ClearStep{id});
    return id;
}

void CompositePlan::ReleaseTemporary(int32_t surface) {
    // Surfaces of a size of their own are not put on the free list, and their bytes stay leased
    // until the plan goes.
    if (whole_[static_cast<size_t>(surface)]) free_.push_back(surface);
}

// A deferred texture needs finished pixels over the layer's whole area, so all bands of the steps
// before it must be complete first. Steps A, B, D, C with D deferred run as the bands of A and B,
// then D, then the bands of C.
void CompositePlan::Run() {
    size_t first = 0;
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (const auto* deferred = std::get_if<DeferredTextureStep>(&steps_[i])) {
            // The run is empty when a deferred step comes first or follows another one; RunBands
            // then returns at once.
            RunBands(std::span(steps_).subspan(first, i - first));
            RunDeferred(*deferred);
            first = i + 1;
        }
    }
    RunBands(std::span(steps_).subspan(first));
}

// Taking one band through all steps gives the same result as finishing each step over the whole
// region, since band steps read and write surfaces on the band's own rows. For the same reason
// bands can run at the same time without locks. A step that looked at other rows would have to
// split the list as deferred textures do.
void CompositePlan::RunBands(std::span<const PlanStep> steps) const {
    if (steps.empty()) return;
    // A region 4000 wide gets bands of 8 rows, one 100 wide is held to 64, and one 40000 wide
    // still gets 1. The region must not be empty, since its width is the divisor.
    const int64_t bandRows = std::clamp<int64_t>(BandPixels / (x1_ - x0_), 1, 64);
    // Rounded up, so the last band may be shorter: 1001 rows in bands of 8 make 126 bands, the
    // last of one row.
    const auto bands = static_cast<int32_t>((y1_ - y0_ + bandRows - 1) / bandRows);
    // A walk that replaces a large region builds each band of the output in
    // a buffer of the thread's own, which stays in the cache from band to
    // band, and copies it out at the end; a region too large for the cache
    // to keep streams out, so the output's old bytes are never fetched only
    // to be overwritten.
    const auto* clear = std::get_if<ClearStep>(&steps.front());
    // The run has to begin by clearing the output, since the thread's buffer holds an earlier band
    // and never the output's own pixels. Steps that blend over what the output holds must work on
    // it directly.
    const bool banded = parallel_ && clear && clear->Surface == OutputSurface;
    // A region of 2048 x 2048 has exactly 16 MiB and is the smallest square that streams.
    const bool stream = banded && static_cast<int64_t>(x1_ - x0_) * (y1_ - y0_) * 4 >= StreamedRegionBytes;
    CompositeOps::RunRows(0, bands, parallel_, [&](int32_t band) {
        const auto first = static_cast<int32_t>(y0_ + band * bandRows);
        const auto end = static_cast<int32_t>(std::min<int64_t>(y1_, first + bandRows));
        if (!banded) {
            for (const PlanStep& step : steps) RunBandStep(surfaces_, step, first, end);
            return;
        }
        thread_local std::vector<PlanSurface> surfaces;
        thread_local std::vector<uint8_t> buffer;
        const auto width = x1_ - x0_;
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(end - first) * 4;
        if (buffer.size() < bytes) buffer.resize(bytes);
        // Each thread swaps the output entry in a list of its own, so bands running beside it keep
        // theirs.
        surfaces.assign(surfaces_.begin(), surfaces_.end());
        // The entry carries the band's canvas position as its origin, so the steps address it by
        // the same canvas coordinates as the real output.
        surfaces[OutputSurface] = PlanSurface{buffer.data(), x0_, first, width, end - first};
        for (const PlanStep& step : steps) RunBandStep(surfaces, step, first, end);
        const PlanSurface& output = surfaces_[OutputSurface];
        const auto rowBytes = static_cast<size_t>(width) * 4;
        // Copied row by row because the canvas may be wider than the region, and the pixels beside
        // the region must stay untouched.
        for (int32_t y = first; y < end; ++y) {
            if (stream)
                StreamBytes(output.At(x0_, y), surfaces[OutputSurface].At(x0_, y), rowBytes);
            else
                std::memcpy(output.At(x0_, y), surfaces[OutputSurface].At(x0_, y), rowBytes);
        }
        // Streamed stores are weakly ordered, so the thread that made them fences before its band
        // counts as done.
        if (stream) StreamFence();
    });
}

// The rows y0 to y1 are those of one band. Surfaces must be looked up in the list passed in, not
// in the member, because the output entry may point at a thread's band buffer.
void CompositePlan::RunBandStep(std::span<const PlanSurface> surfaces, const PlanStep& step, int32_t y0,
                                int32_t y1) const {
    if (const auto* blend = std::get_if<BlendStep>(&step)) {
        const PlanSurface& target = surfaces[static_cast<size_t>(blend->Target)];
        ClipSurfaces clip;
        if (blend->Blend.ClipSurface >= 0) clip.Content = &surfaces[static_cast<size_t>(blend->Blend.ClipSurface)];
        if (blend->Blend.ClipBackdrop >= 0) clip.Backdrop = &surfaces[static_cast<size_t>(blend->Blend.ClipBackdrop)];
        // The step's rows are cut to the band; a step that lies wholly in other bands gives an
        // empty loop.
        const int32_t first = std::max(y0, blend->Y0);
        const int32_t end = std::min(y1, blend->Y1);
        for (int32_t y = first; y < end; ++y) {
            if (const auto* dense = std::get_if<DenseRows>(&blend->Source)) {
                BlendDenseRow(*blend, *dense, target, clip, y);
            } else if (const auto* tiles = std::get_if<TileRows>(&blend->Source)) {
                BlendTileRow(*blend, *tiles, target, clip, y);
            } else {
                // Source and target are addressed by the same canvas position, whatever their
                // origins, so both have to cover the step's rectangle.
                const PlanSurface& source = surfaces[static_cast<size_t>(std::get<SurfaceRows>(blend->Source).Surface)];
                BlendSpan(blend->Blend, clip, target.At(blend->X0, y), source.At(blend->X0, y), blend->X0, y,
                          blend->X1 - blend->X0);
            }
        }
    } else if (const auto* adjust = std::get_if<AdjustStep>(&step)) {
        const PlanSurface& target = surfaces[static_cast<size_t>(adjust->Target)];
        AdjustmentLayerOps::LayerBlend layer;
        layer.Opacity = adjust->Opacity;
        layer.Mode = adjust->Mode;
        layer.BlendIf = adjust->AdjustmentLayer->BlendIf ? &*adjust->AdjustmentLayer->BlendIf : nullptr;
        layer.DissolveSeed = adjust->AdjustmentLayer->Id;
        // The region below is given relative to the target surface, and the mask callback gets
        // positions of the same kind. The origin turns them back into canvas positions for masks
        // and clip bases.
        layer.OriginX = target.OriginX;
        layer.OriginY = target.OriginY;
        const bool masked = CompositeRows::HasActiveMask(*adjust->AdjustmentLayer);
        const PlanSurface* within = adjust->Within >= 0 ? &surfaces[static_cast<size_t>(adjust->Within)] : nullptr;
        const Layer* base = adjust->Clip.Base;
        const PlanSurface* baseSurface =
            base && adjust->Clip.Surface >= 0 ? &surfaces[static_cast<size_t>(adjust->Clip.Surface)] : nullptr;
        // The callback runs per pixel, so it is set only if a mask, a surrounding surface or a
        // clip base can change the result.
        if (masked || within || base) {
            layer.Mask = [&, masked, within, base, baseSurface](int32_t x, int32_t y) -> uint8_t {
                const int32_t cx = x + target.OriginX, cy = y + target.OriginY;
                uint8_t mask = masked ? CompositeOps::GetMaskValueInline(*adjust->AdjustmentLayer, cx, cy) : 255;
                if (base) {
                    // The share of the pixel's coverage that the base makes
                    // up: all of it where nothing but the base lies there.
                    uint8_t alpha = 0;
                    if (baseSurface)
                        CompositeRows::ClipSurfaceAlphaRow(*base, *baseSurface, cx, cy, 1, &alpha);
                    else
                        CompositeRows::ClipBaseAlphaRow(*base, cx, cy, 1, &alpha);
                    // A base alpha of 100 under a total of 200 gives (25500 + 100) / 200 = 128,
                    // about half the adjustment. A total no higher than a nonzero base alpha gives
                    // 255, and a base alpha of 0 gives 0. The division is reached only with
                    // covered above alpha, so never with 0.
                    const uint8_t covered = target.At(cx, cy)[3];
                    if (covered > alpha)
                        alpha = static_cast<uint8_t>((alpha * 255 + covered / 2) / covered);
                    else if (alpha > 0)
                        alpha = 255;
                    mask = CompositeRows::ClipAlpha(mask, alpha);
                }
                return within ? CompositeRows::ClipAlpha(mask, within->At(cx, cy)[3]) : mask;
            };
        }
        const uint8_t channels = adjust->AdjustmentLayer->BlendChannels;
        thread_local std::vector<uint8_t> before;
        const auto rowPixels = static_cast<size_t>(x1_ - x0_);
        if (channels != Layer::AllBlendChannels) {
            // The adjustment overwrites the band in place, so all its rows are saved first, packed
            // without gaps even where the target's rows are longer.
            before.resize(rowPixels * 4 * static_cast<size_t>(y1 - y0));
            for (int32_t y = y0; y < y1; ++y)
                std::memcpy(before.data() + static_cast<size_t>(y - y0) * rowPixels * 4, target.At(x0_, y),
                            rowPixels * 4);
        }
        AdjustmentLayerOps::ApplyToRegion(target.Bytes(), target.Width, target.Height, x0_ - target.OriginX,
                                          y0 - target.OriginY, x1_ - target.OriginX, y1 - target.OriginY,
                                          *adjust->Adjustment, layer, false);
        if (channels != Layer::AllBlendChannels) {
            for (int32_t y = y0; y < y1; ++y)
                KeepChannels(channels, target.At(x0_, y), before.data() + static_cast<size_t>(y - y0) * rowPixels * 4,
                             rowPixels);
        }
    } else if (const auto* reveal = std::get_if<RevealStep>(&step)) {
        // Moves the target towards the backdrop by the shape's alpha. All three surfaces are read
        // across the full region and must cover it.
        const PlanSurface& target = surfaces[static_cast<size_t>(reveal->Target)];
        const PlanSurface& shape = surfaces[static_cast<size_t>(reveal->Shape)];
        const PlanSurface& backdrop = surfaces[static_cast<size_t>(reveal->Backdrop)];
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* t = target.At(x0_, y);
            const uint8_t* s = shape.At(x0_, y);
            const uint8_t* b = backdrop.At(x0_, y);
            for (int32_t x = x0_; x < x1_; ++x, t += 4, s += 4, b += 4) CompositeRows::RevealPixel(t, b, s[3]);
        }
    } else if (const auto* takeOut = std::get_if<TakeOutBackdropStep>(&step)) {
        const PlanSurface& target = surfaces[static_cast<size_t>(takeOut->Target)];
        const PlanSurface& seen = surfaces[static_cast<size_t>(takeOut->Seen)];
        const PlanSurface& backdrop = surfaces[static_cast<size_t>(takeOut->Backdrop)];
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* t = target.At(x0_, y);
            const uint8_t* s = seen.At(x0_, y);
            const uint8_t* b = backdrop.At(x0_, y);
            for (int32_t x = x0_; x < x1_; ++x, t += 4, s += 4, b += 4) {
                // There is no colour to recover at alpha 0, and the division by content below
                // needs it above 0.
                if (t[3] == 0) continue;
                // The seen colour moved away from the backdrop's by the share
                // the backdrop had in it beside the content's own alpha.
                const float content = t[3] / 255.0f, under = takeOut->Share * static_cast<float>(b[3]) / 255.0f;
                for (int c = 0; c < 3; ++c) {
                    // With content 0.5 over an opaque backdrop at share 1, the factor is 1 / 0.5 -
                    // 1 = 1: seen 150 over backdrop 100 gives 200, and half of 200 over 100 is 150
                    // again. For opaque content the factor is 0 and the seen colour is kept. The
                    // target's alpha is not changed.
                    const float v = s[c] + (s[c] - static_cast<float>(b[c])) * (under / content - under);
                    t[c] = static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
                }
            }
        }
    } else if (const auto* clear = std::get_if<ClearStep>(&step)) {
        const PlanSurface& target = surfaces[static_cast<size_t>(clear->Surface)];
        // The region's columns and the band's rows, as far as the surface
        // covers them: the caller's canvas is wider, a part surface smaller.
        const int32_t left = std::max(x0_, target.OriginX), right = std::min(x1_, target.OriginX + target.Width);
        const int32_t top = std::max(y0, target.OriginY), bottom = std::min(y1, target.OriginY + target.Height);
        if (left < right && top < bottom) {
            const auto rowBytes = static_cast<size_t>(right - left) * 4;
            // Rows lie end to end only when the cleared width is the surface's full width;
            // otherwise one long clear would wipe pixels beside the region.
            if (rowBytes == static_cast<size_t>(target.Width) * 4)
                std::memset(target.At(left, top), 0, static_cast<size_t>(bottom - top) * rowBytes);
            else
                for (int32_t y = top; y < bottom; ++y) std::memset(target.At(left, y), 0, rowBytes);
        }
    } else if (const auto* count = std::get_if<CountTransparentStep>(&step)) {
        const PlanSurface& target = surfaces[static_cast<size_t>(count->Surface)];
        int64_t band = 0;
        // Counts what the steps before it left in this band, so its place in the list decides
        // which state is counted. The band is summed locally and added once, and relaxed order is
        // enough because just the total matters.
        for (int32_t y = y0; y < y1; ++y) band += CountNotOpaque(target.At(x0_, y), static_cast<size_t>(x1_ - x0_));
        count->Count->fetch_add(band, std::memory_order_relaxed);
    } else if (const auto* fill = std::get_if<FillStep>(&step)) {
        const PlanSurface& target = surfaces[static_cast<size_t>(fill->Surface)];
        // The colour replaces the pixels without blending. Rows are cut to the band, but the
        // columns are taken as given and must lie on the surface.
        for (int32_t y = std::max(y0, fill->Y0); y < std::min(y1, fill->Y1); ++y)
            for (uint8_t* px = target.At(fill->X0, y); px < target.At(fill->X1, y); px += 4)
                std::memcpy(px, fill->Color.data(), 4);
    }
}

// Copies the target under the layer into a buffer of the layer's size, lets the renderer draw the
// texture there, and copies the visible part back. It works on the member surfaces, never on a
// band buffer, and so must run while no bands do.
void CompositePlan::RunDeferred(const DeferredTextureStep& step) const {
    const Layer& layer = *step.Base;
    if (!layer.Visible || !CompositeOps::HasDeferrableEffects(layer) || layer.Width == 0 || layer.Height == 0) {
        return;
    }
    const auto width = static_cast<int32_t>(layer.Width);
    const auto height = static_cast<int32_t>(layer.Height);
    const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
    // The part of the layer inside both region and canvas. A layer 100 wide at -20 with a region
    // from 0 to 50 gives 0 to 50. The sums are 64-bit so that far offsets cannot wrap.
    const int64_t cx0 = std::max<int64_t>({x0_, origin.X, 0});
    const int64_t cx1 = std::min<int64_t>({origin.X + width, x1_, canvasWidth_});
    const int64_t cy0 = std::max<int64_t>({y0_, origin.Y, 0});
    const int64_t cy1 = std::min<int64_t>({origin.Y + height, y1_, canvasHeight_});
    if (cx0 >= cx1 || cy0 >= cy1) return;

    const size_t bytes = CheckedRgbaBytes(width, height);
    std::vector<uint8_t> masked;
    std::span<const uint8_t> shape = layer.Pixels;
    if (layer.Mask) {
        // The shape is cut by the mask value; outside the canvas nothing
        // remains.
        masked = layer.Pixels;
        // The layer's own pixels must stay unchanged, so a copy is cut. MaskRow yields 255 for a
        // mask that is disabled or has no bounds, and then only the parts off the canvas lose
        // their alpha.
        std::vector<uint8_t> maskRow(static_cast<size_t>(width));
        for (int32_t ly = 0; ly < height; ++ly) {
            const int64_t y = origin.Y + ly;
            const size_t row = static_cast<size_t>(ly) * static_cast<size_t>(width) * 4;
            // The pixel buffer may end before the layer's height does; the rows after that have
            // nothing to cut.
            if (row >= masked.size()) break;
            const bool rowOnCanvas = y >= 0 && y < canvasHeight_;
            if (rowOnCanvas) {
                // Columns off the canvas read 0 below; the mask is only read on it.
                const int64_t from = std::clamp<int64_t>(-origin.X, 0, width);
                // For a layer 100 wide at -30 on a canvas 50 wide, from is 30 and to is 80: the
                // local columns that lie on canvas columns 0 to 49.
                const int64_t to = std::clamp<int64_t>(canvasWidth_ - origin.X, from, width);
                std::fill(maskRow.begin(), maskRow.end(), uint8_t{0});
                if (to > from) {
                    CompositeRows::MaskRow(layer, static_cast<int32_t>(origin.X + from), static_cast<int32_t>(y),
                                           static_cast<int32_t>(to - from), maskRow.data() + from);
                }
            }
            for (int32_t lx = 0; lx < width && row + static_cast<size_t>(lx) * 4 + 3 < masked.size(); ++lx) {
                uint8_t& alpha = masked[row + static_cast<size_t>(lx) * 4 + 3];
                alpha = rowOnCanvas ? static_cast<uint8_t>(alpha * maskRow[static_cast<size_t>(lx)] / 255) : 0;
            }
        }
        shape = masked;
    }

    const PlanSurface& target = surfaces_[static_cast<size_t>(step.Target)];
    // Starts out zeroed, so the parts of the layer outside the clipped rectangle are transparent
    // to the renderer. Whatever it draws there is not copied back.
    std::vector<uint8_t> region(bytes);
    const size_t spanBytes = static_cast<size_t>(cx1 - cx0) * 4;
    auto local = [&](int64_t x, int64_t y) {
        return region.data() +
               (static_cast<size_t>(y - origin.Y) * static_cast<size_t>(width) + static_cast<size_t>(x - origin.X)) * 4;
    };
    for (int64_t y = cy0; y < cy1; ++y) {
        std::memcpy(local(cx0, y), target.At(static_cast<int32_t>(cx0), static_cast<int32_t>(y)), spanBytes);
    }
    // Null entries are dropped, so the renderer gets a list of real effects in their order.
    EffectList effects;
    for (const auto& effect : layer.Effects) {
        if (effect) effects.push_back(effect);
    }
    // Gradients not aligned with the layer run across the canvas, as in the
    // layer's own drawing.
    const auto side = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The canvas as seen from the layer's corner: for a layer at 30, 20 on a canvas of 800 x 600
    // it runs from -30, -20 to 770, 580. Values beyond 32 bits are held at the limit.
    const PixelRect canvas{side(-origin.X), side(-origin.Y), side(canvasWidth_ - origin.X),
                           side(canvasHeight_ - origin.Y)};
    renderer_->ApplyDeferredBevelTextures(region, shape, width, height, effects, step.Opacity,
                                          CompositeOps::ShapeStrokeOf(layer), layer.CurrentEffectFrame(), canvas);
    for (int64_t y = cy0; y < cy1; ++y) {
        std::memcpy(target.At(static_cast<int32_t>(cx0), static_cast<int32_t>(y)), local(cx0, y), spanBytes);
    }
}

namespace CompositeRows {

// Alphas are mixed by the shape, and colours are mixed weighted by alpha, as straight alpha
// requires. A transparent target over an opaque backdrop of value 100 with shape 51 gets alpha 51
// and still colour 100; a plain mix would darken it to 20 if the target's colour bytes were 0.
void RevealPixel(uint8_t* target, const uint8_t* backdrop, uint8_t shape) {
    if (shape == 0) return;
    if (shape == 255) {
        std::memcpy(target, backdrop, 4);
        return;
    }
    const float w = ByteToUnit(shape);
    const float from = target[3], to = backdrop[3];
    const float alpha = from + (to - from) * w;
    // Both pixels are transparent here, and the colours below would be divided by 0.
    if (alpha <= 0.0f) {
        std::memset(target, 0, 4);
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const float value = (target[c] * from * (1.0f - w) + backdrop[c] * to * w) / alpha;
        target[c] = static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    }
    target[3] = static_cast<uint8_t>(std::clamp(alpha + 0.5f, 0.0f, 255.0f));
}

// The position that pixels, clip bases and deferred textures share. A text layer adds the offset
// of its text data to that of the layer, so code that read the layer's offset alone would misplace
// it.
Origin LayerOrigin(const Layer& layer) {
    Origin origin{Layer::WholePixels(layer.OffsetX), Layer::WholePixels(layer.OffsetY)};
    if (const auto* text = std::get_if<TextData>(&layer.Data)) {
        origin.X += Layer::WholePixels(text->OffsetX);
        origin.Y += Layer::WholePixels(text->OffsetY);
    }
    return origin;
}

// A mask without bounds counts as none, since its bytes could not be placed on the canvas.
bool HasActiveMask(const Layer& layer) { return !layer.MaskDisabled && layer.Mask && layer.MaskBounds; }

// Writes one value for each of count columns: 255 throughout without an active mask, else the
// mask's bytes inside its bounds and the default value around them, with the densities applied
// last.
void MaskRow(const Layer& layer, int32_t x, int32_t y, int32_t count, uint8_t* out) {
    if (!HasActiveMask(layer)) {
        std::memset(out, 255, static_cast<size_t>(count));
        return;
    }
    const std::vector<uint8_t>& mask = *layer.Mask;
    const LayerMaskBounds& bounds = *layer.MaskBounds;
    const int64_t left = bounds.Left;
    const int64_t rowPixels = static_cast<int64_t>(bounds.Right) - left;
    const int64_t end = static_cast<int64_t>(x) + count;
    // The columns inside the bounds whose byte the mask holds.
    int64_t inFirst = x;
    // If the row misses the bounds or the mask's bytes, this empty range stays, and the second
    // fill below covers the whole span with the default.
    int64_t inEnd = x;
    if (y >= bounds.Top && y < bounds.Bottom && rowPixels > 0) {
        // Both factors are below 2^32, so the product fits.
        const uint64_t rowStart =
            static_cast<uint64_t>(static_cast<int64_t>(y) - bounds.Top) * static_cast<uint64_t>(rowPixels);
        if (rowStart < mask.size()) {
            // A mask shorter than its bounds ends partway. With bounds from column 10 to 20 and 25
            // bytes, the third row starts at byte 20 and holds columns 10 to 14; the rest of it
            // gets the default value.
            const int64_t heldEnd = left + static_cast<int64_t>(mask.size() - rowStart);
            inFirst = std::clamp<int64_t>(left, x, end);
            inEnd = std::clamp<int64_t>(std::min<int64_t>(left + rowPixels, heldEnd), inFirst, end);
            // A span wholly beside the bounds holds none of the mask's bytes
            // (and points at none).
            if (inEnd > inFirst)
                std::memcpy(out + (inFirst - x), mask.data() + rowStart + static_cast<size_t>(inFirst - left),
                            static_cast<size_t>(inEnd - inFirst));
        }
    }
    std::memset(out, layer.MaskDefaultColor, static_cast<size_t>(inFirst - x));
    std::memset(out + (inEnd - x), layer.MaskDefaultColor, static_cast<size_t>(end - inEnd));
    // Density comes after both fills, so it also acts on the default value outside the bounds.
    if (layer.UserMaskDensity && *layer.UserMaskDensity != 255) {
        for (int32_t i = 0; i < count; ++i) out[i] = Layer::ApplyMaskDensity(out[i], layer.UserMaskDensity);
    }
    // A layer's pixels carry its vector mask's density; a group has none, so
    // a mask rendered from its vector mask carries that density itself.
    if (layer.Type == LayerType::Group && layer.MaskFromRenderedData && layer.VectorMaskDensity &&
        *layer.VectorMaskDensity != 255) {
        for (int32_t i = 0; i < count; ++i) out[i] = Layer::ApplyMaskDensity(out[i], layer.VectorMaskDensity);
    }
}

// Takes the backdrop out of the target to get the base's own colour, blends the source onto that,
// and adds back just the change. For an opaque target of 150 over an opaque 100 and a base of 0.5,
// the base's colour is (150 - 50) / 0.5 = 200; if blending makes it 100, the target becomes 150 +
// 0.5 * (100 - 200) = 100. The target's alpha is never written.
void BlendAtopShare(uint8_t* target, const uint8_t* backdrop, float base, const uint8_t* source, BlendMode mode,
                    float weight, IRandomByteSource* random) {
    if (base <= 0.0f || source[3] == 0 || weight <= 0.0f || target[3] == 0) return;
    const float covered = ByteToUnit(target[3]);
    const float beneath = ByteToUnit(backdrop[3]) * (1.0f - base);
    // The share's alpha; rounding of the stored pixels can leave less than
    // the base's own.
    const float share = std::min(base, covered - beneath);
    // Where the backdrop accounts for all the coverage the base has no colour to work on, and the
    // division below needs a share above 0.
    if (share <= 0.0f) return;
    std::array<uint8_t, 4> colour{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c) {
        const float value = (target[c] * covered - backdrop[c] * beneath) / share;
        colour[static_cast<size_t>(c)] = static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    }
    std::array<uint8_t, 4> blended{};
    BlendOps::BlendPixelsInto(colour, std::span<const uint8_t>(source, 4), mode, random, weight, blended);
    for (size_t c = 0; c < 3; ++c) {
        const float value = target[c] + share * (static_cast<float>(blended[c]) - colour[c]) / covered;
        target[c] = static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    }
}

// Rounds the product to the nearest value: 150 and 100 give 59, where plain division would give
// 58. A factor of 255 returns the other value unchanged, so an opaque base does not alter what it
// clips.
uint8_t ClipAlpha(uint8_t alpha, uint8_t baseAlpha) {
    return static_cast<uint8_t>((static_cast<uint32_t>(alpha) * baseAlpha + 127) / 255);
}

namespace {

// Clip base alphas cut by the base's mask, where it has one.
void CutByMask(const Layer& base, int32_t x, int32_t y, int32_t count, uint8_t* out) {
    if (!HasActiveMask(base)) return;
    thread_local std::vector<uint8_t> mask;
    if (mask.size() < static_cast<size_t>(count)) mask.resize(static_cast<size_t>(count));
    MaskRow(base, x, y, count, mask.data());
    for (int32_t i = 0; i < count; ++i) out[i] = ClipAlpha(out[i], mask[i]);
}

}  // namespace

// Zeroes the row first, so columns beside the layer, rows outside it and pixels its buffer does
// not hold count as no base, and whatever is clipped to it vanishes there.
void ClipBaseAlphaRow(const Layer& base, int32_t x, int32_t y, int32_t count, uint8_t* out) {
    std::memset(out, 0, static_cast<size_t>(count));
    const Origin origin = LayerOrigin(base);
    const int64_t ly = y - origin.Y;
    if (ly < 0 || ly >= base.Height) return;
    const int64_t first = std::max<int64_t>(x - origin.X, 0);
    // The pixels left in the buffer from this row's start; zero or less makes the range empty.
    const int64_t held = static_cast<int64_t>(base.Pixels.size() / 4) - ly * base.Width;
    const int64_t end = std::min<int64_t>({static_cast<int64_t>(x) + count - origin.X, base.Width, held});
    if (first >= end) return;
    const uint8_t* row = base.Pixels.data() + static_cast<size_t>(ly * base.Width) * 4;
    // The local column becomes an index into the span: with the base at 40 and x at 30, local
    // column 0 goes to out[10].
    for (int64_t lx = first; lx < end; ++lx) out[lx + origin.X - x] = row[lx * 4 + 3];
    // The returns above may skip this step, because a mask cannot change alphas that are all 0.
    CutByMask(base, x, y, count, out);
}

// Reads the surface without a range check, so it must cover row y from x on for count pixels. The
// alpha comes from the composited content, and the base supplies only its mask.
void ClipSurfaceAlphaRow(const Layer& base, const PlanSurface& surface, int32_t x, int32_t y, int32_t count,
                         uint8_t* out) {
    const uint8_t* row = surface.At(x, y);
    for (int32_t i = 0; i < count; ++i) out[i] = row[i * 4 + 3];
    CutByMask(base, x, y, count, out);
}

}  // namespace CompositeRows

}  // namespace zamo

/*
 * Turns a layer's styles and effects into the effect image that compositing draws, and keeps that
 * image in the layer's cache slot. Styles are converted and gathered with the enabled effects,
 * ClassifyLayerEffects picks a drawing path, and EffectImage (one layer, on demand) or
 * PrecomputeLayerEffects (a range, ahead of time) supplies the pixels. Both first look for a
 * matching record, then try to redraw just what an edit reaches in a stale one, and render the
 * whole image last. Big images are drawn as tiles that write separate pixels of shared buffers.
 * The effect revision and the slot's generation have to be read before the drawing they describe.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string_view>

#include "composite/CompositeCall.h"
#include "composite/EffectRenderers.h"
#include "composite/RgbaSize.h"
#include "core/Errors.h"
#include "core/LargeBuffer.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/BlendModes.h"
#include "document/Contours.h"
#include "document/RgbaView.h"
#include "document/StyleLabels.h"

namespace zamo::CompositeOps {
namespace {

// An absolute tolerance, the same for an opacity as for an angle: 0.50000 and 0.50005 count as
// equal, 0.5000 and 0.5002 do not.
constexpr float Tolerance = 0.0001f;

// A NaN on either side gives false, and so does the same infinity twice, so such values count as
// different and lead to a separate render at worst.
bool Near(float a, float b) { return std::abs(a - b) <= Tolerance; }

// Two nulls match through the pointer compare, while a null never matches a set source. The sizes
// are compared before the samples because they are cheap and usually settle it.
bool SamePixelSource(const PixelSourcePtr& a, const PixelSourcePtr& b) {
    return a == b || (a && b && a->Width == b->Width && a->Height == b->Height && a->Samples == b->Samples);
}

bool SameContour(const ContourPtr& a, const ContourPtr& b) {
    if (a == b) return true;
    // The name takes part, so two curves with the same points under different names are still told
    // apart.
    if (!a || !b || a->Name != b->Name || a->Points.size() != b->Points.size()) return false;
    for (size_t i = 0; i < a->Points.size(); ++i) {
        // Points are compared pairwise in their stored order, which the equal counts tested above
        // make valid.
        if (!Near(a->Points[i].X, b->Points[i].X) || !Near(a->Points[i].Y, b->Points[i].Y)) return false;
    }
    return true;
}

bool SameGradient(const GradientPtr& a, const GradientPtr& b) {
    if (a == b) return true;
    // Angle, scale and midpoint get the tolerance, while the type, both stop lists and the noise
    // must be equal by their own operator.
    return a && b && a->GradientType == b->GradientType && Near(a->Angle, b->Angle) && Near(a->Scale, b->Scale) &&
           Near(a->Midpoint, b->Midpoint) && a->ColorStops == b->ColorStops &&
           a->TransparencyStops == b->TransparencyStops && a->Noise == b->Noise;
}

// The layer's pixels and one work item's owner hold the same bytes: the
// same buffer, or equal ones (a few samples first, so unequal layers of one
// size are told apart cheaply).
bool SameLayerPixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    const size_t n = a.size();
    // For 1000 bytes the probes are bytes 0, 250, 500 and 999. A difference there settles the
    // matter, but equal probes prove nothing, so the full compare still follows. Below 64 bytes
    // the full compare costs next to nothing.
    if (n > 63 && (a[0] != b[0] || a[n / 4] != b[n / 4] || a[n / 2] != b[n / 2] || a[n - 1] != b[n - 1])) {
        return false;
    }
    return a == b;
}

// The expanded canvas of a layer's effect image, and the canvas in the
// layer's pixels when an effect is placed on it.
struct ExpandedSize {
    EffectPadding Padding;
    // Width and Height are the layer's sides plus the padding on both ends, not the sides of the
    // document's canvas.
    int32_t Width = 0;
    int32_t Height = 0;
    // In layer pixels, so X0 and Y0 are negative when the layer starts inside the canvas. It stays
    // unset when no effect depends on the canvas; when set, Matches compares it, so a change of
    // the layer's origin makes the cached image stale.
    std::optional<PixelRect> Canvas;
};

// The layer's fill as its effects take it.
LayerFill FillOf(const Layer& layer, const ExpandedSize& size) {
    // The stroke share in here is a view of memory the layer holds, so the fill must not be kept
    // longer than the layer leaves that memory alone.
    LayerFill fill{layer.FillOpacity, layer.BlendInteriorAsGroup, CompositeOps::ShapeStrokeOf(layer)};
    fill.Canvas = size.Canvas;
    if (layer.Type == LayerType::Text) fill.EdgeGamma = layer.TextEdgeGamma;
    fill.Frame = layer.CurrentEffectFrame();
    return fill;
}

// Whether an effect runs across the canvas: a gradient overlay or stroke not
// aligned with the layer.
bool PlacedOnCanvas(const LayerEffect& effect) {
    if (effect.AlignWithLayer()) return false;
    // A stroke counts just when its fill is a gradient; with another fill it answers false even if
    // it is not aligned, and so does not tie the image to the layer's place.
    return effect.Kind() == "GradientOverlay" ||
           (effect.Kind() == "Stroke" && effect.FillType() == StrokeFillType::Gradient);
}

// How far a canvas of width x height reaches past the layer on each side.
EffectPadding CanvasRoom(const Layer& layer, int32_t width, int32_t height) {
    // On a canvas 1000 wide, a layer 300 wide at X 200 has 200 on the left and 500 on the right.
    // At X -50 it has 0 on the left, since negative room is clamped, and 750 on the right. The
    // sums are made in 64 bits so that extreme origins cannot wrap before the clamp.
    const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
    const auto room = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    return {room(origin.X), room(origin.Y), room(int64_t{width} - origin.X - int64_t{layer.Width}),
            room(int64_t{height} - origin.Y - int64_t{layer.Height})};
}

ExpandedSize MeasureExpanded(const IEffectRenderer& renderer, const Layer& layer, const EffectList& effects,
                             int32_t canvasWidth, int32_t canvasHeight) {
    ExpandedSize size;
    // The renderer gets the room to the canvas edges along with the effects, so the padding can
    // depend on where the layer lies and has to be measured again for each call.
    size.Padding = renderer.CalculateEffectPaddingWithin(effects, CanvasRoom(layer, canvasWidth, canvasHeight));
    size.Width = CheckedPaddedSide(size.Padding.Left, layer.Width, size.Padding.Right);
    size.Height = CheckedPaddedSide(size.Padding.Top, layer.Height, size.Padding.Bottom);
    // The byte count is dropped: the call stands here for its size check, ahead of the cache
    // lookup and of any buffer of this size.
    CheckedRgbaBytes(size.Width, size.Height);
    // The list tested is the collected one, so effects converted from styles count as well as the
    // layer's own.
    if (std::any_of(effects.begin(), effects.end(), [](const auto& e) { return e && PlacedOnCanvas(*e); })) {
        const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
        auto side = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        // The canvas is shifted by the layer's origin: for a layer at (200, 50) on a 1000 x 800
        // canvas this gives -200, -50, 800, 750. Values past the 32-bit range are clamped to it.
        size.Canvas = PixelRect{side(-int64_t{origin.X}), side(-int64_t{origin.Y}),
                                side(int64_t{canvasWidth} - origin.X), side(int64_t{canvasHeight} - origin.Y)};
    }
    return size;
}

// Whether a record was drawn for this size, paddings and defer flag, and no
// effect changed since.
bool Matches(const LayerEffectCache& cache, const Layer& layer, const ExpandedSize& size, bool defer) {
    // These are the values EmptyImage writes into a record. Anything else that comes to shape the
    // picture has to be added in both places, or an outdated image would be taken as current.
    if (cache.ExpandedWidth != size.Width || cache.ExpandedHeight != size.Height ||
        cache.PadLeft != size.Padding.Left || cache.PadTop != size.Padding.Top ||
        cache.PadRight != size.Padding.Right || cache.PadBottom != size.Padding.Bottom ||
        cache.DeferBevelTexture != defer || cache.Canvas != size.Canvas) {
        return false;
    }
    // An effect at exactly the record's revision still matches, as the record was drawn with it.
    // Enabled is not asked, so a change to a disabled effect retires the record too.
    return std::none_of(layer.Effects.begin(), layer.Effects.end(),
                        [&](const auto& effect) { return effect && effect->Revision() > cache.EffectRevision; });
}

// The layer's effect cache when it still matches: not dirty, and Matches.
std::shared_ptr<const LayerEffectCache> ValidCache(const Layer& layer, const ExpandedSize& size, bool defer) {
    // Loaded once into a local, so the record tested is the one returned even if the slot is
    // refilled meanwhile. The pointer also keeps the record alive, and makes RedrawStale copy it
    // instead of drawing over it.
    std::shared_ptr<const LayerEffectCache> cache = layer.EffectCache.Load();
    return cache && Matches(*cache, layer, size, defer) ? cache : nullptr;
}

// Tiles of the expanded image for effects that reach a bounded distance:
// each tile is drawn from the layer within that distance of it, so a tile
// depends on nothing else and tiles draw on all cores. The effects give any
// region the bytes a whole render gives it, so an edit redraws just the
// region it reaches, in one piece. Each tile is drawn with a surround of the
// reach, which small tiles would draw many times over; at 512 four effects'
// surround costs about as much as the tile, and a 4096 x 4096 layer still
// gives every core a few tiles.
constexpr int32_t EffectTile = 512;
// An image no larger than this on either side is drawn whole.
constexpr int32_t LeastTiledSide = 256;
// The largest region an edit's reach is redrawn in as one piece.
constexpr int64_t OneRegionArea = int64_t{1024} * 1024;

// Works in expanded pixels, with 0, 0 at the top left of the padding. It holds references, so the
// renderer, layer, effect list and size must outlive it. Drawing writes into buffers that must
// already have the full image size, and several threads may draw into one image because their
// tiles do not overlap.
struct EffectTiles {
    const IEffectRenderer& Renderer;
    const Layer& Source;
    const EffectList& Effects;
    const ExpandedSize& Size;
    bool Defer = false;
    // The distance in pixels beyond which a layer pixel no longer changes the effects' result.
    // Draw widens its source by this much, so a value too small would show as seams between tiles.
    int32_t Reach = 0;
    // The image's buffers the effects fill: the layer's own image, and
    // Behind of the surfaces behind it from FirstBehind on.
    bool OwnImage = true;
    // When the effects are one part of a split, this is the number of surfaces the parts before it
    // fill.
    size_t FirstBehind = 0;
    // SIZE_MAX stands for all surfaces from FirstBehind to the end.
    size_t Behind = SIZE_MAX;

    int32_t Columns() const { return (Size.Width + EffectTile - 1) / EffectTile; }
    int32_t Rows() const { return (Size.Height + EffectTile - 1) / EffectTile; }
    // The last column and row are cut at the image's edge: in an image 1200 wide, column 2 covers
    // 1024 to 1200.
    PixelRect Tile(int32_t column, int32_t row) const {
        return PixelRect{column * EffectTile, row * EffectTile, (column + 1) * EffectTile, (row + 1) * EffectTile}
            .ClampTo(Size.Width, Size.Height);
    }

    // The surfaces the effects put behind the layer, without pixels: the
    // renderer's list for a single clear pixel.
    std::vector<BehindStyleSurface> BehindKinds() const {
        std::vector<BehindStyleSurface> behind;
        // One transparent RGBA pixel with no padding makes this render nearly free, and its
        // returned picture is ignored. What counts is the list it leaves in behind: how many
        // surfaces, in what order, with what blend mode and opacity.
        const std::vector<uint8_t> clear(4, 0);
        Renderer.ApplyLayerEffectsExpanded(clear, 1, 1, Effects, {}, FillOf(Source, Size), std::nullopt, Defer,
                                           &behind);
        // The surfaces come back with empty buffers, so the caller has to allocate full-size ones
        // before anything is drawn into them.
        for (BehindStyleSurface& surface : behind) surface.Pixels.clear();
        return behind;
    }

    // Draws one region (a tile, or what an edit reaches) into the image's
    // buffers from the layer around it.
    void Draw(const PixelRect& tile, LayerEffectCache& image) const {
        // With a reach of 40, a tile from 512 to 1024 is drawn from a crop of 472 to 1064, cut at
        // the image's edges. The surround is needed for correct pixels near the tile's rim and is
        // thrown away afterwards.
        const PixelRect crop = PixelRect{tile.X0 - Reach, tile.Y0 - Reach, tile.X1 + Reach, tile.Y1 + Reach}.ClampTo(
            Size.Width, Size.Height);
        const PixelRect layerRect{Size.Padding.Left, Size.Padding.Top,
                                  Size.Padding.Left + static_cast<int32_t>(Source.Width),
                                  Size.Padding.Top + static_cast<int32_t>(Source.Height)};
        // The part of the layer proper in the crop. What remains of the crop is padding, which has
        // no source pixels to copy.
        const PixelRect inside = layerRect.Intersect(crop);
        if (inside.IsEmpty() || !Covers(inside)) {
            // No layer pixel within reach, or none but clear ones: the
            // effects, which follow the layer's alpha, draw nothing here.
            if (OwnImage) Put({}, crop, tile, image.Pixels);
            // Zeros have to be written, not skipped, because in a redraw these buffers still hold
            // the earlier picture. The bound subtracts FirstBehind instead of adding Behind to it,
            // as that sum would wrap when Behind is SIZE_MAX.
            for (size_t i = FirstBehind; i < image.BehindSurfaces.size() && i - FirstBehind < Behind; ++i)
                Put({}, crop, tile, image.BehindSurfaces[i].Pixels);
            return;
        }
        const auto w = static_cast<int32_t>(inside.Width()), h = static_cast<int32_t>(inside.Height());
        const std::span<const uint8_t> sourceShape = Source.CurrentEffectShape();
        LayerFill fill = FillOf(Source, Size);
        // Taken before the fill is pointed at the cropped copy below, since this is the source
        // that copy is made from.
        const std::span<const uint8_t> sourceStroke = fill.Stroke.Share;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // A layer without a shape leaves this empty, and the emptiness is what picks the unshaped
        // renderer call further down.
        std::vector<uint8_t> shape(sourceShape.empty() ? 0 : static_cast<size_t>(w) * static_cast<size_t>(h));
        std::vector<uint8_t> stroke(sourceStroke.empty() ? 0 : static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int32_t y = 0; y < h; ++y) {
            // Subtracting the padding turns expanded coordinates into layer ones: with 10 pixels
            // of padding on the left, expanded column 10 is layer column 0. The index counts
            // pixels, so it fits the one-byte shape and share as it is and takes a factor of 4 for
            // RGBA.
            const size_t at = static_cast<size_t>(inside.Y0 - Size.Padding.Top + y) * Source.Width +
                              static_cast<size_t>(inside.X0 - Size.Padding.Left);
            std::copy_n(Source.Pixels.data() + at * 4, static_cast<size_t>(w) * 4,
                        pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4);
            if (!shape.empty())
                std::copy_n(sourceShape.data() + at, w, shape.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
            if (!stroke.empty())
                std::copy_n(sourceStroke.data() + at, w,
                            stroke.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
        }
        // The share must have the same w x h layout as the cropped pixels; the layer's own span
        // has the stride of the whole layer. The fill now views the local vector, which lives
        // until the renderer calls are done.
        fill.Stroke.Share = stroke;
        // Whatever the crop has around the copied layer part becomes padding, so w plus left and
        // right is again the crop's width. A side is 0 where the crop ends inside the layer.
        const EffectPadding padding{inside.X0 - crop.X0, inside.Y0 - crop.Y0, crop.X1 - inside.X1, crop.Y1 - inside.Y1};
        std::vector<BehindStyleSurface> behind;
        // The tile in the crop's coordinates: a tile from 512 to 1024 in a crop that starts at 472
        // is 40 to 552. It tells the renderer which pixels have to be right, as the surround is
        // not kept.
        const PixelRect wanted{tile.X0 - crop.X0, tile.Y0 - crop.Y0, tile.X1 - crop.X0, tile.Y1 - crop.Y0};
        std::vector<uint8_t> drawn;
        // A part that fills surfaces behind the layer alone skips the layer's own image
        // altogether. Otherwise one call gives both the image and the surfaces, through the shaped
        // entry point when the layer has a shape.
        if (!OwnImage)
            behind = Renderer.BehindSurfacesWithin(pixels, shape, w, h, Effects, padding, fill, Defer, wanted);
        else if (shape.empty())
            drawn =
                Renderer.ApplyLayerEffectsExpandedWithin(pixels, w, h, Effects, padding, fill, Defer, &behind, wanted);
        else
            drawn = Renderer.ApplyShapedLayerEffectsExpanded(pixels, shape, w, h, Effects, padding, fill, std::nullopt,
                                                             Defer, &behind, wanted);
        // Pictures come back in the size of the crop, so Put picks the tile's pixels out of them.
        if (OwnImage) Put(drawn, crop, tile, image.Pixels);
        // Surface i of this part belongs in slot FirstBehind + i of the image. The limits keep a
        // part from writing into another part's surfaces or past either list.
        for (size_t i = 0; FirstBehind + i < image.BehindSurfaces.size() && i < behind.size() && i < Behind; ++i)
            Put(behind[i].Pixels, crop, tile, image.BehindSurfaces[FirstBehind + i].Pixels);
        // The buffers go back to the renderer for reuse. This has to come after the copies above,
        // since the move gives them up.
        Renderer.Recycle(std::move(drawn));
        for (BehindStyleSurface& surface : behind) Renderer.Recycle(std::move(surface.Pixels));
        Renderer.Recycle(std::move(pixels));
    }

    // Whether a layer pixel of the area (expanded pixels) is not clear.
    bool Covers(const PixelRect& area) const {
        // When the layer has a shape, the shape alone decides and the pixels' alpha is not looked
        // at.
        if (const std::span<const uint8_t> shape = Source.CurrentEffectShape(); !shape.empty()) {
            for (int32_t y = area.Y0; y < area.Y1; ++y) {
                const size_t at = static_cast<size_t>(y - Size.Padding.Top) * Source.Width +
                                  static_cast<size_t>(area.X0 - Size.Padding.Left);
                // One byte a pixel, so the row is a plain run of Width bytes. The first non-zero
                // byte ends the search.
                if (std::any_of(shape.begin() + static_cast<std::ptrdiff_t>(at),
                                shape.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(area.Width())),
                                [](uint8_t a) { return a != 0; }))
                    return true;
            }
            return false;
        }
        for (int32_t y = area.Y0; y < area.Y1; ++y) {
            const uint8_t* px = Source.Pixels.data() + (static_cast<size_t>(y - Size.Padding.Top) * Source.Width +
                                                        static_cast<size_t>(area.X0 - Size.Padding.Left)) *
                                                           4;
            // Only the alpha byte counts, so colour left under fully transparent pixels does not
            // make the area covered.
            for (int64_t x = area.X0; x < area.X1; ++x, px += 4)
                if (px[3] != 0) return true;
        }
        return false;
    }

    // The tile's part of a crop's picture (none: clear) into an image buffer.
    void Put(std::span<const uint8_t> drawn, const PixelRect& crop, const PixelRect& tile,
             std::vector<uint8_t>& target) const {
        // The tile must lie inside both the target image and the crop, as rows are copied without
        // further bounds checks.
        const size_t bytes = static_cast<size_t>(tile.Width()) * 4;
        for (int32_t y = tile.Y0; y < tile.Y1; ++y) {
            uint8_t* out =
                target.data() +
                (static_cast<size_t>(y) * static_cast<size_t>(Size.Width) + static_cast<size_t>(tile.X0)) * 4;
            if (drawn.empty()) {
                std::fill_n(out, bytes, uint8_t{0});
                continue;
            }
            // For a crop that starts at 472 and a tile at 512, each row begins 40 pixels in, which
            // is 160 bytes. Rows of the picture are crop.Width() long, while rows of the target
            // are Size.Width long.
            const size_t from = (static_cast<size_t>(y - crop.Y0) * static_cast<size_t>(crop.Width()) +
                                 static_cast<size_t>(tile.X0 - crop.X0)) *
                                4;
            std::copy_n(drawn.data() + from, bytes, out);
        }
    }

    // Draws the tiles that meet the area (expanded pixels) on all cores.
    void DrawMeeting(const PixelRect& area, LayerEffectCache& image) const {
        const PixelRect a = area.ClampTo(Size.Width, Size.Height);
        // Leaves before the X1 - 1 and Y1 - 1 below, which assume at least one pixel.
        if (a.IsEmpty()) return;
        // An area from 500 to 1100 meets columns 0 to 2, so c0 is 0 and c1 is 3. Taking 1 off
        // first keeps an area that ends exactly at 1024 from pulling in column 2.
        const int32_t c0 = a.X0 / EffectTile, c1 = (a.X1 - 1) / EffectTile + 1;
        const int32_t r0 = a.Y0 / EffectTile, r1 = (a.Y1 - 1) / EffectTile + 1;
        const int64_t columns = c1 - c0;
        // Tiles are numbered row by row, so i % columns is the column and i / columns the row. A
        // tile is redrawn in full even if the area only touches it, and no lock is needed because
        // no two tiles share a pixel.
        ParallelFor(0, columns * (r1 - r0), [&](int64_t first, int64_t end) {
            for (int64_t i = first; i < end; ++i)
                Draw(Tile(c0 + static_cast<int32_t>(i % columns), r0 + static_cast<int32_t>(i / columns)), image);
        });
    }
};

// Fills in what Matches later compares and leaves the pixels empty for the caller.
LayerEffectCache EmptyImage(const ExpandedSize& size, bool defer, uint64_t revision) {
    LayerEffectCache image;
    image.ExpandedWidth = size.Width;
    image.ExpandedHeight = size.Height;
    image.PadLeft = size.Padding.Left;
    image.PadTop = size.Padding.Top;
    image.PadRight = size.Padding.Right;
    image.PadBottom = size.Padding.Bottom;
    image.DeferBevelTexture = defer;
    image.Canvas = size.Canvas;
    image.EffectRevision = revision;
    return image;
}

// The reach that makes a tiled render worth it for an image of this size.
std::optional<int32_t> TiledReach(const IEffectRenderer& renderer, const Layer& layer, const EffectList& effects,
                                  const ExpandedSize& size) {
    // Both sides have to be small for this: an image of 300 x 100 still goes on to be tiled if its
    // effects allow it.
    if (size.Width <= LeastTiledSide && size.Height <= LeastTiledSide) return std::nullopt;
    // A short buffer is reported by the whole render.
    if (layer.Pixels.size() < static_cast<uint64_t>(layer.Width) * layer.Height * 4) return std::nullopt;
    // Empty when the renderer gives no bounded reach for these effects; the image then has to be
    // drawn whole.
    return renderer.RegionReach(effects);
}

LayerEffectCache RenderExpanded(const IEffectRenderer& renderer, const Layer& layer, const EffectList& effects,
                                const ExpandedSize& size, bool defer, std::optional<std::span<const uint8_t>> interior,
                                uint64_t revision) {
    LayerEffectCache image = EmptyImage(size, defer, revision);
    // A given interior, such as one lit by impasto, rules out tiles because Draw takes its source
    // from the layer's pixels and has no way to pass an interior on.
    if (const std::optional<int32_t> reach = interior ? std::nullopt : TiledReach(renderer, layer, effects, size)) {
        const EffectTiles tiles{renderer, layer, effects, size, defer, *reach};
        const size_t bytes = CheckedRgbaBytes(size.Width, size.Height);
        // Every tile writes all its pixels; large buffers come faulted in.
        image.Pixels = NewLargeBuffer(bytes);
        // The list of surfaces is fixed before the threads start. Draw writes into the entries and
        // never adds any, so the vector does not move under another thread.
        image.BehindSurfaces = tiles.BehindKinds();
        for (BehindStyleSurface& surface : image.BehindSurfaces) surface.Pixels = NewLargeBuffer(bytes);
        tiles.DrawMeeting({0, 0, size.Width, size.Height}, image);
        return image;
    }
    // The shape goes along with the pixels here. The tile count is not a concern on this path: the
    // renderer gets the whole layer and no wanted region.
    if (const std::span<const uint8_t> shape = layer.CurrentEffectShape(); !shape.empty()) {
        image.Pixels = renderer.ApplyShapedLayerEffectsExpanded(
            layer.Pixels, shape, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height), effects,
            size.Padding, FillOf(layer, size), interior, defer, &image.BehindSurfaces, std::nullopt);
        return image;
    }
    image.Pixels = renderer.ApplyLayerEffectsExpanded(layer.Pixels, static_cast<int32_t>(layer.Width),
                                                      static_cast<int32_t>(layer.Height), effects, size.Padding,
                                                      FillOf(layer, size), interior, defer, &image.BehindSurfaces);
    return image;
}

// Effects that an edit redraws apart from the others, over the edit grown by
// their own reach, into the buffers of the effect image they alone fill.
struct EffectPart {
    EffectList Effects;
    int32_t Reach = 0;
    bool OwnImage = true;
    // The surfaces filled by the parts before this one: with a shadow, a glow and other effects
    // the parts start at 0, 1 and 2; with a glow alone before the rest, at 0 and 1.
    size_t FirstBehind = 0;
    size_t Behind = SIZE_MAX;
};

// The pointer is borrowed from the list and is good only while the list holds the effect. Null
// entries are skipped, and null comes back when nothing fits.
const LayerEffect* FirstEnabledOf(const EffectList& effects, std::string_view kind) {
    for (const auto& effect : effects)
        if (effect && effect->Enabled() && effect->Kind() == kind) return effect.get();
    return nullptr;
}

bool SameKinds(const std::vector<BehindStyleSurface>& a, const std::vector<BehindStyleSurface>& b) {
    // With both ends given, lists of different length compare unequal instead of reading past the
    // shorter one. Opacities must be exactly equal, as both lists come from the same renderer and
    // effects.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.BlendMode == y.BlendMode && x.Opacity == y.Opacity;
    });
}

// The parts of the effects an edit redraws: a drop shadow and an outer glow
// each fill a surface behind the layer from the layer's alpha alone, the
// first and second of them, so each is redrawn as far as it reaches, and the
// rest fill the layer's own image and any surfaces after them (a stroke
// that blends with the backdrop). Most effects reach far less than a large
// shadow, and the parts draw side by side. The effects stay one part where a
// shadow the layer knocks out is cut under a stroke, or where the surfaces
// would not come apart in their order.
std::vector<EffectPart> PartsOf(const EffectTiles& whole, size_t behindCount) {
    // The fallback for each check below: one part with all effects and the full reach, which is
    // correct though slower.
    const EffectPart all{whole.Effects, whole.Reach};
    const LayerEffect* shadow = FirstEnabledOf(whole.Effects, "DropShadow");
    const LayerEffect* glow = FirstEnabledOf(whole.Effects, "OuterGlow");
    if (!shadow && !glow) return {all};
    if (shadow && shadow->KnockOut() && FirstEnabledOf(whole.Effects, "Stroke")) return {all};
    // Reach and the buffer choice keep their defaults here because BehindKinds does not use them.
    const auto kindsOf = [&](const EffectList& effects) {
        return EffectTiles{whole.Renderer, whole.Source, effects, whole.Size, whole.Defer}.BehindKinds();
    };
    std::vector<EffectPart> parts;
    std::vector<BehindStyleSurface> kinds;
    // The order shadow, then glow decides which surface each part is given. It is an assumption
    // about the renderer that the comparison with the whole list's kinds confirms below.
    for (const LayerEffect* alone : {shadow, glow}) {
        if (!alone) continue;
        // A part owns its effects, so the shared pointer behind the raw one has to be found again.
        const auto it = std::find_if(whole.Effects.begin(), whole.Effects.end(),
                                     [&](const auto& effect) { return effect.get() == alone; });
        parts.push_back({{*it}, 0, false, kinds.size(), 1});
        const std::vector<BehindStyleSurface> own = kindsOf(parts.back().Effects);
        // An effect that gives no surface, or several, cannot be tied to one slot.
        if (own.size() != 1) return {all};
        kinds.push_back(own.front());
    }
    EffectList rest;
    // Takes out all shadows and glows, even a second or a disabled one. If a second one does draw
    // a surface, the count below comes out one short of the whole list's and the effects stay
    // together.
    for (const auto& effect : whole.Effects)
        if (!effect || (effect->Kind() != "DropShadow" && effect->Kind() != "OuterGlow")) rest.push_back(effect);
    parts.push_back({std::move(rest), 0, true, kinds.size()});
    const std::vector<BehindStyleSurface> restKinds = kindsOf(parts.back().Effects);
    kinds.insert(kinds.end(), restKinds.begin(), restKinds.end());
    // The split has to agree with the surfaces the stale record really holds and, in order and
    // blending, with those the unsplit effects give. Otherwise a part could draw over another
    // one's surface.
    if (kinds.size() != behindCount || !SameKinds(kinds, kindsOf(whole.Effects))) return {all};
    for (EffectPart& part : parts) {
        // This is where the split pays: for a 10 x 10 edit, a shadow reaching 200 redraws 410 x
        // 410 pixels, while a stroke reaching 3 redraws just 16 x 16.
        const std::optional<int32_t> reach = whole.Renderer.RegionReach(part.Effects);
        if (!reach) return {all};
        part.Reach = *reach;
    }
    return parts;
}

// The layer's stale record with the tiles its pixel edits reach redrawn, or
// null when there is none to start from. The record is redrawn in place when
// nothing else holds it, else a copy is.
std::shared_ptr<const LayerEffectCache> RedrawStale(const IEffectRenderer& renderer, Layer& layer,
                                                    const EffectList& effects, const ExpandedSize& size, bool defer,
                                                    uint64_t revision) {
    // An image too small for tiles, or effects without a bounded reach, cannot be patched, so null
    // sends the caller on to a whole render.
    const std::optional<int32_t> reach = TiledReach(renderer, layer, effects, size);
    if (!reach) return nullptr;
    // Tiles drawn from a shape or a stroke the pixels have since left are
    // redrawn whole.
    if (layer.EffectShape && layer.CurrentEffectShape().empty()) return nullptr;
    if (layer.ShapeStroke && layer.CurrentShapeStrokeShare().empty()) return nullptr;
    // Read before any pixel is, and handed to Store at the end, so the slot learns which state of
    // the layer the drawing began from.
    const uint64_t generation = layer.EffectCache.Generation();
    std::optional<EffectCacheSlot::StaleRecord> stale = layer.EffectCache.TakeStale(generation);
    // A taken record that does not match is simply let go here, and the caller renders the image
    // from scratch.
    if (!stale || !stale->Record || !Matches(*stale->Record, layer, size, defer)) return nullptr;
    std::shared_ptr<LayerEffectCache> image;
    // A count of 1 means this local is the sole holder. Reading the count gives no ordering by
    // itself, so the fence makes the former holders' last reads come before the writes that
    // follow.
    if (stale->Record.use_count() == 1) {
        // Every other holder has let go, and the slot no longer hands it out.
        std::atomic_thread_fence(std::memory_order_acquire);
        // Dropping const is allowed because records are created as non-const objects by
        // make_shared.
        image = std::const_pointer_cast<LayerEffectCache>(std::move(stale->Record));
    } else {
        // Someone may still be reading the record, so its pixels must stay as they are. The copy
        // costs the full image but spares redrawing it.
        image = std::make_shared<LayerEffectCache>(*stale->Record);
    }
    // The caller read this revision before the drawing, so an effect changed meanwhile has a
    // higher one and fails the next Matches.
    image->EffectRevision = revision;
    // In layer pixels, without the padding, which is added to it below.
    const PixelRect& changed = stale->Changed;
    const std::vector<EffectPart> parts =
        PartsOf({renderer, layer, effects, size, defer, *reach}, image->BehindSurfaces.size());
    // The parts fill buffers of their own, side by side.
    ParallelFor(0, static_cast<int64_t>(parts.size()), [&](int64_t first, int64_t end) {
        for (int64_t i = first; i < end; ++i) {
            const EffectPart& part = parts[static_cast<size_t>(i)];
            const EffectTiles tiles{renderer,   layer,         part.Effects,     size,       defer,
                                    part.Reach, part.OwnImage, part.FirstBehind, part.Behind};
            // Moves the edit into expanded pixels and grows it by the reach on each side. With
            // padding 20 and reach 15, left is 5, so an edit of columns 100 to 110 becomes 105 to
            // 145, the same as 120 to 130 grown by 15.
            const int64_t left = int64_t{size.Padding.Left} - part.Reach, top = int64_t{size.Padding.Top} - part.Reach;
            // Clamped to the image, since an edit near the rim can reach past it. The size test
            // that follows goes by area, not by sides: 3000 x 200 is 600,000 pixels and is still
            // drawn in one piece.
            const PixelRect reached =
                PixelRect::Clamped(changed.X0 + left, changed.Y0 + top, changed.X1 + left + 2 * part.Reach,
                                   changed.Y1 + top + 2 * part.Reach, size.Width, size.Height);
            // A small edit's reach is drawn as one region, its surround once;
            // a large one in tiles on all cores.
            if (reached.Width() * reached.Height() <= OneRegionArea)
                tiles.Draw(reached, *image);
            else
                tiles.DrawMeeting(reached, *image);
        }
    });
    // Stored once all parts are finished, because from here on others may load the record and read
    // it without a lock.
    layer.EffectCache.Store(image, generation);
    return image;
}

// One rendering of the precomputation, shared by the layers whose input is
// identical to its owner's.
struct LayerEffectWorkItem {
    // Borrowed from the call's layer list, as are the layers in Sharing; the item does not keep
    // them alive.
    Layer* Owner = nullptr;
    uint64_t Generation = 0;
    EffectList Effects;
    ExpandedSize Size;
    bool Defer = false;
    // Layers that get the owner's image, each with the generation of its own slot, as the slots
    // are stored to separately.
    std::vector<std::pair<Layer*, uint64_t>> Sharing;
    // Empty until the item has been rendered, possibly on another thread.
    std::optional<LayerEffectCache> Result;
};

// Decides whether a layer can take the image of an item already queued. The tests run from cheap
// to costly, with the layer's pixels last, because this is asked for each queued item in turn.
bool IsIdenticalLayerEffectWork(const Layer& layer, const EffectList& effects, bool defer, const ExpandedSize& size,
                                const LayerEffectWorkItem& item) {
    const Layer& owner = *item.Owner;
    // Padding and canvas take part because layers with equal pixels can lie in different places,
    // and then the room around them or the gradient's position differs.
    if (layer.Width != owner.Width || layer.Height != owner.Height || !Near(layer.FillOpacity, owner.FillOpacity) ||
        layer.BlendInteriorAsGroup != owner.BlendInteriorAsGroup || defer != item.Defer ||
        size.Padding != item.Size.Padding || size.Canvas != item.Size.Canvas || effects.size() != item.Effects.size()) {
        return false;
    }
    for (size_t i = 0; i < effects.size(); ++i) {
        if (!AreEffectsEquivalent(*effects[i], *item.Effects[i])) return false;
    }
    // Two layers without a shape match as two empty ranges, and a layer with a shape never matches
    // one without. The stroke shares below work the same way.
    const std::span<const uint8_t> shape = layer.CurrentEffectShape(), ownerShape = owner.CurrentEffectShape();
    const ShapeStroke stroke = ShapeStrokeOf(layer), ownerStroke = ShapeStrokeOf(owner);
    return std::equal(shape.begin(), shape.end(), ownerShape.begin(), ownerShape.end()) &&
           std::equal(stroke.Share.begin(), stroke.Share.end(), ownerStroke.Share.begin(), ownerStroke.Share.end()) &&
           stroke.Color == ownerStroke.Color && SameLayerPixels(layer.Pixels, owner.Pixels);
}

}  // namespace

// Builds a new effect on each call, owned by the caller and not tied to the style afterwards.
// Properties that a style record does not set keep the defaults of LayerEffect.
std::shared_ptr<LayerEffect> StyleToEffect(const LayerStyle& style) {
    auto effect = std::make_shared<LayerEffect>();
    auto mode = [](const std::string& label) { return BlendModes::ModeFromLabel(label); };
    // A label that is not recognised as the softer technique falls to ChiselHard, so there is
    // always a result.
    auto glowTechnique = [](const std::string& label) {
        return StyleLabels::IsSofterTechnique(label) ? Technique::Smooth : Technique::ChiselHard;
    };
    auto common = [&](const auto& record, const char* kind) {
        // The kind is a plain string that this code compares by spelling, for example in
        // PlacedOnCanvas and PartsOf, so a name changed here has to change there too.
        effect->SetKind(kind);
        effect->SetEnabled(record.Enabled);
    };
    // The blend mode, colour and opacity that most records carry.
    auto paint = [&](const auto& record) {
        effect->SetBlendMode(mode(record.BlendMode));
        effect->SetColor(record.Color);
        effect->SetOpacity(record.Opacity);
    };
    // The branches are chosen at compile time, so each may use fields that just its own record
    // type has.
    std::visit(
        [&](const auto& record) {
            using T = std::decay_t<decltype(record)>;
            LayerEffect& e = *effect;
            if constexpr (std::is_same_v<T, DropShadowStyle>) {
                common(record, "DropShadow");
                paint(record);
                e.SetAngle(record.Angle);
                e.SetDistance(record.Distance);
                e.SetSpread(record.Spread);
                e.SetSize(record.Size);
                e.SetNoise(record.Noise);
                e.SetContour(record.Contour);
                e.SetAntiAlias(record.AntiAlias);
                e.SetKnockOut(record.KnockOut);
            } else if constexpr (std::is_same_v<T, InnerShadowStyle>) {
                common(record, "InnerShadow");
                paint(record);
                e.SetAngle(record.Angle);
                e.SetDistance(record.Distance);
                e.SetSize(record.Size);
                e.SetNoise(record.Noise);
                e.SetContour(record.Contour);
                e.SetAntiAlias(record.AntiAlias);
                // The record calls this value Spread, but for the inner shadow it is kept as the
                // effect's choke. The inner glow below does the same.
                e.SetChoke(record.Spread);
            } else if constexpr (std::is_same_v<T, OuterGlowStyle> || std::is_same_v<T, InnerGlowStyle>) {
                common(record, std::is_same_v<T, OuterGlowStyle> ? "OuterGlow" : "InnerGlow");
                paint(record);
                e.SetSize(record.Size);
                e.SetRange(record.Range);
                e.SetNoise(record.Noise);
                e.SetJitter(record.Jitter);
                e.SetContour(record.Contour);
                e.SetGradient(record.Gradient);
                e.SetInvert(record.Reverse);
                e.SetAntiAlias(record.AntiAlias);
                e.SetTechnique(glowTechnique(record.Technique));
                if constexpr (std::is_same_v<T, OuterGlowStyle>) {
                    e.SetSpread(record.Spread);
                } else {
                    e.SetChoke(record.Spread);
                    // 1 stands for a glow from the centre, and any other label gives 0.
                    e.SetSource(StyleLabels::IsCenterSource(record.Source) ? 1 : 0);
                }
            } else if constexpr (std::is_same_v<T, BevelEmbossStyle>) {
                common(record, "BevelEmboss");
                e.SetStyle(StyleLabels::BevelStyleFromLabel(record.Style));
                e.SetTechnique(StyleLabels::TechniqueFromLabel(record.Technique));
                e.SetDirection(StyleLabels::DirectionFromLabel(record.Direction));
                e.SetDepth(record.Depth);
                e.SetSize(record.Size);
                e.SetSoften(record.Soften);
                e.SetAngle(record.Angle);
                e.SetAltitude(record.Altitude);
                e.SetHighlightBlend(mode(record.HighlightBlendMode));
                e.SetHighlightColor(record.HighlightColor);
                e.SetHighlightOpacity(record.HighlightOpacity);
                e.SetShadowBlend(mode(record.ShadowBlendMode));
                e.SetShadowColor(record.ShadowColor);
                e.SetShadowOpacity(record.ShadowOpacity);
                // A curve stored in the record wins; the contour label is used only when there is
                // none.
                e.SetGlossContour(record.ContourCurve ? record.ContourCurve : Contours::LinearContour(record.Contour));
                e.SetAntiAliasGloss(record.AntiAliasGloss);
                e.SetUseShape(record.UseShape);
                // This is the contour of the bevel's shape. The gloss curve has a property of its
                // own, set above, so the two must not be swapped.
                e.SetContour(record.ShapeContour);
                e.SetUseTexture(record.UseTexture);
                e.SetTextureInvert(record.TextureInvert);
                e.SetTextureAlign(record.TextureAlign);
                e.SetTextureScale(record.TextureScale);
                e.SetTextureDepth(record.TextureDepth);
                e.SetTexturePatternId(record.TexturePatternId);
                e.SetTexturePatternName(record.TexturePatternName);
                e.SetOffsetHorizontal(record.TexturePhase.X);
                e.SetOffsetVertical(record.TexturePhase.Y);
            } else if constexpr (std::is_same_v<T, SatinStyle>) {
                common(record, "Satin");
                paint(record);
                e.SetAngle(record.Angle);
                e.SetDistance(record.Distance);
                e.SetSize(record.Size);
                e.SetInvert(record.Invert);
                e.SetContour(record.Contour);
                e.SetAntiAlias(record.AntiAlias);
            } else if constexpr (std::is_same_v<T, ColorOverlayStyle>) {
                common(record, "ColorOverlay");
                paint(record);
            } else if constexpr (std::is_same_v<T, GradientOverlayStyle>) {
                common(record, "GradientOverlay");
                // The shared paint step is left out because a gradient overlay takes its colours
                // from the gradient and not from a single colour.
                e.SetBlendMode(mode(record.BlendMode));
                e.SetOpacity(record.Opacity);
                e.SetAngle(record.Angle);
                e.SetScale(record.Scale);
                e.SetDither(record.Dither);
                e.SetAlignWithLayer(record.AlignWithLayer);
                e.SetOffsetHorizontal(record.OffsetHorizontal);
                e.SetOffsetVertical(record.OffsetVertical);
                e.SetInvert(record.Reverse);
                GradientDef gradient;
                if (record.Gradient) {
                    // A copy, because the type may be filled in below and the style's own gradient
                    // has to stay as it is.
                    gradient = *record.Gradient;
                    // Type 0 in the gradient gives way to the overlay's own type: 0 with a record
                    // type of 2 becomes 2, while a gradient of type 1 stays 1.
                    if (gradient.GradientType == 0) gradient.GradientType = record.GradientType;
                } else {
                    gradient = GradientDef::BlackToWhite(record.GradientType);
                }
                e.SetGradient(std::make_shared<const GradientDef>(std::move(gradient)));
            } else if constexpr (std::is_same_v<T, PatternOverlayStyle>) {
                common(record, "PatternOverlay");
                e.SetBlendMode(mode(record.BlendMode));
                e.SetOpacity(record.Opacity);
                e.SetScale(record.Scale);
                e.SetPatternName(record.PatternName);
                e.SetAngle(record.Angle);
                e.SetPatternId(record.EffectivePatternId());
                e.SetOffsetHorizontal(record.Phase.X);
                e.SetOffsetVertical(record.Phase.Y);
            } else {
                // Makes the build fail when a new style type is added to the variant without a
                // branch here, instead of treating it as a stroke.
                static_assert(std::is_same_v<T, StrokeStyle>);
                common(record, "Stroke");
                paint(record);
                e.SetSize(record.Size);
                e.SetGradient(record.Gradient);
                e.SetPatternName(record.PatternName);
                e.SetScale(record.Scale);
                e.SetAngle(record.Angle);
                e.SetInvert(record.Reverse);
                e.SetOffsetHorizontal(record.OffsetHorizontal);
                e.SetOffsetVertical(record.OffsetVertical);
                // The record stores the opposite flag, so it is turned round. PlacedOnCanvas reads
                // the result to decide whether a gradient stroke follows the canvas.
                e.SetAlignWithLayer(!record.Unaligned);
                e.SetPosition(StyleLabels::StrokePositionFromLabel(record.Position));
                e.SetFillType(StyleLabels::StrokeFillTypeFromLabel(record.FillType));
            }
        },
        style);
    return effect;
}

// The first layer in list order that has the angle decides for all of them; 120 degrees is used
// when none has it.
float ResolveGlobalLightAngle(const LayerList& layers) {
    for (const auto& layer : layers) {
        if (layer && layer->HasGlobalLightAngle) return layer->GlobalLightAngle;
    }
    return 120.0f;
}

// Replaces entries of the list by clones and does not change the effects themselves, which the
// layer still shares. Entries must not be null, which holds for the list CollectLayerEffects
// builds.
void ApplyGlobalLight(EffectList& effects, float angle) {
    for (auto& effect : effects) {
        if (effect->UseGlobalLight()) effect = effect->CloneWithAngle(angle);
    }
}

// The layer's own effects come first and the converted styles after them, both in their stored
// order.
EffectList CollectLayerEffects(const Layer& layer, float globalLightAngle, const IEffectRenderer* renderer) {
    EffectList effects;
    for (const auto& effect : layer.Effects) {
        if (effect && effect->Enabled()) effects.push_back(effect);
    }
    for (const LayerStyle& style : layer.Styles) {
        std::shared_ptr<LayerEffect> effect = StyleToEffect(style);
        if (effect->Enabled()) effects.push_back(std::move(effect));
    }
    // Done before the renderer filters the list, so it judges the effects with the angle they will
    // be drawn at.
    ApplyGlobalLight(effects, globalLightAngle);
    // Without a renderer the list is returned unfiltered and may hold effects that turn out to
    // draw nothing on this layer.
    if (renderer)
        effects =
            renderer->ThatDrawOnLayer(effects, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
    return effects;
}

// Compares what the effects are set to, not their revisions, so two layers styled alike can share
// one render. Contours, gradients and pixel sources are compared by content, which lets separate
// copies match. Angles are not wrapped: 0 and 360 count as different.
bool AreEffectsEquivalent(const LayerEffect& a, const LayerEffect& b) {
    if (&a == &b) return true;
    return a.Kind() == b.Kind() && a.Enabled() == b.Enabled() && a.BlendMode() == b.BlendMode() &&
           a.Style() == b.Style() && a.Technique() == b.Technique() && a.Direction() == b.Direction() &&
           a.Position() == b.Position() && a.FillType() == b.FillType() && a.Invert() == b.Invert() &&
           a.Source() == b.Source() && a.HighlightBlend() == b.HighlightBlend() && a.ShadowBlend() == b.ShadowBlend() &&
           a.UseTexture() == b.UseTexture() && a.TextureInvert() == b.TextureInvert() &&
           a.TextureAlign() == b.TextureAlign() && Near(a.Opacity(), b.Opacity()) && Near(a.Size(), b.Size()) &&
           Near(a.Distance(), b.Distance()) && Near(a.Angle(), b.Angle()) && Near(a.Depth(), b.Depth()) &&
           Near(a.Spread(), b.Spread()) && Near(a.Choke(), b.Choke()) && Near(a.Noise(), b.Noise()) &&
           Near(a.Jitter(), b.Jitter()) && Near(a.Range(), b.Range()) && Near(a.Scale(), b.Scale()) &&
           Near(a.OffsetHorizontal(), b.OffsetHorizontal()) && Near(a.OffsetVertical(), b.OffsetVertical()) &&
           Near(a.Soften(), b.Soften()) && Near(a.Altitude(), b.Altitude()) &&
           Near(a.HighlightOpacity(), b.HighlightOpacity()) && Near(a.ShadowOpacity(), b.ShadowOpacity()) &&
           Near(a.TextureScale(), b.TextureScale()) && Near(a.TextureDepth(), b.TextureDepth()) &&
           Near(a.LightX(), b.LightX()) && Near(a.LightY(), b.LightY()) && Near(a.LightZ(), b.LightZ()) &&
           a.Color() == b.Color() && a.HighlightColor() == b.HighlightColor() && a.ShadowColor() == b.ShadowColor() &&
           a.TexturePatternName() == b.TexturePatternName() && a.TexturePatternId() == b.TexturePatternId() &&
           a.PatternName() == b.PatternName() && a.PatternId() == b.PatternId() &&
           SamePixelSource(a.TextureSource(), b.TextureSource()) &&
           SamePixelSource(a.PatternSource(), b.PatternSource()) && SameContour(a.Contour(), b.Contour()) &&
           SameContour(a.GlossContour(), b.GlossContour()) && SameGradient(a.Gradient(), b.Gradient());
}

bool HasEnabledBevelTexture(const Layer& layer) {
    return std::any_of(layer.Effects.begin(), layer.Effects.end(), [](const auto& effect) {
        return effect && effect->Enabled() && effect->Kind() == "BevelEmboss";
    });
}

void ApplyDeferredBaseTexture(std::span<uint8_t> output, int32_t width, int32_t height, int32_t x0, int32_t y0,
                              int32_t x1, int32_t y1, const Layer& layer, const LayerIndex& index, bool isolated,
                              uint64_t isolationGroupId, const CompositeServices& services) {
    // Checked before the range is clamped, so a buffer that does not fit the given size is an
    // error even when nothing would be drawn.
    if (!RgbaView::Tight(output, width, height)) throw ArgumentError("Invalid composite layer range or output buffer.");
    // A range that goes past the canvas is cut to it, and one wholly outside draws nothing.
    const PixelRect region = PixelRect{x0, y0, x1, y1}.ClampTo(width, height);
    if (region.IsEmpty()) return;
    CompositePlan plan(output, width, height, region.X0, region.Y0, region.X1, region.Y1, false, services.Renderer());
    // Adding a step only queues it; the output is touched in Run. The step keeps a pointer to the
    // layer, which must stay valid until then.
    plan.Add(DeferredTextureStep{&layer, GetEffectiveLayerOpacity(layer, index, isolated, isolationGroupId),
                                 CompositePlan::OutputSurface});
    plan.Run();
}

LayerEffects ClassifyLayerEffects(const CompositeCall& call, const Layer& layer) {
    LayerEffects result;
    result.Effects = CollectLayerEffects(layer, call.GlobalLightAngle, call.Renderer.get());
    const bool vector = std::holds_alternative<VectorData>(layer.Data);
    // The emptiness test is needed because all_of is true for an empty list, which would send a
    // layer without effects down the bevel path.
    const bool onlyBevels =
        !result.Effects.empty() && std::all_of(result.Effects.begin(), result.Effects.end(),
                                               [](const auto& effect) { return effect->Kind() == "BevelEmboss"; });
    // Fill opacity has to be exactly 0 here; a tiny fill still takes the expanded path. HasEffects
    // and Impasto keep their defaults on this return.
    if (layer.FillOpacity == 0.0f && !layer.ClippingMask && onlyBevels && !vector) {
        result.Path = EffectPath::BevelTextureOnly;
        return result;
    }
    // A reduced fill counts as an effect by itself, because the fill opacity is applied while the
    // effect image is drawn. A raster layer at 0.5 without effects is therefore expanded, while a
    // vector layer at 0.5 without effects is not, unless it has impasto.
    result.HasEffects = !result.Effects.empty() || (layer.FillOpacity < 1.0f && !vector);
    // A height map of the wrong size turns impasto off, so the lighting never reads past its end.
    // The product is made in 64 bits so that large sides do not wrap.
    result.Impasto = layer.ImpastoDepth > 0.0f && layer.Heightmap &&
                     layer.Heightmap->size() == static_cast<uint64_t>(layer.Width) * layer.Height;
    result.Path = result.HasEffects || result.Impasto ? EffectPath::Expanded : EffectPath::Plain;
    return result;
}

bool HasDeferrableEffects(const Layer& layer) {
    // A stroke drawn as part of the layer's shape counts like an effect, even when the effect list
    // is empty.
    return !layer.CurrentShapeStrokeShare().empty() ||
           std::any_of(layer.Effects.begin(), layer.Effects.end(), [](const auto& effect) {
               if (!effect || !effect->Enabled()) return false;
               const std::string& kind = effect->Kind();
               return kind == "BevelEmboss" || kind == "ColorOverlay" || kind == "GradientOverlay" ||
                      kind == "PatternOverlay";
           });
}

ShapeStroke ShapeStrokeOf(const Layer& layer) {
    const std::span<const uint8_t> share = layer.CurrentShapeStrokeShare();
    if (share.empty()) return {};
    // Relies on a non-empty share implying that ShapeStroke is set, so the pointer is not tested
    // again.
    return {share, layer.ShapeStroke->Color};
}

// False in just one case: the interior blends as a group and the clipped layers do not.
bool EffectsCoverClippedLayers(const Layer& base) { return !base.BlendInteriorAsGroup || base.BlendClippedAsGroup; }

// The answer is part of what Matches compares, so a layer that starts or stops deferring gets its
// image drawn anew. The lookups of plain flags and the index come before the walk over the
// effects.
bool DefersBevelTexture(const Layer& layer, int32_t index, const RangeCall& range) {
    return !layer.ClippingMask && range.LastClipped.contains(index) && HasDeferrableEffects(layer) &&
           EffectsCoverClippedLayers(layer);
}

std::shared_ptr<const LayerEffectCache> EffectImage(const CompositeCall& call, Layer& layer,
                                                    const LayerEffects& effects, bool defer) {
    // The call must have a renderer; it is used without a test.
    const IEffectRenderer& renderer = *call.Renderer;
    if (!effects.Impasto) {
        const ExpandedSize size = MeasureExpanded(renderer, layer, effects.Effects, call.Width, call.Height);
        // Returned as a shared record, so the caller must not write to it.
        if (auto cache = ValidCache(layer, size, defer)) return cache;
        // Read before any drawing: an effect changed while the image is made then has a higher
        // revision, and the next lookup rejects the record.
        const uint64_t revision = LayerEffect::LatestRevision();
        if (auto cache = RedrawStale(renderer, layer, effects.Effects, size, defer, revision)) return cache;
        // Read after the redraw attempt and before the layer's pixels, so Store is given the state
        // that the whole render starts from.
        const uint64_t generation = layer.EffectCache.Generation();
        auto image = std::make_shared<LayerEffectCache>(
            RenderExpanded(renderer, layer, effects.Effects, size, defer, std::nullopt, revision));
        layer.EffectCache.Store(image, generation);
        return image;
    }
    // Impasto is lit anew on every composite.
    const auto width = static_cast<int32_t>(layer.Width);
    const auto height = static_cast<int32_t>(layer.Height);
    CheckedRgbaBytes(layer.Width, layer.Height);
    const std::span<const uint8_t> shape = layer.CurrentEffectShape();
    // Without effects there is no padding to measure, and the empty size is not used for drawing.
    const ExpandedSize size = effects.HasEffects
                                  ? MeasureExpanded(renderer, layer, effects.Effects, call.Width, call.Height)
                                  : ExpandedSize{};
    // A buffer of its own in all three cases, because impasto is lit into it in place and the
    // layer's pixels must not change. The inner effects go in first, so the light falls on them
    // too.
    std::vector<uint8_t> interior =
        !effects.HasEffects ? layer.Pixels.Bytes()
        : shape.empty()     ? renderer.ApplyInternalLayerEffects(layer.Pixels, width, height, effects.Effects, defer,
                                                                 FillOf(layer, size))
                        : renderer.ApplyShapedInternalLayerEffects(layer.Pixels, shape, width, height, effects.Effects,
                                                                   defer, FillOf(layer, size));
    renderer.ApplyLayerImpasto(interior, width, height, *layer.Heightmap, layer.ImpastoDepth, layer.ImpastoAngle,
                               layer.ImpastoAltitude);
    if (effects.HasEffects) {
        // The lit interior is passed on so that the outer effects are drawn around it. The record
        // is returned without being stored in the layer's slot.
        return std::make_shared<LayerEffectCache>(
            RenderExpanded(renderer, layer, effects.Effects, size, defer, interior, LayerEffect::LatestRevision()));
    }
    // With impasto alone the image is just the lit layer: its own size, no surfaces behind it and
    // paddings left at their defaults.
    LayerEffectCache image;
    image.Pixels = std::move(interior);
    image.ExpandedWidth = width;
    image.ExpandedHeight = height;
    return std::make_shared<LayerEffectCache>(std::move(image));
}

// Works in three steps: collect the layers that need an image, render them side by side, then
// store the results. EffectImage can then find the records ready when the layers are drawn.
void PrecomputeLayerEffects(CompositeCall& call, const RangeCall& range) {
    const IEffectRenderer& renderer = *call.Renderer;
    std::vector<LayerEffectWorkItem> items;
    for (int32_t i = range.Start; i < range.End; ++i) {
        Layer& layer = *call.Layers[static_cast<size_t>(i)];
        // Layers that will not show, groups and adjustments are passed over, since an image made
        // for them would not be used.
        if (call.IsExcluded(layer) || !layer.Visible || layer.Type == LayerType::Group || layer.Adjustment ||
            IsAnyAncestorHidden(layer, call.Index, &call.HiddenGroups)) {
            continue;
        }
        LayerEffects effects = ClassifyLayerEffects(call, layer);
        // Impasto images are not kept in the cache, so rendering one here would be wasted work.
        if (effects.Path != EffectPath::Expanded || effects.Impasto) continue;
        if (layer.ClippingMask && !call.ClipBaseDraws(i)) continue;
        const bool defer = DefersBevelTexture(layer, i, range);
        const ExpandedSize size = MeasureExpanded(renderer, layer, effects.Effects, call.Width, call.Height);
        // The redraw spreads over the cores by itself and stores its result, so a layer with a
        // usable stale record never becomes a work item.
        if (ValidCache(layer, size, defer) ||
            RedrawStale(renderer, layer, effects.Effects, size, defer, LayerEffect::LatestRevision())) {
            continue;
        }
        const uint64_t generation = layer.EffectCache.Generation();
        // Looks through the items queued so far, so the first of several identical layers becomes
        // the owner and the later ones join it.
        auto same = std::find_if(items.begin(), items.end(), [&](const LayerEffectWorkItem& item) {
            return IsIdenticalLayerEffectWork(layer, effects.Effects, defer, size, item);
        });
        if (same != items.end()) {
            same->Sharing.emplace_back(&layer, generation);
        } else {
            // The effects are moved out here and not earlier, because the search above still
            // compares them.
            items.push_back(LayerEffectWorkItem{&layer, generation, std::move(effects.Effects), size, defer, {}, {}});
        }
    }
    if (items.empty()) return;

    // Any effect changed from here on has a higher revision than the images.
    const uint64_t revision = LayerEffect::LatestRevision();
    auto render = [&](LayerEffectWorkItem& item) {
        item.Result =
            RenderExpanded(renderer, *item.Owner, item.Effects, item.Size, item.Defer, std::nullopt, revision);
    };
    // A lone image is rendered straight from this thread, which leaves the cores to its own tiles.
    if (items.size() == 1) {
        render(items.front());
    } else {
        // Each pass writes to the Result of its own item, and the list no longer grows, so no lock
        // is needed.
        ParallelFor(0, static_cast<int64_t>(items.size()), [&](int64_t first, int64_t end) {
            for (int64_t i = first; i < end; ++i) render(items[static_cast<size_t>(i)]);
        });
    }
    for (LayerEffectWorkItem& item : items) {
        // Owner and sharing layers get the same record, not copies. RedrawStale later sees more
        // than one holder and copies it, so an edit to one of these layers does not show in the
        // others.
        auto record = std::make_shared<LayerEffectCache>(std::move(*item.Result));
        item.Owner->EffectCache.Store(record, item.Generation);
        // Each layer is stored with the generation noted when it was collected, not the owner's,
        // as its slot may have moved on separately.
        for (const auto& [layer, generation] : item.Sharing) layer->EffectCache.Store(record, generation);
    }
}

}  // namespace zamo::CompositeOps

/*
 * Builds small layers in memory, runs them through the tiled compositor and reads single pixels
 * back, so that a test can work out its expected colours by hand. The layer helpers return shared
 * pointers and can be nested in one expression, with groups and their children tied together by
 * id. Images are tightly packed rows of four bytes per pixel, alpha last. The test renderer stands
 * in for real effects with simple arithmetic and records how it was called; a scope object
 * installs it before compositing and uninstalls it afterwards.
 */
#pragma once

// Small layer stacks and a test effect renderer for the compositor tests.

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "composite/BlendOps.h"
#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "document/Layer.h"

namespace zamo::test {

inline constexpr Rgba Red{255, 0, 0, 255};
inline constexpr Rgba Blue{0, 0, 255, 255};
inline constexpr Rgba White{255, 255, 255, 255};
inline constexpr Rgba Clear{0, 0, 0, 0};

// One pixel as the blend arithmetic blends it.
inline Rgba Blend(Rgba backdrop, Rgba source, BlendMode mode, float opacity = 1) {
    Rgba out;
    BlendOps::BlendPixelsInto(backdrop, source, mode, nullptr, opacity, out);
    return out;
}

// Takes over the mask bytes as they come. Nothing here compares their number with the bounds, so
// the caller must keep the two in step.
inline void SetMask(Layer& layer, LayerMaskBounds bounds, std::vector<uint8_t> mask, uint8_t outside = 0) {
    layer.Mask = std::move(mask);
    layer.MaskBounds = bounds;
    layer.MaskDefaultColor = outside;
}

// The width is widened to size_t before multiplying, so the byte count is not worked out in 32
// bits. A zero width or height gives an empty image.
inline std::vector<uint8_t> Filled(uint32_t width, uint32_t height, Rgba colour) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(pixels.data() + i, colour.data(), 4);
    return pixels;
}

// A raster layer of one colour at (x, y).
inline std::shared_ptr<Layer> Solid(uint64_t id, uint32_t width, uint32_t height, Rgba colour, float x = 0,
                                    float y = 0) {
    auto layer = Layer::WithPixels("Layer", width, height, Filled(width, height, colour), LayerType::Raster);
    layer->Id = id;
    layer->OffsetX = x;
    layer->OffsetY = y;
    return layer;
}

// Children join the group by carrying this id as their ParentId, so it must differ from the other
// ids in the same list.
inline std::shared_ptr<Layer> Group(uint64_t id) {
    auto group = std::make_shared<Layer>();
    group->Id = id;
    group->Type = LayerType::Group;
    group->IsGroup = true;
    group->BlendMode = BlendMode::PassThrough;
    return group;
}

// Changes the layer it is given and returns the same pointer, so calls can wrap one another, as in
// Inside(Clipped(layer), 7).
inline std::shared_ptr<Layer> Inside(std::shared_ptr<Layer> layer, uint64_t parent) {
    layer->ParentId = parent;
    return layer;
}

inline std::shared_ptr<Layer> Clipped(std::shared_ptr<Layer> layer) {
    layer->ClippingMask = true;
    return layer;
}

// Coordinates are not checked and must lie inside the image. In an image 4 wide, pixel (1, 2)
// starts at byte (2 * 4 + 1) * 4 = 36.
inline Rgba PixelAt(const std::vector<uint8_t>& image, int32_t width, int32_t x, int32_t y) {
    Rgba pixel;
    std::memcpy(pixel.data(), image.data() + (static_cast<size_t>(y) * width + x) * 4, 4);
    return pixel;
}

inline std::vector<uint8_t> Composite(const LayerList& layers, int32_t width, int32_t height,
                                      const CompositeOps::LayerIdSet* excluded = nullptr) {
    return CompositeOps::CompositeTiled(layers, {}, width, height, excluded);
}

inline std::shared_ptr<LayerEffect> Effect(const char* kind) {
    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(kind);
    effect->SetEnabled(true);
    effect->SetOpacity(1);
    return effect;
}

// A renderer whose pictures are easy to predict:
// - every enabled "DropShadow" of Size s pads s pixels on every side and
//   shows the layer's alpha in its Color, moved right by its Distance;
// - a "ColorOverlay" paints its Color over the layer's visible pixels;
// - fill opacity scales the content's alpha, rounded half to even;
// - a deferred bevel sets the blue channel of the region to 255 wherever the
//   shape is visible, and counts its calls;
// - impasto sets the green channel to the heightmap value.
class TestEffectRenderer final : public IEffectRenderer {
public:
    // The interface's methods are const, so these records must be mutable. The counters are atomic
    // and Mutex guards the growth of DeferFlags, which lets calls from several threads be
    // recorded; the flags then stand in the order the lock was taken.
    mutable std::atomic<int> ExpandedCalls{0};
    mutable std::atomic<int> DeferredCalls{0};
    mutable std::mutex Mutex;
    mutable std::vector<bool> DeferFlags;

    // The largest shadow decides, not the sum: sizes 3 and 5 give 5 on every side. Fractions are
    // cut off, so 2.7 pads 2.
    EffectPadding CalculateEffectPadding(const EffectList& effects) const override {
        int32_t pad = 0;
        for (const auto& e : effects) {
            if (e->Enabled() && e->Kind() == "DropShadow") pad = std::max(pad, static_cast<int32_t>(e->Size()));
        }
        return {pad, pad, pad, pad};
    }

    std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t, int32_t,
                                                   const EffectList& effects, bool, LayerFill fill) const override {
        std::vector<uint8_t> out(pixels.begin(), pixels.end());
        for (const auto& e : effects) {
            if (e->Enabled() && e->Kind() == "ColorOverlay") {
                for (size_t i = 0; i < out.size(); i += 4) {
                    // Three bytes are copied, so the pixel keeps its own alpha. With several
                    // overlays the last enabled one wins.
                    if (out[i + 3] != 0) std::memcpy(out.data() + i, e->Color().data(), 3);
                }
            }
        }
        // Runs after the overlays, whose visibility test therefore sees the unscaled alpha.
        if (fill.Opacity < 1) {
            for (size_t i = 3; i < out.size(); i += 4) out[i] = RoundToByte(out[i] * fill.Opacity);
        }
        return out;
    }

    std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                   const EffectList& effects, EffectPadding pad, LayerFill fill,
                                                   std::optional<std::span<const uint8_t>> interior, bool defer,
                                                   std::vector<BehindStyleSurface>* behind) const override {
        ++ExpandedCalls;
        {
            std::lock_guard lock(Mutex);
            DeferFlags.push_back(defer);
        }
        const int32_t ew = pad.Left + width + pad.Right;
        const int32_t eh = pad.Top + height + pad.Bottom;
        // A supplied interior is taken as finished: neither overlays nor fill opacity are applied
        // to it. It must have the size of the unpadded layer.
        std::vector<uint8_t> inner = interior ? std::vector<uint8_t>(interior->begin(), interior->end())
                                              : ApplyInternalLayerEffects(pixels, width, height, effects, defer, fill);
        std::vector<uint8_t> result(static_cast<size_t>(ew) * eh * 4);
        for (const auto& e : effects) {
            if (!e->Enabled() || e->Kind() != "DropShadow") continue;
            BehindStyleSurface shadow{std::vector<uint8_t>(result.size()), e->BlendMode(), e->Opacity()};
            const auto dx = static_cast<int32_t>(e->Distance());
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    // The shadow reads the original pixels, not the inner picture, so fill opacity
                    // fades the content and leaves the shadow at full strength.
                    const uint8_t a = pixels[(static_cast<size_t>(y) * width + x) * 4 + 3];
                    const int32_t tx = x + pad.Left + dx;
                    // Drops what would run past the right edge into the next row. With width 4,
                    // padding 2 and distance 3, ew is 8: column 2 lands on 7 and stays, column 3
                    // lands on 8 and is dropped.
                    if (a == 0 || tx >= ew) continue;
                    uint8_t* p = shadow.Pixels.data() + (static_cast<size_t>(y + pad.Top) * ew + tx) * 4;
                    std::memcpy(p, e->Color().data(), 3);
                    p[3] = a;
                }
            }
            // With a behind list, each shadow goes to the caller along with its blend mode and
            // opacity. Without one, it replaces the result, so the last shadow remains and its
            // mode and opacity are not applied.
            if (behind) {
                behind->push_back(std::move(shadow));
            } else {
                result = shadow.Pixels;
            }
        }
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* s = inner.data() + (static_cast<size_t>(y) * width + x) * 4;
                // Content replaces the shadow instead of blending with it, even at alpha 1, while
                // fully transparent content lets the shadow show through.
                if (s[3] != 0) {
                    std::memcpy(result.data() + (static_cast<size_t>(y + pad.Top) * ew + x + pad.Left) * 4, s, 4);
                }
            }
        }
        return result;
    }

    void ApplyDeferredBevelTextures(std::span<uint8_t> region, std::span<const uint8_t> shape, int32_t width,
                                    int32_t height, const EffectList&, float, ShapeStroke, std::optional<PixelRect>,
                                    std::optional<PixelRect>) const override {
        ++DeferredCalls;
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            if (shape[i * 4 + 3] != 0) region[i * 4 + 2] = 255;
        }
    }

    bool ApplyLayerImpasto(std::span<uint8_t> pixels, int32_t, int32_t, std::span<const uint8_t> heightmap, float,
                           float, float) const override {
        // The heightmap holds one byte per pixel and sets the loop's length, so pixels needs at
        // least four times as many bytes.
        for (size_t i = 0; i < heightmap.size(); ++i) pixels[i * 4 + 1] = heightmap[i];
        return true;
    }
};

// Installs a renderer for the lifetime of the object.
class ScopedRenderer {
public:
    explicit ScopedRenderer(std::shared_ptr<const IEffectRenderer> renderer) {
        EffectRenderers::Install(std::move(renderer));
    }
    // Installs null instead of bringing back an earlier renderer, so after nested scopes the inner
    // one's end leaves none installed. Copying is deleted because a copy's destructor would
    // uninstall too early.
    ~ScopedRenderer() { EffectRenderers::Install(nullptr); }
    ScopedRenderer(const ScopedRenderer&) = delete;
    ScopedRenderer& operator=(const ScopedRenderer&) = delete;
};

}  // namespace zamo::test

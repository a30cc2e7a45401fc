// Flatten Image, Merge Visible and Merge Down: layers composited into one.
#include "engine/EngineMerging.h"

#include <algorithm>
#include <vector>

#include "composite/CompositeOps.h"
#include "core/Errors.h"
#include "document/PixelRect.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

// The canvas rectangle of a layer's pixels.
PixelRect CanvasRect(const Layer& layer) {
    const auto [x, y] = layer.CanvasOrigin();
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return {clamp(x), clamp(y), clamp(x + layer.Width), clamp(y + layer.Height)};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

// A copy of the layer moved by (-dx, -dy), its mask with it, outside any group.
std::shared_ptr<Layer> Moved(const Layer& layer, int32_t dx, int32_t dy) {
    std::shared_ptr<Layer> copy = Layer::CloneLayer(layer);
    copy->OffsetX = static_cast<float>(CanvasRect(layer).X0 - dx);
    copy->OffsetY = static_cast<float>(CanvasRect(layer).Y0 - dy);
    if (copy->MaskBounds) {
        copy->MaskBounds->Left -= dx, copy->MaskBounds->Right -= dx;
        copy->MaskBounds->Top -= dy, copy->MaskBounds->Bottom -= dy;
    }
    copy->ParentId.reset();
    return copy;
}

// Whether a top-level layer draws over whatever lies below it as it would
// over transparency, so that drawn first onto nothing and then laid over
// that backdrop it looks the same: a pixel layer in Normal without effects,
// blending ranges, knockout, clipping or a channel limit.
bool DrawsAlikeOverAnyBackdrop(const Layer& layer) {
    const bool pixels = layer.Type == LayerType::Raster || layer.Type == LayerType::Vector ||
                        (layer.Type == LayerType::Text && layer.TextEdgeGamma == 1.0f);
    return pixels && !layer.Adjustment && !layer.AdjustmentRawKey && layer.BlendMode == BlendMode::Normal &&
           !layer.ClippingMask && !layer.Knockout && (!layer.BlendIf || layer.BlendIf->IsPassive()) &&
           layer.BlendChannels == Layer::AllBlendChannels && layer.Effects.empty() && layer.Styles.empty() &&
           !layer.Heightmap;
}

// The layers Merge Visible takes, in list order, the layers of the groups
// among them included; fewer than two when there is nothing to merge.
std::vector<uint64_t> MergeVisibleSet(const Document& document) {
    const LayerList& layers = document.Layers;
    std::vector<size_t> top;
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i]->ParentId) top.push_back(i);
    const auto at = [&](size_t k) -> const Layer& { return *layers[top[k]]; };

    // The visible top-level pixel layers, each with the layers clipped to
    // it: a layer clipped to one that stays (hidden, a group, an adjustment
    // outside the merge) stays with it.
    size_t count = 0, lowest = top.size(), highest = 0;
    bool baseTaken = false;
    for (size_t k = 0; k < top.size(); ++k) {
        const Layer& layer = at(k);
        const bool pixels = layer.Visible && layer.Type != LayerType::Group && !layer.Adjustment;
        if (!layer.ClippingMask) baseTaken = pixels;
        if (!pixels || (layer.ClippingMask && !baseTaken)) continue;
        ++count;
        lowest = std::min(lowest, k);
        highest = k;
    }
    if (count < 2) return {};

    // Everything visible between the lowest and the highest of them goes in
    // too, groups and adjustment layers with it: left out, a group would end
    // up over layers that lay above it and an adjustment would recolour
    // them. Hidden layers and groups with nothing shown in them stay and
    // show nothing wherever they lie.
    const auto shows = [&](const Layer& layer) {
        if (!layer.Visible) return false;
        // An artboard draws its background.
        if (layer.Type != LayerType::Group || layer.ArtboardFrame) return true;
        const auto [start, end] = document.SubtreeRange(layer.Id);
        return std::any_of(layers.begin() + start, layers.begin() + end - 1,
                           [](const auto& inner) { return inner->Visible && inner->Type != LayerType::Group; });
    };
    const auto taken = [&](size_t from) {
        std::vector<bool> in(top.size(), false);
        bool baseIn = false;
        for (size_t k = 0; k < top.size(); ++k) {
            const Layer& layer = at(k);
            if (!layer.ClippingMask) baseIn = k >= from && k <= highest && shows(layer);
            in[k] = layer.Visible && baseIn;
        }
        return in;
    };
    std::vector<bool> in = taken(lowest);
    // The merged layer lies over what stays below it in Normal. That shows
    // the same only when every merged layer would have laid over it so, so
    // otherwise (a blend mode, an adjustment, effects) what is visible below
    // goes in as well and the merged layer starts from the same nothing.
    bool alike = true;
    for (size_t k = 0; k < top.size(); ++k)
        if (in[k]) alike = alike && DrawsAlikeOverAnyBackdrop(at(k));
    if (!alike) {
        for (size_t k = 0; k < lowest; ++k) {
            if (!at(k).ClippingMask && shows(at(k))) {
                in = taken(k);
                break;
            }
        }
    }

    std::vector<uint64_t> ids;
    for (size_t k = 0; k < top.size(); ++k) {
        if (!in[k]) continue;
        const Layer& layer = at(k);
        if (layer.Type == LayerType::Group) {
            const auto [start, end] = document.SubtreeRange(layer.Id);
            for (int32_t i = start; i < end; ++i) ids.push_back(layers[static_cast<size_t>(i)]->Id);
        } else {
            ids.push_back(layer.Id);
        }
    }
    return ids;
}

}  // namespace

Document& EngineMerging::Doc() const { return engine_.MutableDocument(); }

void EngineMerging::FlattenLayers() {
    Document& document = Doc();
    engine_.History().CommitPendingStrokeHistory();
    if (document.Layers.empty()) return;
    std::vector<uint8_t> pixels = engine_.Rendering().GetCompositePixels();
    if (!document.FlattenLayers(std::move(pixels), "Flattened")) return;
    engine_.Rendering().ResetTileLayersFromDocument();
    // The list changed: preview renderers keyed on the topology must redraw.
    engine_.LayerList().AfterLayerListChange();
}

bool EngineMerging::MergeVisible() {
    Document& document = Doc();
    engine_.History().CommitPendingStrokeHistory();
    const std::vector<uint64_t> ids = MergeVisibleSet(document);
    if (ids.size() < 2) return false;
    const Engine::LayerIdSet merged(ids.begin(), ids.end());
    Engine::LayerIdSet excluded;
    for (const auto& layer : document.Layers)
        if (!merged.contains(layer->Id)) excluded.insert(layer->Id);
    std::vector<uint8_t> pixels(CheckedRgbaBytes(document.Width, document.Height));
    engine_.Rendering().CompositeInto(pixels, 0, 0, document.Width, document.Height, &excluded);
    if (!document.MergeLayers(ids, std::move(pixels), "Merged")) return false;
    engine_.Rendering().ResetTileLayersFromDocument();
    engine_.LayerList().AfterLayerListChange();
    return true;
}

bool EngineMerging::MergeDown(uint64_t upperLayerId) {
    Document& document = Doc();
    const int32_t index = document.LayerIndexById(upperLayerId);
    if (index <= 0) return false;
    Layer& upper = *document.Layers[static_cast<size_t>(index)];
    Layer& lower = *document.Layers[static_cast<size_t>(index - 1)];
    if (upper.Type != LayerType::Raster || lower.Type != LayerType::Raster ||
        lower.EffectiveLockFlags() != LayerLockFlags::None) {
        return false;
    }
    if (upper.BlendMode == BlendMode::PassThrough)
        throw InvalidOperationError("PassThrough is a group isolation mode, not a per-pixel blend mode");
    engine_.History().CommitPendingStrokeHistory();

    // The upper layer as displayed (mask, opacity, fill, mode, effects)
    // over the lower one's own pixels, in canvas space: the lower layer
    // grows to hold whatever the upper one draws on the canvas.
    const PixelRect canvas{0, 0, document.Width, document.Height};
    PixelRect reach = CanvasRect(upper);
    try {
        const std::shared_ptr<const IEffectRenderer> renderer = engine_.Rendering().GetCompositeServices().Renderer();
        const EffectPadding pad = renderer->CalculateEffectPadding(
            CompositeOps::CollectLayerEffects(upper, document.GlobalLightAngle(), renderer.get()));
        reach = {reach.X0 - pad.Left, reach.Y0 - pad.Top, reach.X1 + pad.Right, reach.Y1 + pad.Bottom};
    } catch (const ArgumentError&) {
    } catch (const OverflowError&) {}
    const PixelRect target = Union(CanvasRect(lower), reach.ClampTo(canvas.X1, canvas.Y1));
    const int32_t width = target.X1 - target.X0, height = target.Y1 - target.Y0;
    if (width <= 0 || height <= 0) return false;

    std::shared_ptr<Layer> base = Moved(lower, target.X0, target.Y0);
    base->BlendMode = BlendMode::Normal;
    base->Opacity = 1;
    base->FillOpacity = 1;
    base->Visible = true;
    base->ClippingMask = false;
    base->Mask.reset();
    base->Effects.clear();
    base->Styles.clear();
    std::shared_ptr<Layer> top = Moved(upper, target.X0, target.Y0);
    top->Visible = true;
    std::vector<uint8_t> merged = CompositeOps::CompositeTiled(LayerList{base, top}, {}, width, height, nullptr,
                                                               engine_.Rendering().GetCompositeServices());

    LayerList before;
    for (const auto& layer : document.Layers) before.push_back(Layer::CloneLayer(*layer));
    const uint64_t lowerId = lower.Id;
    const bool sameGeometry = CanvasRect(lower) == target;
    auto beforePixels = std::make_shared<const std::vector<uint8_t>>(lower.Pixels);
    lower.Pixels = std::move(merged);
    lower.Width = static_cast<uint32_t>(width);
    lower.Height = static_cast<uint32_t>(height);
    lower.OffsetX = static_cast<float>(target.X0);
    lower.OffsetY = static_cast<float>(target.Y0);
    // A smart object merged into is a smart object no more: its source does
    // not hold what was merged, and drawing the layer from it again (Replace
    // Contents, a transform, a file that keeps the source) would lose it.
    if (lower.PlacedGraphicPlacement) {
        lower.PlacedGraphicPlacement.reset();
        if (lower.PsdRoundTrip) lower.PsdRoundTrip->PristineBlocks.clear();
    }
    document.MarkLayerPixelsChanged(lower);
    document.Layers.erase(document.Layers.begin() + index);
    document.CommitStructureSnapshot(before, true, lowerId, "Merge Down");
    // Fade can blend the merge back while the lower layer kept its size.
    if (sameGeometry) {
        document.LastFadeOperation = FadeOperation{index - 1,
                                                   lowerId,
                                                   std::move(beforePixels),
                                                   std::make_shared<const std::vector<uint8_t>>(lower.Pixels),
                                                   std::nullopt,
                                                   "Merge Down",
                                                   std::nullopt,
                                                   nullptr};
    }
    engine_.Rendering().ResetTileLayersFromDocument();
    engine_.LayerList().AfterLayerListChange();
    return true;
}

}  // namespace zamo

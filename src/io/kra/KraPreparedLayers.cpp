#include "io/kra/KraPreparedLayers.h"

#include <algorithm>
#include <map>

#include "composite/CompositeOps.h"
#include "composite/PreparedAdjustment.h"
#include "core/Unicode.h"
#include "io/kra/KraAdjustments.h"
#include "io/kra/KraShapeSvg.h"
#include "text/FontRegistry.h"

namespace zamo::kra::KraPreparedLayers {
namespace {

bool NeedsBaking(const Layer& layer) {
    return layer.Adjustment && !layer.IsSectionDivider && !KraAdjustments::HasFilter(*layer.Adjustment);
}

class Tree {
public:
    explicit Tree(const LayerList& layers) : layers_(layers) {
        for (size_t i = 0; i < layers.size(); ++i) byId_.emplace(layers[i]->Id, i);
    }

    const Layer* Parent(const Layer& layer) const {
        if (!layer.ParentId) return nullptr;
        const auto found = byId_.find(*layer.ParentId);
        return found == byId_.end() ? nullptr : layers_[found->second].get();
    }

    // The nearest enclosing group that composites by itself; none at the top.
    const Layer* IsolatingGroup(const Layer& layer) const {
        for (const Layer* parent = Parent(layer); parent; parent = Parent(*parent))
            if (parent->BlendMode != BlendMode::PassThrough) return parent;
        return nullptr;
    }

    bool Within(const Layer& layer, const Layer* group) const {
        if (!group) return true;
        for (const Layer* parent = Parent(layer); parent; parent = Parent(*parent))
            if (parent == group) return true;
        return false;
    }

    // What the layer at index draws over: the layers beneath it inside its
    // isolating group, each whose parent is not among them taken as a root.
    LayerList Beneath(size_t index) const {
        const Layer* group = IsolatingGroup(*layers_[index]);
        LayerList beneath;
        std::map<uint64_t, bool> kept;
        for (size_t i = 0; i < index; ++i)
            if (Within(*layers_[i], group)) kept[layers_[i]->Id] = true;
        for (size_t i = 0; i < index; ++i) {
            const auto& layer = layers_[i];
            if (!kept.contains(layer->Id)) continue;
            if (layer->ParentId && !kept.contains(*layer->ParentId)) {
                auto root = Layer::CloneLayer(*layer);
                root->ParentId.reset();
                beneath.push_back(std::move(root));
            } else {
                beneath.push_back(layer);
            }
        }
        return beneath;
    }

private:
    const LayerList& layers_;
    std::map<uint64_t, size_t> byId_;
};

// A copy of the layer as a paint layer holding pixels over the whole canvas.
std::shared_ptr<Layer> CanvasPaintLayer(const Layer& layer, std::vector<uint8_t> pixels, int32_t width,
                                        int32_t height) {
    auto painted = Layer::CloneLayer(layer);
    painted->Type = LayerType::Raster;
    painted->Data = RasterData{};
    painted->Width = static_cast<uint32_t>(width);
    painted->Height = static_cast<uint32_t>(height);
    painted->OffsetX = painted->OffsetY = 0;
    painted->Pixels = std::move(pixels);
    return painted;
}

std::shared_ptr<Layer> Baked(const Layer& layer, const LayerList& beneath, int32_t width, int32_t height) {
    std::vector<uint8_t> pixels = CompositeOps::CompositeTiled(beneath, {}, width, height);
    const PreparedAdjustment adjustment(*layer.Adjustment);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i + 3] != 0)
            adjustment.ApplyInto(pixels[i], pixels[i + 1], pixels[i + 2], std::span<uint8_t>(pixels).subspan(i, 3));
    auto baked = CanvasPaintLayer(layer, std::move(pixels), width, height);
    baked->Adjustment.reset();
    baked->MarkContentChanged();
    return baked;
}

// The layer drawn alone with its faded fill, its effects and its enabled
// mask, as a paint layer over the canvas without them: the format fades a
// layer's own pixels for its fill, and draws layer styles from those faded
// pixels.
std::shared_ptr<Layer> BakedWithStyles(const Layer& layer, int32_t width, int32_t height) {
    auto alone = Layer::CloneLayer(layer);
    alone->ParentId.reset();
    alone->Visible = true;
    alone->Opacity = 1;
    alone->BlendMode = BlendMode::Normal;
    alone->ClippingMask = false;
    auto baked = CanvasPaintLayer(layer, CompositeOps::CompositeTiled({alone}, {}, width, height), width, height);
    baked->FillOpacity = 1;
    baked->Effects.clear();
    baked->Styles.clear();
    // An enabled mask is drawn in; a disabled one stays, as it was.
    if (!layer.MaskDisabled) baked->Mask.reset(), baked->MaskBounds.reset();
    baked->MarkContentChanged();
    return baked;
}

// The densities a layer's mask is drawn with, below full: the user mask's,
// and a group's vector mask's where its mask was rendered from it.
bool FadesItsMask(const Layer& layer) {
    if (!layer.Mask) return false;
    const auto faded = [](std::optional<uint8_t> density) { return density && *density != 255; };
    return faded(layer.UserMaskDensity) ||
           (layer.Type == LayerType::Group && layer.MaskFromRenderedData && faded(layer.VectorMaskDensity));
}

// The layer with its mask's densities drawn into the mask's values: the
// format's masks have no density, so a mask faded by one would hide all it
// covers.
std::shared_ptr<Layer> WithDensitiesInMask(const Layer& layer) {
    auto faded = Layer::CloneLayer(layer);
    const auto fade = [&layer](uint8_t value) {
        value = Layer::ApplyMaskDensity(value, layer.UserMaskDensity);
        if (layer.Type == LayerType::Group && layer.MaskFromRenderedData)
            value = Layer::ApplyMaskDensity(value, layer.VectorMaskDensity);
        return value;
    };
    for (uint8_t& value : *faded->Mask) value = fade(value);
    faded->MaskDefaultColor = fade(layer.MaskDefaultColor);
    faded->UserMaskDensity.reset();
    if (layer.Type == LayerType::Group && layer.MaskFromRenderedData) faded->VectorMaskDensity.reset();
    return faded;
}

// The mask value of the layer at a canvas pixel, as the compositor reads it
// (full where the layer has no enabled mask).
uint8_t MaskValueAt(const Layer& layer, int32_t x, int32_t y) {
    if (!layer.Mask || layer.MaskDisabled) return 255;
    if (!layer.MaskBounds) return layer.MaskDefaultColor;
    const LayerMaskBounds& b = *layer.MaskBounds;
    if (x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom) return layer.MaskDefaultColor;
    const uint64_t index =
        static_cast<uint64_t>(int64_t{y} - b.Top) * static_cast<uint64_t>(int64_t{b.Right} - b.Left) +
        static_cast<uint64_t>(int64_t{x} - b.Left);
    return index < layer.Mask->size() ? (*layer.Mask)[index] : layer.MaskDefaultColor;
}

// The part of an artboard's rectangle over the canvas.
LayerMaskBounds CanvasPart(const ArtboardFrame& frame, int32_t width, int32_t height) {
    const int32_t left = std::clamp(frame.Left, 0, width), top = std::clamp(frame.Top, 0, height);
    return {top, left, std::clamp(frame.Bottom, top, height), std::clamp(frame.Right, left, width)};
}

// Artboards as the format can draw them, which has none: each becomes a
// group that composites by itself, its mask cut to the artboard's rectangle,
// over a paint layer of the artboard's name holding its background.
LayerList ArtboardsAsGroups(const LayerList& layers, int32_t width, int32_t height) {
    const Tree tree(layers);
    uint64_t nextId = 1;
    for (const auto& layer : layers) nextId = std::max(nextId, layer->Id + 1);
    LayerList out;
    std::map<uint64_t, std::shared_ptr<Layer>> backgrounds;
    for (const auto& layer : layers) {
        if (!layer->ArtboardFrame || layer->Type != LayerType::Group) continue;
        const LayerMaskBounds part = CanvasPart(*layer->ArtboardFrame, width, height);
        auto background =
            Layer::NewTransparent(layer->Name, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        background->Id = nextId++;
        background->ParentId = layer->Id;
        const Rgba color = layer->ArtboardFrame->BackgroundRgba();
        if (color[3] != 0) {
            for (int32_t y = part.Top; y < part.Bottom; ++y)
                for (int32_t x = part.Left; x < part.Right; ++x)
                    std::copy(color.begin(), color.end(),
                              background->Pixels.begin() + (static_cast<size_t>(y) * width + x) * 4);
            background->MarkContentChanged();
        }
        backgrounds.emplace(layer->Id, std::move(background));
    }
    if (backgrounds.empty()) return layers;
    std::map<uint64_t, bool> placed;
    for (const auto& layer : layers) {
        // The background goes beneath the artboard's lowest layer.
        for (const auto& [id, background] : backgrounds) {
            if (placed[id]) continue;
            // A structured binding is not captured by a lambda in every compiler.
            const uint64_t artboard = id;
            const bool inside = layer->Id == artboard || [&] {
                for (const Layer* parent = tree.Parent(*layer); parent; parent = tree.Parent(*parent))
                    if (parent->Id == artboard) return true;
                return false;
            }();
            if (inside) out.push_back(background), placed[artboard] = true;
        }
        if (!backgrounds.contains(layer->Id)) {
            out.push_back(layer);
            continue;
        }
        auto group = Layer::CloneLayer(*layer);
        const LayerMaskBounds part = CanvasPart(*layer->ArtboardFrame, width, height);
        std::vector<uint8_t> mask;
        mask.reserve(static_cast<size_t>(part.Right - part.Left) * static_cast<size_t>(part.Bottom - part.Top));
        for (int32_t y = part.Top; y < part.Bottom; ++y)
            for (int32_t x = part.Left; x < part.Right; ++x) mask.push_back(MaskValueAt(*layer, x, y));
        group->Mask = std::move(mask);
        group->MaskBounds = part;
        group->MaskDefaultColor = 0;
        group->MaskDisabled = false;
        group->ArtboardFrame.reset();
        if (group->BlendMode == BlendMode::PassThrough) group->BlendMode = BlendMode::Normal;
        out.push_back(std::move(group));
    }
    return out;
}

// Whether the base at index clips only itself when its clipped layers take
// the alpha of all below them: it is the lowest layer of a group that
// composites by itself (or of the document).
bool ClipsAlone(const LayerList& layers, size_t index, const Tree& tree) {
    const Layer& base = *layers[index];
    const Layer* parent = tree.Parent(base);
    if (parent && parent->BlendMode == BlendMode::PassThrough) return false;
    for (size_t i = 0; i < index; ++i)
        if (!layers[i]->IsSectionDivider && tree.Parent(*layers[i]) == parent) return false;
    return true;
}

// The records of a clipping base's covering effects.
bool RecordCoversClippedLayers(const LayerStyle& style) {
    return std::holds_alternative<BevelEmbossStyle>(style) || std::holds_alternative<ColorOverlayStyle>(style) ||
           std::holds_alternative<GradientOverlayStyle>(style) || std::holds_alternative<PatternOverlayStyle>(style);
}

bool EffectsCoverClippedLayers(const Layer& base) {
    if (base.BlendInteriorAsGroup && !base.BlendClippedAsGroup) return false;
    return std::any_of(base.Effects.begin(), base.Effects.end(),
                       [](const auto& e) { return e && CoversClippedLayers(e->Kind()); }) ||
           std::any_of(base.Styles.begin(), base.Styles.end(),
                       [](const LayerStyle& s) { return RecordCoversClippedLayers(s); });
}

// Moves the base's covering effects and records onto its group.
void MoveCoveringStyle(Layer& base, Layer& group) {
    const auto covers = [](const auto& e) { return e && CoversClippedLayers(e->Kind()); };
    std::copy_if(base.Effects.begin(), base.Effects.end(), std::back_inserter(group.Effects), covers);
    std::erase_if(base.Effects, covers);
    const auto coversRecord = [](const LayerStyle& s) { return RecordCoversClippedLayers(s); };
    std::copy_if(base.Styles.begin(), base.Styles.end(), std::back_inserter(group.Styles), coversRecord);
    std::erase_if(base.Styles, coversRecord);
}

LayerList GroupClippingRuns(const LayerList& layers) {
    const Tree tree(layers);
    uint64_t nextId = 1;
    for (const auto& layer : layers) nextId = std::max(nextId, layer->Id + 1);
    LayerList grouped;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& base = *layers[i];
        // The run of layers clipped to the base, with the subtrees of the
        // clipped groups among them (which come before their groups).
        const Layer* parent = tree.Parent(base);
        size_t end = i + 1;
        for (size_t k = i + 1; k < layers.size() && tree.Within(*layers[k], parent); ++k) {
            if (layers[k]->ParentId != base.ParentId) continue;
            if (!layers[k]->ClippingMask) break;
            end = k + 1;
        }
        const bool covering = EffectsCoverClippedLayers(base);
        if (base.ClippingMask || end == i + 1 || base.IsSectionDivider || (ClipsAlone(layers, i, tree) && !covering)) {
            grouped.push_back(layers[i]);
            continue;
        }
        auto group = Layer::NewTransparent(base.Name, 1, 1);
        group->Type = LayerType::Group;
        group->IsGroup = true;
        group->Id = nextId++;
        group->ParentId = base.ParentId;
        group->BlendMode = base.BlendMode == BlendMode::PassThrough ? BlendMode::Normal : base.BlendMode;
        group->Opacity = base.Opacity;
        group->Visible = base.Visible;
        for (size_t k = i; k < end; ++k) {
            if (layers[k]->ParentId != base.ParentId) {
                grouped.push_back(layers[k]);
                continue;
            }
            auto member = Layer::CloneLayer(*layers[k]);
            member->ParentId = group->Id;
            if (k == i) {
                member->BlendMode = BlendMode::Normal, member->Opacity = 1, member->Visible = true;
                if (covering) MoveCoveringStyle(*member, *group);
            }
            grouped.push_back(std::move(member));
        }
        grouped.push_back(std::move(group));
        i = end - 1;
    }
    return grouped;
}

}  // namespace

bool CoversClippedLayers(std::string_view kind) {
    return kind == "BevelEmboss" || kind == "ColorOverlay" || kind == "GradientOverlay" || kind == "PatternOverlay";
}

bool DrawsAlikeApart(const LayerList& layers, const Layer& group) {
    for (const auto& layer : layers) {
        if (layer->IsSectionDivider || layer->ParentId != group.Id) continue;
        if (layer->Type == LayerType::Group && layer->BlendMode == BlendMode::PassThrough) {
            if (!DrawsAlikeApart(layers, *layer)) return false;
        } else if (layer->BlendMode != BlendMode::Normal || layer->Adjustment || layer->Knockout) {
            return false;
        }
    }
    return true;
}

bool FadesUnderStyles(const Layer& layer) {
    if (!(layer.FillOpacity < 1) || layer.IsSectionDivider || layer.Type == LayerType::Group || layer.Adjustment)
        return false;
    return std::any_of(layer.Effects.begin(), layer.Effects.end(), [](const auto& e) { return e && e->Enabled(); });
}

LayerList Beneath(const LayerList& layers, size_t index) { return Tree(layers).Beneath(index); }

std::optional<std::string> MissingFont(const Layer& layer) {
    const auto* text = std::get_if<TextData>(&layer.Data);
    if (layer.Type != LayerType::Text || !text || IsNullOrWhiteSpace(text->Font)) return std::nullopt;
    // Only the installed fonts: those loaded into the editor alone are not
    // Krita's.
    static const text::FontRegistry installed(true);
    if (installed.FindFamily(KraShapeSvg::FontFamilyOf(text->Font))) return std::nullopt;
    return text->Font;
}

LayerList Prepare(const LayerList& layers, int32_t width, int32_t height) {
    const Tree tree(layers);
    LayerList prepared = layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (NeedsBaking(*layers[i]))
            prepared[i] = Baked(*layers[i], tree.Beneath(i), width, height);
        else if (FadesUnderStyles(*layers[i]))
            prepared[i] = BakedWithStyles(*layers[i], width, height);
        if (FadesItsMask(*prepared[i])) prepared[i] = WithDensitiesInMask(*prepared[i]);
    }
    return GroupClippingRuns(ArtboardsAsGroups(prepared, width, height));
}

}  // namespace zamo::kra::KraPreparedLayers

#include "io/conversion/DocumentConverter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/Errors.h"
#include "io/DocumentFormatKindName.h"
#include "io/conversion/ConversionCapabilities.h"
#include "io/kra/KraAdjustments.h"
#include "io/kra/KraLayerStyles.h"
#include "io/kra/KraPreparedLayers.h"
#include "io/kra/KraShapeSvg.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdImageResources.h"
#include "io/psd/PsdPlacedGraphics.h"

namespace zamo::DocumentConverter {
namespace {

using LayerTest = std::function<bool(const Layer&)>;

// Adds the loss when at least one layer is affected, naming those layers.
void Collect(const LayerList& layers, std::vector<ConversionLoss>& losses, std::string key, std::string message,
             const LayerTest& affected) {
    ConversionLoss loss{std::move(key), std::move(message), {}};
    for (const auto& layer : layers)
        if (affected(*layer)) loss.LayerNames.push_back(layer->Name);
    if (!loss.LayerNames.empty()) losses.push_back(std::move(loss));
}

// True when the layer has a PSD payload and the payload passes the test.
LayerTest WithPsdPayload(std::function<bool(const PsdRoundTripPayload&)> test) {
    return [test = std::move(test)](const Layer& layer) { return layer.PsdRoundTrip && test(*layer.PsdRoundTrip); };
}

// Shapes a layered format cannot hold are written as their layer's pixels,
// which reopen as a raster layer or beside the shapes it keeps. Its own
// reader never makes such shapes, so a document it opened loses them too.
void CollectShapeLosses(const ConversionCapabilities& keeps, const LayerList& layers,
                        std::vector<ConversionLoss>& losses) {
    const auto shapes = [](const Layer& layer) -> const std::vector<VectorShape>* {
        const auto* vector = std::get_if<VectorData>(&layer.Data);
        return layer.Type == LayerType::Vector && vector ? &vector->Shapes : nullptr;
    };
    if (keeps.KeepsLayers && !keeps.KeepsVectorLayers)
        Collect(layers, losses, "VectorShapesAsPixels",
                "Vector shapes are stored as their layer's pixels by this format, so they stop being editable.",
                [&shapes](const Layer& layer) { return shapes(layer) && !shapes(layer)->empty(); });
    if (keeps.KeepsVectorLayers && !keeps.KeepsEveryShapeKind)
        Collect(layers, losses, "ShapeKindsAsPixels",
                "Shapes other than rectangles, ellipses, lines and free paths are not stored as shapes by this format: "
                "Krita does not show them, and ZAMO reopens them as pixels that no longer edit as shapes.",
                [&shapes](const Layer& layer) {
                    return shapes(layer) &&
                           std::any_of(shapes(layer)->begin(), shapes(layer)->end(),
                                       [](const VectorShape& s) { return !kra::KraShapeSvg::WritesShape(s); });
                });
}

// A Smart Object a layered format does not carry as one is written as its
// layer's pixels: a PSD file keeps the placed-layer records of one it was
// opened with while it is unedited or only moved, and nothing of one placed,
// converted or given new contents since; a KRA file keeps none (those opened
// from a PSD file are named there by the row of Photoshop's own records).
void CollectPlacedGraphicLosses(const ConversionCapabilities& keeps, const LayerList& layers,
                                std::vector<ConversionLoss>& losses) {
    if (!keeps.KeepsLayers || keeps.KeepsPlacedGraphics) return;
    Collect(layers, losses, "PlacedGraphicAsPixels",
            "A Smart Object placed or changed in ZAMO is stored as its pixels by this format, so its source and "
            "placement are lost.",
            [&keeps](const Layer& layer) {
                if (!layer.PlacedGraphicPlacement) return false;
                const bool keptRecords = layer.PsdRoundTrip && !layer.PsdRoundTrip->PristineBlocks.empty();
                if (!keeps.KeepsPhotoshopData) return !keptRecords;
                return !keptRecords || (!psd::PsdExporter::IsRoundTripPayloadPristine(layer) &&
                                        !psd::PsdPlacedGraphicGeometry::PlanGeometryOnlyEdit(layer));
            });
}

// Image resources whose content any layered file keeps, or that carry
// nothing of their own: the resolution (kept as the document's), the global
// light (taken into the effects that follow it), and the thumbnails, version
// and layer-state records a writer makes again from the layers it writes.
bool KeptByLayeredFile(uint16_t id) {
    switch (id) {
        case 1005:  // resolution
        case 1024:  // target layer
        case 1026:  // layer group information
        case 1033:  // old thumbnail
        case 1036:  // thumbnail
        case 1037:  // global light angle
        case 1049:  // global light altitude
        case 1057:  // version information
        case 1069:  // layer selection
        case 1072:  // layer group enabled flags
            return true;
        default: return false;
    }
}

// Whether the image-resources section holds a block whose content a layered
// file of the target drops. The native file also keeps the guides, paths and
// slices that were read from it. A section that does not read to its end
// counts as dropped.
bool DropsImageResources(std::span<const uint8_t> resources, bool keepsDocumentMarks) {
    const std::vector<psd::ResourceBlock> blocks = psd::PsdExtraChannels::Blocks(resources);
    if ((blocks.empty() ? 0 : blocks.back().Next) != resources.size()) return true;
    std::optional<std::pair<std::optional<DocumentPaths>, std::vector<uint16_t>>> paths;
    const auto keptMark = [&](uint16_t id) {
        if (!keepsDocumentMarks) return false;
        if (id == 1032) return psd::PsdDocumentResources::TryReadGuides(resources).has_value();
        if (id == 1050) return psd::PsdDocumentSlices::Read(resources).Slices.has_value();
        if (id != 1025 && (id < 2000 || id > 2999)) return false;
        if (!paths) paths = psd::PsdDocumentPaths::Read(resources);
        return paths->first && std::find(paths->second.begin(), paths->second.end(), id) == paths->second.end();
    };
    return std::any_of(blocks.begin(), blocks.end(),
                       [&](const psd::ResourceBlock& b) { return !KeptByLayeredFile(b.Id) && !keptMark(b.Id); });
}

// A layer whose payload holds Photoshop resource blocks the target drops.
// Every layer shares the one section it was read with, so it is read once.
LayerTest DropsPhotoshopResources(const ConversionCapabilities& keeps, DocumentFormatKind target) {
    const bool keepsMarks = target == DocumentFormatKind::Zamo;
    auto read = std::make_shared<std::map<const std::vector<uint8_t>*, bool>>();
    return WithPsdPayload([keepsLayers = keeps.KeepsLayers, keepsMarks, read](const PsdRoundTripPayload& p) {
        if (p.GlobalBlocks) return true;
        if (!p.ImageResources) return false;
        if (!keepsLayers) return true;
        const auto [at, added] = read->try_emplace(p.ImageResources.get(), false);
        if (added) at->second = DropsImageResources(*p.ImageResources, keepsMarks);
        return at->second;
    });
}

}  // namespace

bool HoldsUninterpretedEffects(const Layer& layer) {
    return layer.PsdRoundTrip && !layer.PsdRoundTrip->EffectBlocks.empty() && layer.Effects.empty();
}

bool HoldsUnappliedReferencePoint(const Layer& layer) {
    if (!layer.PsdRoundTrip || !layer.PsdRoundTrip->ReferencePoint) return false;
    const PointD& point = *layer.PsdRoundTrip->ReferencePoint;
    if (!(std::abs(point.X) > 0.5 || std::abs(point.Y) > 0.5)) return false;
    const bool takenByAll = std::all_of(layer.Effects.begin(), layer.Effects.end(), [](const auto& effect) {
        return effect && (effect->Kind() == "PatternOverlay" ||
                          (effect->Kind() == "Stroke" && effect->FillType() == StrokeFillType::Pattern));
    });
    return !takenByAll || HoldsUninterpretedEffects(layer);
}

ConversionResult Convert(DocumentFormatKind source, DocumentFormatKind target, const LayerList& layers) {
    for (const auto& layer : layers)
        if (!layer) throw ArgumentNullError("layers");
    ConversionResult result{target, layers, {}};
    auto& losses = result.Losses;
    if (source == target) {
        // The one thing the exchange formats lose of a document they
        // opened: shapes drawn since.
        if (source == DocumentFormatKind::Psd || source == DocumentFormatKind::Kra) {
            CollectShapeLosses(ConversionCapabilities::For(target), layers, losses);
            CollectPlacedGraphicLosses(ConversionCapabilities::For(target), layers, losses);
        }
        return result;
    }

    const ConversionCapabilities keeps = ConversionCapabilities::For(target);

    if (!keeps.KeepsPhotoshopData)
        Collect(layers, losses, "PhotoshopLayerResources",
                "Photoshop image and layer resource blocks are not stored by this format.",
                DropsPhotoshopResources(keeps, target));
    if (!keeps.KeepsAdjustmentCurvePoints)
        Collect(layers, losses, "AdjustmentCurvePoints",
                "Adjustment curve control points are not stored by this format.",
                [](const Layer& layer) { return !layer.CurvePoints.empty(); });

    if (!keeps.KeepsLayerStyles)
        Collect(layers, losses, "LayerStyles", "Layer styles are not stored by this format.",
                [](const Layer& layer) { return !layer.Styles.empty(); });

    if (!keeps.KeepsLayers) {
        if (layers.size() > 1) {
            ConversionLoss stack{"LayerStack",
                                 "Flattening " + std::to_string(layers.size()) + " layers into a single image for " +
                                     ToString(target) + ".",
                                 {}};
            for (const auto& layer : layers) stack.LayerNames.push_back(layer->Name);
            losses.push_back(std::move(stack));
        }
        Collect(layers, losses, "LayerMasks", "Layer masks are applied into the flattened result rather than stored.",
                [](const Layer& layer) { return layer.Mask.has_value(); });
    }

    // The raw bytes beside an adjustment that was read are lost only where
    // the adjustment itself stops being editable: a layered file that keeps
    // its kind writes it again from what was read.
    if (!keeps.KeepsRawAdjustments)
        Collect(layers, losses, "RawAdjustmentPayload",
                "An unrecognized adjustment is preserved as rendered pixels only, so it stops being editable.",
                [&keeps](const Layer& layer) {
                    if (!layer.AdjustmentRawKey && !layer.AdjustmentRawData) return false;
                    const bool keptEditable =
                        keeps.KeepsLayers && layer.Adjustment &&
                        (keeps.KeepsEveryAdjustmentKind || kra::KraAdjustments::HasFilter(*layer.Adjustment));
                    return !keptEditable;
                });

    if (!keeps.KeepsPhotoshopData) {
        Collect(layers, losses, "SmartObjectPlacement",
                "A Smart Object becomes rendered pixels, so its editable source and placement are lost.",
                WithPsdPayload([](const PsdRoundTripPayload& p) { return !p.PristineBlocks.empty(); }));
        Collect(layers, losses, "EffectReferencePoint",
                "The Photoshop effect reference point is not stored, so layer effects may be positioned "
                "differently.",
                HoldsUnappliedReferencePoint);
        Collect(layers, losses, "UnparsedLayerEffects",
                "Layer effects ZAMO could not interpret are preserved as rendered pixels only.",
                HoldsUninterpretedEffects);
    }

    // A flattening format loses these with the layer stack.
    if (keeps.KeepsLayers && !keeps.KeepsFillOpacity) {
        Collect(layers, losses, "FillOpacity",
                "Fill opacity is not stored by this format: it fades the layer's own pixels.", [](const Layer& layer) {
                    return layer.FillOpacity < 1.0f && !kra::KraPreparedLayers::FadesUnderStyles(layer);
                });
        Collect(layers, losses, "FillOpacityUnderEffects",
                "Fill opacity under layer effects is not stored by this format: the layer is stored as its pixels "
                "drawn with its effects, so it stops being editable.",
                [](const Layer& layer) { return kra::KraPreparedLayers::FadesUnderStyles(layer); });
    }
    // KRA is the one layered format without every kind; its filters decide.
    if (keeps.KeepsLayers && !keeps.KeepsEveryAdjustmentKind)
        Collect(
            layers, losses, "AdjustmentAsPixels",
            "An adjustment this format has no filter for is stored as its adjusted pixels, so it stops being "
            "editable.",
            [](const Layer& layer) { return layer.Adjustment && !kra::KraAdjustments::HasFilter(*layer.Adjustment); });
    if (keeps.KeepsLayers && !keeps.KeepsEveryAdjustmentKind)
        Collect(layers, losses, "PassThroughGroupMask",
                "A pass-through group's mask is not drawn in this format when the group's layers blend with what "
                "lies beneath it, so the group shows unmasked.",
                [&layers](const Layer& layer) {
                    return layer.Type == LayerType::Group && layer.BlendMode == BlendMode::PassThrough && layer.Mask &&
                           !layer.MaskDisabled && !kra::KraPreparedLayers::DrawsAlikeApart(layers, layer);
                });
    if (keeps.KeepsLayers && !keeps.KeepsEveryAdjustmentKind)
        Collect(layers, losses, "ArtboardAsGroup",
                "An artboard is stored as a group by this format: its background becomes a layer beneath its "
                "content and its edges the group's mask.",
                [](const Layer& layer) { return layer.Type == LayerType::Group && layer.ArtboardFrame; });
    if (keeps.KeepsLayers && !keeps.KeepsEveryAdjustmentKind)
        Collect(layers, losses, "DiamondGradientStyle",
                "A diamond gradient overlay or stroke is drawn as a linear one in this format.",
                [](const Layer& layer) { return kra::KraGradientDirection::DrawsDiamond(layer); });
    if (keeps.KeepsLayers && !keeps.KeepsEveryAdjustmentKind) {
        // One row a missing font, in the order the layers first use them.
        std::vector<std::string> fonts;
        for (const auto& layer : layers)
            if (const std::optional<std::string> font = kra::KraPreparedLayers::MissingFont(*layer))
                if (std::find(fonts.begin(), fonts.end(), *font) == fonts.end()) fonts.push_back(*font);
        for (const std::string& font : fonts)
            Collect(layers, losses, "TextInMissingFont",
                    "Text in the font '" + font +
                        "', which is not installed on this computer, is stored as its pixels for Krita to show "
                        "it alike; ZAMO reopens it as editable text.",
                    [&font](const Layer& layer) { return kra::KraPreparedLayers::MissingFont(layer) == font; });
    }
    if (keeps.KeepsLayers && !keeps.KeepsEveryAdjustmentKind)
        Collect(layers, losses, "DisabledAdjustmentMask",
                "A disabled mask of an adjustment layer is not stored by this format.",
                [](const Layer& layer) { return layer.Adjustment && layer.Mask && layer.MaskDisabled; });

    CollectShapeLosses(keeps, layers, losses);
    CollectPlacedGraphicLosses(keeps, layers, losses);

    if (!keeps.KeepsColorLabels)
        Collect(layers, losses, "LayerColorLabel", "Layer colour labels are not stored by this format.",
                [](const Layer& layer) { return layer.ColorLabel != LayerColorLabel::None; });
    return result;
}

}  // namespace zamo::DocumentConverter

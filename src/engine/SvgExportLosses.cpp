/*
 * Works out what an SVG save would leave behind by applying the exporter's choice of layers and
 * shapes without writing anything. Collect first settles which of two files would result: one
 * holding the composite as a single image, which needs at most one row, or one holding elements,
 * where each kind of lost content is tested for a row of its own. The tests are independent, so a
 * layer can be named in several rows. The predicates have to stay in step with SvgExporter's Build
 * and TryAppendShape, or the rows describe a different file.
 */
#include "engine/SvgExportLosses.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "core/Unicode.h"

namespace zamo::SvgExportLosses {
namespace {

// Null covers both a layer without vector data and one whose shape list is empty, so callers need
// a single test. The pointer refers into the layer and is good only while its data stays as it is.
const std::vector<VectorShape>* ShapesOf(const Layer& layer) {
    const auto* data = std::get_if<VectorData>(&layer.Data);
    return data && !data->Shapes.empty() ? &data->Shapes : nullptr;
}

// The shapes the exporter writes as elements.
bool IsWritten(const VectorShape& shape) {
    // Non-blank markup or a non-blank scene is enough; neither is parsed here. The minimum of two
    // points for a free path is the same one TryAppendFreePath applies.
    if (const auto* svg = std::get_if<SvgShape>(&shape))
        return !IsNullOrWhiteSpace(svg->Svg) || (svg->Scene && !IsNullOrWhiteSpace(*svg->Scene));
    if (const auto* path = std::get_if<FreePathShape>(&shape)) return path->Pts.size() >= 2;
    return false;
}

// A hidden layer counts as writing nothing whatever it holds, because Build skips it before
// looking at its shapes.
bool WritesElements(const Layer& layer) {
    const auto* shapes = layer.Visible ? ShapesOf(layer) : nullptr;
    return shapes && std::any_of(shapes->begin(), shapes->end(), IsWritten);
}

// Looks at the alpha bytes alone, at offsets 3, 7, 11 and so on, and stops at the first that is
// not zero. A layer whose pixels have colour but no alpha counts as empty.
bool HasPaint(const Layer& layer) {
    const std::span<const uint8_t> pixels = layer.Pixels;
    for (size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] != 0) return true;
    return false;
}

// Whether the layer holds anything of its own a file could lose.
bool HasContent(const Layer& layer) {
    // The order matters: a group has nothing of its own, and a vector layer is judged by its
    // shapes, so neither reaches the pixel scan. Text and adjustment layers count even with no
    // painted pixel.
    if (layer.Type == LayerType::Group) return false;
    if (layer.Type == LayerType::Vector) return ShapesOf(layer) != nullptr;
    return layer.Type == LayerType::Text || layer.Adjustment || HasPaint(layer);
}

// What drawing a layer takes beyond its own content.
bool HasOwnLook(const Layer& layer) {
    // The limit of 0.999 lets values a rounding error below 1 pass as full: 0.9995 is no loss,
    // 0.99 is one.
    return layer.Opacity < 0.999f || layer.FillOpacity < 0.999f || layer.BlendMode != BlendMode::Normal || layer.Mask ||
           layer.ClippingMask || !layer.Effects.empty() || !layer.Styles.empty();
}

bool IsGroupLayer(const Layer& layer) { return layer.IsGroup || layer.Type == LayerType::Group; }

// The groups holding, at any depth, a layer the exporter writes elements of;
// the file writes such a layer as if it lay at the root.
std::unordered_set<const Layer*> GroupsAroundWrittenLayers(const LayerList& layers) {
    // Indexes the groups by id so that each step up is one lookup; if two groups share an id, the
    // first in the list is kept.
    std::unordered_map<uint64_t, const Layer*> groups;
    for (const auto& layer : layers)
        if (layer && IsGroupLayer(*layer)) groups.emplace(layer->Id, layer.get());
    std::unordered_set<const Layer*> around;
    for (const auto& layer : layers) {
        if (!layer || !WritesElements(*layer)) continue;
        std::optional<uint64_t> parent = layer->ParentId;
        // A broken chain of parents ends after as many steps as there are layers.
        for (size_t steps = 0; parent && steps < layers.size(); ++steps) {
            const auto group = groups.find(*parent);
            // A parent id that names no group in the list ends the climb, and the groups found so
            // far stay in the result.
            if (group == groups.end()) break;
            around.insert(group->second);
            parent = group->second->ParentId;
        }
    }
    return around;
}

// Adds one row naming the layers the predicate accepts, in list order, or no row when it accepts
// none. Callers can therefore run each test unconditionally.
void Add(const LayerList& layers, std::vector<ConversionLoss>& losses, std::string key, std::string message,
         const std::function<bool(const Layer&)>& affected) {
    ConversionLoss loss{std::move(key), std::move(message), {}};
    for (const auto& layer : layers)
        if (layer && affected(*layer)) loss.LayerNames.push_back(layer->Name);
    if (!loss.LayerNames.empty()) losses.push_back(std::move(loss));
}

}  // namespace

std::vector<ConversionLoss> Collect(const LayerList& layers) {
    std::vector<ConversionLoss> losses;
    // Whether a layer holds anything reads its pixels: once a layer.
    std::unordered_set<const Layer*> holding;
    for (const auto& layer : layers)
        if (layer && HasContent(*layer)) holding.insert(layer.get());
    const auto holds = [&holding](const Layer& layer) { return holding.contains(&layer); };
    const bool writesElements =
        std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return layer && WritesElements(*layer); });
    // Without a written element the exporter embeds the composite, so the rows further down, which
    // assume a file of elements, do not apply and this branch returns early.
    if (!writesElements) {
        // The composite stands in for the layers: one visible painted layer
        // is all it keeps whole.
        size_t withContent = 0;
        bool onlyVisiblePaint = true;
        for (const auto& layer : layers) {
            if (!layer || !holds(*layer)) continue;
            ++withContent;
            onlyVisiblePaint =
                onlyVisiblePaint && layer->Visible && layer->Type == LayerType::Raster && !layer->Adjustment;
        }
        // One visible raster layer gives a count of 1 and no row; two such layers give 2 and a
        // row; a single text layer gives 1 but clears the flag, which also gives a row. With no
        // content at all there is nothing to report.
        if (withContent > 1 || !onlyVisiblePaint)
            Add(layers, losses, "SvgEmbeddedPicture",
                "No layer holds SVG objects or free paths, so the SVG file holds the picture as one embedded "
                "image: its layers, shapes and text do not come back editable, and hidden layers are left out.",
                holds);
        return losses;
    }
    Add(layers, losses, "SvgShapeTemplates",
        "Rectangles, ellipses, lines, stars and the other shape templates are not written to an SVG file, which "
        "holds only SVG objects and free paths: they are missing when it is opened.",
        [](const Layer& layer) {
            // One shape that is not written is enough to name the layer, even when its other
            // shapes are.
            const auto* shapes = layer.Visible ? ShapesOf(layer) : nullptr;
            return shapes && !std::all_of(shapes->begin(), shapes->end(), IsWritten);
        });
    Add(layers, losses, "SvgLayerLook",
        "The opacity, blend mode, mask and effects of a vector layer are not written to an SVG file: its objects "
        "come back drawn plainly.",
        [](const Layer& layer) { return layer.Visible && ShapesOf(layer) && HasOwnLook(layer); });
    // Build never reads a layer's parent, so a visible vector layer inside a hidden group is still
    // written. That is why a hidden group counts as a lost look here.
    const std::unordered_set<const Layer*> around = GroupsAroundWrittenLayers(layers);
    Add(layers, losses, "SvgGroupLook",
        "Layer groups are not written to an SVG file: the vector layers inside a hidden group, or one with its own "
        "opacity, blend mode, mask or effects, come back shown and drawn plainly.",
        [&](const Layer& layer) { return around.contains(&layer) && (!layer.Visible || HasOwnLook(layer)); });
    Add(layers, losses, "SvgPixelLayers",
        "Painted, text and adjustment layers are not written to an SVG file, which holds only the SVG objects "
        "and free paths of vector layers: they are missing when it is opened.",
        [&](const Layer& layer) { return layer.Visible && layer.Type != LayerType::Vector && holds(layer); });
    // Takes in hidden vector layers with shapes as well as hidden painted, text and adjustment
    // layers. Hidden groups do not appear, since HasContent is false for them.
    Add(layers, losses, "SvgHiddenLayers", "Hidden layers are not written to an SVG file.",
        [&](const Layer& layer) { return !layer.Visible && holds(layer); });
    return losses;
}

}  // namespace zamo::SvgExportLosses

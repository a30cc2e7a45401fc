/*
 * Captures per-layer properties of a document into layer comps, and writes a comp's values back to
 * the layers whose ids still exist. Capture checks everything before it stores the new comp, so a
 * refused one leaves the collection as it was. Apply goes through visibility, opacity and
 * positions in turn, with one id lookup and one set of unknown ids for all three. The content
 * places recorded beside the positions are read by ContentShift, which tells how far a layer's
 * content has to move as a whole to lie where it was captured.
 */
#include "document/LayerCompCollection.h"

#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "document/LayerOps.h"
#include "document/VectorShapeExtensions.h"

namespace zamo {
namespace {

// One entry per layer id, bottom to top; a second layer of an id is refused.
template <typename Value, typename Read>
std::shared_ptr<const std::map<uint64_t, Value>> CaptureMap(const Document& document, Read&& read) {
    auto map = std::make_shared<std::map<uint64_t, Value>>();
    for (const auto& layer : document.Layers)
        if (!map->emplace(layer->Id, read(*layer)).second)
            throw ArgumentError("An item with the same key has already been added. Key: " + std::to_string(layer->Id));
    return map;
}

// Sets each entry on the layer of its id and counts it; ids without a layer
// are collected.
template <typename Value, typename Set>
int32_t ApplyMap(const std::map<uint64_t, Value>* map, const std::unordered_map<uint64_t, Layer*>& layers,
                 std::set<uint64_t>& unknown, Set&& set) {
    // A null map is a property the comp did not capture: it changes no layer and adds no unknown
    // ids.
    if (!map) return 0;
    int32_t applied = 0;
    for (const auto& [id, value] : *map) {
        auto found = layers.find(id);
        if (found == layers.end()) {
            unknown.insert(id);
            continue;
        }
        set(*found->second, value);
        ++applied;
    }
    return applied;
}

}  // namespace

void LayerCompCollection::ValidateName(std::string_view name) {
    if (IsNullOrWhiteSpace(name)) throw ZamoException("a layer comp name must not be empty");
    // The length is counted in UTF-16 code units, so a character outside the Basic Multilingual
    // Plane takes two of them.
    if (Utf16Length(name) > MaxNameUtf16)
        throw ZamoException("a layer comp name must be at most " + std::to_string(MaxNameUtf16) + " characters long");
}

std::shared_ptr<const LayerComp> LayerCompCollection::Capture(std::string name, const Document& document,
                                                              bool captureVisibility, bool capturePositions,
                                                              bool captureOpacity, std::string comment) {
    ValidateName(name);
    // Tested before the new comp is added, so a collection can hold exactly MaxComps.
    if (comps_.size() >= MaxComps)
        throw ZamoException("layer comps support at most " + std::to_string(MaxComps) + " comps per document");
    std::shared_ptr<const LayerCompVisibility> visibility;
    std::shared_ptr<const LayerCompOpacity> opacity;
    std::shared_ptr<const LayerCompPositions> positions;
    std::shared_ptr<LayerCompContentPlaces> contentPlaces;
    if (captureVisibility) visibility = CaptureMap<bool>(document, [](const Layer& layer) { return layer.Visible; });
    if (captureOpacity) opacity = CaptureMap<float>(document, [](const Layer& layer) { return layer.Opacity; });
    if (capturePositions)
        positions = CaptureMap<LayerCompPosition>(document, [](const Layer& layer) {
            return LayerCompPosition{layer.OffsetX, layer.OffsetY};
        });
    if (capturePositions)
        for (const auto& layer : document.Layers)
            if (std::optional<std::vector<LayerCompPosition>> places = ContentPlacesOf(*layer)) {
                // Made at the first layer that has places, so the comp holds null rather than an
                // empty map when there is no text or shape layer. Duplicate ids cannot reach the
                // emplace below: the positions capture has already thrown on them.
                if (!contentPlaces) contentPlaces = std::make_shared<LayerCompContentPlaces>();
                contentPlaces->emplace(layer->Id, std::move(*places));
            }
    // The LayerComp constructor throws on an overlong comment, which happens before comps_ is
    // touched.
    auto comp = std::make_shared<const LayerComp>(std::move(name), std::move(visibility), std::move(opacity),
                                                  std::move(positions), std::move(comment), std::move(contentPlaces));
    comps_.push_back(comp);
    return comp;
}

std::optional<std::vector<LayerCompPosition>> LayerCompCollection::ContentPlacesOf(const Layer& layer) {
    if (const auto* text = std::get_if<TextData>(&layer.Data))
        return std::vector<LayerCompPosition>{{layer.OffsetX + text->X, layer.OffsetY + text->Y}};
    const auto* vector = std::get_if<VectorData>(&layer.Data);
    // Raster data and a vector layer without shapes have no content place, so the layer gets no
    // entry.
    if (!vector || vector->Shapes.empty()) return std::nullopt;
    std::vector<LayerCompPosition> places;
    for (const VectorShape& shape : vector->Shapes) {
        // One place per shape, in shape order; ContentShift pairs them by index.
        const ShapeBox box = VectorShapeExtensions::Bounds(shape);
        places.push_back({layer.OffsetX + box.X1, layer.OffsetY + box.Y1});
    }
    return places;
}

// Gives the single move that brings the content back to its captured places, or nothing when the
// content differs in count, its parts moved apart, or it already lies there. Captured corners (10,
// 20) and (30, 20) against present ones (15, 20) and (35, 20) give (-5, 0); were the second now at
// (40, 20), it would need -10 and the result would be empty.
std::optional<LayerCompPosition> LayerCompCollection::ContentShift(const std::vector<LayerCompPosition>& captured,
                                                                   const Layer& layer) {
    const std::optional<std::vector<LayerCompPosition>> now = ContentPlacesOf(layer);
    if (!now || now->size() != captured.size() || captured.empty()) return std::nullopt;
    constexpr float Tolerance = 0.001f;
    const LayerCompPosition shift{captured[0].OffsetX - (*now)[0].OffsetX, captured[0].OffsetY - (*now)[0].OffsetY};
    for (size_t i = 1; i < captured.size(); ++i)
        if (std::fabs(captured[i].OffsetX - (*now)[i].OffsetX - shift.OffsetX) >= Tolerance ||
            std::fabs(captured[i].OffsetY - (*now)[i].OffsetY - shift.OffsetY) >= Tolerance)
            return std::nullopt;
    if (std::fabs(shift.OffsetX) < Tolerance && std::fabs(shift.OffsetY) < Tolerance) return std::nullopt;
    return shift;
}

LayerCompApplyReport LayerCompCollection::Apply(const LayerComp& comp, Document& document) {
    std::unordered_map<uint64_t, Layer*> layers;
    // The map borrows raw pointers, which stay valid as the document's list holds the layers
    // during the call. Where two layers share an id, emplace keeps the first.
    for (const auto& layer : document.Layers) layers.emplace(layer->Id, layer.get());
    // A set shared by the three passes, so an id missing from several maps counts once: visibility
    // for ids 1 and 2 and positions for 2 and 3, applied where only 1 exists, report one applied
    // and two skipped.
    std::set<uint64_t> unknown;
    LayerCompApplyReport report;
    report.AppliedVisibility =
        ApplyMap(comp.Visibility().get(), layers, unknown, [](Layer& layer, bool visible) { layer.Visible = visible; });
    report.AppliedOpacity =
        ApplyMap(comp.Opacity().get(), layers, unknown, [](Layer& layer, float opacity) { layer.Opacity = opacity; });
    report.AppliedPositions =
        ApplyMap(comp.Positions().get(), layers, unknown, [](Layer& layer, const LayerCompPosition& position) {
            LayerOps::PlaceLayer(layer, position.OffsetX, position.OffsetY);
            // Moving leaves the pixels as they were, so the generation is renewed instead of
            // marking the content changed, which keeps the effect shape and shape stroke valid.
            layer.RenewContentGeneration();
        });
    report.SkippedUnknownLayers = static_cast<int32_t>(unknown.size());
    // Entries count as applied even when the layer already had the value, so reapplying a comp
    // still marks the document changed and its whole canvas dirty. With no matching layer the
    // document stays untouched.
    if (report.Applied() > 0) {
        document.Dirty = true;
        ++document.ChangeCounter;
        document.DirtyRect = PixelRect{0, 0, document.Width, document.Height};
    }
    return report;
}

}  // namespace zamo

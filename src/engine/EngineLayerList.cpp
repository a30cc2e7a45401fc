/*
 * Edits the layer stack of an engine's document and keeps the renderer, the event listeners and
 * the history in step with it. Adding, grouping, reparenting, linking and deleting go through
 * engine_.RecordingDocument(), while DuplicateLayer, MoveLayer and SetActiveLayer commit the
 * pending stroke and work on Doc() without writing an entry here. Edits that change which layers
 * exist or where they stand finish with AfterLayerListChange, once the list is in its new state.
 * Link edits leave the list as it is and bump the property generation of the layers they touched.
 * Subtrees are handled as half-open ranges in which a group stands last, above its own layers.
 */
#include "engine/EngineLayerList.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "document/ChosenLayers.h"
#include "document/DurvLayerHierarchyException.h"
#include "document/LayerGrouping.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"

namespace zamo {
namespace {

// Each layer's link group by id, in list order.
using LinkRecord = std::vector<std::pair<uint64_t, std::optional<Guid>>>;

// The place of a pair in the record is also the layer's list position, which ApplyLinks uses as
// its fallback. Two recordings of an unmoved list can be compared pair by pair.
LinkRecord RecordLinks(const LayerList& layers) {
    LinkRecord record;
    record.reserve(layers.size());
    for (const auto& layer : layers) record.emplace_back(layer->Id, layer->LinkGroupId);
    return record;
}

// Writes a recording back by layer id; a recorded layer whose id is gone
// falls back to its recorded position.
void ApplyLinks(const LinkRecord& record, LayerList& layers) {
    for (size_t i = 0; i < record.size(); ++i) {
        // Looking up by id keeps a link with its layer after unrecorded moves: a record of layers
        // 7, 8 applied to a list that now reads 8, 7 finds layer 7 at position 1. A recorded
        // position past the end of a shorter list is skipped.
        auto it =
            std::find_if(layers.begin(), layers.end(), [&](const auto& layer) { return layer->Id == record[i].first; });
        if (it != layers.end())
            (*it)->LinkGroupId = record[i].second;
        else if (i < layers.size())
            layers[i]->LinkGroupId = record[i].second;
    }
}

}  // namespace

Document& EngineLayerList::Doc() const { return engine_.MutableDocument(); }

void EngineLayerList::AfterLayerListChange() { engine_.Rendering().BumpTopologyGeneration(); }

// The bump comes after add has returned, so whoever sees the new topology generation finds the new
// layer already in the list.
template <typename Add>
uint64_t EngineLayerList::AddOnTop(Add&& add) {
    Document& document = engine_.RecordingDocument();
    const uint64_t id = add(document);
    AfterLayerListChange();
    return id;
}

uint64_t EngineLayerList::AddLayer(std::string name) {
    const uint64_t id = AddOnTop([&](Document& document) { return document.AddLayerInternal(name, 0); });
    engine_.PromoteRasterDocumentIfNeeded();
    using namespace EngineEventPayload;
    // The name is moved out here, at its last use; the add above still needed it intact.
    engine_.PublishEngineEvent("layer_added", Object({UInt("id", id), String("name", std::move(name))}));
    return id;
}

uint64_t EngineLayerList::AddVectorLayer(std::string name) {
    return AddOnTop([&](Document& document) { return document.AddLayerInternal(name, 1); });
}

uint64_t EngineLayerList::AddTextLayer(std::string name) {
    return AddOnTop([&](Document& document) { return document.AddLayerInternal(name, 2); });
}

uint64_t EngineLayerList::AddGroup(std::string name) {
    return AddOnTop([&](Document& document) { return document.AddGroup(name); });
}

// The kinds that set nothing in the switch keep the values a default-constructed Adjustment has.
Adjustment EngineLayerList::NeutralAdjustment(AdjustmentKind kind) {
    Adjustment adjustment;
    adjustment.Kind = kind;
    switch (kind) {
        case AdjustmentKind::Curves:
        case AdjustmentKind::GradientMap: {
            // Curves: each value to itself; a gradient map: the grey of
            // each value, from black to white.
            std::vector<uint8_t> ramp(256);
            // The index runs from 0 to 255, so the cast loses nothing: entry 128 holds 128. The
            // three channels get equal but separate copies of the ramp.
            for (size_t v = 0; v < ramp.size(); ++v) ramp[v] = static_cast<uint8_t>(v);
            adjustment.LutR = adjustment.LutG = adjustment.LutB = ramp;
            break;
        }
        case AdjustmentKind::PhotoFilter:
            adjustment.FilterColor = std::vector<uint8_t>{236, 138, 0};
            adjustment.Density = 25;
            adjustment.PreserveLuminosity = true;
            break;
        case AdjustmentKind::ColorBalance: adjustment.PreserveLuminosity = true; break;
        case AdjustmentKind::HueSaturation:
        case AdjustmentKind::BrightnessContrast:
        case AdjustmentKind::Vibrance:
        case AdjustmentKind::ChannelMixer:
        case AdjustmentKind::SelectiveColor:
        case AdjustmentKind::BlackWhite: break;
    }
    return adjustment;
}

// The canvas size is raised to at least 0 before the cast to unsigned, since a width of -1 would
// otherwise become 4294967295.
uint64_t EngineLayerList::AddAdjustmentLayer(std::string name, Adjustment adjustment) {
    Document& document = engine_.RecordingDocument();
    // Canvas-sized as every new layer, so that a mask added to it covers the
    // canvas; its pixels are never drawn.
    std::shared_ptr<Layer> layer = Layer::NewTransparent(name, static_cast<uint32_t>(std::max(document.Width, 0)),
                                                         static_cast<uint32_t>(std::max(document.Height, 0)));
    layer->Adjustment = std::move(adjustment);
    // Above the active layer, in its group; a group is the top of its own
    // layers, so above a group is outside it.
    int32_t at = static_cast<int32_t>(document.Layers.size());
    // Without an active layer the new one goes to the end of the list, which is the top. With the
    // active layer at index 2 of five, it is inserted at 3, and the layers from 3 on move up by
    // one.
    if (const std::optional<uint64_t> active = document.ActiveLayerId()) {
        const int32_t index = document.LayerIndexById(*active);
        if (index >= 0) {
            at = index + 1;
            // The parent has to match the neighbour's: the position alone would put the layer
            // among a group's children without making it one of them.
            layer->ParentId = document.Layers[static_cast<size_t>(index)]->ParentId;
        }
    }
    const uint64_t id = document.InsertLayerAt(std::move(layer), at, "New Adjustment Layer: " + name);
    AfterLayerListChange();
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("layer_added", Object({UInt("id", id), String("name", std::move(name))}));
    return id;
}

uint64_t EngineLayerList::GroupLayers(std::span<const uint64_t> ids, const std::string& name) {
    const uint64_t group = LayerGrouping::Group(engine_.RecordingDocument(), ids, name);
    // A refused grouping returns 0 and leaves the topology generation alone.
    if (group != 0) AfterLayerListChange();
    return group;
}

bool EngineLayerList::UngroupLayer(uint64_t groupId) {
    if (!LayerGrouping::Ungroup(engine_.RecordingDocument(), groupId)) return false;
    AfterLayerListChange();
    return true;
}

// The label is made from the names as they stand before the move. A group that is not found is
// called "Group" and a layer that is not found goes by its number; whether the move is allowed is
// decided later, by the document.
bool EngineLayerList::ReparentLayer(uint64_t layerId, bool intoGroup, uint64_t groupId) {
    Document& document = engine_.RecordingDocument();
    std::string label;
    if (intoGroup) {
        const Layer* group = document.GetLayerById(groupId);
        label = "Move Into Group: " + (group ? group->Name : std::string("Group"));
    } else {
        const Layer* layer = document.GetLayerById(layerId);
        label = "Move to Top Level: " + (layer ? layer->Name : std::to_string(layerId));
    }
    // Without intoGroup the groupId is ignored and the empty parent means the top level.
    const std::optional<uint64_t> parent = intoGroup ? std::optional<uint64_t>(groupId) : std::nullopt;
    if (!document.ReparentLayer(layerId, parent, std::move(label))) return false;
    AfterLayerListChange();
    return true;
}

// The change runs between two recordings of the links, and the difference between them, not what
// the change reports, decides whether there is anything to record. The recordings are shared and
// constant, so copies of the history closures do not copy the lists.
template <typename Change>
bool EngineLayerList::PushLinkChange(std::string label, Change&& change) {
    Document& document = engine_.RecordingDocument();
    auto before = std::make_shared<const LinkRecord>(RecordLinks(document.Layers));
    change(document);
    auto after = std::make_shared<const LinkRecord>(RecordLinks(document.Layers));
    if (*before == *after) return false;
    // Pairs are compared by index, so change may alter links but must not add, remove or reorder
    // layers.
    for (size_t i = 0; i < after->size(); ++i)
        if ((*before)[i].second != (*after)[i].second)
            engine_.Rendering().BumpLayerPropertyGeneration((*after)[i].first);
    document.PushAction([before](LayerList& layers) { ApplyLinks(*before, layers); },
                        [after](LayerList& layers) { ApplyLinks(*after, layers); }, std::move(label), 0);
    document.Modified = true;
    return true;
}

bool EngineLayerList::LinkLayers(std::span<const uint64_t> ids) {
    return PushLinkChange("Link Layers", [&](Document& document) { document.LinkLayers(ids); });
}

bool EngineLayerList::UnlinkLayers(std::span<const uint64_t> ids) {
    bool unlinked = false;
    // An id given twice is unlinked once.
    const std::set<uint64_t> distinct(ids.begin(), ids.end());
    const bool changed = PushLinkChange("Unlink Layers", [&](Document& document) {
        // The compound assignment does not short-circuit, so UnlinkLayer runs for each id even
        // after one has succeeded.
        for (uint64_t id : distinct) unlinked |= document.UnlinkLayer(id);
    });
    return changed && unlinked;
}

void EngineLayerList::SetActiveLayer(uint64_t id) {
    // The pending stroke is committed before the id is looked up, so this happens for an unknown
    // id too.
    engine_.History().CommitPendingStrokeHistory();
    const int32_t index = Doc().LayerIndexById(id);
    if (index < 0) return;
    // The brush paints the pixels of the layer chosen next, not a mask it
    // never showed as edited.
    if (engine_.Masks().EditingMask() != id) engine_.Masks().SetEditingMask(std::nullopt);
    Doc().SetActiveLayer(index);
}

// The span points at this call's own parameter, which lives until DeleteLayers returns.
void EngineLayerList::DeleteLayer(uint64_t id) { DeleteLayers(std::span<const uint64_t>(&id, 1)); }

void EngineLayerList::DeleteLayers(std::span<const uint64_t> ids) {
    Document& document = engine_.RecordingDocument();
    // A style previewed on a layer that goes was never applied: the step
    // keeps the layer as it stands in the history, or its undo would bring
    // the preview back as the layer's own style.
    if (engine_.Effects().HasPendingLayerEffectsPreview())
        for (const uint64_t id : ids)
            if (document.GetLayerById(id)) {
                // The range takes in the layer and everything inside it, so a preview on a child
                // of a deleted group is cancelled too. This has to happen while the layers are
                // still in the list.
                const auto [start, end] = document.SubtreeRange(id);
                for (int32_t i = start; i < end; ++i)
                    engine_.Effects().CancelLayerEffectsPreview(document.Layers[static_cast<size_t>(i)]->Id);
            }
    // Comparing the ids before and after finds the children that went with a group, which ids need
    // not name. Deleting group 5 with children 3 and 4 from 3, 4, 5, 9 leaves 9, and the tile
    // mirror and the text state forget 3, 4 and 5.
    const std::vector<uint64_t> before = GetAllLayerIds();
    ChosenLayers::Delete(document, ids);
    const std::vector<uint64_t> remaining = GetAllLayerIds();
    const std::set<uint64_t> kept(remaining.begin(), remaining.end());
    for (uint64_t old : before)
        if (!kept.contains(old)) {
            engine_.Rendering().MutableTileMirror().ForgetLayer(old);
            engine_.Text().ForgetLayer(old);
        }
    AfterLayerListChange();
    using namespace EngineEventPayload;
    for (const uint64_t id : ids) engine_.PublishEngineEvent("layer_deleted", Object({UInt("id", id)}));
}

// The copies are built in a list of their own and inserted in one go, so the positions in first
// and end stay valid while the originals are read.
void EngineLayerList::DuplicateLayer(uint64_t id) {
    engine_.History().CommitPendingStrokeHistory();
    Document& document = Doc();
    const int32_t index = document.LayerIndexById(id);
    if (index < 0) return;
    // A group is copied with its layers, each under a fresh id and within
    // the copy of its own group; the copies go above the whole subtree.
    const auto [first, end] = document.SubtreeRange(id);
    std::unordered_map<uint64_t, uint64_t> copyIds;
    LayerList copies;
    for (int32_t i = first; i < end; ++i) {
        std::shared_ptr<Layer> copy = Layer::CloneLayer(*document.Layers[static_cast<size_t>(i)]);
        copy->Id = document.AllocateLayerId();
        // Maps each original id to that of its copy, for the parent links below.
        copyIds.emplace(document.Layers[static_cast<size_t>(i)]->Id, copy->Id);
        copies.push_back(std::move(copy));
    }
    // Parents are set in a second pass because a group comes after its children: when a child is
    // copied, its group's new id does not exist yet. The last copy is the duplicated layer itself;
    // it is left out, so that it stays in the same group as its original.
    for (const auto& copy : copies)
        if (copy->ParentId && copy.get() != copies.back().get())
            if (const auto it = copyIds.find(*copy->ParentId); it != copyIds.end()) copy->ParentId = it->second;
    copies.back()->Name += " copy";
    document.Layers.insert(document.Layers.begin() + end, copies.begin(), copies.end());
    // For a subtree at 2 to 4, end is 5 and the three copies take 5, 6 and 7; 5 + 3 - 1 = 7 is the
    // copy of the layer itself.
    document.SetActiveLayer(end + static_cast<int32_t>(copies.size()) - 1);
    document.MarkStructuralChange();
    AfterLayerListChange();
}

// The move is made first and checked afterwards, because the hierarchy check looks at the list as
// it stands; a refused move is turned back.
bool EngineLayerList::MoveLayer(uint64_t id, int32_t targetIndex) {
    engine_.History().CommitPendingStrokeHistory();
    Document& document = Doc();
    const int32_t index = document.LayerIndexById(id);
    const int32_t count = static_cast<int32_t>(document.Layers.size());
    if (index < 0 || targetIndex < 0 || targetIndex >= count) return false;
    const auto [first, end] = document.SubtreeRange(id);
    if (targetIndex >= first && targetIndex < end) return false;

    // The subtree moves as one block, the layer itself last in it.
    const int32_t size = end - first;
    // When moving up, the top of the block lands on the target: a block at 1 to 3 with target 5
    // starts at 5 - 3 + 1 = 3 and fills 3 to 5. When moving down, the bottom of the block lands on
    // it. As a target inside the block is refused above, start stays within the list.
    const int32_t start = targetIndex < first ? targetIndex : targetIndex - size + 1;
    // Taken as an id before the rotation, since the active position may name another layer
    // afterwards.
    const std::optional<uint64_t> activeId = document.ActiveLayerId();
    LayerList& layers = document.Layers;
    // Moves length layers from one start to another and closes the gap, keeping the order of the
    // others. Moving three from 1 to 3 rotates positions 1 to 5: the layers at 4 and 5 drop to 1
    // and 2.
    auto rotate = [&layers](int32_t from, int32_t to, int32_t length) {
        auto at = [&layers](int32_t i) { return layers.begin() + i; };
        if (from < to)
            std::rotate(at(from), at(from + length), at(to + length));
        else
            std::rotate(at(to), at(from), at(from + length));
    };
    rotate(first, start, size);
    try {
        document.ValidateLayerHierarchy();
    } catch (const DurvLayerHierarchyException&) {
        // Swapping the two starts gives the exact inverse, so the list is as it was and nothing
        // has been marked as changed.
        rotate(start, first, size);
        return false;
    }
    // The active layer stays the same layer.
    if (activeId) document.SetActiveLayer(document.LayerIndexById(*activeId));
    document.MarkStructuralChange();
    AfterLayerListChange();
    return true;
}

}  // namespace zamo

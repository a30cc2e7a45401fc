/*
 * Edits the shapes of vector layers so that the list, the history and the pixels stay together.
 * The shape setters go through SnapshotVectorEdit, which copies the list, changes the live one,
 * lets attached connectors follow and has RecordVectorChange make the entry and redraw. A deferred
 * edit leaves the pixels old: the caller clones the layer, draws the clone with
 * RasterizeVectorLayerSnapshot and returns the result through ApplyVectorRasterUpdate, which drops
 * it when the shapes have changed since. New layers, rasterizing and cutting take their own paths
 * into the history.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EngineVectors.h"
#include "vector/FlowchartOps.h"
#include "vector/ShapeOutlines.h"
#include "vector/VectorLayerRaster.h"
#include "vector/VectorizeOps.h"

namespace zamo {

namespace VSE = VectorShapeExtensions;
using vector::VectorRegion;

namespace {

// Kinds that WithFill leaves alone. Every kind not named here counts as fillable, a newly added
// one too.
template <typename S>
constexpr bool IsFillable =
    !std::is_same_v<S, LineShape> && !std::is_same_v<S, FlowchartNodeShape> && !std::is_same_v<S, ConnectorShape>;

bool IsFillableShape(const VectorShape& shape) {
    return std::visit([]<typename S>(const S&) { return IsFillable<S>; }, shape);
}
// A free path takes no angle, so the edits below skip that step for it.
bool IsRotatable(const VectorShape& shape) { return !std::holds_alternative<FreePathShape>(shape); }

// A new vector layer is drawn before it is recorded: a redo puts back what
// the history holds, and a layer that comes back is not drawn again.
void DrawNewLayer(Layer& layer) { vector::VectorOps::RasterizeVectorLayer(layer); }

// A count the panel typed, taken as an unsigned value: a negative one
// becomes large and so the maximum.
uint32_t ClampCount(int32_t count) { return std::clamp(static_cast<uint32_t>(count), 3u, 100u); }

// Returns the shape unchanged when its kind takes no fill, so a fill edit on a line ends as no
// change and makes no entry.
VectorShape WithFill(const VectorShape& shape, bool fill, const Rgba& fillColor) {
    if (!IsFillableShape(shape)) return shape;
    VectorShape copy = shape;
    ShapeBase(copy).Fill = fill;
    ShapeBase(copy).FillColor = fillColor;
    return copy;
}

// Builds the edited shape from the panel's values without touching the original, so that the
// caller can compare the two. Values that do not fit the kind are passed over: star points count
// only for a star, sides only for a polygon, the angle only for a rotatable shape.
VectorShape ApplyVectorShapeEditValues(const VectorShape& shape, const EngineVectors::VectorShapeEditValues& v) {
    VectorShape s = VSE::WithStroke(shape, v.Stroke);
    s = VSE::WithColor(s, v.StrokeColor);
    s = VSE::WithHardness(s, v.Hardness);
    s = VSE::WithCoordsDirect(s, v.X1, v.Y1, v.X2, v.Y2);
    s = WithFill(s, v.Fill, v.FillColor);
    if (auto* star = std::get_if<StarShape>(&s)) star->Points = ClampCount(v.StarPoints);
    if (auto* polygon = std::get_if<PolygonShape>(&s)) polygon->Sides = ClampCount(v.PolygonSides);
    if (IsRotatable(s)) s = VSE::WithAngle(s, v.AngleRadians);
    ShapeBase(s).Label = v.Label;
    return s;
}

// Order counts: the same shapes in another order are a change, which is what lets a reorder be
// recorded.
bool SameContent(const std::vector<VectorShape>& a, const std::vector<VectorShape>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!VSE::ContentEquals(a[i], b[i])) return false;
    return true;
}

// Converting a negative, NaN or too large double to an unsigned integer is undefined in C++, so
// those are caught first. The negated test sends NaN to 0 along with the negatives; -2 gives 0 and
// 5.7 gives 5.
uint32_t SaturateToUnsigned(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

// The live shape at the index of a vector layer, or null.
const VectorShape* LiveShape(const Document& document, uint64_t layerId, int32_t shapeIdx) {
    const Layer* layer = document.GetLayerById(layerId);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data || shapeIdx < 0 || static_cast<size_t>(shapeIdx) >= data->Shapes.size()) return nullptr;
    return &data->Shapes[static_cast<size_t>(shapeIdx)];
}

// Throws instead of returning, and has to run before the edit touches the list.
void CheckIndex(const std::vector<VectorShape>& shapes, int32_t shapeIdx) {
    if (shapeIdx < 0 || static_cast<size_t>(shapeIdx) >= shapes.size()) throw ArgumentOutOfRangeError("shapeIdx");
}

// A connector attached to a moved shape follows it inside the same edit, so
// undo and redo keep both together.
void FollowMovedShapes(std::vector<VectorShape>& shapes) {
    for (VectorShape& shape : shapes) {
        auto* connector = std::get_if<ConnectorShape>(&shape);
        if (!connector) continue;
        for (const bool target : {false, true}) {
            const ConnectorEndpoint& end = target ? connector->Target : connector->Source;
            // A free end keeps its own coordinates. So does an end whose node is not in this list,
            // as the failed lookup below leaves it alone.
            if (end.TargetShapeId.IsEmpty()) continue;
            const VectorShape* node = vector::FlowchartOps::FindShapeById(shapes, end.TargetShapeId);
            if (!node) continue;
            const PointF p = vector::FlowchartOps::ResolvePort(*node, end.Port);
            (target ? connector->X2 : connector->X1) = p.X;
            (target ? connector->Y2 : connector->Y1) = p.Y;
        }
    }
}

}  // namespace

// Connector routes and labels count as painted.
std::optional<std::array<float, 4>> EngineVectors::ShapeListPaintedBox(const std::vector<VectorShape>& list) {
    // The box starts inside out, so the first shape sets all four sides, and a list without shapes
    // is still recognised at the end by left being greater than right.
    constexpr float Unbounded = std::numeric_limits<float>::infinity();
    float left = Unbounded, top = Unbounded, right = -Unbounded, bottom = -Unbounded;
    for (const VectorShape& shape : list) {
        const std::optional<ShapeBox> box = vector::VectorOps::LayerPaintedBounds(shape, list);
        // One shape without known bounds makes the whole list unbounded, which
        // ComputeShapeListDirtyRect turns into the full layer.
        if (!box) return std::array<float, 4>{-Unbounded, -Unbounded, Unbounded, Unbounded};
        // The margin is the stroke's width, at least 1, plus 8: with stroke 4 it is 12, so bounds
        // from 10 to 50 become -2 to 62.
        const float pad = std::max(1.0f, std::fabs(ShapeBase(shape).Stroke)) + 8.0f;
        left = std::min(left, box->X1 - pad);
        top = std::min(top, box->Y1 - pad);
        right = std::max(right, box->X2 + pad);
        bottom = std::max(bottom, box->Y2 + pad);
    }
    if (!(left <= right)) return std::nullopt;
    return std::array<float, 4>{left, top, right, bottom};
}

// The box around both lists: the old places have to be cleared and the new ones drawn. None when
// neither list paints anything.
std::optional<VectorRegion> EngineVectors::ComputeShapeListDirtyRect(const std::vector<VectorShape>& before,
                                                                     const std::vector<VectorShape>& after,
                                                                     uint32_t width, uint32_t height) {
    const std::optional<std::array<float, 4>> a = ShapeListPaintedBox(before), b = ShapeListPaintedBox(after);
    if (!a && !b) return std::nullopt;
    const std::array<float, 4> box = !a ? *b
                                     : !b
                                         ? *a
                                         : std::array<float, 4>{std::min((*a)[0], (*b)[0]), std::min((*a)[1], (*b)[1]),
                                                                std::max((*a)[2], (*b)[2]), std::max((*a)[3], (*b)[3])};
    // Infinite sides come from shapes without known bounds; the full layer is the only region sure
    // to cover them.
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) || !std::isfinite(box[3]))
        return VectorRegion{0, 0, width, height};
    // Rounded outwards, with one more pixel to the right and below, then cut to the layer: sides
    // of -2 and 62 in a layer 50 wide give 0 and 50, in one 100 wide 0 and 63.
    return VectorRegion{SaturateToUnsigned(std::floor(box[0])), SaturateToUnsigned(std::floor(box[1])),
                        std::min(SaturateToUnsigned(std::ceil(static_cast<double>(box[2])) + 1), width),
                        std::min(SaturateToUnsigned(std::ceil(static_cast<double>(box[3])) + 1), height)};
}

// The gate for edits: null for an unknown, locked or non-vector layer. The index, which the
// history entry needs, is valid only when a layer is returned and only while the layer order stays
// the same.
Layer* EngineVectors::EditableVectorLayer(uint64_t layerId, int32_t& index) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    if (!layer || layer->Locked || !std::holds_alternative<VectorData>(layer->Data)) return nullptr;
    index = engine_.MutableDocument().LayerIndexById(layerId);
    return index < 0 ? nullptr : layer;
}

// With a region only that part is drawn again and added to the document's dirty rectangle; without
// one the background is cleared and all shapes are drawn. A preview passes false for modified, so
// that it does not make the document count as changed by itself.
void EngineVectors::RerasterizeVector(Layer& layer, std::optional<VectorRegion> dirty, bool modified) {
    if (dirty) {
        if (const auto redrawn = vector::VectorOps::RasterizeVectorLayerRegion(layer, *dirty))
            engine_.MutableDocument().ExpandDirtyRect(redrawn->Left, redrawn->Top, redrawn->Right, redrawn->Bottom, 0);
    } else {
        vector::VectorOps::ClearVectorBg(layer);
        vector::VectorOps::RasterizeVectorLayer(layer);
    }
    engine_.MutableDocument().MarkLayerPixelsChanged(layer);
    engine_.MutableDocument().Dirty = true;
    ++engine_.MutableDocument().ChangeCounter;
    if (modified) engine_.MutableDocument().Modified = true;
}

// The second half of an edit: the layer already holds the new shapes and before holds the old
// ones. The region is worked out first, since before is moved into the history right after.
std::optional<VectorRegion> EngineVectors::RecordVectorChange(int32_t index, Layer& layer,
                                                              std::vector<VectorShape> before, const std::string& label,
                                                              bool deferRaster) {
    const std::vector<VectorShape>& after = std::get<VectorData>(layer.Data).Shapes;
    const std::optional<VectorRegion> dirty = ComputeShapeListDirtyRect(before, after, layer.Width, layer.Height);
    engine_.RecordingDocument().PushVectorSnapshot(index, std::move(before), after, label);
    // A deferred edit is in the list and the history at once while the pixels still show the old
    // shapes. The returned region tells the caller what to draw later.
    if (deferRaster) {
        layer.Dirty = true;
        engine_.MarkDocumentChanged();
    } else {
        RerasterizeVector(layer, dirty);
    }
    return dirty;
}

// Runs edit on the live list and records the outcome as one entry. None means that nothing was
// recorded: the layer cannot be edited or the content stayed the same. CommitVectorShapeEdit and
// RestoreVectorShape rely on this for their answer.
template <typename Edit>
std::optional<VectorRegion> EngineVectors::SnapshotVectorEdit(uint64_t layerId, const std::string& label, Edit&& edit,
                                                              bool deferRaster) {
    int32_t index = -1;
    Layer* layer = EditableVectorLayer(layerId, index);
    if (!layer) return std::nullopt;
    // A queued stroke is older than this edit: it takes its entry first.
    engine_.History().CommitPendingStrokeHistory();
    std::vector<VectorShape>& live = std::get<VectorData>(layer->Data).Shapes;
    // The copy has to be taken before the edit, as the edit works in place.
    std::vector<VectorShape> before = live;
    edit(live);
    if (SameContent(before, live)) return std::nullopt;
    // Runs before the recording, so the after state holds the connectors in their new places. It
    // also pulls an attached end back to its port when the edit moved the connector itself.
    FollowMovedShapes(live);
    return RecordVectorChange(index, *layer, std::move(before), label, deferRaster);
}

// Adds the shapes as one new layer in a single step, makes it active and clears the selection.
// Returns the new layer's id.
uint64_t EngineVectors::PasteVectorLayer(std::string name, std::vector<VectorShape> shapes) {
    Document& document = engine_.RecordingDocument();
    const uint64_t id =
        document.AddVectorLayerWithShapes(std::move(name), std::move(shapes), "Paste Vector Layer", DrawNewLayer);
    if (Layer* layer = document.GetLayerByIdMut(id)) document.MarkLayerPixelsChanged(*layer);
    document.Modified = true;
    engine_.Rendering().BumpTopologyGeneration();
    engine_.LayerList().SetActiveLayer(id);
    engine_.Selection().ClearSelection();
    return id;
}

// Adds to the active layer when that is an unlocked vector layer; otherwise the shape gets a new
// vector layer of its own. Nothing happens without an active layer.
void EngineVectors::AddVectorShape(const VectorShape& given) {
    if (!engine_.MutableDocument().ActiveLayerRef()) return;
    VectorShape shape = given;
    // Connectors refer to shapes by id, so a shape that comes without one gets one now. An id
    // already set is kept.
    if (ShapeBase(shape).ShapeId.IsEmpty()) ShapeBase(shape).ShapeId = Guid::NewGuid();
    // Built before the shape is moved into the list or the new layer, since its name is read here.
    const std::string label = "Add Vector Shape (" + ShapeBase(shape).Name + ")";
    Layer* active = engine_.MutableDocument().ActiveLayerRef();
    if (!active->Locked && std::holds_alternative<VectorData>(active->Data)) {
        std::vector<VectorShape>& live = std::get<VectorData>(active->Data).Shapes;
        std::vector<VectorShape> before = live;
        live.push_back(std::move(shape));
        RecordVectorChange(engine_.MutableDocument().ActiveLayerIndex, *active, std::move(before), label);
        engine_.Rendering().ResetTileLayersFromDocument();
        return;
    }
    // The count is taken before the layer is added: in a document of 3 layers the new one is
    // called "Shape 3".
    const std::string name = "Shape " + std::to_string(engine_.MutableDocument().Layers.size());
    engine_.RecordingDocument().AddVectorLayerWithShape(name, std::move(shape), label, DrawNewLayer);
    // Relies on the new layer being the active one after the call above.
    engine_.MutableDocument().MarkLayerPixelsChanged(*engine_.MutableDocument().ActiveLayerRef());
    engine_.MarkDocumentChanged();
    engine_.Rendering().ResetTileLayersFromDocument();
}

// Traces the active raster layer into free paths on a new vector layer and leaves the source as it
// is. False when the layer cannot be edited as raster or no contour was found; the document is
// then unchanged.
bool EngineVectors::VectorizeActiveLayer(uint8_t threshold, float tolerance) {
    const Layer* source = engine_.MutableDocument().ActiveLayerRef();
    if (!Engine::CanEditRasterLayer(source)) return false;
    std::vector<VectorShape> shapes = vector::VectorizeOps::ExtractContours(
        source->Pixels, SaturateToInt32(static_cast<double>(source->Width)),
        SaturateToInt32(static_cast<double>(source->Height)), threshold, tolerance);
    if (shapes.empty()) return false;
    // The contours are traced in the layer's pixels; the new layer covers
    // the canvas, so they move by the layer's offset to stay on what they
    // trace.
    const auto dx = static_cast<float>(Layer::WholePixels(source->OffsetX));
    const auto dy = static_cast<float>(Layer::WholePixels(source->OffsetY));
    if (dx != 0 || dy != 0)
        for (VectorShape& shape : shapes)
            for (PointF& p : std::get<FreePathShape>(shape).Pts) p = {p.X + dx, p.Y + dy};
    engine_.RecordingDocument().AddVectorLayerWithShapes("Vector (" + source->Name + ")", std::move(shapes),
                                                         "Vectorize Bitmap", DrawNewLayer);
    engine_.MutableDocument().MarkLayerPixelsChanged(*engine_.MutableDocument().ActiveLayerRef());
    engine_.MarkDocumentChanged();
    engine_.Rendering().ResetTileLayersFromDocument();
    return true;
}

// Shows the values on the live shape without a history entry and without setting Modified. False
// when nothing changed, so repeated calls with the same values cost no redraw.
bool EngineVectors::PreviewVectorShapeEdit(uint64_t layerId, int32_t shapeIdx, const VectorShapeEditValues& values) {
    int32_t index = -1;
    Layer* layer = EditableVectorLayer(layerId, index);
    if (!layer) return false;
    std::vector<VectorShape>& live = std::get<VectorData>(layer->Data).Shapes;
    if (shapeIdx < 0 || static_cast<size_t>(shapeIdx) >= live.size()) return false;
    VectorShape& shape = live[static_cast<size_t>(shapeIdx)];
    VectorShape edited = ApplyVectorShapeEditValues(shape, values);
    if (VSE::ContentEquals(edited, shape)) return false;
    // Needed here only for the dirty region, so that the shape's old place is cleared too.
    std::vector<VectorShape> before = live;
    shape = std::move(edited);
    FollowMovedShapes(live);
    RerasterizeVector(*layer, ComputeShapeListDirtyRect(before, live, layer->Width, layer->Height), false);
    return true;
}

// Records the values as one entry. The state before is the live list as it is now, so values a
// preview has already put there belong to it.
bool EngineVectors::CommitVectorShapeEdit(uint64_t layerId, int32_t shapeIdx, const VectorShapeEditValues& values) {
    // Tested ahead, because the edit below indexes the list without a check.
    if (!LiveShape(engine_.MutableDocument(), layerId, shapeIdx)) return false;
    return SnapshotVectorEdit(layerId, "Update Vector Shape",
                              [&](std::vector<VectorShape>& shapes) {
                                  VectorShape& shape = shapes[static_cast<size_t>(shapeIdx)];
                                  shape = ApplyVectorShapeEditValues(shape, values);
                              })
        .has_value();
}

// Puts a whole shape back in its place in the list, recorded like any other edit. False when the
// index has no shape or the live one already has the same content.
bool EngineVectors::RestoreVectorShape(uint64_t layerId, int32_t shapeIdx, const VectorShape& shape) {
    if (!LiveShape(engine_.MutableDocument(), layerId, shapeIdx)) return false;
    return SnapshotVectorEdit(layerId, "Update Vector Shape",
                              [&](std::vector<VectorShape>& shapes) { shapes[static_cast<size_t>(shapeIdx)] = shape; })
        .has_value();
}

// The setters whose bad index fails: the edit checks before it changes.
#define ZAMO_SET_SHAPE(label, change)                                          \
    SnapshotVectorEdit(layerId, label, [&](std::vector<VectorShape>& shapes) { \
        CheckIndex(shapes, shapeIdx);                                          \
        VectorShape& shape = shapes[static_cast<size_t>(shapeIdx)];            \
        shape = change;                                                        \
    })

// This setter and the ones after it down to the bounds throw for an index out of range. A missing,
// locked or non-vector layer is passed over silently instead, since the check runs inside the
// edit, which is then never reached.
void EngineVectors::SetVectorShapeColor(uint64_t layerId, int32_t shapeIdx, const Rgba& color) {
    ZAMO_SET_SHAPE("Set Stroke Color", VSE::WithColor(shape, color));
}

void EngineVectors::SetVectorShapeFill(uint64_t layerId, int32_t shapeIdx, bool fill) {
    // The present colour is passed along, so switching the fill off and on again brings the same
    // colour back.
    ZAMO_SET_SHAPE("Toggle Fill", WithFill(shape, fill, ShapeBase(shape).FillColor));
}

// The colour is stored whether or not the fill is on, and setting it does not switch the fill on.
void EngineVectors::SetVectorShapeFillColor(uint64_t layerId, int32_t shapeIdx, const Rgba& color) {
    ZAMO_SET_SHAPE("Set Fill Color", WithFill(shape, ShapeBase(shape).Fill, color));
}

void EngineVectors::SetVectorShapeStroke(uint64_t layerId, int32_t shapeIdx, float stroke) {
    ZAMO_SET_SHAPE("Set Stroke Width", VSE::WithStroke(shape, stroke));
}

void EngineVectors::SetVectorShapeOpacity(uint64_t layerId, int32_t shapeIdx, float opacity) {
    ZAMO_SET_SHAPE("Set Shape Opacity", VSE::WithShapeOpacity(shape, opacity));
}

void EngineVectors::SetVectorShapeHardness(uint64_t layerId, int32_t shapeIdx, float hardness) {
    ZAMO_SET_SHAPE("Set Shape Hardness", VSE::WithHardness(shape, hardness));
}

// The corners are taken as given; the angle stays as it was.
void EngineVectors::SetVectorShapeBounds(uint64_t layerId, int32_t shapeIdx, float x1, float y1, float x2, float y2) {
    ZAMO_SET_SHAPE("Resize Vector Shape", VSE::WithCoordsDirect(shape, x1, y1, x2, y2));
}

#undef ZAMO_SET_SHAPE

namespace {

// The kind's record name, as the delete label shows it.
std::string KindName(const VectorShape& shape) {
    // Looked up by the variant's index, so the names have to stand in the order of the variant's
    // kinds. A new kind needs its name at the same position: a list that is too short still
    // compiles and leaves a null pointer at the end.
    static constexpr std::array<const char*, std::variant_size_v<VectorShape>> names{
        "LineShape",    "RectShape",     "CircleShape",        "ArrowShape",    "StarShape",
        "PolygonShape", "RhombusShape",  "CylinderShape",      "HeartShape",    "BubbleShape",
        "GearShape",    "CrossShape",    "CrescentShape",      "BoltShape",     "Arrow4Shape",
        "SvgShape",     "FreePathShape", "FlowchartNodeShape", "ConnectorShape"};
    return names[shape.index()];
}

}  // namespace

void EngineVectors::DeleteVectorShape(uint64_t layerId, int32_t shapeIdx) {
    const VectorShape* shape = LiveShape(engine_.MutableDocument(), layerId, shapeIdx);
    if (!shape) return;
    // A node lets go of the connectors attached to it, however it is deleted
    // (a key, Cut, an assistant's action).
    if (const auto* node = std::get_if<FlowchartNodeShape>(shape); node && !node->ShapeId.IsEmpty()) {
        DeleteFlowchartNodeWithDetachments(layerId, shapeIdx);
        return;
    }
    // The label is made before the edit, as the shape it names is erased there.
    const std::string label = "Delete Vector Shape (" + KindName(*shape) + ")";
    SnapshotVectorEdit(layerId, label, [&](std::vector<VectorShape>& live) { live.erase(live.begin() + shapeIdx); });
}

// The shape ends at toIdx exactly, counted in the finished list: moving index 0 to 2 in A, B, C, D
// first leaves B, C, D and then gives B, C, A, D. Both indices are checked against the full list,
// so toIdx is at most the end of the shortened one and the insert is valid. Equal indices change
// nothing and make no entry.
void EngineVectors::ReorderVectorShape(uint64_t layerId, int32_t fromIdx, int32_t toIdx) {
    if (!LiveShape(engine_.MutableDocument(), layerId, fromIdx) ||
        !LiveShape(engine_.MutableDocument(), layerId, toIdx))
        return;
    SnapshotVectorEdit(layerId, "Reorder Vector Shape", [&](std::vector<VectorShape>& live) {
        VectorShape moved = std::move(live[static_cast<size_t>(fromIdx)]);
        live.erase(live.begin() + fromIdx);
        live.insert(live.begin() + toIdx, std::move(moved));
    });
}

// True says that the shape can be rotated, not that it changed: the angle it already has gives
// true without an entry.
bool EngineVectors::SetVectorShapeAngle(uint64_t layerId, int32_t shapeIdx, float angleRadians) {
    const VectorShape* shape = LiveShape(engine_.MutableDocument(), layerId, shapeIdx);
    if (!shape || !IsRotatable(*shape)) return false;
    SnapshotVectorEdit(layerId, "Rotate Vector Shape", [&](std::vector<VectorShape>& live) {
        VectorShape& shape = live[static_cast<size_t>(shapeIdx)];
        shape = VSE::WithAngle(shape, angleRadians);
    });
    return true;
}

// Sets corners and angle in one entry, so a drag that does both is undone in one step. Returns the
// region to redraw, none when nothing changed; with deferRaster the caller has to see to the
// drawing.
std::optional<VectorRegion> EngineVectors::TransformVectorShape(uint64_t layerId, int32_t shapeIdx, bool deferRaster,
                                                                float x1, float y1, float x2, float y2,
                                                                float angleRadians) {
    if (!LiveShape(engine_.MutableDocument(), layerId, shapeIdx)) return std::nullopt;
    return SnapshotVectorEdit(
        layerId, "Transform Vector Shape",
        [&](std::vector<VectorShape>& live) {
            VectorShape& shape = live[static_cast<size_t>(shapeIdx)];
            shape = VSE::WithCoordsDirect(shape, x1, y1, x2, y2);
            if (IsRotatable(shape)) shape = VSE::WithAngle(shape, angleRadians);
        },
        deferRaster);
}

// Sets several properties in one entry instead of one for each. What the kind does not take, a
// fill on a line or an angle on a free path, is left out and the rest still applies.
void EngineVectors::BatchSetVectorShapeProperties(uint64_t layerId, int32_t shapeIdx, float stroke, bool fill,
                                                  const Rgba& fillColor, float hardness, float angleRadians) {
    if (!LiveShape(engine_.MutableDocument(), layerId, shapeIdx)) return;
    SnapshotVectorEdit(layerId, "Update Shape Properties", [&](std::vector<VectorShape>& live) {
        VectorShape& shape = live[static_cast<size_t>(shapeIdx)];
        shape = WithFill(VSE::WithHardness(VSE::WithStroke(shape, stroke), hardness), fill, fillColor);
        if (IsRotatable(shape)) shape = VSE::WithAngle(shape, angleRadians);
    });
}

// The kind is tested first, so the std::get in the edit cannot throw. The count is held between 3
// and 100: 2 becomes 3, and -1 becomes 100.
void EngineVectors::SetVectorPolygonSides(uint64_t layerId, int32_t shapeIdx, int32_t sides) {
    const VectorShape* shape = LiveShape(engine_.MutableDocument(), layerId, shapeIdx);
    if (!shape || !std::holds_alternative<PolygonShape>(*shape)) return;
    SnapshotVectorEdit(layerId, "Change Polygon Sides", [&](std::vector<VectorShape>& live) {
        std::get<PolygonShape>(live[static_cast<size_t>(shapeIdx)]).Sides = ClampCount(sides);
    });
}

void EngineVectors::SetVectorStarPoints(uint64_t layerId, int32_t shapeIdx, int32_t points) {
    const VectorShape* shape = LiveShape(engine_.MutableDocument(), layerId, shapeIdx);
    if (!shape || !std::holds_alternative<StarShape>(*shape)) return;
    SnapshotVectorEdit(layerId, "Change Star Points", [&](std::vector<VectorShape>& live) {
        std::get<StarShape>(live[static_cast<size_t>(shapeIdx)]).Points = ClampCount(points);
    });
}

// Turns a text or vector layer into plain pixels in one undoable step. False for an unknown or
// locked layer and for one that is neither.
bool EngineVectors::RasterizeLayer(uint64_t layerId) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    if (!layer || layer->Locked) return false;
    const auto* text = layer->Type == LayerType::Text ? std::get_if<TextData>(&layer->Data) : nullptr;
    if (!text && !std::holds_alternative<VectorData>(layer->Data)) return false;
    Document& document = engine_.RecordingDocument();
    // Cloned before anything changes, as the undo needs the old data, type, pixels and offsets.
    std::shared_ptr<const Layer> before = Layer::CloneLayer(*layer);
    if (text) {
        // The raster already holds the drawn text, placed by the layer's
        // offset and the text's own: as plain pixels it keeps that place.
        layer->OffsetX = static_cast<float>(Layer::WholePixels(layer->OffsetX) + Layer::WholePixels(text->OffsetX));
        // The two offsets are made whole one by one and then added, which can differ from rounding
        // their sum.
        layer->OffsetY = static_cast<float>(Layer::WholePixels(layer->OffsetY) + Layer::WholePixels(text->OffsetY));
        engine_.Text().ForgetLayer(layerId);
    } else {
        // The pixels already hold the shapes: drawing them over that again
        // would double every translucent shape.
        vector::VectorOps::ClearVectorBg(*layer);
        vector::VectorOps::RasterizeVectorLayer(*layer);
    }
    // Ends the life of the text or vector data; the text pointer above must not be used from here
    // on.
    layer->Data = RasterData{};
    layer->Type = LayerType::Raster;
    layer->Dirty = true;
    std::shared_ptr<const Layer> after = Layer::CloneLayer(*layer);
    const int64_t bytes = LayerOps::EstimateLayerSnapshotBytes(*before) + LayerOps::EstimateLayerSnapshotBytes(*after);
    // Shared by undo and redo. The layer is found by its id, as its place in the list may have
    // changed, and nothing happens when it is gone. The saved data is cloned each time, so the
    // same step can run again later. The engine and the document are held by reference and have to
    // outlive the entry.
    const auto restore = [this, &document, layerId](const Layer& saved, LayerList& layers) {
        Layer* target = LayerOps::FindLayerIn(layers, layerId);
        if (!target) return;
        target->Data = Layer::CloneData(saved);
        target->Type = saved.Type;
        target->Pixels = saved.Pixels;
        target->OffsetX = saved.OffsetX;
        target->OffsetY = saved.OffsetY;
        engine_.Text().ForgetLayer(layerId);
        document.MarkLayerPixelsChanged(*target);
    };
    document.PushAction([restore, before](LayerList& layers) { restore(*before, layers); },
                        [restore, after](LayerList& layers) { restore(*after, layers); }, "Rasterize Layer", bytes);
    document.MarkLayerPixelsChanged(*layer);
    engine_.MarkDocumentChanged();
    engine_.Rendering().ResetTileLayersFromDocument();
    return true;
}

// Empties the layer but keeps it as a vector layer. The pixels are cleared directly instead of
// being drawn again from the empty list.
bool EngineVectors::CutVectorLayerContents(uint64_t id) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(id);
    if (!layer || !std::holds_alternative<VectorData>(layer->Data)) return false;
    Document& document = engine_.RecordingDocument();
    // Makes an undo or redo step that owns its data and pixels. They are copied into the layer,
    // not moved, because the step may run many times.
    auto state = [id](LayerData data, PixelBuffer pixels) {
        return [id, data = std::move(data), pixels = std::move(pixels)](LayerList& layers) {
            if (Layer* target = LayerOps::FindLayerIn(layers, id)) {
                target->Data = data;
                target->Pixels = pixels;
                target->MarkContentChanged();
            }
        };
    };
    LayerData before = Layer::CloneData(*layer);
    // Kept with the shapes, so an undo brings back the exact pixels.
    const PixelBuffer beforePixels = layer->Pixels;
    std::get<VectorData>(layer->Data).Shapes.clear();
    std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
    layer->MarkContentChanged();
    document.MarkLayerPixelsChanged(*layer);
    document.Modified = true;
    ++document.ChangeCounter;
    const auto bytes = static_cast<int64_t>(beforePixels.size());
    document.PushAction(state(std::move(before), beforePixels), state(Layer::CloneData(*layer), layer->Pixels), "Cut",
                        bytes);
    return true;
}

// The first step of a deferred drawing: a copy that can be drawn on while the live layer goes on
// changing. Null for an unknown or non-vector layer.
std::shared_ptr<Layer> EngineVectors::CloneVectorLayerForRaster(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    if (!layer || !std::holds_alternative<VectorData>(layer->Data)) return nullptr;
    return Layer::CloneLayer(*layer);
}

// Draws the region on the copy and packs the result; it touches neither the document nor the live
// layer. Without a region nothing is drawn and the copy's pixels are returned as they are. Found
// stays false for a copy without vector data, and ApplyVectorRasterUpdate then does nothing.
EngineVectors::VectorRasterSnapshot EngineVectors::RasterizeVectorLayerSnapshot(Layer& copy,
                                                                                std::optional<VectorRegion> dirty) {
    const auto* data = std::get_if<VectorData>(&copy.Data);
    if (!data) return {};
    VectorRasterSnapshot snapshot;
    snapshot.Found = true;
    // Identifies the shapes these pixels belong to, for the comparison when the result comes back.
    snapshot.ShapesHash = data->Hash();
    snapshot.Width = copy.Width;
    snapshot.Height = copy.Height;
    if (dirty) snapshot.Region = vector::VectorOps::RasterizeVectorLayerRegion(copy, *dirty);
    snapshot.Pixels = copy.Pixels;
    return snapshot;
}

// The last step of a deferred drawing. The history is not touched, since the edit was recorded
// when it was made; only the pixels catch up.
void EngineVectors::ApplyVectorRasterUpdate(uint64_t layerId, VectorRasterSnapshot snapshot) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data || layer->Locked || !snapshot.Found) return;
    // A result drawn before a resize or another edit would put old pixels
    // (of another size) in place of the current ones.
    if (snapshot.Width != layer->Width || snapshot.Height != layer->Height ||
        snapshot.Pixels.size() != static_cast<size_t>(layer->Width) * layer->Height * 4 ||
        snapshot.ShapesHash != data->Hash())
        return;
    layer->Pixels = std::move(snapshot.Pixels);
    engine_.MutableDocument().MarkLayerPixelsChanged(*layer);
    engine_.MutableDocument().Dirty = true;
    ++engine_.MutableDocument().ChangeCounter;
    // Without a region nothing was drawn, so the dirty rectangle stays as it is.
    if (snapshot.Region)
        engine_.MutableDocument().ExpandDirtyRect(snapshot.Region->Left, snapshot.Region->Top, snapshot.Region->Right,
                                                  snapshot.Region->Bottom, 0);
}

// Taken before an undo or redo and handed to RedrawVectorLayersAfterHistory after it, which finds
// the changed layers by comparing. Layers without vector data are left out.
std::vector<std::pair<uint64_t, size_t>> EngineVectors::VectorShapeHashes() const {
    std::vector<std::pair<uint64_t, size_t>> hashes;
    for (const auto& layer : engine_.GetDocument().Layers)
        if (const auto* data = std::get_if<VectorData>(&layer->Data)) hashes.emplace_back(layer->Id, data->Hash());
    return hashes;
}

// Brings the pixels in line with the shape lists an undo or redo put back. The hashes have to be
// from before that step; taken after it they would all match and nothing would be drawn.
void EngineVectors::RedrawVectorLayersAfterHistory(const std::vector<std::pair<uint64_t, size_t>>& shapeHashes) {
    for (const auto& layer : engine_.MutableDocument().Layers) {
        const auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data) continue;
        const auto it = std::find_if(shapeHashes.begin(), shapeHashes.end(),
                                     [&](const auto& entry) { return entry.first == layer->Id; });
        // Only shape lists the step changed: a layer that came back as it
        // was keeps the pixels it brought, which may be imported ones.
        if (it == shapeHashes.end() || it->second == data->Hash()) continue;
        // The old drawing goes first, as the pixels still hold the shapes from before the step.
        vector::VectorOps::ClearVectorBg(*layer);
        vector::VectorOps::RasterizeVectorLayer(*layer);
        engine_.MutableDocument().MarkLayerPixelsChanged(*layer);
    }
}

}  // namespace zamo

/*
 * Builds the rows of the active layer's shape list and carries out the operations that take a
 * shape as a whole: reordering, duplicating and keeping it as a custom template. Each operation
 * checks its preconditions first, and most refusals are told in the status line. After a change to
 * the list the selection is moved to the affected shape, through LoadShapeInspector for a reorder
 * and VectorShapeSelectionChanged for a copy. Shape pointers here lead into the document's own
 * list, so what is needed later is copied before the engine changes it.
 */
#include "shell/tools/ShapeInspectorViewModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/Guid.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/VectorShapeExtensions.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/ICustomShapeLibrary.h"
#include "shell/tools/IToolSelection.h"
#include "vector/ShapeOutlines.h"
#include "vector/SvgTemplates.h"

namespace zamo {

namespace {

// Null means there is no vector layer to read, while a vector layer without shapes gives a pointer
// to an empty list. The pointer leads into the layer and must not be kept across a change to it.
const std::vector<VectorShape>* VectorShapesOf(const Layer* layer) {
    if (!layer || layer->Type != LayerType::Vector) return nullptr;
    const auto* data = std::get_if<VectorData>(&layer->Data);
    return data ? &data->Shapes : nullptr;
}

// The kind labels of the shape types, by variant index; an SVG shape, a
// free path, a flowchart node and a connector are labelled otherwise.
constexpr std::array<std::string_view, 15> KindLabels{"Line",    "Rect",    "Circle",   "Arrow", "Star",
                                                      "Polygon", "Rhombus", "Cylinder", "Heart", "Bubble",
                                                      "Gear",    "Cross",   "Crescent", "Bolt",  "4-way Arrow"};
// Pins the last label to its alternative, so a type inserted before it stops the build. Two
// earlier alternatives that change places still compile, and their labels have to be swapped with
// them.
static_assert(std::is_same_v<std::variant_alternative_t<14, VectorShape>, Arrow4Shape>);

// The kind label an SVG shape's kind string stands for, else the string.
std::string SvgKindLabel(const std::string& kind) {
    // The match is exact, including case.
    static const std::pair<std::string_view, std::string_view> kinds[] = {
        {"crescent", "Crescent"}, {"cylinder", "Cylinder"}, {"rhombus", "Rhombus"}, {"arrow4", "4-way Arrow"},
        {"bubble", "Bubble"},     {"arrow", "Arrow"},       {"cross", "Cross"},     {"heart", "Heart"},
        {"bolt", "Bolt"},         {"gear", "Gear"},         {"star", "Star"}};
    for (const auto& [svg, label] : kinds)
        if (kind == svg) return std::string(label);
    return kind;
}

std::string KindLabel(const VectorShape& shape) {
    // The index test covers the fifteen labelled types. Later alternatives are told apart by type
    // below, and a free path also shows its size, as in "Path (12 pts)".
    if (shape.index() < KindLabels.size()) return std::string(KindLabels[shape.index()]);
    if (const auto* svg = std::get_if<SvgShape>(&shape)) return SvgKindLabel(svg->Kind);
    if (const auto* path = std::get_if<FreePathShape>(&shape))
        return "Path (" + std::to_string(path->Pts.size()) + " pts)";
    return std::holds_alternative<ConnectorShape>(shape) ? "ConnectorShape" : "FlowchartNodeShape";
}

}  // namespace

// The row is zero-based and shown from one: an unnamed circle in row 0 reads "Circle #1". The
// number follows the position, so it changes when the shape is reordered.
std::string VectorShapeRowLabel(const VectorShape& shape, size_t row) {
    const std::string& name = ShapeBase(shape).Name;
    return name.empty() ? KindLabel(shape) + " #" + std::to_string(row + 1) : name;
}

std::vector<VectorShapeListItem> ShapeInspectorViewModel::ActiveLayerRows() const {
    std::vector<VectorShapeListItem> rows;
    const auto engine = Context().ActiveDocument();
    const std::vector<VectorShape>* shapes = engine ? VectorShapesOf(engine->Document().ActiveLayerRef()) : nullptr;
    if (!shapes) return rows;
    // The index counts only while it still resolves to a shape on the active layer; otherwise -1
    // leaves every row unselected.
    const int32_t selected = SelectedVectorShape() ? inspectedShapeIndex_ : -1;
    for (size_t i = 0; i < shapes->size(); ++i)
        rows.push_back({static_cast<int32_t>(i), VectorShapeRowLabel((*shapes)[i], i), int32_t(i) == selected});
    return rows;
}

void ShapeInspectorViewModel::ReorderVectorShapeZOrder(const std::string& move) {
    struct Move {
        std::string_view Name;
        int Place;
        const char* DoneKey;
    };
    // The Place numbers also index the targets array below, so the two must keep the same order.
    static const Move moves[] = {{"forward", 0, "Code.Status.ShapeMovedForward"},
                                 {"backward", 1, "Code.Status.ShapeMovedBackward"},
                                 {"tofront", 2, "Code.Status.ShapeMovedToFront"},
                                 {"toback", 3, "Code.Status.ShapeMovedToBack"}};
    // A move by name, or by its place in the list (0 forward .. 3 to back).
    const auto named = std::find_if(std::begin(moves), std::end(moves), [&](const auto& m) {
        // Names match in any case, and a single digit matches the place, so "ToFront" and "2" are
        // the same move.
        return EqualsIgnoreCase(m.Name, move) || (move.size() == 1 && move[0] - '0' == m.Place);
    });
    const auto engine = Context().ActiveDocument();
    // An unknown move, no document or no selected shape ends quietly, without a status message.
    if (named == std::end(moves) || !engine || !SelectedVectorShape()) return;
    // The open edit writes its shape back where it found it.
    if (RefusedDuringSvgSession(engine.get(), "reorder shapes")) return;
    const auto* shapes = VectorShapesOf(engine->Document().GetLayerById(inspectedShapeLayerId_));
    const int32_t count = static_cast<int32_t>(shapes->size());
    if (count < 2) {
        SetStatusMessage("Draw order needs at least two shapes on the layer");
        return;
    }
    const int32_t from = inspectedShapeIndex_;
    // The end of the list is the front of the draw order. With three shapes and the selected one
    // at 1, the targets are 2, 0, 2 and 0.
    const int32_t targets[] = {from + 1, from - 1, count - 1, 0};
    // Clamping turns a step past an end into no move: from 2 of three shapes, forward asks for 3
    // and gets 2, which the next test reports.
    const int32_t to = std::clamp(targets[named->Place], 0, count - 1);
    if (to == from) {
        SetStatusMessage("Shape is already at that end of the draw order");
        return;
    }
    if (InspectedLayerLocked()) {
        SetStatusMessage("Layer is locked");
        return;
    }
    const uint64_t layer = inspectedShapeLayerId_;
    engine->ReorderVectorShape(layer, from, to);
    // The selection follows the moved shape, keeping its edit's baseline.
    inspectedShapeIndex_ = to;
    // The baseline's index has to move too, or selecting this shape again would look like a new
    // selection and replace what cancel restores.
    shapeBaselineIndex_ = shapeBaseline_ ? to : shapeBaselineIndex_;
    // Reloads the rows and the marked row without capturing a baseline, so the open edit can still
    // be cancelled.
    LoadShapeInspector();
    SetStatusMessage(I18n::T(named->DoneKey));
}

void ShapeInspectorViewModel::SelectLastVectorShape(const EngineService& engine) {
    const std::vector<VectorShape>* shapes = VectorShapesOf(engine.Document().ActiveLayerRef());
    // A layer without shapes, or one that is not a vector layer, passes -1 and so clears the
    // selection.
    VectorShapeSelectionChanged(shapes && !shapes->empty() ? static_cast<int32_t>(shapes->size()) - 1 : -1);
}

void ShapeInspectorViewModel::DuplicateWithOffset() {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
    if (RefusedDuringSvgSession(engine.get(), "duplicate a shape")) return;
    const Layer* layer = engine->Document().ActiveLayerRef();
    if (!VectorShapesOf(layer)) {
        SetStatusMessage("Select a vector shape to duplicate");
        return;
    }
    const VectorShape* selected = SelectedVectorShape();
    if (!selected) {
        SetStatusMessage("Select a shape to duplicate");
        return;
    }
    if (layer->Locked) {
        SetStatusMessage("The active layer is locked");
        return;
    }
    // Copied now because the selected pointer leads into the list that AddVectorShape changes, and
    // the status message needs the name afterwards.
    const std::string name = ShapeBase(*selected).Name;
    // The helper works on a run of shapes, so the one shape goes in as a span of length one and
    // its copy is taken from the front of the result.
    VectorShape copy = VectorShapeExtensions::CopiesWithNewIds(std::span(selected, 1), DuplicateWithOffsetPixels,
                                                               DuplicateWithOffsetPixels)[0];
    ShapeBase(copy).Name = name + " copy";
    engine->AddVectorShape(copy);
    // Selecting the copy makes it the inspected shape with a baseline of its own, so a cancel from
    // here goes back to the fresh copy and not to the source shape.
    SelectLastVectorShape(*engine);
    SetStatusMessage(
        I18n::T("Code.Status.Duplicated0WithA1PixelOffset", name, FormatFixed(DuplicateWithOffsetPixels, 0)));
}

void ShapeInspectorViewModel::DefineCustomShape() {
    const VectorShape* selected = SelectedVectorShape();
    if (!selected) {
        SetStatusMessage("Select a vector shape to define a custom shape");
        return;
    }
    const auto* markup = std::get_if<SvgShape>(selected);
    vector::CustomShapeTemplate shape;
    // An SVG shape keeps its own markup; any other shape is turned into markup from its outline
    // points.
    shape.Svg = markup ? markup->Svg : vector::SvgTemplates::FromOutline(vector::VectorOps::OutlinePoints(*selected));
    if (IsNullOrWhiteSpace(shape.Svg)) {
        SetStatusMessage("The selected shape has no outline to keep as a custom shape");
        return;
    }
    const VectorShapeBase& base = ShapeBase(*selected);
    std::string id = Guid::NewGuid().ToString();
    // The dashes are taken out so that the kind has a single one, after "custom".
    std::erase(id, '-');
    shape.Kind = "custom-" + id;
    shape.Label = IsNullOrWhiteSpace(base.Name) ? std::string("Custom Shape") : std::string(Trim(base.Name));
    // The source id is set only when the shape has an id, and otherwise keeps its default.
    if (!base.ShapeId.IsEmpty()) shape.SourceId = base.ShapeId.ToString();
    // The box the shape was taken from, in whole document pixels.
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(*selected);
    // Left and top round down and right and bottom round up, so the box never cuts into the shape:
    // 10.2 to 20.1 becomes 10 to 21.
    shape.Left = SaturateToInt32(std::floor(box.X1));
    shape.Top = SaturateToInt32(std::floor(box.Y1));
    shape.Right = SaturateToInt32(std::ceil(box.X2));
    shape.Bottom = SaturateToInt32(std::ceil(box.Y2));
    // Set first: a refusal or a failed save says so in its place.
    SetStatusMessage(I18n::T("Code.Status.DefinedCustomShape0", shape.Label));
    // Kept with the user's templates and chosen for the custom-shape tool.
    ICustomShapeLibrary& library = Context().Get<ICustomShapeLibrary>();
    // The index is chosen only after a successful save, and takes the new template to be the last
    // in the library: with five kept, it is 4.
    if (library.KeepCustomShape(shape))
        Context().Get<IToolSelection>().SetSelectedCustomShapeIndex(static_cast<int32_t>(library.CustomShapeCount()) -
                                                                    1);
}

}  // namespace zamo

/*
 * Keeps the inspector's fields and the selected vector shape in step, in both directions. A
 * selection loads the shape into the fields and records a baseline for cancel; a field change
 * gathers all the fields into one engine edit; a document change reloads the fields only when the
 * shape or the row count differs from what was last seen. The selection is held as a layer id and
 * an index, and is resolved afresh by SelectedVectorShape at each use. Scoped flags tell the
 * change hooks whether a value comes from the user or from the inspector itself.
 */
#include "shell/tools/ShapeInspectorViewModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <variant>

#include "shell/color/IPalette.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {

namespace {

// These limits hold for both polygon sides and star points; ApplyShapeEdit turns 2 into 3 and 250
// into 100.
constexpr int32_t MinShapeCount = 3;
constexpr int32_t MaxShapeCount = 100;

// Rgba is ordered red, green, blue, alpha, so {0x33, 0x66, 0xCC, 0xFF} gives 0xFF3366CC. Each byte
// is widened to unsigned first, as shifting a promoted int by 24 could reach its sign bit.
uint32_t ToArgb(const Rgba& c) {
    return uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

// The inverse of ToArgb; each cast keeps the low byte of the shifted value.
Rgba FromArgb(uint32_t argb) { return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)}; }

// LoadShapeInspector shows the enum's own number as the index, so these cases have to agree with
// the enum. Any index not listed, such as 2 or -1, gives the filled arrow.
ConnectorMarkerKind TargetMarkerFor(int32_t index) {
    switch (index) {
        case 0: return ConnectorMarkerKind::None;
        case 1: return ConnectorMarkerKind::OpenArrow;
        case 3: return ConnectorMarkerKind::Diamond;
        default: return ConnectorMarkerKind::FilledArrow;
    }
}

// Sets the flag for the scope, putting back what it was.
struct FlagScope {
    bool& Flag;
    // Putting back the saved value and not false lets scopes nest: a load that runs inside another
    // scope leaves the flag raised for the outer one.
    bool Saved;
    explicit FlagScope(bool& flag) : Flag(flag), Saved(flag) { flag = true; }
    ~FlagScope() { Flag = Saved; }
};

}  // namespace

#define ZAMO_COMMAND_OWNER ShapeInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SHAPE_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ShapeInspectorViewModel::ShapeInspectorViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<IShapeSelection>(*this);
    FollowDocument([this] { ClearVectorShapeSelection(); }, [this] { FollowInspectedShape(); });
    // The palette paints the shape being edited.
    Follow(Palette().PaletteChanges(), [this](std::string_view name) {
        // Other palette properties do not touch the shape.
        if (name == "BrushColor" || name == "SecondaryColor") SyncShapeColorsFromMainPalette();
    });
}

IPalette& ShapeInspectorViewModel::Palette() const { return Context().Get<IPalette>(); }

// Stroke size, fill, fill colour and hardness have no field in this class. They live in the tool
// selection and tool settings, which the inspector reads here and writes through ShowStrokeSize
// and ShowFill.
ShapeToolStyle ShapeInspectorViewModel::ToolStyle() const {
    const ToolSettingsViewModel& settings = Context().Get<ToolSettingsViewModel>();
    return ShapeToolStyle{Context().Get<IToolSelection>().ShapeStrokeSize(), settings.ShapeFill(),
                          settings.ShapeFillColor(), settings.ShapeHardness()};
}

void ShapeInspectorViewModel::ShowStrokeSize(double size) { Context().Get<IToolSelection>().SetShapeStrokeSize(size); }

void ShapeInspectorViewModel::ShowFill(bool fill, uint32_t color, double hardness) {
    ToolSettingsViewModel& settings = Context().Get<ToolSettingsViewModel>();
    settings.SetShapeFill(fill);
    settings.SetShapeFillColor(color);
    settings.SetShapeHardness(hardness);
}

bool ShapeInspectorViewModel::RefusedDuringSvgSession(const EngineService* engine, std::string_view action) {
    // Looked up with Find because the SVG editor may be absent, in which case nothing is refused.
    ISvgEditing* svg = Context().Find<ISvgEditing>();
    return svg && svg->TryRefuseGeometryChangeDuringSvgSession(engine, action);
}

ShapeInspectorViewModel::~ShapeInspectorViewModel() = default;

void ShapeInspectorViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddComputed("IsVectorShapePropertiesVisible", [this] { return BindingValue(!VectorShapes().empty()); },
                         {"VectorShapes"});
    // The quick options' accept and cancel pair shows while the active layer
    // has shapes, but for the transform tool: its own pair ends the
    // transform (which took the shape's edit first), and a second pair
    // beside it would only end a shape edit that is no longer open.
    registry.AddComputed("IsVectorShapePairVisible",
                         [this] {
                             // The tool is part of the condition, so CurrentTool is listed as a
                             // dependency beside VectorShapes; without it a tool switch would not
                             // refresh the pair.
                             return BindingValue(!VectorShapes().empty() &&
                                                 Context().Get<IToolSelection>().CurrentTool() != ToolKind::Transform);
                         },
                         {"VectorShapes", "CurrentTool"});
    // The selected shape's kind decides which editors show; a new selection
    // announces the name and the row.
    const std::vector<std::string> selection{"SelectedVectorShapeName", "SelectedVectorShapeRowIndex"};
    registry.AddComputed(
        "IsCoordinateEntryEnabled", [this] { return BindingValue(IsCoordinateEntryEnabled()); }, selection);
    registry.AddComputed(
        "IsShapeLabelEditorVisible", [this] { return BindingValue(IsShapeLabelEditorVisible()); }, selection);
    registry.AddComputed(
        "IsConnectorSelected", [this] { return BindingValue(IsConnectorSelected()); }, selection);
}

bool ShapeInspectorViewModel::IsCoordinateEntryEnabled() const {
    const VectorShape* shape = SelectedVectorShape();
    // A free path is left out here, and ApplyCoordinateEntry refuses it as well.
    return shape && !std::holds_alternative<FreePathShape>(*shape);
}

bool ShapeInspectorViewModel::IsConnectorSelected() const {
    const VectorShape* shape = SelectedVectorShape();
    return shape && std::holds_alternative<ConnectorShape>(*shape);
}

// Gives null unless the inspected layer is still the active one, holds vector data and has a shape
// at the index. The pointer leads into the document, so fetch it again after any edit.
const VectorShape* ShapeInspectorViewModel::SelectedVectorShape() const {
    const auto service = Context().ActiveDocument();
    if (!service || inspectedShapeIndex_ < 0) return nullptr;
    if (service->ActiveLayerId() != inspectedShapeLayerId_) return nullptr;
    const Layer* layer = service->Document().GetLayerById(inspectedShapeLayerId_);
    const auto* data = layer ? std::get_if<VectorData>(&layer->Data) : nullptr;
    if (!data || static_cast<size_t>(inspectedShapeIndex_) >= data->Shapes.size()) return nullptr;
    return &data->Shapes[static_cast<size_t>(inspectedShapeIndex_)];
}

bool ShapeInspectorViewModel::InspectedLayerLocked() const {
    const auto service = Context().ActiveDocument();
    const Layer* layer = service ? service->Document().GetLayerById(inspectedShapeLayerId_) : nullptr;
    // A missing document or layer counts as locked, so callers that test this need no separate
    // check before they write.
    return !layer || layer->Locked;
}

bool ShapeInspectorViewModel::RefusedOnLockedLayer() {
    if (!InspectedLayerLocked()) return false;
    SetStatusMessage("The active layer is locked");
    return true;
}

void ShapeInspectorViewModel::VectorShapeSelectionChanged(const int32_t& shapeIndex) {
    // The canvas catching up with a shape the inspector is loading.
    if (suppressShapeSync_ && std::max(shapeIndex, -1) == inspectedShapeIndex_) return;
    const auto service = Context().ActiveDocument();
    // The layer and index are stored before the check below because SelectedVectorShape reads
    // them. An index that finds no shape, such as 5 on a layer with three, then falls back to -1.
    inspectedShapeLayerId_ = service ? service->ActiveLayerId() : 0;
    inspectedShapeIndex_ = service ? std::max(shapeIndex, -1) : -1;
    if (!SelectedVectorShape()) inspectedShapeIndex_ = -1;
    LoadShapeInspector();
    // Has to follow the load, which fills the inspectedShapeSeen_ copy that becomes the baseline.
    CaptureShapeBaseline();
}

void ShapeInspectorViewModel::CaptureShapeBaseline() {
    if (inspectedShapeIndex_ < 0) {
        // With nothing selected there is nothing to cancel, so letting a shape go also ends its
        // edit.
        shapeBaseline_.reset();
        return;
    }
    // Selecting the same shape again keeps what it was when first selected.
    if (shapeBaseline_ && shapeBaselineLayerId_ == inspectedShapeLayerId_ &&
        shapeBaselineIndex_ == inspectedShapeIndex_)
        return;
    shapeBaseline_ = inspectedShapeSeen_;
    shapeBaselineLayerId_ = inspectedShapeLayerId_;
    shapeBaselineIndex_ = inspectedShapeIndex_;
    // The palette is kept with the shape because its colours paint the shape during the edit, and
    // cancel puts both back.
    paletteBaseline_ = {Palette().BrushColor(), Palette().SecondaryColor()};
}

void ShapeInspectorViewModel::ClearVectorShapeSelection() {
    // Set before the load, which then finds no shape and empties the inspector. Nothing is written
    // to the document.
    inspectedShapeIndex_ = -1;
    LoadShapeInspector();
    shapeBaseline_.reset();
}

void ShapeInspectorViewModel::LoadShapeInspector() {
    // Each setter below can fire a change hook. The hooks that write to the shape or layer return
    // while these flags are up; otherwise they would write back a mix of new fields and the last
    // shape's.
    FlagScope shapeSync(suppressShapeSync_);
    FlagScope coordinateSync(suppressCoordinateSync_);
    const VectorShape* shape = SelectedVectorShape();
    inspectedShapeSeen_.reset();
    // Replaced only when a row differs, so the list keeps its state.
    SetVectorShapes(ActiveLayerRows());
    // Set after the rows, as the index refers to the list just built.
    SetSelectedVectorShapeRowIndex(shape ? inspectedShapeIndex_ : -1);
    SetIsPolygonShapeSelected(shape && std::holds_alternative<PolygonShape>(*shape));
    SetIsStarShapeSelected(shape && std::holds_alternative<StarShape>(*shape));
    if (!shape) {
        // Letting a shape go puts the fields back to their defaults, so the
        // next shape drawn does not take the last one's paint.
        if (!SelectedVectorShapeName().empty()) ResetShapeFields();
        // Cleared after the test above, which reads a non-empty name as the sign that a shape was
        // showing. Further loads without a shape therefore leave the fields alone, and the user's
        // settings for the next drawing survive.
        SetSelectedVectorShapeName(std::string());
        return;
    }
    // A copy and not a pointer: FollowInspectedShape compares it with the live shape to find
    // changes made elsewhere.
    inspectedShapeSeen_ = *shape;
    const VectorShapeBase& base = ShapeBase(*shape);
    // This is the row's label, so an unnamed shape shows a text such as "Star #2" and the name is
    // never empty while a shape is selected.
    SetSelectedVectorShapeName(VectorShapes()[static_cast<size_t>(inspectedShapeIndex_)].Name);
    if (const auto* polygon = std::get_if<PolygonShape>(shape)) SetSelectedShapeSides(int32_t(polygon->Sides));
    if (const auto* star = std::get_if<StarShape>(shape)) SetSelectedShapeStarPoints(int32_t(star->Points));
    ShowStrokeSize(base.Stroke);
    SetShapeStrokeColor(ToArgb(base.Color));
    // The shape holds hardness as a fraction and the settings hold a percentage, so 0.45 shows as
    // 45. ApplyShapeEdit divides by 100 on the way back.
    ShowFill(base.Fill, ToArgb(base.FillColor), base.Hardness * 100.0);
    // Shapes store radians and the field shows degrees: pi / 2 becomes 90.
    SetShapeAngle(base.Angle * 180.0 / std::numbers::pi);
    SetSelectedShapeX1(base.X1);
    SetSelectedShapeY1(base.Y1);
    SetSelectedShapeX2(base.X2);
    SetSelectedShapeY2(base.Y2);
    SetShapeLabelText(base.Label.Text);
    SetShapeLabelFontSize(base.Label.FontSize);
    SetShapeLabelColor(ToArgb(base.Label.Color));
    SetShapeLabelPosition(base.Label.Position);
    // The connector fields keep their last values while another kind of shape is selected.
    if (const auto* connector = std::get_if<ConnectorShape>(shape)) {
        SetConnectorRoutingIndex(static_cast<int32_t>(connector->Routing));
        SetConnectorTargetMarkerIndex(static_cast<int32_t>(connector->TargetMarker));
    }
    // This setting belongs to the layer, not to the shape.
    SetLayerConnectable(Context().ActiveDocument()->GetLayerConnectable(inspectedShapeLayerId_));
}

void ShapeInspectorViewModel::ResetShapeFields() {
    ShowStrokeSize(10.5);
    // The fill is on but its colour has zero alpha, so the paint is fully transparent white.
    ShowFill(true, 0x00FFFFFFu, 50.0);
    SetShapeStrokeColor(0xFF000000u);
    SetShapeAngle(0.0);
    SetSelectedShapeX1(0.0);
    SetSelectedShapeY1(0.0);
    SetSelectedShapeX2(0.0);
    SetSelectedShapeY2(0.0);
}

// Writes every field at once, not just the one that changed, so the fields must already show the
// selected shape. Sides and points are parameters so that a caller can pass a new value or the
// shape's own. Returns false when no shape is selected or the engine reports no change.
bool ShapeInspectorViewModel::ApplyShapeEdit(int32_t sides, int32_t points) {
    const VectorShape* shape = SelectedVectorShape();
    if (!shape) return false;
    const auto service = Context().ActiveDocument();
    const VectorShapeBase& base = ShapeBase(*shape);
    const ShapeToolStyle style = ToolStyle();
    VectorShapeEditValues values;
    values.Stroke = static_cast<float>(style.StrokeSize);
    values.StrokeColor = FromArgb(ShapeStrokeColor());
    values.Fill = style.Fill;
    values.FillColor = FromArgb(style.FillColor);
    values.Hardness = static_cast<float>(style.Hardness / 100.0);
    values.AngleRadians = static_cast<float>(ShapeAngle() * std::numbers::pi / 180.0);
    values.X1 = static_cast<float>(SelectedShapeX1());
    values.Y1 = static_cast<float>(SelectedShapeY1());
    values.X2 = static_cast<float>(SelectedShapeX2());
    values.Y2 = static_cast<float>(SelectedShapeY2());
    // Both counts are always filled in, whatever the shape's kind.
    values.PolygonSides = std::clamp(sides, MinShapeCount, MaxShapeCount);
    values.StarPoints = std::clamp(points, MinShapeCount, MaxShapeCount);
    // Starts from the shape's own label so that any part of it without a field here is kept.
    values.Label = base.Label;
    values.Label.Text = ShapeLabelText();
    values.Label.FontSize = static_cast<float>(ShapeLabelFontSize());
    values.Label.Color = FromArgb(ShapeLabelColor());
    values.Label.Position = ShapeLabelPosition();
    // The inspector already shows what was written.
    return EditInspectedShape([&](EngineService& engine) {
        return engine.CommitVectorShapeEdit(inspectedShapeLayerId_, inspectedShapeIndex_, values);
    });
}

// Runs one engine edit as the inspector's own, so that the fields are not reloaded from the shape
// they have just changed. The callback returns whether it changed anything. A document must be
// active; the callers make sure of it by finding the selected shape first.
template <typename Edit>
bool ShapeInspectorViewModel::EditInspectedShape(Edit&& edit) {
    bool changed = false;
    {
        // While this is up, FollowInspectedShape takes the changed shape as already seen. The
        // scope closes before the copy below is refreshed.
        FlagScope own(editingInspectedShape_);
        changed = edit(*Context().ActiveDocument());
    }
    // The copy is refreshed here as well, so a change notice that comes after the flag is down
    // still compares equal.
    if (changed)
        if (const VectorShape* edited = SelectedVectorShape()) inspectedShapeSeen_ = *edited;
    return changed;
}

void ShapeInspectorViewModel::ApplyShapePropertyPreview() {
    const VectorShape* shape = SelectedVectorShape();
    if (!shape || RefusedOnLockedLayer()) return;
    const auto* polygon = std::get_if<PolygonShape>(shape);
    const auto* star = std::get_if<StarShape>(shape);
    // A polygon's sides and a star's points come from the shape itself, so a colour or size
    // preview cannot alter them.
    ApplyShapeEdit(polygon ? int32_t(polygon->Sides) : SelectedShapeSides(),
                   star ? int32_t(star->Points) : SelectedShapeStarPoints());
}

void ShapeInspectorViewModel::OnSelectedShapeSidesChanged(int32_t sides) {
    // The flag is tested first: during a load the hook must neither edit the shape nor put the
    // locked message in the status line.
    if (suppressShapeSync_ || !SelectedVectorShape() || RefusedOnLockedLayer()) return;
    ApplyShapeEdit(sides, SelectedShapeStarPoints());
    SetStatusMessage(I18n::T("Code.Status.PolygonSides0", sides));
}

void ShapeInspectorViewModel::OnSelectedShapeStarPointsChanged(int32_t points) {
    if (suppressShapeSync_ || !SelectedVectorShape() || RefusedOnLockedLayer()) return;
    ApplyShapeEdit(SelectedShapeSides(), points);
    SetStatusMessage(I18n::T("Code.Status.StarPoints0", points));
}

void ShapeInspectorViewModel::ApplyCoordinateEntry(const char* field) {
    // Coordinates have a flag of their own, which LoadShapeInspector raises together with the
    // shape flag.
    if (suppressCoordinateSync_) return;
    const VectorShape* shape = SelectedVectorShape();
    if (!shape || std::holds_alternative<FreePathShape>(*shape) || RefusedOnLockedLayer()) return;
    ApplyShapeEdit(SelectedShapeSides(), SelectedShapeStarPoints());
    SetStatusMessage(I18n::T("Code.Status.Shape0Updated", field));
}

void ShapeInspectorViewModel::OnSelectedVectorShapeRowIndexChanged(int32_t row) {
    // A row of -1, as when the list loses its highlight, is ignored and so does not drop the
    // selection.
    if (suppressShapeSync_ || row < 0 || static_cast<size_t>(row) >= VectorShapes().size()) return;
    VectorShapeSelectionChanged(VectorShapes()[static_cast<size_t>(row)].ShapeIndex);
}

void ShapeInspectorViewModel::OnConnectorRoutingIndexChanged(int32_t index) {
    // The connector hooks ignore a locked layer silently, unlike the shape fields, which report
    // it.
    if (suppressShapeSync_ || !SelectedVectorShape() || InspectedLayerLocked()) return;
    const auto service = Context().ActiveDocument();
    EditInspectedShape([&](EngineService& engine) {
        // Index 1 is smooth; any other index, -1 included, falls back to orthogonal.
        engine.SetConnectorRouting(inspectedShapeLayerId_, inspectedShapeIndex_,
                                   index == 1 ? ConnectorRoutingKind::Smooth : ConnectorRoutingKind::Orthogonal);
        // The engine call's result is not used, so the edit is reported as a change and the seen
        // copy is refreshed.
        return true;
    });
}

void ShapeInspectorViewModel::OnConnectorTargetMarkerIndexChanged(int32_t index) {
    if (suppressShapeSync_ || InspectedLayerLocked()) return;
    const auto* connector = SelectedVectorShape() ? std::get_if<ConnectorShape>(SelectedVectorShape()) : nullptr;
    if (!connector) return;
    const auto service = Context().ActiveDocument();
    EditInspectedShape([&](EngineService& engine) {
        // The call takes the markers of both ends, so the source marker is passed back as it is to
        // keep it.
        engine.SetConnectorMarker(inspectedShapeLayerId_, inspectedShapeIndex_, TargetMarkerFor(index),
                                  connector->SourceMarker);
        return true;
    });
}

void ShapeInspectorViewModel::OnLayerConnectableChanged(bool connectable) {
    if (suppressShapeSync_) return;
    const auto service = Context().ActiveDocument();
    // Writes to the active layer and needs no selected shape.
    if (service) service->SetLayerConnectable(service->ActiveLayerId(), connectable);
}

void ShapeInspectorViewModel::DetachConnector(bool target) {
    const VectorShape* shape = SelectedVectorShape();
    if (!shape || !std::holds_alternative<ConnectorShape>(*shape) || InspectedLayerLocked()) return;
    EditInspectedShape([&](EngineService& engine) {
        engine.DetachConnectorEndpoint(inspectedShapeLayerId_, inspectedShapeIndex_, target);
        return true;
    });
}

void ShapeInspectorViewModel::AcceptVectorShapeChanges() {
    if (!SelectedVectorShape()) return;
    // The edits are already in the document, so accepting only lets the shape go, which also drops
    // the baseline and makes them final as far as cancel is concerned.
    VectorShapeSelectionChanged(-1);
    SetStatusMessage("Shape accepted");
}

void ShapeInspectorViewModel::CancelVectorShapeChanges() {
    if (!shapeBaseline_) return;
    // Copied because the calls below can lead to the selection being cleared, which resets
    // shapeBaseline_ while its value is still needed.
    const VectorShape baseline = *shapeBaseline_;
    {
        // The palette goes back without painting the shape on the way.
        FlagScope shapeSync(suppressShapeSync_);
        Palette().SetBrushColor(paletteBaseline_.first);
        Palette().SetSecondaryColor(paletteBaseline_.second);
    }
    // The shape is restored only if it is still selected and its layer is unlocked. The palette
    // has gone back by then, and the selection is dropped in either case.
    if (SelectedVectorShape() && !InspectedLayerLocked())
        Context().ActiveDocument()->RestoreVectorShape(inspectedShapeLayerId_, inspectedShapeIndex_, baseline);
    VectorShapeSelectionChanged(-1);
    SetStatusMessage("Shape edit cancelled");
}

void ShapeInspectorViewModel::SyncShapeColorsFromMainPalette() {
    // The palette paints a shape only while an edit with a baseline is open. The flag keeps out
    // the colour changes made by a load or a cancel.
    if (suppressShapeSync_ || !shapeBaseline_ || !SelectedVectorShape()) return;
    const uint32_t foreground = Palette().BrushColor();
    const uint32_t background = Palette().SecondaryColor();
    const ShapeToolStyle style = ToolStyle();
    // Equal colours are tested before the lock, so a palette change that would alter nothing gives
    // no locked message.
    if ((ShapeStrokeColor() == foreground && style.FillColor == background) || RefusedOnLockedLayer()) return;
    {
        // Both colours land in one edit of the shape.
        FlagScope shapeSync(suppressShapeSync_);
        SetShapeStrokeColor(foreground);
        // Only the fill colour is new; the fill switch and hardness go back as they were read.
        ShowFill(style.Fill, background, style.Hardness);
    }
    ApplyShapePropertyPreview();
    SetStatusMessage("Shape colour updated");
}

void ShapeInspectorViewModel::FollowInspectedShape() {
    // Shapes added to or removed from the active layer change its rows.
    if (inspectedShapeIndex_ < 0) return SetVectorShapes(ActiveLayerRows());
    const VectorShape* shape = SelectedVectorShape();
    // The shape is gone or its layer is no longer active, so the stale index is dropped together
    // with its baseline.
    if (!shape) return ClearVectorShapeSelection();
    // A shape added or removed beside it changes the rows.
    const Layer* layer = Context().ActiveDocument()->Document().GetLayerById(inspectedShapeLayerId_);
    // std::get throws on any other data, but SelectedVectorShape has just found the shape in this
    // layer's vector data.
    const size_t count = std::get<VectorData>(layer->Data).Shapes.size();
    // Must come before the comparison, so that the inspector's own edit compares equal and does
    // not reload the fields while the user is typing.
    if (editingInspectedShape_) inspectedShapeSeen_ = *shape;
    // The row count is compared too, since a shape added or removed after this one leaves it equal
    // but makes the list stale.
    if (inspectedShapeSeen_ && *inspectedShapeSeen_ == *shape && count == VectorShapes().size()) return;
    LoadShapeInspector();
}

}  // namespace zamo

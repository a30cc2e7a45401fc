#pragma once

// The shape inspector: the selected vector shape's sides, points, corners,
// style, label and connector fields, and the commands that act on that one
// shape (copy, cut and paste of it live with the clipboard). Selecting a
// shape loads them; editing one afterwards changes that shape through one
// undoable engine edit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/VectorShape.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/tools/IShapeSelection.h"
#include "vector/CustomShapeLibrary.h"

namespace zamo {

class IPalette;

class EngineService;

// One row of the shape list: the active layer's shape at ShapeIndex.
struct VectorShapeListItem {
    int32_t ShapeIndex = -1;
    std::string Name;
    bool IsSelected = false;

    bool operator==(const VectorShapeListItem&) const = default;
};

// A shape's row label: its own name, else its kind and " #" with the
// one-based row number ("Rect #1", "Path (24 pts) #2").
std::string VectorShapeRowLabel(const VectorShape& shape, size_t row);

// The shape tools' settings the inspector shows and writes, which live with
// the tool settings. Colours are 0xAARRGGBB, hardness in percent.
struct ShapeToolStyle {
    double StrokeSize = 0;
    bool Fill = false;
    uint32_t FillColor = 0;
    double Hardness = 0;
};

// Colours are 0xAARRGGBB. ShapeFill, ShapeStrokeSize, ShapeHardness,
// ShapeFillColor and ShapeCreateMode live with the tool settings they share.
#define ZAMO_SHAPE_INSPECTOR_PROPERTIES(P)                                                                  \
    P(int32_t, SelectedShapeSides, 6, OnSelectedShapeSidesChanged, NoAction)                                \
    P(bool, IsPolygonShapeSelected, false, NoHook, NoAction)                                                \
    P(int32_t, SelectedShapeStarPoints, 5, OnSelectedShapeStarPointsChanged, NoAction)                      \
    P(bool, IsStarShapeSelected, false, NoHook, NoAction)                                                   \
    P(double, ShapeAngle, 0.0, OnShapeStyleChanged, NoAction)                                               \
    P(uint32_t, ShapeStrokeColor, 0xFF000000u, OnShapeStyleChanged, NoAction)                               \
    P(std::string, SelectedVectorShapeName, std::string(), NoHook, NoAction)                                \
    P(std::vector<VectorShapeListItem>, VectorShapes, std::vector<VectorShapeListItem>(), NoHook, NoAction) \
    P(int32_t, SelectedVectorShapeRowIndex, -1, OnSelectedVectorShapeRowIndexChanged, NoAction)             \
    P(double, SelectedShapeX1, 0.0, OnSelectedShapeX1Changed, NoAction)                                     \
    P(double, SelectedShapeY1, 0.0, OnSelectedShapeY1Changed, NoAction)                                     \
    P(double, SelectedShapeX2, 0.0, OnSelectedShapeX2Changed, NoAction)                                     \
    P(double, SelectedShapeY2, 0.0, OnSelectedShapeY2Changed, NoAction)                                     \
    P(int32_t, ConnectorRoutingIndex, 0, OnConnectorRoutingIndexChanged, NoAction)                          \
    P(int32_t, ConnectorTargetMarkerIndex, 2, OnConnectorTargetMarkerIndexChanged, NoAction)                \
    P(bool, LayerConnectable, false, OnLayerConnectableChanged, NoAction)                                   \
    P(std::string, ShapeLabelText, std::string(), OnShapeStyleChanged, NoAction)                            \
    P(double, ShapeLabelFontSize, 14.0, OnShapeStyleChanged, NoAction)                                      \
    P(uint32_t, ShapeLabelColor, 0xFF000000u, OnShapeStyleChanged, NoAction)                                \
    P(LabelPosition, ShapeLabelPosition, LabelPosition::Center, OnShapeStyleChanged, NoAction)

#define ZAMO_SHAPE_INSPECTOR_COMMANDS(C)                                                               \
    C(RelayCommand<int32_t>, VectorShapeSelectionChangedCommand, VectorShapeSelectionChanged, nullptr) \
    C(RelayCommand<>, DuplicateWithOffsetCommand, DuplicateWithOffset, nullptr)                        \
    C(RelayCommand<>, DefineCustomShapeCommand, DefineCustomShape, nullptr)                            \
    C(RelayCommand<>, AcceptVectorShapeChangesCommand, AcceptVectorShapeChanges, nullptr)              \
    C(RelayCommand<>, CancelVectorShapeChangesCommand, CancelVectorShapeChanges, nullptr)              \
    C(RelayCommand<>, DetachConnectorSourceCommand, DetachConnectorSource, nullptr)                    \
    C(RelayCommand<>, DetachConnectorTargetCommand, DetachConnectorTarget, nullptr)                    \
    C(RelayCommand<std::string>, ReorderVectorShapeZOrderCommand, ReorderVectorShapeZOrder, nullptr)

// The inspector of the vector shape chosen on the canvas. It offers the
// choice as IShapeSelection and follows the active document (another one
// lets the shape go; an undo or a drag re-reads it). The shape tools' style
// it shows and writes lives with the tools and the tool settings; the
// palette (IPalette) paints the outline and the fill of the shape being
// edited; an open SVG edit (ISvgEditing) refuses what would move its shapes;
// a defined shape goes to the templates (ICustomShapeLibrary).
class ShapeInspectorViewModel final : public FeatureViewModel, public IShapeSelection {
public:
    explicit ShapeInspectorViewModel(EditorContext& context);
    ~ShapeInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SHAPE_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SHAPE_INSPECTOR_COMMANDS, ShapeInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The canvas selected the active layer's shape at `shapeIndex` (-1:
    // none): its values fill the inspector without being applied back.
    void VectorShapeSelectionChanged(const int32_t& shapeIndex) override;
    // The selected shape's index on the active layer, -1 for none.
    int32_t SelectedVectorShapeIndex() const override { return inspectedShapeIndex_; }
    // The selected shape of the active document's active vector layer, or
    // none when no shape is selected there.
    const VectorShape* SelectedVectorShape() const override;
    void ClearVectorShapeSelection() override;
    // Re-reads the inspector when an undo or a canvas drag changed the
    // selected shape; the shape is forgotten when it is gone.
    void FollowInspectedShape();
    // Selects the active layer's last shape (the one just added).
    void SelectLastVectorShape(const EngineService& engine) override;
    // A tool setting the inspector shows changed: the selected shape takes it.
    void ToolStyleChanged() override { OnShapeStyleChanged(0); }

    static constexpr float DuplicateWithOffsetPixels = 16;
    // A copy of the selected shape 16 pixels right and down, named
    // "<name> copy", selected; one undo entry.
    void DuplicateWithOffset();
    // The selected shape's outline (an SVG shape's own markup) becomes a
    // custom shape template named like the shape, stored with the user's
    // templates and chosen for the custom-shape tool.
    void DefineCustomShape();

    // The edits of the selected shape are kept (each is already a step of
    // its own) and the shape is let go: "Shape accepted".
    void AcceptVectorShapeChanges();
    // The selected shape and the palette go back to what they were when the
    // shape was selected (one step when the shape had changed), and the
    // shape is let go: "Shape edit cancelled".
    void CancelVectorShapeChanges();
    // Frees the selected connector's start, respectively end, from the shape
    // it is attached to; one undo step.
    void DetachConnectorSource() { DetachConnector(false); }
    void DetachConnectorTarget() { DetachConnector(true); }
    // Moves the selected shape "Forward", "Backward", "ToFront" or "ToBack"
    // (any case) in the layer's draw order, one history entry; it stays
    // selected. Anything else, or no selected shape, does nothing.
    void ReorderVectorShapeZOrder(const std::string& move);
    // Whether the selected shape's box can be typed (any shape but a free
    // path), whether it carries a label editor, and whether it is a connector.
    bool IsCoordinateEntryEnabled() const;
    bool IsShapeLabelEditorVisible() const { return SelectedVectorShape() != nullptr; }
    bool IsConnectorSelected() const;
    // The foreground colour changed: it becomes the selected shape's
    // outline and the background colour its fill.
    void SyncShapeColorsFromMainPalette();

private:
    bool InspectedLayerLocked() const;
    // A locked layer keeps its shapes: the edit is refused with word of the
    // lock rather than the status of an edit that did not happen.
    bool RefusedOnLockedLayer();
    void LoadShapeInspector();
    // Stroke 10.5, hardness 50, fill on in transparent white, black outline,
    // no angle and an empty box.
    void ResetShapeFields();
    // The rows of the active layer's shapes, the selected one marked.
    std::vector<VectorShapeListItem> ActiveLayerRows() const;
    void CaptureShapeBaseline();
    // Applies the inspector's style, label and box to the selected shape
    // with these sides and points; false when no shape is selected or the
    // shape may not change.
    bool ApplyShapeEdit(int32_t sides, int32_t points);
    // The style hooks: the shape keeps its own sides and points.
    void ApplyShapePropertyPreview();
    void ApplyCoordinateEntry(const char* field);
    void OnShapeStyleChanged(const auto&) {
        if (!suppressShapeSync_) ApplyShapePropertyPreview();
    }
    void OnSelectedShapeSidesChanged(int32_t sides);
    void OnSelectedShapeStarPointsChanged(int32_t points);
    void OnSelectedVectorShapeRowIndexChanged(int32_t row);
    void OnSelectedShapeX1Changed(double) { ApplyCoordinateEntry("X1"); }
    void OnSelectedShapeY1Changed(double) { ApplyCoordinateEntry("Y1"); }
    void OnSelectedShapeX2Changed(double) { ApplyCoordinateEntry("X2"); }
    void OnSelectedShapeY2Changed(double) { ApplyCoordinateEntry("Y2"); }
    void OnConnectorRoutingIndexChanged(int32_t index);
    void OnConnectorTargetMarkerIndexChanged(int32_t index);
    void OnLayerConnectableChanged(bool connectable);
    void DetachConnector(bool target);

    ShapeToolStyle ToolStyle() const;
    // Shows a shape's own stroke width in the shape tools' setting, and its
    // own fill, fill colour and hardness in the settings.
    void ShowStrokeSize(double size);
    void ShowFill(bool fill, uint32_t color, double hardness);
    // True (and says why) when an SVG edit session forbids the action.
    bool RefusedDuringSvgSession(const EngineService* engine, std::string_view action);
    IPalette& Palette() const;
    uint64_t inspectedShapeLayerId_ = 0;
    int32_t inspectedShapeIndex_ = -1;
    // The shape as the inspector last read or wrote it.
    std::optional<VectorShape> inspectedShapeSeen_;
    // The selected shape and the palette when the shape was selected, which
    // cancelling puts back.
    std::optional<VectorShape> shapeBaseline_;
    uint64_t shapeBaselineLayerId_ = 0;
    int32_t shapeBaselineIndex_ = -1;
    std::pair<uint32_t, uint32_t> paletteBaseline_{};
    bool suppressShapeSync_ = false;
    bool suppressCoordinateSync_ = false;
    // Set while the inspector's own edit of its shape runs: the document's
    // change it raises shows the shape the inspector wrote.
    bool editingInspectedShape_ = false;
    // Runs an edit of the inspected shape (true when it changed the shape);
    // the shape it leaves becomes the one the inspector has seen.
    template <typename Edit>
    bool EditInspectedShape(Edit&& edit);
};

}  // namespace zamo

#pragma once

// The shape inspector of MainViewModel (MainViewModel.ShapeInspector.cpp):
// the selected vector shape's sides, points, corners, style, label and
// connector fields. Selecting a shape loads them; editing one afterwards
// changes that shape through one undoable engine edit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/VectorShape.h"

namespace zamo {

// One row of the shape list: the active layer's shape at ShapeIndex.
struct VectorShapeListItem {
    int32_t ShapeIndex = -1;
    std::string Name;

    bool operator==(const VectorShapeListItem&) const = default;
};

}  // namespace zamo

// Colours are 0xAARRGGBB. ShapeFill, ShapeStrokeSize, ShapeHardness,
// ShapeFillColor and ShapeCreateMode live with the tool settings they share.
#define ZAMO_MAIN_VIEW_MODEL_SHAPE_INSPECTOR_PROPERTIES(P)                                                  \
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

#define ZAMO_MAIN_VIEW_MODEL_SHAPE_INSPECTOR_COMMANDS(C) \
    C(RelayCommand<int32_t>, VectorShapeSelectionChangedCommand, VectorShapeSelectionChanged, nullptr)

#define ZAMO_MAIN_VIEW_MODEL_SHAPE_INSPECTOR_MEMBERS                          \
public:                                                                       \
    /* The canvas selected the active layer's shape at `shapeIndex` (-1:      \
       none): its values fill the inspector without being applied back. */    \
    void VectorShapeSelectionChanged(const int32_t& shapeIndex);              \
    /* The selected shape's index on the active layer, -1 for none. */        \
    int32_t SelectedVectorShapeIndex() const { return inspectedShapeIndex_; } \
    void ClearVectorShapeSelection();                                         \
                                                                              \
private:                                                                      \
    /* The selected shape on the active layer, or null. */                    \
    const VectorShape* InspectedShape() const;                                \
    bool InspectedLayerLocked() const;                                        \
    void LoadShapeInspector();                                                \
    /* Applies the inspector's style, label and box to the selected shape     \
       with these sides and points; false when no shape is selected or the    \
       shape may not change. */                                               \
    bool ApplyShapeEdit(int32_t sides, int32_t points);                       \
    /* The style hooks: the shape keeps its own sides and points. */          \
    void ApplyShapePropertyPreview();                                         \
    void ApplyCoordinateEntry(const char* field);                             \
    void OnShapeStyleChanged(const auto&) {                                   \
        if (!suppressShapeSync_) ApplyShapePropertyPreview();                 \
    }                                                                         \
    void OnSelectedShapeSidesChanged(int32_t sides);                          \
    void OnSelectedShapeStarPointsChanged(int32_t points);                    \
    void OnSelectedVectorShapeRowIndexChanged(int32_t row);                   \
    void OnSelectedShapeX1Changed(double) { ApplyCoordinateEntry("X1"); }     \
    void OnSelectedShapeY1Changed(double) { ApplyCoordinateEntry("Y1"); }     \
    void OnSelectedShapeX2Changed(double) { ApplyCoordinateEntry("X2"); }     \
    void OnSelectedShapeY2Changed(double) { ApplyCoordinateEntry("Y2"); }     \
    void OnConnectorRoutingIndexChanged(int32_t index);                       \
    void OnConnectorTargetMarkerIndexChanged(int32_t index);                  \
    void OnLayerConnectableChanged(bool connectable);                         \
    /* Re-reads the inspector when an undo or a canvas drag changed the       \
       selected shape; the shape is forgotten when it is gone. */             \
    void FollowInspectedShape();                                              \
    uint64_t inspectedShapeLayerId_ = 0;                                      \
    int32_t inspectedShapeIndex_ = -1;                                        \
    /* The shape as the inspector last read or wrote it. */                   \
    std::optional<VectorShape> inspectedShapeSeen_;                           \
    bool suppressShapeSync_ = false;                                          \
    bool suppressCoordinateSync_ = false;

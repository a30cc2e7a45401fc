#pragma once

#include <memory>

#include "app/canvas/CanvasView.h"
#include "core/Event.h"
#include "shell/canvas/ICanvasWorkspace.h"

namespace zamo {

class BrushDynamicsViewModel;
class BrushViewModel;
class ColorsViewModel;
class EditorContext;
class EngineService;
class IBindingSource;
class LayersViewModel;
class PathsViewModel;
class ShapeInspectorViewModel;
class SlicesViewModel;
class TextEditViewModel;
class TextEditorOverlay;
class ToolSettingsViewModel;
class ToolsViewModel;
class ViewViewModel;

// The features a document's canvas draws with and whose overlays it paints.
struct DocumentCanvasFeatures {
    ToolsViewModel& Tools;
    ToolSettingsViewModel& ToolSettings;
    BrushViewModel& Brush;
    BrushDynamicsViewModel& BrushDynamics;
    ColorsViewModel& Colors;
    ViewViewModel& View;
    PathsViewModel& Paths;
    SlicesViewModel& Slices;
    ShapeInspectorViewModel& ShapeInspector;
    LayersViewModel& Layers;
    TextEditViewModel& TextEdit;
};

// The canvas of one document tab: it draws the tab's document, keeps its
// engine service alive for as long as it may paint it, and follows the
// editor's tool, brush size and colours. `workspace` is what its pointer
// gestures ask of the editor.
class DocumentCanvas final : public CanvasView {
    Q_OBJECT
public:
    DocumentCanvas(IBindingSource& viewModel, EditorContext& editor, DocumentCanvasFeatures features,
                   std::unique_ptr<ICanvasWorkspace> workspace, std::shared_ptr<EngineService> engine,
                   IUiDispatcher& ui, QWidget* parent = nullptr);
    ~DocumentCanvas() override;

protected:
    // The selected path and, while the slice overlay is on, the document's slices.
    void PaintDocumentOverlays(QPainter& p, double scale, double panX, double panY) override;

private:
    void FollowViewModel();
    bool IsActiveCanvas() const;
    // In fit mode on both sides the canvas's own fit is the zoom shown: it is
    // written to the view model, whose zoom the canvas then does not take.
    bool KeepOwnFit();
    // Minor lines every grid spacing and major ones every fifth, over the document.
    void PaintGrid(QPainter& p, double scale, double panX, double panY);

    IBindingSource& viewModel_;
    EditorContext& editor_;
    DocumentCanvasFeatures features_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<ICanvasWorkspace> workspace_;
    // The tool settings' confirm and cancel of the transform session.
    ScopedSubscription transformConfirm_, transformCancel_, cropConfirm_, cropCancel_, cropRatio_, activeDocument_,
        textEditEnd_;
    // The layers panel's Alt+click on a thumbnail fits that layer.
    ScopedSubscription zoomToLayer_;
    // The text commands reach the canvas that holds the edit.
    ScopedSubscription textAccept_, textCancel_, textDraft_, textBeginLayer_;
    // The invisible box typing goes through while a text is edited.
    TextEditorOverlay* textEditor_ = nullptr;
};

}  // namespace zamo

#include "shell/canvas/CanvasController.h"

#include "shell/svg/SvgEditController.h"

#include "shell/canvas/CanvasOverlayGeometry.h"
#include "shell/canvas/CanvasZoomPresets.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/canvas/VisionSegmentationProvider.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ICommand.h"

// The frame of the canvas: bindings, the engine swap, visibility, the tool,
// the cursor, the keyboard and the wheel. Pointer gestures and strokes are in
// CanvasController.Pointer.cpp.
namespace zamo {

namespace {

constexpr std::chrono::milliseconds StrokeFrameInterval{16};
constexpr std::chrono::milliseconds MarchingAntsInterval{50};

bool IsModifierKey(CanvasKey key) {
    switch (key) {
        case CanvasKey::LeftShift:
        case CanvasKey::RightShift:
        case CanvasKey::LeftCtrl:
        case CanvasKey::RightCtrl:
        case CanvasKey::LeftAlt:
        case CanvasKey::RightAlt:
        case CanvasKey::LeftMeta:
        case CanvasKey::RightMeta: return true;
        default: return false;
    }
}

}  // namespace

CanvasController::CanvasController(IUiDispatcher& ui, const ICanvasClock& clock)
    : ui_(ui), clock_(clock), segmentation_(std::make_shared<VisionSegmentationProvider>()) {
    strokeTimer_ = ui_.CreateTimer([this] { OnStrokeFrame(); }, false);
    strokeTimer_->Start(StrokeFrameInterval);
    antsTimer_ = ui_.CreateTimer([this] { StepMarchingAnts(); }, false);
    antsTimer_->Start(MarchingAntsInterval);
    camera_.RequestRedraw = [this] { Repaint(); };
    camera_.RequestFrameTimer = [this] {
        if (!strokeTimer_->IsActive()) strokeTimer_->Start(StrokeFrameInterval);
    };
}

CanvasController::~CanvasController() {
    *alive_ = false;
    if (engine_) engine_->Changed.Unsubscribe(engineChanged_);
}

void CanvasController::Repaint() {
    if (RequestRedraw) RequestRedraw();
}

// ---- Bindings ----

void CanvasController::SetEngine(EngineService* engine) {
    if (engine == engine_) return;
    // Lifted pixels go back into the document they came from, and so do the
    // pixels of a transform in progress and a text being edited.
    CancelTextEdit();
    CancelMoveGesture();
    CancelToolStroke();
    ClearPuppetWarp();
    if (transformActive_) {
        ResetTransform();
        // An outline being transformed returns to where it was.
        RestoreSelectionTransformBaseline();
        transformActive_ = false;
        if (workspace_) {
            workspace_->SetTransformSessionActive(false);
            workspace_->SetTransformSelectionMode(false);
        }
    }
    if (engine_) engine_->Changed.Unsubscribe(engineChanged_);
    engine_ = engine;
    engineChanged_ = 0;
    if (engine_) engineChanged_ = engine_->Changed.Subscribe([this] { OnEngineChanged(); });
    SyncCameraDocument();
    ClearInteractionStateForEngineSwap();
    camera_.ResetView();
    UpdateCursorForToolCompatibility();
    Repaint();
}

void CanvasController::OnEngineChanged() {
    // The engine may publish from a worker: everything the canvas does in
    // answer happens on the user-interface thread.
    auto react = [this] {
        SyncCameraDocument();
        ForgetVectorSelectionIfLayerChanged();
        // A deselect ends a waiting removal area and the AI tint with it.
        if (!engine_ || !engine_->Engine().GetSelectionMask()) {
            pendingPinkPoints_.clear();
            lastSelectionIsAi_ = false;
        }
        UpdateCursorForToolCompatibility();
        if (viewVisible_) Repaint();
    };
    if (ui_.IsUiThread()) {
        react();
        return;
    }
    ui_.Post([alive = std::weak_ptr<bool>(alive_), react] {
        if (auto a = alive.lock(); a && *a) react();
    });
}

void CanvasController::SyncCameraDocument() {
    if (!engine_) {
        camera_.SetDocument(std::nullopt, std::nullopt);
        return;
    }
    const Document& doc = engine_->Engine().GetDocument();
    camera_.SetDocument(
        CanvasDocumentSize{static_cast<double>(engine_->CanvasWidth()), static_cast<double>(engine_->CanvasHeight())},
        CanvasOverlayGeometry::TryComputeArtboardUnion(doc.Artboards));
}

std::pair<int64_t, int32_t> CanvasController::DocumentShape() const {
    if (!engine_) return {0, 0};
    return {static_cast<int64_t>(engine_->CanvasWidth()) * engine_->CanvasHeight(),
            static_cast<int32_t>(engine_->Engine().GetDocument().Layers.size())};
}

void CanvasController::ClearInteractionStateForEngineSwap() {
    isDrawing_ = false;
    isPanning_ = false;
    spacePanning_ = false;
    camera_.CancelFlickPan();
    dragStartX_.reset();
    dragStartY_.reset();
    currentPointerPos_.reset();
    smoothX_.reset();
    smoothY_.reset();
    lastPointerPoint_.reset();
    lastPointerTime_.reset();
    deferredStrokePath_.clear();
    pendingStrokeSamples_.clear();
    lastSubmittedStrokeSample_.reset();
    isResizingBrush_ = false;
    strokeRealtimeThrottled_ = false;
    documentStrokeDeferred_ = false;
    // A selection gesture belongs to the document it started on, and so do
    // removal points.
    removalPoints_.clear();
    pendingPinkPoints_.clear();
    isSelecting_ = false;
    selectionPolygon_.clear();
    quickMaskDragging_ = false;
    lastSelectionIsAi_ = false;
    cropDragging_ = false;
    SetCropPending(false);
    cropDragMode_ = CropDragMode::None;
    // A shape selection and its drag belong to the old document.
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    vectorSelectionLayerId_ = engine_ ? engine_->ActiveLayerId() : 0;
    if (selectedShapeIndex_ >= 0) {
        selectedShapeIndex_ = -1;
        NotifyVectorShapeSelectionChanged();
    }
    // The corners start afresh on the new canvas.
    if (tool_ == ToolKind::PerspectiveCrop)
        InitializePerspectiveCrop();
    else
        ClearPerspectiveCrop();
    auto [pixels, layers] = DocumentShape();
    strokeFrameCostMs_ = engine_ ? StrokeRealtimePolicy::EstimateInitialCost(pixels, layers) : 0;
    strokeTimer_->Stop();
}

void CanvasController::SetViewVisible(bool visible) {
    if (visible == viewVisible_) return;
    viewVisible_ = visible;
    if (visible) {
        strokeTimer_->Start(StrokeFrameInterval);
        antsTimer_->Start(MarchingAntsInterval);
        Repaint();
    } else {
        strokeTimer_->Stop();
        antsTimer_->Stop();
        clonePreview_.Dispose();
    }
}

bool CanvasController::IsStrokeTimerActive() const { return strokeTimer_->IsActive(); }

void CanvasController::SetTool(ToolKind tool) {
    if (tool == tool_) return;
    const ToolKind previous = tool_;
    tool_ = tool;
    if (previous == ToolKind::Transform) LeaveTransformTool();
    if (tool_ != ToolKind::Text) CommitTextEdit();
    // A polygon or drag of the previous tool does not carry over; the crop
    // tool starts from the selection's bounds.
    if (isSelecting_) CancelSelectionGesture();
    ClearCropPending();
    if (tool_ == ToolKind::Crop && TryInitializeCropFromSelection()) SetCropPending(true);
    if (tool_ == ToolKind::PerspectiveCrop)
        InitializePerspectiveCrop();
    else
        ClearPerspectiveCrop();
    if (tool_ == ToolKind::Transform) InitializeTransformSession();
    if (tool_ != ToolKind::PuppetWarp) ClearPuppetWarp();
    UpdateCursorForToolCompatibility();
    Repaint();
}

// ---- Cursor ----

bool CanvasController::IsToolCompatibleWithActiveLayer() const {
    if (!engine_) return true;
    std::optional<LayerType> type = engine_->ActiveLayerType();
    if (!type) return true;
    if (ToolKinds::IsShape(tool_) || tool_ == ToolKind::Text) return true;
    bool locked = engine_->IsLayerLocked(engine_->ActiveLayerId());
    bool raster = ToolKinds::IsRasterTool(tool_);
    if (locked && raster) return false;
    if (locked && (tool_ == ToolKind::Crop || tool_ == ToolKind::VectorSelect || tool_ == ToolKind::PerspectiveCrop))
        return false;
    return !(raster && *type != LayerType::Raster);
}

void CanvasController::UpdateCursorForToolCompatibility() {
    CanvasCursor before = cursor_;
    TemporaryTool temporary = HoldKeyTools::ResolveTemporaryTool(tool_, currentModifiers_, QuickMaskActive());
    bool compatible = IsToolCompatibleWithActiveLayer();
    if (isPanning_ || spacePanArmed_)
        cursor_ = CanvasCursor::Hand;
    else if (temporary == TemporaryTool::Eyedropper || tool_ == ToolKind::Eyedropper)
        cursor_ = CanvasCursor::Eyedropper;
    else if (temporary == TemporaryTool::Move)
        cursor_ = CanvasCursor::Move;
    else if (!compatible)
        cursor_ = CanvasCursor::Forbidden;
    else if (tool_ == ToolKind::Move || tool_ == ToolKind::Transform)
        cursor_ = CanvasCursor::Move;
    else if (tool_ == ToolKind::FloodFill)
        cursor_ = CanvasCursor::Bucket;
    else if (tool_ == ToolKind::Text)
        cursor_ = CanvasCursor::IBeam;
    else if (tool_ == ToolKind::VectorSelect)
        cursor_ = CanvasCursor::Arrow;
    else
        cursor_ = CanvasCursor::Cross;
    if (cursor_ != before && CursorChanged) CursorChanged();
}

// ---- Hover and wheel ----

void CanvasController::OnPointerEntered(const PointerInput& e) {
    currentPointerPos_ = e.Position;
    currentModifiers_ = e.Modifiers;
    UpdateCursorForToolCompatibility();
    Repaint();
}

void CanvasController::OnPointerExited() {
    currentPointerPos_.reset();
    currentModifiers_ = KeyModifiers::None;
    if (workspace_) workspace_->ClearCursorCoordinates();
    UpdateCursorForToolCompatibility();
    Repaint();
}

bool CanvasController::OnPointerWheel(PointD position, double verticalDelta) {
    // A sideways scroll (a touchpad or a tilt wheel) is no zoom step.
    if (verticalDelta == 0 || std::isnan(verticalDelta)) return true;
    bool up = verticalDelta > 0;
    if (ScrollInvert) up = !up;
    double zoom = up ? CanvasZoomPresets::Next(camera_.Zoom()) : CanvasZoomPresets::Previous(camera_.Zoom());
    camera_.SetPhysicalZoomAt(position, CanvasCamera::ClampZoom(zoom), CanvasCameraMode::Manual);
    return true;
}

// ---- Keyboard ----

void CanvasController::SpringLoadTool(ToolKind tool) {
    if (workspace_) {
        workspace_->BeginSpringLoadedTool(tool);
        SetTool(workspace_->CurrentTool());
    } else {
        SetTool(tool);
    }
    UpdateCursorForToolCompatibility();
    Repaint();
}

void CanvasController::ReleaseSpringLoadedTool() {
    if (!workspace_ || !workspace_->IsSpringLoadedToolActive()) return;
    workspace_->EndSpringLoadedTool();
    SetTool(workspace_->CurrentTool());
    UpdateCursorForToolCompatibility();
    Repaint();
}

bool CanvasController::OnKeyDown(const KeyInput& e) {
    currentModifiers_ = e.Modifiers;
    // While a text is edited, the keys type.
    if (TextEditKey(e)) return true;
    if (e.Key == CanvasKey::LeftMeta || e.Key == CanvasKey::RightMeta || e.Key == CanvasKey::LeftCtrl ||
        e.Key == CanvasKey::RightCtrl || e.Key == CanvasKey::LeftAlt || e.Key == CanvasKey::RightAlt) {
        UpdateCursorForToolCompatibility();
        Repaint();
    }
    if (e.Key == CanvasKey::Tilde) eraseHeldKeyDown_ = true;

    if (e.Key == CanvasKey::Space) {
        if (spacePanArmed_) return true;
        spacePanArmed_ = true;
        UpdateCursorForToolCompatibility();
        Repaint();
        return true;
    }
    if (SvgEditModeKey(e)) return true;
    if (CropKey(e)) return true;
    if (TransformKey(e)) return true;
    // Enter keeps the selected shape's edits, as the quick options' check does.
    if (e.Key == CanvasKey::Enter && tool_ == ToolKind::VectorSelect && selectedShapeIndex_ >= 0 &&
        RunWorkspaceCommand("AcceptVectorShapeChangesCommand"))
        return true;
    if (e.Key == CanvasKey::Escape && CancelVectorDrag()) return true;
    if (e.Key == CanvasKey::Escape && movingSelection_) {
        CancelMoveGesture();
        return true;
    }
    if (e.Key == CanvasKey::Escape && QuickMaskActive()) {
        quickMaskDragging_ = false;
        isDrawing_ = false;
        if (!workspace_ || !workspace_->CancelQuickMask()) engine_->CancelQuickMask();
        Repaint();
        return true;
    }
    if (e.Key == CanvasKey::Escape && isSelecting_) {
        CancelSelectionGesture();
        return true;
    }
    if (e.Key == CanvasKey::Escape && IsToolStroke(tool_) && CancelToolStroke()) return true;
    if (e.Key == CanvasKey::Escape && isDrawing_ && ToolKinds::IsShape(tool_)) {
        // The shape drag is dropped; nothing was drawn yet.
        isDrawing_ = false;
        dragStartX_.reset();
        dragStartY_.reset();
        Repaint();
        return true;
    }
    if (e.Key == CanvasKey::Escape && !removalPoints_.empty()) {
        // The brushed points are dropped; nothing ran yet.
        removalPoints_.clear();
        isDrawing_ = false;
        Repaint();
        return true;
    }
    if (e.Key == CanvasKey::Escape && tool_ == ToolKind::RedEyeRemoval && engine_) {
        engine_->CancelRedEyeStroke();
        isDrawing_ = false;
        pendingStrokeSamples_.clear();
        Repaint();
        return true;
    }
    if (e.Modifiers == KeyModifiers::None) {
        if (auto tool = HoldKeyTools::ToolKeyToTool(e.Key)) {
            // A held key repeats; only its first press switches.
            if (!e.IsAutoRepeat) SpringLoadTool(*tool);
            return true;
        }
    }
    if (!HasAny(e.Modifiers, KeyModifiers::Control)) return false;

    bool shift = HasAny(e.Modifiers, KeyModifiers::Shift);
    bool alt = HasAny(e.Modifiers, KeyModifiers::Alt);
    // The view keys want Ctrl+Alt: Ctrl alone belongs to the window's commands.
    auto cameraStep = [&](void (CanvasCamera::*step)()) {
        if (!alt) return false;
        (camera_.*step)();
        return true;
    };
    switch (e.Key) {
        case CanvasKey::T:
            if (shift) return false;
            SetTool(ToolKind::Transform);
            if (workspace_) workspace_->SetCurrentTool(ToolKind::Transform);
            return true;
        case CanvasKey::Z:
            if (shift) {
                if (workspace_) workspace_->Redo();
                return true;
            }
            if (!workspace_) return false;
            workspace_->Undo();
            return true;
        case CanvasKey::Y:
            if (workspace_) workspace_->Redo();
            return true;
        case CanvasKey::D0: return cameraStep(&CanvasCamera::FitToScreen);
        case CanvasKey::D1: return cameraStep(&CanvasCamera::ShowActualPixels);
        case CanvasKey::Plus: return cameraStep(&CanvasCamera::ZoomIn);
        case CanvasKey::Minus: return cameraStep(&CanvasCamera::ZoomOut);
        default: return false;
    }
}

bool CanvasController::RunWorkspaceCommand(std::string_view name) {
    ICommand* command = workspace_ ? workspace_->FindCommand(name) : nullptr;
    if (!command || !command->CanExecute({})) return false;
    command->Execute({});
    return true;
}

bool CanvasController::SvgEditModeKey(const KeyInput& e) {
    if (!workspace_ || !workspace_->IsSvgEditMode()) return false;
    if (SvgEditController* svg = Svg(); svg && svg->HandleKey(e.Key, e.Modifiers)) {
        Repaint();
        return true;
    }
    if (e.Key == CanvasKey::Enter) return RunWorkspaceCommand("AcceptSvgEditCommand");
    if (e.Key == CanvasKey::Escape) return RunWorkspaceCommand("SvgEscapeLadderCommand");
    if (e.Modifiers != KeyModifiers::None) return false;
    std::optional<ToolKind> tool;
    if (e.Key == CanvasKey::A) tool = ToolKind::SvgAddAnchor;
    if (e.Key == CanvasKey::C) tool = ToolKind::SvgConvertAnchor;
    if (e.Key == CanvasKey::D) tool = ToolKind::SvgDeleteAnchor;
    if (e.Key == CanvasKey::F) tool = ToolKind::SvgFreeform;
    if (!tool) return false;
    SetTool(*tool);
    workspace_->SetCurrentTool(*tool);
    return true;
}

void CanvasController::SetWorkspace(ICanvasWorkspace* workspace) {
    workspace_ = workspace;
    svgController_.reset();
    svgPointerDown_ = false;
}

SvgEditController* CanvasController::Svg() {
    if (!svgController_ && workspace_) {
        SvgEditView view;
        // Screen pixels per document pixel, the fit to the window included.
        view.EffectiveZoom = [this] { return camera_.LogicalScale() > 0 ? camera_.LogicalScale() : 1.0; };
        view.ToScreen = [this](float x, float y) { return camera_.ToScreen(x, y); };
        view.Invalidate = [this] { Repaint(); };
        svgController_ = std::make_unique<SvgEditController>(workspace_->SvgEditHostForCanvas(), std::move(view));
    }
    return svgController_.get();
}

std::vector<SvgOverlayItem> CanvasController::SvgOverlay() {
    if (!workspace_ || !workspace_->IsSvgEditMode()) return {};
    SvgEditController* svg = Svg();
    return svg ? svg->BuildOverlay() : std::vector<SvgOverlayItem>{};
}

bool CanvasController::WouldHandleSvgKey(const KeyInput& e) {
    if (!workspace_ || !workspace_->IsSvgEditMode()) return false;
    SvgEditController* svg = Svg();
    return svg && svg->WouldHandleKey(e.Key, e.Modifiers);
}

bool CanvasController::OnKeyUp(const KeyInput& e) {
    currentModifiers_ = e.Modifiers;
    if (e.Key == CanvasKey::Space && spacePanArmed_ && !e.IsAutoRepeat) {
        DisarmSpacePan();
        UpdateCursorForToolCompatibility();
        Repaint();
        return true;
    }
    if (IsModifierKey(e.Key)) {
        UpdateCursorForToolCompatibility();
        Repaint();
    }
    if (e.Key == CanvasKey::Tilde) eraseHeldKeyDown_ = false;
    if (HoldKeyTools::ToolKeyToTool(e.Key)) {
        if (!e.IsAutoRepeat) ReleaseSpringLoadedTool();
        return true;
    }
    return false;
}

void CanvasController::OnLostFocus() {
    currentModifiers_ = KeyModifiers::None;
    eraseHeldKeyDown_ = false;
    if (eraseLatched_ && !isDrawing_) {
        eraseLatched_ = false;
        if (engine_) engine_->SetEraser(tool_ == ToolKind::Eraser);
    }
    DisarmSpacePan();
    UpdateCursorForToolCompatibility();
    Repaint();
}

void CanvasController::DisarmSpacePan() {
    spacePanArmed_ = false;
    // A pan the space bar started ends with it.
    if (spacePanning_) {
        spacePanning_ = false;
        isPanning_ = false;
    }
}

}  // namespace zamo

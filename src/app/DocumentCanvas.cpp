#include "app/DocumentCanvas.h"

#include "app/ViewModelBinding.h"
#include "shell/EngineService.h"
#include "shell/MainViewModel.h"

namespace zamo {
namespace {

// The view model keeps colours as 0xAARRGGBB.
Rgba ToRgba(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

}  // namespace

DocumentCanvas::DocumentCanvas(MainViewModel& viewModel, std::shared_ptr<EngineService> engine, IUiDispatcher& ui,
                               QWidget* parent)
    : CanvasView(ui, parent), viewModel_(viewModel), engine_(std::move(engine)), workspace_(viewModel) {
    setObjectName(QStringLiteral("DocumentCanvas"));
    Controller().SetWorkspace(&workspace_);
    SetEngine(engine_.get());
    FollowViewModel();
}

DocumentCanvas::~DocumentCanvas() {
    // The engine is borrowed by the controller: unbind it before it goes.
    SetEngine(nullptr);
    Controller().SetWorkspace(nullptr);
}

void DocumentCanvas::FollowViewModel() {
    Binding::Follow(this, viewModel_, "CurrentTool", [this] { Controller().SetTool(viewModel_.CurrentTool()); });
    Binding::Follow(this, viewModel_, "StrokeSize", [this] { Controller().StrokeSize = viewModel_.StrokeSize(); });
    Binding::Follow(this, viewModel_, "BrushColor",
                    [this] { Controller().StrokeColor = ToRgba(viewModel_.BrushColor()); });
    Binding::Follow(this, viewModel_, "SecondaryColor",
                    [this] { Controller().SecondaryColor = ToRgba(viewModel_.SecondaryColor()); });
    // The zoom box, the zoom commands and the status bar show the visible
    // canvas's camera; each hidden tab keeps its own until it is shown.
    Binding::Follow(this, viewModel_, "CanvasZoomMode", [this] {
        if (!isVisible() || Controller().Camera().ZoomMode() == viewModel_.CanvasZoomMode()) return;
        Controller().Camera().SetZoomMode(viewModel_.CanvasZoomMode());
        update();
    });
    Binding::Follow(this, viewModel_, "CanvasZoom", [this] {
        if (!isVisible() || Controller().Camera().Zoom() == viewModel_.CanvasZoom()) return;
        Controller().Camera().SetZoom(viewModel_.CanvasZoom());
        update();
    });
    connect(this, &CanvasView::ViewportChanged, this, [this] {
        if (!isVisible() || Controller().Camera().Zoom() == viewModel_.CanvasZoom()) return;
        Binding::Guarded(viewModel_, [this] { viewModel_.SetCanvasZoom(Controller().Camera().Zoom()); });
    });
}

}  // namespace zamo

#pragma once

#include <memory>

#include "app/CanvasView.h"
#include "core/Event.h"
#include "shell/canvas/MainViewModelCanvasWorkspace.h"

namespace zamo {

class EngineService;
class MainViewModel;

// The canvas of one document tab: it draws the tab's document, keeps its
// engine service alive for as long as it may paint it, and follows the main
// view model's tool, brush size and colours.
class DocumentCanvas final : public CanvasView {
    Q_OBJECT
public:
    DocumentCanvas(MainViewModel& viewModel, std::shared_ptr<EngineService> engine, IUiDispatcher& ui,
                   QWidget* parent = nullptr);
    ~DocumentCanvas() override;

protected:
    // The selected path and, while the slice overlay is on, the document's slices.
    void PaintDocumentOverlays(QPainter& p, double scale, double panX, double panY) override;

private:
    void FollowViewModel();
    // Minor lines every grid spacing and major ones every fifth, over the document.
    void PaintGrid(QPainter& p, double scale, double panX, double panY);

    MainViewModel& viewModel_;
    std::shared_ptr<EngineService> engine_;
    MainViewModelCanvasWorkspace workspace_;
    // The tool settings' confirm and cancel of the transform session.
    ScopedSubscription transformConfirm_, transformCancel_, cropConfirm_, cropCancel_, activeDocument_, textEditEnd_;
};

}  // namespace zamo

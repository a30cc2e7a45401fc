/*
 * Lets canvas code read and change the application's state through ICanvasWorkspace without
 * knowing the view model's type. The class keeps one reference and no state of its own, and each
 * method it declares besides the constructor overrides one of the interface.
 */
#pragma once

#include "shell/canvas/ICanvasWorkspace.h"

namespace zamo {

// Declared only, since a reference member needs no definition; code that includes this header does
// not pull in the view model's own.
class MainViewModel;

// The canvas's view of the main view model: the current tool with its
// spring-loaded switch, the brush size, the cursor readout and history.
class MainViewModelCanvasWorkspace final : public ICanvasWorkspace {
public:
    // Binds by reference and takes no ownership, so the view model has to outlive this object.
    explicit MainViewModelCanvasWorkspace(MainViewModel& viewModel) : viewModel_(viewModel) {}

    ToolKind CurrentTool() const override;
    void SetCurrentTool(ToolKind tool) override;
    void BeginSpringLoadedTool(ToolKind tool) override;
    void EndSpringLoadedTool() override;
    bool IsSpringLoadedToolActive() const override;
    float StrokeSize() const override;
    void SetStrokeSize(float size) override;
    void UpdateCursorCoordinates(int32_t x, int32_t y) override;
    void ClearCursorCoordinates() override;
    void Undo() override;
    void Redo() override;
    CanvasToolOptions ToolOptions() const override;
    double BrushHardness() const override;
    void ShowStatus(std::string_view key, std::vector<std::string> arguments) override;
    bool TransformSelectionScope() const override;
    void SetTransformSessionActive(bool active) override;
    std::optional<CloneConfig> CloneSettings() const override;
    bool CloneSourceArmed() const override;
    void CloneSourceChosen(bool chosen) override;
    void ReportCloneResult(std::optional<int32_t> error) override;
    std::optional<RecolorConfig> RecolorSettings() const override;
    void RecolorSourceSampled(Rgba colour) override;
    void ReportRecolorResult(std::optional<int32_t> error) override;

private:
    MainViewModel& viewModel_;
};

}  // namespace zamo

#pragma once

#include "shell/canvas/ICanvasWorkspace.h"

namespace zamo {

class EngineService;
class MainViewModel;

// The canvas's view of the main view model, part of the composition root
// that hands one to each canvas it builds: the current tool with its
// spring-loaded switch, the brush size, the cursor readout and history.
class MainViewModelCanvasWorkspace final : public ICanvasWorkspace {
public:
    // engine: the document of the canvas this workspace serves; only the
    // active document's canvas takes part in a selection transform.
    MainViewModelCanvasWorkspace(MainViewModel& viewModel, const EngineService* engine)
        : viewModel_(viewModel), engine_(engine) {}

    ToolKind CurrentTool() const override;
    std::optional<std::string> ActivePluginTool() const override;
    void PluginToolFailed(const std::string& message) override;
    void SetCurrentTool(ToolKind tool) override;
    void BeginSpringLoadedTool(ToolKind tool) override;
    void EndSpringLoadedTool() override;
    void KeepSpringLoadedTool() override;
    bool IsSpringLoadedToolActive() const override;
    float StrokeSize() const override;
    void SetStrokeSize(float size) override;
    void UpdateCursorCoordinates(int32_t x, int32_t y) override;
    void ClearCursorCoordinates() override;
    void Undo() override;
    void Redo() override;
    CanvasToolOptions ToolOptions() const override;
    double BrushHardness() const override;
    bool CancelQuickMask() override;
    void ShowStatus(std::string_view key, std::vector<std::string> arguments) override;
    void ClearStatus(std::string_view key) override;
    void ShowShapeProperties() override;
    void VectorShapeSelected(int32_t shapeIndex) override;
    bool TransformSelectionScope() const override;
    bool TransformSelectionMode() const override;
    void SetTransformSelectionMode(bool on) override;
    void SetTransformSessionActive(bool active) override;
    void SetCropPending(bool pending) override;
    void CropStraightened() override;
    std::optional<CloneConfig> CloneSettings() const override;
    bool CloneSourceArmed() const override;
    bool CancelCloneSourcePick() override;
    void CloneSourceChosen(std::optional<int32_t> refusal) override;
    void ReportCloneResult(std::optional<int32_t> error) override;
    std::optional<RecolorConfig> RecolorSettings() const override;
    void RecolorSourceSampled(Rgba colour) override;
    void ReportRecolorResult(std::optional<int32_t> error) override;
    bool ColorPicked(Rgba colour, bool secondary) override;
    void RunRemovalTool(ToolKind tool, std::vector<std::pair<uint32_t, uint32_t>> points,
                        std::optional<std::vector<uint8_t>> selectionToRestore) override;
    bool InpaintMethodIsAi() const override;
    void RecordRecentTool() override;
    void ClearRemovalError() override;
    void SetLastServerErrorMessage(std::string message) override;
    void SetAiBusy(bool busy) override;
    ICommand* FindCommand(std::string_view name) override;
    bool IsSvgEditMode() const override;
    SvgEditHost SvgEditHostForCanvas() override;
    // The view model's session while this canvas started it: another tab's
    // canvas neither sees nor ends it.
    std::shared_ptr<TextEditSession> ActiveTextEdit() const override;
    void SetActiveTextEdit(std::shared_ptr<TextEditSession> session) override;
    bool UpdateActiveTextTransform(uint64_t layerId, float x, float y, float size, float angle) override;
    void RequestTextEditorFocus() override;

private:
    bool ServesActiveDocument() const;

    MainViewModel& viewModel_;
    const EngineService* engine_;
    // The session this canvas put on the view model.
    std::weak_ptr<TextEditSession> textEdit_;
};

}  // namespace zamo

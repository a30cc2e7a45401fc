/*
 * Answers a canvas's questions about the editor and passes its requests to the feature view
 * models, holding almost no state of its own. Tool, brush and colour calls go straight through,
 * because those settings are shared by the open canvases. Calls that concern one document's
 * session, such as quick mask, SVG editing, crop or selection transform, first check
 * ServesActiveDocument(), so a canvas in a background tab cannot disturb the active one. Text
 * editing is guarded differently, by remembering which session this canvas started.
 */
#include "shell/main/MainViewModelCanvasWorkspace.h"

#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/settings/ColorText.h"
#include "shell/svg/SvgEditCanvasHost.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

ToolKind MainViewModelCanvasWorkspace::CurrentTool() const {
    return viewModel_.Features().ToolsFeature().CurrentTool();
}

// Holds no value while no plugin tool is active, which is the state PluginToolFailed() returns to.
std::optional<std::string> MainViewModelCanvasWorkspace::ActivePluginTool() const {
    return viewModel_.Features().ToolsFeature().Plugins().ActivePluginToolId();
}

void MainViewModelCanvasWorkspace::PluginToolFailed(const std::string& message) {
    ToolsViewModel& tools = viewModel_.Features().ToolsFeature();
    // The plugin id is cleared before the switch to Brush, so code reacting to the tool change no
    // longer finds the failed plugin active. The message is set last, so it replaces any status
    // text the switch may have written.
    tools.Plugins().SetActivePluginToolId(std::nullopt);
    tools.SetCurrentTool(ToolKind::Brush);
    viewModel_.SetStatusMessage(I18n::T("Code.Status.PluginToolFailed0", I18n::Text(message)));
}

void MainViewModelCanvasWorkspace::SetCurrentTool(ToolKind tool) {
    viewModel_.Features().ToolsFeature().SetCurrentTool(tool);
}

void MainViewModelCanvasWorkspace::BeginSpringLoadedTool(ToolKind tool) {
    viewModel_.Features().ToolsFeature().BeginSpringLoadedTool(tool);
}

void MainViewModelCanvasWorkspace::EndSpringLoadedTool() { viewModel_.Features().ToolsFeature().EndSpringLoadedTool(); }

void MainViewModelCanvasWorkspace::KeepSpringLoadedTool() {
    viewModel_.Features().ToolsFeature().KeepSpringLoadedTool();
}

bool MainViewModelCanvasWorkspace::IsSpringLoadedToolActive() const {
    return viewModel_.Features().ToolsFeature().IsSpringLoadedToolActive();
}

float MainViewModelCanvasWorkspace::StrokeSize() const { return viewModel_.Features().BrushFeature().StrokeSize(); }

void MainViewModelCanvasWorkspace::SetStrokeSize(float size) {
    viewModel_.Features().BrushFeature().SetStrokeSize(size);
}

void MainViewModelCanvasWorkspace::UpdateCursorCoordinates(int32_t x, int32_t y) {
    viewModel_.Features().ViewFeature().Readouts().UpdateCursorCoordinates(x, y);
}

void MainViewModelCanvasWorkspace::ClearCursorCoordinates() {
    viewModel_.Features().ViewFeature().Readouts().ClearCursorCoordinates();
}

void MainViewModelCanvasWorkspace::Undo() { viewModel_.Features().HistoryFeature().Undo(); }

void MainViewModelCanvasWorkspace::Redo() { viewModel_.Features().HistoryFeature().Redo(); }

CanvasToolOptions MainViewModelCanvasWorkspace::ToolOptions() const {
    return viewModel_.Features().ToolSettingsFeature().CurrentCanvasToolOptions();
}

double MainViewModelCanvasWorkspace::BrushHardness() const {
    return viewModel_.Features().BrushFeature().BrushHardness();
}

bool MainViewModelCanvasWorkspace::CancelQuickMask() {
    // The view model acts on the active document; another tab's canvas
    // cancels its own quick mask.
    if (!ServesActiveDocument()) return false;
    viewModel_.Features().SelectionFeature().CancelQuickMask();
    // True says that the request was handed to the selection feature, not that a quick mask was
    // open.
    return true;
}

// Looks the key up in the current language and fills in the arguments; the status line receives
// finished text, not the key.
void MainViewModelCanvasWorkspace::ShowStatus(std::string_view key, std::vector<std::string> arguments) {
    viewModel_.SetStatusMessage(I18nService::Instance().GetString(key, arguments));
}

void MainViewModelCanvasWorkspace::ClearStatus(std::string_view key) {
    // Clears the line only while it still shows this key's text, so a newer message from elsewhere
    // stays. The text is looked up without arguments, so a message that had values filled in does
    // not match and is left alone.
    if (viewModel_.StatusMessage() == I18nService::Instance().GetString(key))
        viewModel_.SetStatusMessage(std::string());
}

bool MainViewModelCanvasWorkspace::IsSvgEditMode() const {
    // A background canvas gets false even while the active document is in SVG edit mode.
    return ServesActiveDocument() && viewModel_.Features().SvgEditFeature().IsSvgEditMode();
}

SvgEditHost MainViewModelCanvasWorkspace::SvgEditHostForCanvas() {
    // The lambda captures this workspace, which must therefore outlive the host it returns. It
    // asks again at each call, so a host made while its tab was in the background starts to serve
    // once that tab becomes active.
    return MakeSvgEditHost(viewModel_.Features(), viewModel_.Context(), [this] { return ServesActiveDocument(); });
}

void MainViewModelCanvasWorkspace::ShowShapeProperties() {
    viewModel_.Features().DockFeature().ActivatePanel("Properties");
}

void MainViewModelCanvasWorkspace::VectorShapeSelected(int32_t shapeIndex) {
    // The inspector shows the active document's shape only.
    if (ServesActiveDocument()) viewModel_.Features().ShapeInspectorFeature().VectorShapeSelectionChanged(shapeIndex);
}

bool MainViewModelCanvasWorkspace::TransformSelectionScope() const {
    // Unlike the mode below, the scope is a tool option rather than part of a session, so it is
    // answered for a background canvas too.
    return viewModel_.Features().ToolSettingsFeature().TransformSelectionScope();
}

bool MainViewModelCanvasWorkspace::ServesActiveDocument() const {
    // Compares addresses only, and asks for the active engine anew each time, so the answer
    // follows tab switches. The test for a null engine_ matters when no document is open:
    // ActiveEngine() is then null as well, and two nulls would otherwise count as a match.
    return engine_ && viewModel_.ActiveEngine().get() == engine_;
}

// Every open canvas follows the current tool; the canvases of the other
// documents must neither take the mode nor end it.
bool MainViewModelCanvasWorkspace::TransformSelectionMode() const {
    return ServesActiveDocument() && viewModel_.Features().ToolSettingsFeature().TransformSelectionMode();
}

void MainViewModelCanvasWorkspace::SetTransformSelectionMode(bool on) {
    // A background canvas's request is dropped silently, whether it turns the mode on or off.
    if (ServesActiveDocument()) viewModel_.Features().ToolSettingsFeature().SetTransformSelectionMode(on);
}

void MainViewModelCanvasWorkspace::SetTransformSessionActive(bool active) {
    // The panel's OK and Cancel, and the commands that wait for an open
    // transform, speak of the active document's session alone.
    if (!ServesActiveDocument()) return;
    // The setter is reached only when the state differs, so a canvas may report the same state
    // repeatedly.
    if (viewModel_.Features().ToolSettingsFeature().IsTransformSessionActive() != active)
        viewModel_.Features().ToolSettingsFeature().SetIsTransformSessionActive(active);
}

void MainViewModelCanvasWorkspace::SetCropPending(bool pending) {
    // The other documents' canvases follow the tool too; only the active
    // one's rectangle shows the confirm and cancel pair.
    if (ServesActiveDocument()) viewModel_.Features().ToolsFeature().SetIsCropPending(pending);
}

void MainViewModelCanvasWorkspace::CropStraightened() {
    if (!ServesActiveDocument()) return;
    // Straightening is switched off once its turn has been applied, so the option does not stay on
    // for the next crop.
    viewModel_.Features().ToolSettingsFeature().Crop().SetCropStraighten(false);
    // The turn grew the canvas: the whole of it is shown again.
    viewModel_.Features().ViewFeature().ZoomFit();
}

std::optional<CloneConfig> MainViewModelCanvasWorkspace::CloneSettings() const {
    return viewModel_.Features().ToolSettingsFeature().Clone().BuildCloneConfig();
}

bool MainViewModelCanvasWorkspace::CloneSourceArmed() const {
    return viewModel_.Features().ToolSettingsFeature().Clone().CloneSourceArmed();
}

bool MainViewModelCanvasWorkspace::CancelCloneSourcePick() {
    return viewModel_.Features().ToolSettingsFeature().Clone().CancelCloneSourcePick();
}

void MainViewModelCanvasWorkspace::CloneSourceChosen(std::optional<int32_t> refusal) {
    viewModel_.Features().ToolSettingsFeature().Clone().CloneSourceSelectionFinished(refusal);
}

void MainViewModelCanvasWorkspace::ReportCloneResult(std::optional<int32_t> error) {
    viewModel_.Features().ToolSettingsFeature().Clone().ReportCloneResult(error);
}

std::optional<RecolorConfig> MainViewModelCanvasWorkspace::RecolorSettings() const {
    return viewModel_.Features().ToolSettingsFeature().Recolor().BuildRecolorConfig();
}

void MainViewModelCanvasWorkspace::RecolorSourceSampled(Rgba colour) {
    // Packs red, green and blue into one number as 0xRRGGBB and drops alpha. For example, red 255,
    // green 128 and blue 0 give 0xFF0000 | 0x8000 | 0 = 0xFF8000.
    viewModel_.Features().ToolSettingsFeature().Recolor().LockRecolorSource((uint32_t{colour[0]} << 16) |
                                                                            (uint32_t{colour[1]} << 8) | colour[2]);
}

void MainViewModelCanvasWorkspace::ReportRecolorResult(std::optional<int32_t> error) {
    viewModel_.Features().ToolSettingsFeature().Recolor().ReportRecolorResult(error);
}

void MainViewModelCanvasWorkspace::RunRemovalTool(ToolKind tool, std::vector<std::pair<uint32_t, uint32_t>> points,
                                                  std::optional<std::vector<uint8_t>> selectionToRestore) {
    // The run reports its own outcome; the canvas does not wait for it.
    viewModel_.RunRemovalToolAsync(tool, std::move(points), std::move(selectionToRestore));
}

bool MainViewModelCanvasWorkspace::InpaintMethodIsAi() const {
    return viewModel_.Features().AiSettings().IsAiInpaintMethod();
}

void MainViewModelCanvasWorkspace::RecordRecentTool() {
    viewModel_.Features().ToolsFeature().Recent().RecordRecentTool();
}

void MainViewModelCanvasWorkspace::ClearRemovalError() {
    // Empties the same slot that SetLastServerErrorMessage() fills; no value there means no error,
    // which differs from an error with empty text.
    viewModel_.Features().AiBusy().SetLastServerErrorMessage(std::nullopt);
}

void MainViewModelCanvasWorkspace::SetLastServerErrorMessage(std::string message) {
    viewModel_.Features().AiBusy().SetLastServerErrorMessage(std::move(message));
}

void MainViewModelCanvasWorkspace::SetAiBusy(bool busy) { viewModel_.Features().AiBusy().SetIsAiBusy(busy); }

bool MainViewModelCanvasWorkspace::ColorPicked(Rgba colour, bool secondary) {
    // The two colours take different routes: the secondary one is converted to ARGB for the
    // colours feature, while the primary one goes as RGBA bytes to the root, which makes it the
    // brush colour. Both routes report the pick as taken.
    if (secondary)
        viewModel_.Features().ColorsFeature().SetSecondaryColor(ArgbFromRgba(colour));
    else
        viewModel_.OnCanvasColorPicked(colour);
    return true;
}
ICommand* MainViewModelCanvasWorkspace::FindCommand(std::string_view name) { return viewModel_.FindCommand(name); }

std::shared_ptr<TextEditSession> MainViewModelCanvasWorkspace::ActiveTextEdit() const {
    std::shared_ptr<TextEditSession> session = viewModel_.ActiveTextEdit();
    // If the session this canvas started has ended, lock() gives null, which cannot equal a live
    // session, so the canvas sees none.
    return session && session == textEdit_.lock() ? session : nullptr;
}

void MainViewModelCanvasWorkspace::SetActiveTextEdit(std::shared_ptr<TextEditSession> session) {
    // Null ends an edit, and only the canvas that owns the current session may do that. Say tab A
    // starts S1 and tab B then starts S2: when A passes null, the view model holds S2 but A
    // remembers S1, so the call returns and S2 goes on. A session that is not null takes over
    // without this check.
    if (!session && !ActiveTextEdit()) return;
    // Remembered before the view model is told, so a listener that calls ActiveTextEdit() during
    // the change already finds the new session. It must also precede the move, which leaves the
    // parameter empty.
    textEdit_ = session;
    viewModel_.SetActiveTextEdit(std::move(session));
}

bool MainViewModelCanvasWorkspace::UpdateActiveTextTransform(uint64_t layerId, float x, float y, float size,
                                                             float angle) {
    // False when this canvas does not own the current session; the view model is not asked then.
    return ActiveTextEdit() && viewModel_.UpdateActiveTextTransform(layerId, x, y, size, angle);
}

void MainViewModelCanvasWorkspace::RequestTextEditorFocus() {
    viewModel_.Features().TextEditFeature().RequestTextEditorFocus();
}

}  // namespace zamo

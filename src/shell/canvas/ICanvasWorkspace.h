#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CloneTool.h"
#include "engine/RecolorTool.h"
#include "shell/canvas/CanvasToolOptions.h"
#include "shell/svg/SvgEditHost.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class ICommand;

// What the canvas asks of the workspace hub (the main view model): the
// current tool and its spring-loaded switch, the brush size the Shift-drag
// gesture changes, the status line and the history commands.
class ICanvasWorkspace {
public:
    virtual ~ICanvasWorkspace() = default;

    virtual ToolKind CurrentTool() const = 0;
    virtual void SetCurrentTool(ToolKind tool) = 0;
    // Remembers the current tool once and switches to tool; nothing while a
    // text input has focus.
    virtual void BeginSpringLoadedTool(ToolKind tool) = 0;
    // Restores the remembered tool.
    virtual void EndSpringLoadedTool() = 0;
    // Forgets the remembered tool: the switched-to tool stays.
    virtual void KeepSpringLoadedTool() = 0;
    virtual bool IsSpringLoadedToolActive() const = 0;

    // The brush size of the painting tools, document pixels.
    virtual float StrokeSize() const = 0;
    virtual void SetStrokeSize(float size) = 0;

    // The pointer's document pixel in the status line; none: off the canvas.
    virtual void UpdateCursorCoordinates(int32_t x, int32_t y) = 0;
    virtual void ClearCursorCoordinates() = 0;

    virtual void Undo() = 0;
    virtual void Redo() = 0;

    // The tool options as they stand now; read at the moment a tool runs.
    virtual CanvasToolOptions ToolOptions() const { return {}; }
    // The brush hardness (0..100) the quick mask paints with.
    virtual double BrushHardness() const { return 0; }
    // Escape in the quick mask: true when the workspace cancelled it (giving
    // back the tool it replaced and saying so); false leaves it to the canvas.
    virtual bool CancelQuickMask() { return false; }
    // Whether a pixel transform keeps to the selection.
    virtual bool TransformSelectionScope() const { return false; }
    // Told when a free-transform session opens or closes.
    virtual void SetTransformSessionActive(bool active) { (void)active; }
    // Told when a crop rectangle starts or stops waiting for confirmation.
    virtual void SetCropPending(bool pending) { (void)pending; }
    // Told when a straighten has turned the document and left its crop
    // pending: the straighten mode has done its part, and the grown canvas
    // is shown whole.
    virtual void CropStraightened() {}
    // Whether the Transform tool moves the selection's outline rather than
    // pixels; the canvas turns it off when such a session ends.
    virtual bool TransformSelectionMode() const { return false; }
    virtual void SetTransformSelectionMode(bool on) { (void)on; }
    // The clone stamp's panel settings, read at each press; none keeps the
    // engine's own.
    virtual std::optional<CloneConfig> CloneSettings() const { return std::nullopt; }
    // The next click chooses the clone source.
    virtual bool CloneSourceArmed() const { return false; }
    // Escape while the next click would choose the clone source: the click
    // is no longer awaited and the source stays as it was; false when none
    // was awaited.
    virtual bool CancelCloneSourcePick() { return false; }
    // A source click's outcome: none when the point became the source, else
    // the clone error kind of the refusal.
    virtual void CloneSourceChosen(std::optional<int32_t> refusal) { (void)refusal; }
    // A clone or recolor error kind for the panel's notice; none clears it.
    virtual void ReportCloneResult(std::optional<int32_t> error) { (void)error; }
    virtual std::optional<RecolorConfig> RecolorSettings() const { return std::nullopt; }
    // The colour a sampling click locked as the recolor source.
    virtual void RecolorSourceSampled(Rgba colour) { (void)colour; }
    virtual void ReportRecolorResult(std::optional<int32_t> error) { (void)error; }
    // A click selected a vector shape: its properties panel comes forward.
    virtual void ShowShapeProperties() {}
    // The eyedropper picked a colour; true when the workspace took a primary
    // colour for the brush (the canvas keeps it as its stroke colour otherwise).
    virtual bool ColorPicked(Rgba colour, bool secondary) {
        (void)colour;
        (void)secondary;
        return false;
    }
    // The removal run over the brushed points (Spot Removal, Smart Patch or
    // AI inpainting), a cancellable busy operation that reports its own
    // errors. A selection the canvas set aside for it comes along, to be put
    // back when the run ends.
    virtual void RunRemovalTool(ToolKind tool, std::vector<std::pair<uint32_t, uint32_t>> points,
                                std::optional<std::vector<uint8_t>> selectionToRestore) {
        (void)tool;
        (void)points;
        (void)selectionToRestore;
    }
    // The selected inpainting method is an AI one (the area waits for Apply).
    virtual bool InpaintMethodIsAi() const { return false; }
    // A new removal stroke clears the last server error.
    virtual void ClearRemovalError() {}
    // The last error of a server-backed vision or inpainting call.
    virtual void SetLastServerErrorMessage(std::string message) { (void)message; }
    // An AI operation runs (the busy indicator).
    virtual void SetAiBusy(bool busy) { (void)busy; }
    // A finished shape, a colour pick or a spot removal puts the tool and its
    // settings among the recent tools.
    virtual void RecordRecentTool() {}
    // The text edit in progress, held here so that other views can follow
    // the canvas's session; the canvas reads it back each time.
    virtual std::shared_ptr<TextEditSession> ActiveTextEdit() const { return activeTextEdit_; }
    virtual void SetActiveTextEdit(std::shared_ptr<TextEditSession> session) { activeTextEdit_ = std::move(session); }
    // The frame handles' new position, size and angle for the text being
    // edited; false when that is not the layer's.
    virtual bool UpdateActiveTextTransform(uint64_t layerId, float x, float y, float size, float angle) {
        return TextEditSession::ApplyTransform(ActiveTextEdit().get(), layerId, x, y, size, angle);
    }
    // A text edit on the canvas began or ended.
    virtual void ActiveTextEditChanged() {}
    // The text input box takes the keyboard.
    virtual void RequestTextEditorFocus() {}
    // The workspace's command of that name ("CutCommand"), or null.
    virtual ICommand* FindCommand(std::string_view name) {
        (void)name;
        return nullptr;
    }
    // The selected shape of the active layer changed (-1: none).
    virtual void VectorShapeSelected(int32_t shapeIndex) { (void)shapeIndex; }
    // The active document is in SVG edit mode: the canvas hands its clicks to
    // the edit session instead of the current tool.
    virtual bool IsSvgEditMode() const { return false; }
    // What the canvas's SVG edit controller reads and tells: the session,
    // the tool, the status line, previews, snapping and the panels.
    virtual SvgEditHost SvgEditHostForCanvas() { return {}; }
    // The plugin tool the canvas hands its pointer events to, if any.
    virtual std::optional<std::string> ActivePluginTool() const { return std::nullopt; }
    // The plugin tool failed: the brush tool takes over and the message shows.
    virtual void PluginToolFailed(const std::string& message) { (void)message; }
    // Shows the text of a locale key, with its {N} arguments, in the status line.
    virtual void ShowStatus(std::string_view key, std::vector<std::string> arguments = {}) {
        (void)key;
        (void)arguments;
    }
    // Empties the status line while it still shows the text of this locale key.
    virtual void ClearStatus(std::string_view key) { (void)key; }

private:
    std::shared_ptr<TextEditSession> activeTextEdit_;
};

}  // namespace zamo

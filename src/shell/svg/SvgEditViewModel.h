#pragma once

// The SVG edit mode: each document tab's mode and open SVG edit session,
// entering, committing and cancelling it, picking scene objects on the
// canvas, resizing the selection and pasting a copied shape's style or size
// onto the selected objects; and the edit mode's panel state (sub-path and
// node selection, arrange options). The object paint fields, the scene's
// structure and the flat path's commands are parts of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stop_token>

#include "core/Event.h"
#include "core/Guid.h"
#include "document/Rgba.h"
#include "document/VectorShape.h"
#include "engine/SvgEditSession.h"
#include "shell/canvas/CanvasBackdrop.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/Task.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/tools/EditorMode.h"
#include "shell/tools/ToolKind.h"
#include "svg/SvgGeometryTypes.h"

namespace zamo {

class ClipboardBuffer;
class DocumentViewModel;
class EngineService;
class SvgObjectPaintViewModel;
class SvgPathCommandsViewModel;
class SvgSceneStructureViewModel;
class ZamoDockFactory;

// A list the panels show; replaced, never changed in place, so each
// replacement notifies (lists compare by identity).
using SharedStringList = std::shared_ptr<const std::vector<std::string>>;
// The one empty list every list property starts with.
const SharedStringList& EmptyStringList();

inline constexpr Rgba SvgOpaqueWhite{255, 255, 255, 255};
inline constexpr Rgba SvgOpaqueBlack{0, 0, 0, 255};

inline constexpr std::string_view SvgObjectPaintUnavailableText =
    "Select a single SVG object to edit its fill and outline.";

}  // namespace zamo

#define ZAMO_SVG_EDIT_PROPERTIES(P)                                                \
    P(int32_t, SvgSelectedSubPathIndex, -1, NoHook, NoAction)                      \
    P(int32_t, SvgSelectedNodeIndex, -1, NoHook, NoAction)                         \
    P(std::string, SvgArrangeReferenceMode, std::string("Page"), NoHook, NoAction) \
    P(bool, SvgArrangeNodeLevel, false, NoHook, NoAction)                          \
    P(std::string, SvgImportCapabilitySummary, std::string(), NoHook, NoAction)

#define ZAMO_SVG_EDIT_COMMANDS(C)                                                                 \
    C(RelayCommand<>, EnterSvgEditCommand, EnterSvgEdit, nullptr)                                 \
    C(RelayCommand<>, AcceptSvgEditCommand, AcceptSvgEdit, nullptr)                               \
    C(AsyncRelayCommand<>, CancelSvgEditCommand, CancelSvgEdit, nullptr)                          \
    C(AsyncRelayCommand<>, ImportSvgCommand, ImportSvg, nullptr)                                  \
    C(RelayCommand<>, ImportSvgCancelCommand, ImportSvgCancel, &SvgEditViewModel::IsImportingSvg) \
    C(RelayCommand<>, PasteSvgStyleCommand, PasteSvgStyle, nullptr)                               \
    C(RelayCommand<>, PasteSvgSizeCommand, PasteSvgSize, nullptr)                                 \
    C(AsyncRelayCommand<>, OpenSvgDocumentPropertiesDialogCommand, OpenSvgDocumentPropertiesDialog, nullptr)

namespace zamo {

struct SvgCanvasViewSettings {
    CanvasBackdrop Backdrop = CanvasBackdrop::Checker;
    double GridSpacing = 8;
    bool GridVisible = false;
};

// The SVG edit mode of the active document's tab. It offers what its
// session forbids and its edits as ISvgEditing, and follows the switch of
// document (each tab keeps its own mode and session). The session tells the
// shape inspector which shape it edits (IShapeSelection), picks its tool
// (IToolSelection; a text box with the keyboard focus keeps the mode's
// keys), brings the SVG panels forward (IPanelDock) and shows and sets the
// canvas backdrop and grid in the document properties (ICanvasView).
class SvgEditViewModel final : public FeatureViewModel, public ISvgEditing {
public:
    explicit SvgEditViewModel(EditorContext& context);
    ~SvgEditViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_EDIT_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_EDIT_COMMANDS, SvgEditViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The active document tab's mode (Normal without a tab) and session.
    EditorMode CurrentMode() const;
    bool IsSvgEditMode() const { return CurrentMode() == EditorMode::Svg; }
    bool IsNormalEditMode() const { return CurrentMode() == EditorMode::Normal; }
    std::string CurrentModeLabel() const { return std::string(EditorModeExtensions::Label(CurrentMode())); }
    // May be a closed session; callers check.
    std::shared_ptr<SvgEditSession> ActiveSvgSession() const override;
    // "3 path(s) · 12 node(s) · curves" with the features, losses and skipped
    // constructs of the open session; empty without one.
    std::string SvgModeStatusText() const;
    // The commands' bodies: the mode on the selected or first SVG shape,
    // accept, the confirmed discard, and pasting onto the selected objects.
    void EnterSvgEdit() { EnterSvgEditMode(-1); }
    void AcceptSvgEdit() { ExitSvgEditMode(); }
    Task<> CancelSvgEdit();
    void PasteSvgStyle() { PasteSvgStyleOntoSelection(); }
    void PasteSvgSize() { PasteSvgSizeOntoSelection(); }
    // The document properties dialog (canvas size about an anchor,
    // backdrop, grid), refused while the document has an open edit.
    Task<> OpenSvgDocumentPropertiesDialog();

    // Opens a session on the shape at the index of the active layer, or
    // (-1, no selected shape) on the first SVG shape that opens in any
    // unlocked vector layer, else on a new layer "SVG Path".
    bool EnterSvgEditMode(int32_t shapeIndex = -1);
    // Commits the active tab's session as one history step.
    bool ExitSvgEditMode();
    // Commits the tab's session (the save flows call it first); Refused
    // keeps it open. A session whose layer or shape is gone is dropped.
    SvgSessionEndStatus FinalizeSvgSession(DocumentViewModel& tab);
    // The save flows' first step: true when the tab has no session or it
    // committed; otherwise says why the save stops.
    bool CommitSvgSessionBeforeSave(DocumentViewModel* tab) override;
    // Puts the shapes taken at entry back.
    bool CancelSvgEditMode();
    // The user's discard (the Discard button, the last Escape): unsaved
    // edits are given up only when the user says so.
    Task<bool> CancelSvgEditModeConfirmed();
    // A closed tab's session: cancelled and forgotten; the mode is left.
    static void DiscardPendingSvgEdit(DocumentViewModel& tab);
    void DiscardSvgEdit(DocumentViewModel& tab) override { DiscardPendingSvgEdit(tab); }
    // Shows the session on its layer without history; true when it changed.
    bool PreviewActiveSvgSession(SvgEditSession& session);
    // True (with the status "Commit or discard the SVG edit before you " and
    // the action) while the document has an open session.
    bool TryRefuseGeometryChangeDuringSvgSession(const EngineService* service, std::string_view action) override;
    // Everything that follows the mode: the readouts and the paint fields.
    void RaiseModeChanged();
    // A click on the canvas at (x, y) with a pick distance in canvas pixels:
    // selects the scene object under it (additive: toggles it), or clears
    // the selection on empty canvas. True when the selection changed.
    bool SelectSvgObjectAt(float x, float y, float tolerance, bool additive);
    // The union box of the selected objects in scene coordinates; zeros for
    // none.
    static svg::SvgBounds SvgSelectionBounds(const SvgEditSession& session);
    // Scales every selected object about the selection's top-left so that
    // its box gets the given size (either may be absent): one undoable
    // inspector edit; false when nothing changes.
    bool ScaleSelection(std::optional<float> width, std::optional<float> height) override;
    bool ApplyInspectorEdit(SvgEditSession& session, const svg::SvgScenePtr& scene);
    // Raised after every reload of the object paint: the inspector follows.
    Event<>& ObjectPaintReloaded() override;
    // After an edit made elsewhere (the inspector): the paint and the status line.
    void NotifySessionEdited() override;
    // Edit > Paste Style and Paste Size onto the selected scene objects.
    void PasteSvgStyleOntoSelection();
    void PasteSvgSizeOntoSelection();

    // ---- The mode's keys and the scene's structure ----
    // The mode is on and no text box has the keyboard focus.
    bool CanSvgModeKey() const;
    // Also a scene to move objects in.
    bool CanSvgNudge() const;
    // "Left", "Right", "Up", "Down", with "10" after it for ten units:
    // moves the selected scene objects, one inspector edit.
    void NudgeSvgKey(const std::string& gesture);
    bool TranslateSelection(float dx, float dy) override;
    // A first Escape clears the object selection, the next one discards the
    // session.
    Task<> SvgEscapeLadder();
    // "Forward" or "Backward": the selected sub-path of a flat path moves
    // in the draw order (the backmost when none is selected).
    void SvgZOrderKey(const std::string& move);
    // "Forward", "Backward", "ToFront" or "ToBack" (any letter case, or the
    // number): the selected sub-path, else the last, in the draw order.
    void MoveSvgSubPathZOrder(const std::string& move);

    // ---- SVG files brought in ----
    // Import SVG as Vector Shape: a picked .svg or .svgz file becomes one
    // SVG shape of the active document, opened in the mode.
    Task<> ImportSvg(std::stop_token stop);
    // An import is waiting for its picker or reading its file; cancelling
    // it ends it with "SVG import cancelled" and adds nothing.
    bool IsImportingSvg() const { return ImportSvgCommand_ && ImportSvgCommand_->IsRunning(); }
    void ImportSvgCancel();
    // After an .svg or .svgz file opened as a document: how much of its
    // scene the editor keeps, as the status.
    void PublishOpenedSvgHonesty(const EngineService& service, const std::string& path) override;
    static std::string BuildSvgImportHonesty(const SvgShape& shape, bool structural, const std::string& name);
    static std::string AppendSvgCapabilityClause(std::string headline, const SvgShape& shape, bool structural);

    // The flat path's sub-path and node commands with their lists.
    SvgPathCommandsViewModel& PathCommands() const { return *pathCommands_; }
    // The fill and outline fields of the selected object or the flat path.
    SvgObjectPaintViewModel& ObjectPaint() const { return *objectPaint_; }
    // Grouping, dissolving and flattening the scene.
    SvgSceneStructureViewModel& SceneStructure() const { return *sceneStructure_; }

private:
    std::shared_ptr<SvgEditSession> FindFirstEditableSvgSession(EngineService& service,
                                                                std::vector<std::string>& diagnostics);
    std::shared_ptr<SvgEditSession> CreateEditableSvgSession(EngineService& service,
                                                             std::vector<std::string>& diagnostics);
    // Ends the tab's session (commit or cancel), forgets it unless refused and
    // refreshes its document; `dropped` tells a session whose target was gone.
    SvgSessionEndStatus EndSvgSession(DocumentViewModel& tab, bool cancel, bool& dropped);
    std::shared_ptr<DocumentViewModel> ActiveTab() const;
    // Brings the SVG panels forward while the mode is on, and the panels
    // shown before it back when it ends.
    void UpdateSvgPanelActivation();
    // Each side pane's panel when the mode began; none while it is off.
    std::optional<std::vector<std::pair<std::string, std::string>>> panelsBeforeSvgMode_;
    ScopedSubscription svgModeLanguage_;
    ScopedSubscription importRunning_;
    std::unique_ptr<SvgPathCommandsViewModel> pathCommands_;
    std::unique_ptr<SvgObjectPaintViewModel> objectPaint_;
    std::unique_ptr<SvgSceneStructureViewModel> sceneStructure_;
    std::vector<ScopedSubscription> paintNotices_;
};

}  // namespace zamo

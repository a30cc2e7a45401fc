#pragma once

// SVG edit mode on MainViewModel (MainViewModel.SvgEditMode.cpp): each
// document tab's mode and open SVG edit session, entering, committing and
// cancelling it, picking scene objects on the canvas, the object paint
// fields, resizing the selection, and pasting a copied shape's style or size
// onto the selected objects.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Guid.h"
#include "engine/SvgEditSession.h"
#include "shell/tools/EditorMode.h"
#include "svg/SvgGeometryTypes.h"

namespace zamo {
inline constexpr std::string_view SvgObjectPaintUnavailableText =
    "Select a single SVG object to edit its fill and outline.";
}

#define ZAMO_MAIN_VIEW_MODEL_SVG_EDIT_MODE_MEMBERS                                                                \
public:                                                                                                           \
    /* The active document tab's mode (Normal without a tab) and session. */                                      \
    EditorMode CurrentMode() const;                                                                               \
    bool IsSvgEditMode() const { return CurrentMode() == EditorMode::Svg; }                                       \
    bool IsNormalEditMode() const { return CurrentMode() == EditorMode::Normal; }                                 \
    std::string CurrentModeLabel() const { return std::string(EditorModeExtensions::Label(CurrentMode())); }      \
    /* May be a closed session; callers check. */                                                                 \
    std::shared_ptr<SvgEditSession> ActiveSvgSession() const;                                                     \
    /* "3 path(s) · 12 node(s) · curves" with the features, losses and skipped                                  \
       constructs of the open session; empty without one. */                                                      \
    std::string SvgModeStatusText() const;                                                                        \
    /* Opens a session on the shape at the index of the active layer, or                                          \
       (-1, no selected shape) on the first SVG shape that opens in any                                           \
       unlocked vector layer, else on a new layer "SVG Path". */                                                  \
    bool EnterSvgEditMode(int32_t shapeIndex = -1);                                                               \
    std::shared_ptr<SvgEditSession> FindFirstEditableSvgSession(EngineService& service,                           \
                                                                std::vector<std::string>& diagnostics);           \
    std::shared_ptr<SvgEditSession> CreateEditableSvgSession(EngineService& service,                              \
                                                             std::vector<std::string>& diagnostics);              \
    /* Commits the active tab's session as one history step. */                                                   \
    bool ExitSvgEditMode();                                                                                       \
    /* Commits the tab's session (the save flows call it first); Refused                                          \
       keeps it open. A session whose layer or shape is gone is dropped. */                                       \
    SvgSessionEndStatus FinalizeSvgSession(DocumentViewModel& tab);                                               \
    /* The save flows' first step: true when the tab has no session or it                                         \
       committed; otherwise says why the save stops. */                                                           \
    bool CommitSvgSessionBeforeSave(DocumentViewModel* tab);                                                      \
    /* Puts the shapes taken at entry back. */                                                                    \
    bool CancelSvgEditMode();                                                                                     \
    /* A closed tab's session: cancelled and forgotten; the mode is left. */                                      \
    static void DiscardPendingSvgEdit(DocumentViewModel& tab);                                                    \
    /* True (with the status "Commit or discard the SVG edit before you " and                                     \
       the action) while the document has an open session. */                                                     \
    bool TryRefuseGeometryChangeDuringSvgSession(const EngineService* service, std::string_view action);          \
    /* Everything that follows the mode: the readouts and the paint fields. */                                    \
    void RaiseModeChanged();                                                                                      \
    /* A click on the canvas at (x, y) with a pick distance in canvas pixels:                                     \
       selects the scene object under it (additive: toggles it), or clears                                        \
       the selection on empty canvas. True when the selection changed. */                                         \
    bool SelectSvgObjectAt(float x, float y, float tolerance, bool additive);                                     \
    /* The union box of the selected objects in scene coordinates; zeros for                                      \
       none. */                                                                                                   \
    static svg::SvgBounds SvgSelectionBounds(const SvgEditSession& session);                                      \
    /* Scales every selected object about the selection's top-left so that                                        \
       its box gets the given size (either may be absent): one undoable                                           \
       inspector edit; false when nothing changes. */                                                             \
    bool ScaleSelection(std::optional<float> width, std::optional<float> height);                                 \
    bool ApplyInspectorEdit(SvgEditSession& session, const svg::SvgScenePtr& scene);                              \
    /* Loads the object paint fields from the one selected scene object, or                                       \
       from a flat session's style. */                                                                            \
    void ReloadSvgObjectPaint();                                                                                  \
    bool CanEditSvgObjectPaint() const { return svgObjectPaintTarget_.has_value() || svgObjectPaintFlatTarget_; } \
    const std::string& SvgObjectPaintExplanation() const { return svgObjectPaintExplanation_; }                   \
    /* Edit > Paste Style and Paste Size onto the selected scene objects. */                                      \
    void PasteSvgStyleOntoSelection();                                                                            \
    void PasteSvgSizeOntoSelection();                                                                             \
                                                                                                                  \
private:                                                                                                          \
    void RegisterSvgEditMode();                                                                                   \
    /* Ends the tab's session (commit or cancel), forgets it unless refused and                                   \
       refreshes its document; `dropped` tells a session whose target was gone. */                                \
    SvgSessionEndStatus EndSvgSession(DocumentViewModel& tab, bool cancel, bool& dropped);                        \
    bool PreviewActiveSvgSession(SvgEditSession& session);                                                        \
    std::optional<Guid> svgObjectPaintTarget_;                                                                    \
    bool svgObjectPaintFlatTarget_ = false;                                                                       \
    float lastFlatStrokeWidth_ = 1;                                                                               \
    ScopedSubscription svgModeLanguage_;                                                                          \
    std::string svgObjectPaintExplanation_ = std::string(SvgObjectPaintUnavailableText);

#pragma once

// The command palette, the artboard flag, text editing, the autosave
// interval and the brushes and export panels'
// state of MainViewModel: property tables spliced into the view model's own
// table, and the members their hooks use (MainViewModel.Surface.cpp).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/svg/SvgExportProfile.h"
#include "shell/menus/CommandSearch.h"

namespace zamo {

// The text editing session; the property that holds it exists before the
// text editor does.
class TextEditSession;

// One entry object of the palette's results: a new object is a new
// selection even when it reads the same.
using CommandSearchEntryRef = std::shared_ptr<const CommandSearchEntry>;

}  // namespace zamo

// The command palette's text, open state and selected row (kept in step with
// CommandPalette()) and the busy flag of document opening.
#define ZAMO_MAIN_VIEW_MODEL_PALETTE_PROPERTIES(P)                                         \
    P(std::string, CommandSearchText, std::string(), OnCommandSearchTextChanged, NoAction) \
    P(bool, IsCommandSearchOpen, false, OnIsCommandSearchOpenChanged, NoAction)            \
    P(CommandSearchEntryRef, SelectedCommandSearchResult, nullptr, NoHook, NoAction)       \
    P(bool, IsFileOperationBusy, false, NoHook, NoAction)

// Whether the document has artboards, and text editing.
#define ZAMO_MAIN_VIEW_MODEL_CANVAS_STATE_PROPERTIES(P)  \
    P(bool, IsArtboardDocument, false, NoHook, NoAction) \
    P(std::shared_ptr<TextEditSession>, ActiveTextEdit, nullptr, NoHook, NoAction)

// The autosave interval and the SVG and selection export options.
#define ZAMO_MAIN_VIEW_MODEL_PANEL_EXPORT_PROPERTIES(P)                                                       \
    P(int32_t, AutoSaveMinutes, 0, OnAutoSaveMinutesChanged, NoAction)                                        \
    P(std::string, SvgExportProfileChoice, std::string("Editable (indented, re-openable)"), NoHook, NoAction) \
    P(double, ExportSelectionScalePercent, 100.0, NoHook, NoAction)                                           \
    P(double, ExportSelectionDpi, 0.0, NoHook, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_SURFACE_MEMBERS                                                     \
public:                                                                                          \
    /* The palette the title bar's search box drives. */                                         \
    CommandPalette& CommandSearch() { return commandSearch_; }                                   \
    /* Re-ranks the palette's rows for CommandSearchText. */                                     \
    void RefreshCommandSearchResults();                                                          \
    /* The SVG export profile that SvgExportProfileChoice names (a profile                       \
       or display name, any case, spaces around), Editable for anything else. */                 \
    SvgExportProfile ResolveSvgExportProfile() const;                                            \
    /* The canvas handles' new position, font size and angle (degrees) for                       \
       the text being edited; false when it edits another layer or none. */                      \
    bool UpdateActiveTextTransform(uint64_t layerId, float x, float y, float size, float angle); \
    /* Whether the active document has artboards of its own. */                                  \
    void RefreshIsArtboardDocument();                                                            \
                                                                                                 \
private:                                                                                         \
    void RegisterSurface();                                                                      \
    void OnCommandSearchTextChanged(const std::string& text);                                    \
    void OnIsCommandSearchOpenChanged(bool open);                                                \
    /* Copies the palette's text, open state and selection into the properties. */               \
    void AdoptCommandSearchState();                                                              \
    void PushToCommandSearch(const std::function<void()>& change);                               \
    void OnAutoSaveMinutesChanged(int32_t minutes);                                              \
    CommandPalette commandSearch_;                                                               \
    ScopedSubscription commandSearchFollow_;                                                     \
    bool adoptingCommandSearch_ = false;

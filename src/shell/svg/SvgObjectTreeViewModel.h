#pragma once

// The SVG Objects panel's tree: one row per object of the open SVG edit
// session's scene (or per sub-path of a flat path), built lazily from a slot
// list, with selection both ways, expansion, visibility, lock and renaming.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "core/Guid.h"
#include "shell/svg/SvgModePanel.h"
#include "svg/SvgScene.h"

namespace zamo {

class SvgEditSession;
class SvgEditViewModel;

// One listed object: stored members compare by value; the rest are texts
// derived from them.
struct SvgObjectRow {
    int32_t Depth = 0;
    std::string Kind;
    std::string Name;
    std::string Detail{};
    bool HasScene = false;
    Guid NodeId{};
    bool Selected = false;
    bool Visible = true;
    bool Locked = false;
    bool HasChildren = false;
    bool Expanded = true;

    std::string Label() const;
    // Label with the kind in the interface's language, as the panel shows it.
    std::string LocalizedLabel() const;
    // "folder-closed", "text", "image" or "vector_rect".
    std::string KindIcon() const;
    double IndentWidth() const { return Depth * 12.0; }
    std::string ExpansionGlyph() const { return Expanded ? "\xE2\x96\xBE" : "\xE2\x96\xB8"; }
    std::string VisibilityToggleText() const { return Visible ? "Hide" : "Show"; }
    std::string LockToggleText() const { return Locked ? "Unlock" : "Lock"; }
    std::string VisibilityAccessibleName() const { return VisibilityToggleText() + " object " + Name; }
    std::string LockAccessibleName() const { return LockToggleText() + " object " + Name; }
    std::string ExpansionAccessibleName() const {
        return (Expanded ? "Collapse" : "Expand") + std::string(" group ") + Name;
    }
    bool IsSceneRow() const { return HasScene && NodeId != Guid(); }
    std::string AccessibleDescription() const;
    // AccessibleDescription in the interface's language, as the row's tooltip.
    std::string LocalizedDescription() const;

    friend bool operator==(const SvgObjectRow&, const SvgObjectRow&) = default;
};

// The row list the panel shows: a count and a factory, each row built on
// first access and kept until the next replacement. Every replacement is
// announced as a whole (Reset); rows are never changed in place.
class SvgObjectRowSource {
public:
    using Factory = std::function<SvgObjectRow(int32_t)>;

    int32_t Count() const { return count_; }
    // Throws std::out_of_range ("Row index is outside the projection.").
    const SvgObjectRow& At(int32_t index) const;
    // Null for an index outside the list: for views, which must not throw.
    const SvgObjectRow* TryAt(int32_t index) const;
    int32_t MaterializedRowCount() const;
    // Throws std::out_of_range for a negative count and
    // std::invalid_argument for a missing factory.
    void ReplaceAll(int32_t count, Factory factory);
    void Clear() { Publish(0, {}); }
    int32_t IndexOf(const SvgObjectRow& row) const;
    bool Contains(const SvgObjectRow& row) const { return IndexOf(row) >= 0; }

    Event<> Reset;

private:
    void Publish(int32_t count, Factory factory);

    Factory factory_;
    mutable std::vector<std::optional<SvgObjectRow>> cache_;
    int32_t count_ = 0;
};

#define ZAMO_SVG_OBJECT_TREE_PROPERTIES(P)                                                                      \
    P(std::optional<SvgObjectRow>, SelectedSvgObjectRow, std::nullopt, OnSelectedSvgObjectRowChanged, NoAction) \
    P(std::string, SvgPendingObjectName, std::string(), OnSvgPendingObjectNameChanged, NoAction)

#define ZAMO_SVG_OBJECT_TREE_COMMANDS(C)                                                                \
    C(RelayCommand<std::any>, SelectSvgObjectRowCommand, SelectSvgObjectRow, nullptr)                   \
    C(RelayCommand<std::any>, ToggleSvgObjectRowSelectionCommand, ToggleSvgObjectRowSelection, nullptr) \
    C(RelayCommand<std::any>, ToggleSvgNodeExpansionCommand, ToggleSvgNodeExpansion, nullptr)           \
    C(RelayCommand<std::any>, ToggleSvgObjectVisibilityCommand, ToggleSvgObjectVisibility, nullptr)     \
    C(RelayCommand<std::any>, ToggleSvgObjectLockCommand, ToggleSvgObjectLock, nullptr)                 \
    C(RelayCommand<std::any>, RenameSvgObjectCommand, RenameSvgObject, nullptr)                         \
    C(RelayCommand<>, DuplicateSvgSelectionCommand, DuplicateSvgSelection, nullptr)                     \
    C(RelayCommand<>, CloneSvgSelectionCommand, CloneSvgSelection, nullptr)                             \
    C(RelayCommand<>, MakeUniqueSvgSelectionCommand, MakeUniqueSvgSelection, nullptr)

class SvgObjectTreeViewModel final : public SvgModePanel {
public:
    SvgObjectTreeViewModel(EditorContext& context, SvgEditViewModel& svg);
    ~SvgObjectTreeViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_OBJECT_TREE_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_OBJECT_TREE_COMMANDS, SvgObjectTreeViewModel)

public:
    void Register(BindingRegistry& registry) override;

    const SvgObjectRowSource& SvgObjects() const { return rows_; }
    bool IsRefreshingSvgObjects() const { return refreshing_; }
    bool CanRenameSvgObject() const;
    bool SvgHasObjectSelection() const;

    // Rebuilds the whole projection from the session.
    void RefreshSvgObjects();
    void SyncSelectedSvgObjectRowFromSession();
    bool IsSvgNodeExpanded(const Guid& id) const { return !collapsed_.count(id); }

    // The command bodies; a parameter that is not an SvgObjectRow does nothing.
    void SelectSvgObjectRow(const std::any& parameter);
    void ToggleSvgObjectRowSelection(const std::any& parameter);
    void ToggleSvgNodeExpansion(const std::any& parameter);
    void ToggleSvgObjectVisibility(const std::any& parameter) { SetSvgObjectState(parameter, std::nullopt, false); }
    void ToggleSvgObjectLock(const std::any& parameter) { SetSvgObjectState(parameter, std::nullopt, true); }
    void RenameSvgObject(const std::any& parameter) { SetSvgObjectState(parameter, SvgPendingObjectName(), false); }

    // The structure commands over the selected objects: a copy beside each,
    // linked clones (a definition and instances that follow it), and a
    // clone instance detached into its own copy. The session picks the new
    // selection. The three gates are one test: an open scene session with
    // a selection.
    bool CanDuplicateSvgSelection() const;
    bool CanCloneSvgSelection() const { return CanDuplicateSvgSelection(); }
    bool CanMakeUniqueSvgSelection() const { return CanDuplicateSvgSelection(); }
    void DuplicateSvgSelection();
    void CloneSvgSelection();
    void MakeUniqueSvgSelection();

    // The detail text of a row: a size, a count, a quoted text or a reference.
    static std::string DescribeSvgNode(const svg::SvgSceneNode* node);
    // At most 24 characters (code points), then "…".
    static std::string ShortenSvgSummary(const std::string& text);

private:
    struct Slot {
        svg::SvgNodePtr Node;
        const svg::SvgSubPath* SubPath = nullptr;
        int32_t Depth = 0;
        int32_t FlatIndex = 0;
        bool Selected = false;
        bool Expanded = false;
    };
    void AppendSceneRows(const svg::SvgNodePtr& node, int32_t depth, const std::set<Guid>& selected);
    SvgObjectRow MaterializeRow(int32_t index) const;
    void SelectFlatRow(const SvgObjectRow& row);
    // The common body of the visibility and lock toggles and the rename.
    void SetSvgObjectState(const std::any& parameter, std::optional<std::string> name, bool toggleLock);
    void OnSelectedSvgObjectRowChanged(const std::optional<SvgObjectRow>& row);
    void OnSvgPendingObjectNameChanged(const std::string&) { OnPropertyChanged("CanRenameSvgObject"); }
    // The common body of duplicate, clone and make unique.
    void RunStructureCommand(bool (SvgEditSession::*operation)(std::string&), const std::string& message);

    SvgObjectRowSource rows_;
    std::vector<Slot> slots_;
    // The flat document the slots point into, kept alive with them.
    std::shared_ptr<const svg::SvgPathDocument> slotDocument_;
    std::set<Guid> collapsed_;
    bool refreshing_ = false;
    // Row texts carry numbers in the interface language's format.
    ScopedSubscription languageChanged_;
};

// Numbers as the SVG panels show them: up to `maxDecimals` places with
// trailing zeros dropped, and the decimal mark of the current language (a
// comma for German, Spanish, French, Italian and Turkish).
std::string FormatSvgCultureNumber(double value, int maxDecimals);
char SvgCultureDecimalMark();
// Reads a number as the panels show it, or with a point: one decimal mark
// of either kind, no group separators ("1.234,5" and "1,234.5" are refused).
std::optional<double> ParseSvgCultureNumber(std::string_view text);

// The lower-case element kind: "group", "path", "rect", ...
std::string SvgKindName(svg::SvgElementKind kind);
// An element or resource kind ("rect", "gradient"...) in the interface's
// language; any other text comes back as it is.
std::string SvgKindText(std::string_view kind);

// Shows the session's current state on the canvas of the active document.
bool PreviewSvgSessionOnCanvas(EditorContext& context, SvgEditSession& session);

}  // namespace zamo

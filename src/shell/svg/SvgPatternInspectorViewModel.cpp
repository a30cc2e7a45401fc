/*
 * Fills the pattern section from the scene of the open session and sends the user's changes back
 * to that session. Reload lists the resolved patterns and copies the tile of the pattern on the
 * chosen paint slot into the fields, with reloading_ guarding the hooks that those assignments set
 * off. A tile field changed by the user goes through its hook to one shared edit method. Making,
 * assigning and resizing follow the same course: the session tries the edit and gives a reason
 * when it refuses, and only an accepted edit is previewed, announced and reported as done.
 */
#include "shell/svg/SvgPatternInspectorViewModel.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgInspectorSelection.h"
#include "svg/SvgPatternPaint.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER SvgPatternInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_PATTERN_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgPatternInspectorViewModel::SvgPatternInspectorViewModel(EditorContext& context,
                                                           const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

SvgPatternInspectorViewModel::~SvgPatternInspectorViewModel() = default;

void SvgPatternInspectorViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The paint slots, which the gradient section offers too.
    static const SharedStringList roles =
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Fill", "Stroke"});
    // The list has static storage, so the lambda needs no capture and the strings outlive this
    // registration. The order of the entries matters, because CurrentSvgPatternRole reads index 1
    // as the stroke.
    registry.AddComputed("SvgPatternRoleOptions", [] { return BindingValue(*roles); });
}

// Index 1 gives the stroke; 0 or anything else, such as -1 for no choice, falls back to the fill.
svg::SvgPaintRole SvgPatternInspectorViewModel::CurrentSvgPatternRole() const {
    return SvgPatternAssignRoleIndex() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
}

void SvgPatternInspectorViewModel::Reload(const svg::SvgNodePtr& only) {
    // Tied to reloading_ for the whole method, early returns included. The setters below run the
    // same hooks as a user's edit, and those hooks test the flag.
    const SvgFieldReload reload(reloading_);
    const auto session = selection_.SceneSession();
    SetIsSvgPatternSectionVisible(only && session);
    auto clearTile = [this] {
        SetHasAssignedPatternTile(false);
        SetSvgPatternTileWidth(0);
        SetSvgPatternTileHeight(0);
        SetSvgPatternTileOriginX(0);
        SetSvgPatternTileOriginY(0);
    };
    // Without a scene there is nothing to list, so the options go too. With a scene but no single
    // object, the options stay filled and only the tile is cleared.
    if (!session) {
        SetSvgPatternOptions(EmptyStringList());
        SetSvgSelectedPatternId("");
        clearTile();
        return;
    }
    const svg::SvgPatternMap patterns = svg::SvgPatternResolver::ResolveAll(session->Scene().get());
    SetSvgPatternOptions(SvgResourceIds(patterns));
    // The options have to be set first, since the earlier choice is checked against the new list.
    SetSvgSelectedPatternId(SvgKeepChoice(SvgSelectedPatternId(), *SvgPatternOptions()));
    std::optional<std::string> id;
    if (only)
        id = CurrentSvgPatternRole() == svg::SvgPaintRole::Stroke ? only->Style.Stroke.ResourceId
                                                                  : only->Style.Fill.ResourceId;
    // A slot without a resource id, or with an id that is not among the resolved patterns, counts
    // as having no tile.
    const auto found = id ? patterns.find(*id) : patterns.end();
    if (found == patterns.end()) {
        clearTile();
        return;
    }
    // Once this is true, reloading_ is the only guard left that keeps the four setters below from
    // editing the session.
    SetHasAssignedPatternTile(true);
    SetSvgPatternTileWidth(found->second.Width);
    SetSvgPatternTileHeight(found->second.Height);
    SetSvgPatternTileOriginX(found->second.X);
    SetSvgPatternTileOriginY(found->second.Y);
}

// The tile fields describe one slot, so switching between fill and stroke has to read them again.
void SvgPatternInspectorViewModel::OnSvgPatternAssignRoleIndex(int32_t) {
    if (!reloading_) selection_.ReloadInspector();
}

void SvgPatternInspectorViewModel::MakeSvgPatternFromSelection() {
    const auto session = selection_.SceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to make a pattern");
        return;
    }
    std::string id, reason;
    if (!session->TryMakePatternFromSelection(id, reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    selection_.ReloadInspector();
    // Chosen after the reload, because only then can the option list contain the new id.
    SetSvgSelectedPatternId(id);
    SetStatusMessage(I18n::T("Code.Status.CreatedPattern0FromTheSelectionTheObjectsStayInP", id));
}

void SvgPatternInspectorViewModel::AssignSvgSelectedPattern() {
    const auto session = selection_.SceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to assign a pattern");
        return;
    }
    // Taken as a copy, so the final status still names the assigned pattern if the reload changes
    // the selected id.
    const std::string id = SvgSelectedPatternId();
    // Resolved again from the current scene, so an id that has left the document since the list
    // was filled ends in the message below.
    const svg::SvgPatternMap patterns = svg::SvgPatternResolver::ResolveAll(session->Scene().get());
    const auto found = id.empty() ? patterns.end() : patterns.find(id);
    if (found == patterns.end()) {
        SetStatusMessage("Select a pattern to assign");
        return;
    }
    std::string reason;
    const svg::SvgPaintRole role = CurrentSvgPatternRole();
    if (!session->TryApplyPattern(role, found->second, reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    selection_.ReloadInspector();
    SetStatusMessage(I18n::T(role == svg::SvgPaintRole::Stroke ? "Code.Status.AssignedPattern0ToTheStroke"
                                                               : "Code.Status.AssignedPattern0ToTheFill",
                             id));
}

// Each tile hook passes its own value and leaves the other three empty. A width of 12 arrives as
// 12, none, none, none, so the session can tell the changed field from the rest.
void SvgPatternInspectorViewModel::OnSvgPatternTileWidth(float value) {
    ApplySvgPatternTileEdit(value, std::nullopt, std::nullopt, std::nullopt,
                            I18n::T("Code.Status.SetPatternWidthTo0", FormatTrimmed(value, 2)));
}

void SvgPatternInspectorViewModel::OnSvgPatternTileHeight(float value) {
    ApplySvgPatternTileEdit(std::nullopt, value, std::nullopt, std::nullopt,
                            I18n::T("Code.Status.SetPatternHeightTo0", FormatTrimmed(value, 2)));
}

void SvgPatternInspectorViewModel::OnSvgPatternTileOriginX(float value) {
    ApplySvgPatternTileEdit(std::nullopt, std::nullopt, value, std::nullopt,
                            I18n::T("Code.Status.SetPatternOriginXTo0", FormatTrimmed(value, 2)));
}

void SvgPatternInspectorViewModel::OnSvgPatternTileOriginY(float value) {
    ApplySvgPatternTileEdit(std::nullopt, std::nullopt, std::nullopt, value,
                            I18n::T("Code.Status.SetPatternOriginYTo0", FormatTrimmed(value, 2)));
}

void SvgPatternInspectorViewModel::ApplySvgPatternTileEdit(std::optional<float> width, std::optional<float> height,
                                                           std::optional<float> x, std::optional<float> y,
                                                           const std::string& done) {
    // Stops values that Reload is writing, and edits made while the slot has no pattern whose tile
    // could change.
    if (reloading_ || !HasAssignedPatternTile()) return;
    const auto session = selection_.SceneSession();
    if (!session) return;
    std::string reason;
    if (!session->TrySetPatternTile(CurrentSvgPatternRole(), width, height, x, y, reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    SetStatusMessage(done);
}

}  // namespace zamo

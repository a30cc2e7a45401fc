/*
 * Declares the bindable state and the two commands of the pattern section. The property list ties
 * the role index and the four tile numbers to hooks, so assigning one of them runs code, while the
 * remaining properties only hold what Reload or a command puts there.
 */
#pragma once

// The SVG inspector's pattern section: the patterns the document declares,
// the one that paints the chosen slot of the one selected object with its
// tile, a pattern made from the selection, and assigning one.

#include <cstdint>
#include <optional>
#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgScene.h"

// Each row gives type, name, initial value and change hook. A row with a hook reacts to
// assignments from Reload as well as from the user, so a new hook that edits the session must test
// reloading_ first.
#define ZAMO_SVG_PATTERN_INSPECTOR_PROPERTIES(P)                                    \
    P(int32_t, SvgPatternAssignRoleIndex, 0, OnSvgPatternAssignRoleIndex, NoAction) \
    P(SharedStringList, SvgPatternOptions, EmptyStringList(), NoHook, NoAction)     \
    P(std::string, SvgSelectedPatternId, std::string(), NoHook, NoAction)           \
    P(bool, IsSvgPatternSectionVisible, false, NoHook, NoAction)                    \
    P(bool, HasAssignedPatternTile, false, NoHook, NoAction)                        \
    P(float, SvgPatternTileWidth, 0.0f, OnSvgPatternTileWidth, NoAction)            \
    P(float, SvgPatternTileHeight, 0.0f, OnSvgPatternTileHeight, NoAction)          \
    P(float, SvgPatternTileOriginX, 0.0f, OnSvgPatternTileOriginX, NoAction)        \
    P(float, SvgPatternTileOriginY, 0.0f, OnSvgPatternTileOriginY, NoAction)

#define ZAMO_SVG_PATTERN_INSPECTOR_COMMANDS(C)                                                  \
    C(RelayCommand<>, MakeSvgPatternFromSelectionCommand, MakeSvgPatternFromSelection, nullptr) \
    C(RelayCommand<>, AssignSvgSelectedPatternCommand, AssignSvgSelectedPattern, nullptr)

namespace zamo {

class SvgInspectorSelection;

class SvgPatternInspectorViewModel final : public FeatureViewModel {
public:
    SvgPatternInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);
    ~SvgPatternInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_PATTERN_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_PATTERN_INSPECTOR_COMMANDS, SvgPatternInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Fills the fields from the one selected object without writing back.
    void Reload(const svg::SvgNodePtr& only);

    void MakeSvgPatternFromSelection();
    void AssignSvgSelectedPattern();

private:
    svg::SvgPaintRole CurrentSvgPatternRole() const;
    void OnSvgPatternAssignRoleIndex(int32_t);
    void OnSvgPatternTileWidth(float value);
    void OnSvgPatternTileHeight(float value);
    void OnSvgPatternTileOriginX(float value);
    void OnSvgPatternTileOriginY(float value);
    // An empty optional means that the value is not being changed, which differs from 0. The done
    // text is shown only if the session accepts the edit.
    void ApplySvgPatternTileEdit(std::optional<float> width, std::optional<float> height, std::optional<float> x,
                                 std::optional<float> y, const std::string& done);

    // Held by reference and not owned, so the selection object must outlive this view model.
    const SvgInspectorSelection& selection_;
    // True while Reload fills the fields; the hooks then return without touching the session or
    // starting another reload.
    bool reloading_ = false;
};

}  // namespace zamo

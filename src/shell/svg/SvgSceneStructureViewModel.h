#pragma once

// The structure of the SVG edit session's scene: the selected objects
// wrapped in a new group, one selected group dissolved, and the whole scene
// flattened into one flat path.

#include "shell/main/FeatureViewModel.h"

#define ZAMO_SVG_SCENE_STRUCTURE_COMMANDS(C)                                \
    C(RelayCommand<>, FlattenSvgSceneCommand, FlattenSvgScene, nullptr)     \
    C(RelayCommand<>, GroupSvgSelectionCommand, GroupSvgSelection, nullptr) \
    C(RelayCommand<>, UngroupSvgSelectionCommand, UngroupSvgSelection, nullptr)

namespace zamo {

class SvgEditSession;
class SvgEditViewModel;

class SvgSceneStructureViewModel final : public FeatureViewModel {
public:
    SvgSceneStructureViewModel(EditorContext& context, SvgEditViewModel& svg);
    ~SvgSceneStructureViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_SCENE_STRUCTURE_COMMANDS, SvgSceneStructureViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The scene of the open session as one flat path, when it draws alike.
    bool CanFlattenSvgScene() const;
    void FlattenSvgScene();
    // Wraps two or more selected objects in a new group, which is selected.
    void GroupSvgSelection();
    // Dissolves the one selected group; its children are selected.
    void UngroupSvgSelection();

private:
    void FinishSceneEdit(SvgEditSession& session, std::string status);

    SvgEditViewModel& svg_;
};

}  // namespace zamo

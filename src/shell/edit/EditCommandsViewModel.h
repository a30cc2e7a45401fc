#pragma once

// The Edit menu's pixel and transform commands: fill, clear and stroke of the
// active layer or selection, Transform Again, Step and Repeat, Transform
// Selection and Fade, with the rules that enable their entries and the last
// free transform they repeat.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Event.h"
#include "document/FreeTransformParams.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AnnouncedValues.h"

namespace zamo {

class EngineService;
class ToolSettingsViewModel;

using OptionalFreeTransform = std::optional<FreeTransformParams>;

#define ZAMO_EDIT_COMMANDS_PROPERTIES(P) \
    P(OptionalFreeTransform, LastFreeTransform, std::nullopt, NoHook, NotifyTransformAgainCommands)

#define ZAMO_EDIT_COMMANDS(C)                                                                                       \
    C(RelayCommand<>, FillSelectionCommand, FillSelection, &EditCommandsViewModel::CanFillActiveLayerOrSelection)   \
    C(RelayCommand<>, ClearLayerCommand, ClearLayer, &EditCommandsViewModel::CanClearActiveLayer)                   \
    C(RelayCommand<>, StrokeSelectionCommand, StrokeSelection, &EditCommandsViewModel::CanStrokeActiveSelection)    \
    C(RelayCommand<>, TransformAgainCommand, TransformAgain, &EditCommandsViewModel::CanTransformAgain)             \
    C(RelayCommand<>, StepAndRepeatCommand, StepAndRepeat, &EditCommandsViewModel::CanTransformAgain)               \
    C(RelayCommand<>, TransformSelectionCommand, TransformSelection, &EditCommandsViewModel::CanTransformSelection) \
    C(AsyncRelayCommand<>, OpenFadeDialogCommand, OpenFadeDialog, &EditCommandsViewModel::CanFade)

// The Edit menu's commands. They follow the editor's changes; Transform
// Selection picks the Transform tool (IToolSelection), the tool settings say
// whether a free transform may start or is open, and fill and stroke paint
// with the palette's foreground (IPalette).
class EditCommandsViewModel final : public FeatureViewModel {
public:
    explicit EditCommandsViewModel(EditorContext& context);
    ~EditCommandsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_EDIT_COMMANDS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_EDIT_COMMANDS, EditCommandsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The active layer is a raster layer whose pixels may be painted
    // (neither locked nor paint-locked).
    bool CanEditActiveRasterForEdit() const;
    bool CanFillActiveLayerOrSelection() const { return CanEditActiveRasterForEdit(); }
    bool CanClearActiveLayer() const { return CanEditActiveRasterForEdit(); }
    // An editable raster layer and a selection.
    bool CanStrokeActiveSelection() const;
    bool CanTransformSelection() const { return CanStrokeActiveSelection(); }
    // A free transform with an effect to repeat, and no transform open.
    bool CanTransformAgain() const;
    bool CanFade() const;
    // "Fade…", or "Fade <last edit>…" while the last edit can be faded.
    std::string FadeMenuHeader() const;
    void FillSelection();
    void ClearLayer();
    void StrokeSelection();
    void TransformAgain();
    void StepAndRepeat();
    // The Transform tool on the selection's outline instead of its pixels.
    void TransformSelection();
    // The Fade dialog over the active document's last fadeable edit.
    Task<> OpenFadeDialog();
    // Announces the entries' states that changed since they were last
    // announced, and the commands whose state did.
    void NotifyEditCommandStates();

private:
    // Runs a pixel edit of the active layer and reports it by whether a
    // selection scoped it, by maskStatus when the edit went to the layer's
    // mask (the one edited), or as unchanged when it recorded no step; a
    // layer that may not be painted is refused.
    void PaintActiveLayer(const std::function<void(EngineService&)>& edit, const char* selectionStatus,
                          const char* layerStatus, const char* maskStatus, const char* unchangedStatus);
    // Takes a transform the canvas committed on the active document.
    void AdoptActiveFreeTransform();
    void NotifyTransformAgainCommands();

    ToolSettingsViewModel& ToolSettings() const;
    // The foreground colour (ARGB) that fill and stroke paint with.
    uint32_t ForegroundColor() const;

    AnnouncedValues announced_;
};

}  // namespace zamo

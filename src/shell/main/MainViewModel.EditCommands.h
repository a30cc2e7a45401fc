#pragma once

// Fill, stroke, clear, transform again, step and repeat and transform
// selection on MainViewModel
// (MainViewModel.EditCommands.cpp), with the enabling rules of the Edit
// menu's entries.

#define ZAMO_MAIN_VIEW_MODEL_EDIT_COMMANDS(C)                                                               \
    C(RelayCommand<>, FillSelectionCommand, FillSelection, &MainViewModel::CanFillActiveLayerOrSelection)   \
    C(RelayCommand<>, ClearLayerCommand, ClearLayer, &MainViewModel::CanClearActiveLayer)                   \
    C(RelayCommand<>, StrokeSelectionCommand, StrokeSelection, &MainViewModel::CanStrokeActiveSelection)    \
    C(RelayCommand<>, TransformAgainCommand, TransformAgain, &MainViewModel::CanTransformAgain)             \
    C(RelayCommand<>, StepAndRepeatCommand, StepAndRepeat, &MainViewModel::CanTransformAgain)               \
    C(RelayCommand<>, TransformSelectionCommand, TransformSelection, &MainViewModel::CanTransformSelection) \
    C(AsyncRelayCommand<>, OpenFadeDialogCommand, OpenFadeDialog, &MainViewModel::CanFade)

#define ZAMO_MAIN_VIEW_MODEL_EDIT_MEMBERS                                                        \
public:                                                                                          \
    /* The active layer is a raster layer whose pixels may be painted                            \
       (neither locked nor paint-locked). */                                                     \
    bool CanEditActiveRasterForEdit() const;                                                     \
    bool CanFillActiveLayerOrSelection() const { return CanEditActiveRasterForEdit(); }          \
    bool CanClearActiveLayer() const { return CanEditActiveRasterForEdit(); }                    \
    /* An editable raster layer and a selection. */                                              \
    bool CanStrokeActiveSelection() const;                                                       \
    bool CanTransformSelection() const { return CanStrokeActiveSelection(); }                    \
    /* A free transform with an effect to repeat, and no transform open. */                      \
    bool CanTransformAgain() const;                                                              \
    bool CanFade() const;                                                                        \
    /* "Fade…", or "Fade <last edit>…" while the last edit can be faded. */                  \
    std::string FadeMenuHeader() const;                                                          \
    void FillSelection();                                                                        \
    void ClearLayer();                                                                           \
    void StrokeSelection();                                                                      \
    void TransformAgain();                                                                       \
    void StepAndRepeat();                                                                        \
    /* The Transform tool on the selection's outline instead of its pixels. */                   \
    void TransformSelection();                                                                   \
    /* The Fade dialog over the active document's last fadeable edit. */                         \
    Task<> OpenFadeDialog();                                                                     \
    void NotifyEditCommandStates();                                                              \
                                                                                                 \
private:                                                                                         \
    void RegisterEditCommands();                                                                 \
    /* Runs a pixel edit of the active layer and reports it by whether a                         \
       selection scoped it; a layer that may not be painted is refused. */                       \
    void PaintActiveLayer(const std::function<void(Engine&)>& edit, const char* selectionStatus, \
                          const char* layerStatus);                                              \
    /* Takes a transform the canvas committed on the active document. */                         \
    void AdoptActiveFreeTransform();                                                             \
    ScopedSubscription editCommandsFollow_;

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Guid.h"
#include "document/Artboard.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;

// One artboard the dialog offers for removal.
struct ArtboardChoice {
    Guid Id;
    std::string DisplayName;
};

// One artboard that can take the removed artboard's layers; IsDefault for
// the document's default artboard (its layers carry no artboard id).
struct ArtboardTargetChoice {
    Guid Id;
    bool IsDefault = false;
    std::string DisplayName;
};

#define ZAMO_REMOVE_ARTBOARD_PROPERTIES(P)                                          \
    P(int32_t, SelectedArtboardIndex, -1, OnSelectedArtboardIndexChanged, NoAction) \
    P(int32_t, SelectedTargetIndex, -1, NoHook, NoAction)                           \
    P(std::string, ValidationMessage, std::string(), NoHook, OnValidationMessageChanged)

// Layer > Remove Artboard…: which artboard goes (the last one at first) and
// which artboard its layers move to; Remove removes it as one history step.
// The list of artboards is what the document held when the dialog opened.
class RemoveArtboardDialogViewModel : public ObservableObject {
public:
    explicit RemoveArtboardDialogViewModel(std::shared_ptr<EngineService> engine);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_REMOVE_ARTBOARD_PROPERTIES)

public:
    std::string Title() const { return "Remove Artboard"; }
    // "Name · 1920×1080".
    static std::string FormatLabel(const Artboard& artboard);

    const std::vector<ArtboardChoice>& RemovableArtboards() const { return removable_; }
    // Where the chosen artboard's layers may go; rebuilt for every choice,
    // keeping the chosen target while it is still offered.
    const std::vector<ArtboardTargetChoice>& ReassignTargets() const { return targets_; }
    bool HasValidationMessage() const { return !ValidationMessage_.empty(); }

    // Removes the chosen artboard, then raises Applied and RequestClose; a
    // missing choice or a refusal leaves the dialog open with a message.
    void Apply();
    void Cancel() { RequestClose(); }
    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }

    // After a removal, before the dialog closes.
    std::function<void()> Applied;
    Event<> RequestClose;

private:
    void OnSelectedArtboardIndexChanged(int32_t index);
    void OnValidationMessageChanged() { OnPropertyChanged("HasValidationMessage"); }
    void RebuildTargets();

    std::shared_ptr<EngineService> engine_;
    std::vector<ArtboardChoice> removable_;
    std::vector<ArtboardTargetChoice> targets_;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo

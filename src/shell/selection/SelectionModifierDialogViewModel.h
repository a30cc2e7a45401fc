#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/engine/SelectionModifierType.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;

#define ZAMO_SELECTION_MODIFIER_PROPERTIES(P)    \
    P(int32_t, Amount, 5, NoHook, UpdatePreview) \
    P(bool, IsPreviewEnabled, true, NoHook, UpdatePreview)

// Select > Modify: one amount in pixels for grow, shrink, feather, border or
// smooth, previewed live on the document's selection (always from the
// selection of the moment the dialog opened, so amounts never accumulate);
// Apply keeps the result, Cancel puts the opening selection back.
class SelectionModifierDialogViewModel : public ObservableObject {
public:
    SelectionModifierDialogViewModel(std::shared_ptr<EngineService> engine, SelectionModifierType type);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_SELECTION_MODIFIER_PROPERTIES)

public:
    SelectionModifierType ModifierType() const { return type_; }
    // "Grow Selection", "Shrink Selection", ...
    std::string Title() const { return TitleOf(type_); }
    static std::string TitleOf(SelectionModifierType type);
    // "Radius (px):" for feather and smooth, "Amount (px):" for the others.
    std::string AmountLabel() const;

    void Apply();
    void Cancel();
    // After an Apply that modified the selection (an amount above 0, on a
    // selection that still fits the canvas).
    bool IsApplied() const { return applied_; }
    // The status line's report of that Apply: "Selection grown by 5 px", ...
    std::string AppliedText() const;
    // The dialog went without Apply or Cancel (its window was closed): the
    // selection goes back as Cancel puts it.
    void Closed();

    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }

    // After Apply and Cancel; the view closes its dialog.
    Event<> RequestClose;

private:
    void UpdatePreview();
    // There was a selection at opening, and it still fits the canvas.
    bool HasOriginal() const;
    // The opening selection modified by Amount.
    void ApplyToOriginal();
    // The selection the dialog opened with, shown.
    void RestoreOriginal();

    std::shared_ptr<EngineService> engine_;
    SelectionModifierType type_;
    std::vector<uint8_t> originalMask_;
    bool answered_ = false;
    bool applied_ = false;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo

/*
 * Previews and settles one change to the selection, such as growing it by some pixels. The
 * constructor copies the mask, and later previews start from that copy, which is what lets Cancel
 * undo them. A change of Amount or IsPreviewEnabled runs UpdatePreview. Apply, Cancel and Closed
 * end the dialog's work, and answered_ keeps Closed from acting after either of the others.
 */
#include "shell/selection/SelectionModifierDialogViewModel.h"

#include "core/Errors.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

SelectionModifierDialogViewModel::SelectionModifierDialogViewModel(std::shared_ptr<EngineService> engine,
                                                                   SelectionModifierType type)
    : engine_(std::move(engine)), type_(type), apply_([this] { Apply(); }), cancel_([this] { Cancel(); }) {
    if (!engine_) throw ArgumentNullError("engine");
    // A copy is needed because previews replace the engine's mask; with no selection it stays
    // empty and HasOriginal is false.
    if (const std::vector<uint8_t>* mask = engine_->GetSelectionMask()) originalMask_ = *mask;
    UpdatePreview();
}

std::string SelectionModifierDialogViewModel::TitleOf(SelectionModifierType type) {
    switch (type) {
        case SelectionModifierType::Grow: return "Grow Selection";
        case SelectionModifierType::Shrink: return "Shrink Selection";
        case SelectionModifierType::Feather: return "Feather Selection";
        case SelectionModifierType::Border: return "Border Selection";
        case SelectionModifierType::Smooth: return "Smooth Selection";
    }
    return "Modify Selection";
}

std::string SelectionModifierDialogViewModel::AppliedText() const {
    const char* key = "Code.Status.SelectionExpandedBy0Px";
    switch (type_) {
        case SelectionModifierType::Grow: break;
        case SelectionModifierType::Shrink: key = "Code.Status.SelectionContractedBy0Px"; break;
        case SelectionModifierType::Feather: key = "Code.Status.SelectionFeatheredBy0Px"; break;
        case SelectionModifierType::Border: key = "Code.Status.SelectionTurnedIntoABorderOf0Px"; break;
        case SelectionModifierType::Smooth: key = "Code.Status.SelectionSmoothedBy0Px"; break;
    }
    return I18n::T(key, std::to_string(Amount()));
}

std::string SelectionModifierDialogViewModel::AmountLabel() const {
    return type_ == SelectionModifierType::Feather || type_ == SelectionModifierType::Smooth ? "Radius (px):"
                                                                                             : "Amount (px):";
}

// The mask has one byte per pixel. The cast makes the product a size_t: 50000 by 50000 is
// 2,500,000,000, more than a 32-bit int holds.
bool SelectionModifierDialogViewModel::HasOriginal() const {
    // The engine refuses a mask of another size: a canvas resized under the
    // open dialog (it is modal, so only by other code) ends the preview.
    return !originalMask_.empty() &&
           originalMask_.size() == static_cast<size_t>(engine_->CanvasWidth()) * engine_->CanvasHeight();
}

void SelectionModifierDialogViewModel::ApplyToOriginal() {
    // Amount 5 followed by 8 gives the opening mask changed by 8, not by 13.
    engine_->ModifySelectionFrom(originalMask_, type_, Amount());
}

// The selection as it was when the dialog opened.
void SelectionModifierDialogViewModel::RestoreOriginal() { engine_->ModifySelectionFrom(originalMask_, type_, 0); }

void SelectionModifierDialogViewModel::UpdatePreview() {
    if (!HasOriginal()) return;
    if (IsPreviewEnabled())
        ApplyToOriginal();
    else
        RestoreOriginal();
}

void SelectionModifierDialogViewModel::Apply() {
    // With the preview on, the selection already holds the result.
    if (!IsPreviewEnabled() && Amount() > 0 && HasOriginal()) {
        ApplyToOriginal();
    }
    // Amount 0 closes the dialog with applied_ false, and the caller then reports nothing.
    applied_ = Amount() > 0 && HasOriginal();
    // Set before the Emit: the view may call Closed while it closes, and with answered_ still
    // false that would put the opening selection back over the result.
    answered_ = true;
    RequestClose.Emit();
}

void SelectionModifierDialogViewModel::Cancel() {
    if (HasOriginal()) {
        RestoreOriginal();
    }
    answered_ = true;
    RequestClose.Emit();
}

void SelectionModifierDialogViewModel::Closed() {
    if (answered_) return;
    answered_ = true;
    if (HasOriginal()) RestoreOriginal();
}

}  // namespace zamo

/*
 * Backs the dialog that saves the document's selection under a name or loads a stored one. The
 * constructor fills the fields for its mode, Apply checks them and asks the engine, and
 * RequestClose tells the view to go. SelectionViewModel reads AppliedName once the dialog is done.
 */
#include "shell/selection/NamedSelectionDialogViewModel.h"

#include <algorithm>

#include "core/Errors.h"
#include "document/NamedSelectionStore.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

bool IsBlank(const OptionalText& text) { return !text || NamedSelectionStore::Trim(*text).empty(); }

}  // namespace

NamedSelectionDialogViewModel::NamedSelectionDialogViewModel(std::shared_ptr<EngineService> engine,
                                                             NamedSelectionDialogMode mode)
    : engine_(std::move(engine)), mode_(mode), apply_([this] { Apply(); }), cancel_([this] { Cancel(); }) {
    // Tests the member, since the parameter was moved from above.
    if (!engine_) throw ArgumentNullError("engine");
    if (IsSaveMode()) {
        SetName(SuggestName(*engine_));
        return;
    }
    slots_ = engine_->NamedSelectionNames();
    if (!slots_.empty()) SetSelectedSlot(slots_.front());
}

std::string NamedSelectionDialogViewModel::SuggestName(const EngineService& engine) {
    const std::vector<std::string> taken = engine.NamedSelectionNames();
    // With "Selection 1" and "Selection 3" stored, n = 2 is the first free number and "Selection
    // 2" is returned.
    for (int n = 1; n <= 999; ++n) {
        std::string candidate = "Selection " + std::to_string(n);
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
    }
    return "Selection";
}

void NamedSelectionDialogViewModel::Apply() {
    if (IsLoadMode()) {
        if (IsBlank(SelectedSlot())) {
            SetValidationMessage("Select a saved selection to load.");
            return;
        }
        // A wrong canvas size and a missing name both make LoadSelection return false, so a second
        // question picks the message.
        if (!engine_->LoadSelection(*SelectedSlot())) {
            SetValidationMessage(engine_->SavedSelectionMisfits(*SelectedSlot())
                                     ? "That saved selection was made on a canvas of another size."
                                     : "That saved selection no longer exists.");
            return;
        }
    } else {
        if (IsBlank(Name())) {
            SetValidationMessage("Enter a name for the selection.");
            return;
        }
        if (!engine_->SaveSelectionAs(Name())) {
            SetValidationMessage("There is no active selection to save.");
            return;
        }
    }
    // Set before the Emit, so whoever reacts to RequestClose can already read the name.
    appliedName_ = std::string(NamedSelectionStore::Trim(IsLoadMode() ? *SelectedSlot() : Name()));
    RequestClose.Emit();
}

void NamedSelectionDialogViewModel::Cancel() { RequestClose.Emit(); }

}  // namespace zamo

/*
 * Lets the user pick an artboard to remove and another to receive its layers, then asks the engine
 * to do it. The removable list is taken once at construction, while the targets are rebuilt from
 * the document whenever the chosen artboard changes. Apply turns both indexes into ids, and a
 * failure leaves a message and keeps the dialog open.
 */
#include "shell/panels/RemoveArtboardDialogViewModel.h"

#include <algorithm>

#include "core/Errors.h"
#include "shell/engine/EngineService.h"

namespace zamo {

RemoveArtboardDialogViewModel::RemoveArtboardDialogViewModel(std::shared_ptr<EngineService> engine)
    : engine_(std::move(engine)), apply_([this] { Apply(); }), cancel_([this] { Cancel(); }) {
    if (!engine_) throw ArgumentNullError("engine");
    for (const Artboard& artboard : engine_->Document().Artboards)
        removable_.push_back({artboard.Id, FormatLabel(artboard)});
    // The last artboard starts out chosen; with three artboards that is index 2. The change hook
    // then fills the targets.
    if (!removable_.empty()) SetSelectedArtboardIndex(static_cast<int32_t>(removable_.size()) - 1);
}

std::string RemoveArtboardDialogViewModel::FormatLabel(const Artboard& artboard) {
    return artboard.Name + " \u00B7 " + std::to_string(artboard.Width) + "\u00D7" + std::to_string(artboard.Height);
}

void RemoveArtboardDialogViewModel::OnSelectedArtboardIndexChanged(int32_t) { RebuildTargets(); }

void RemoveArtboardDialogViewModel::RebuildTargets() {
    std::optional<Guid> kept;
    // The chosen target is remembered by id before the list is cleared, because its index may
    // differ in the rebuilt list.
    if (SelectedTargetIndex_ >= 0 && static_cast<size_t>(SelectedTargetIndex_) < targets_.size())
        kept = targets_[static_cast<size_t>(SelectedTargetIndex_)].Id;
    targets_.clear();
    const int32_t chosen = SelectedArtboardIndex_;
    if (chosen < 0 || static_cast<size_t>(chosen) >= removable_.size()) {
        OnPropertyChanged("ReassignTargets");
        return;
    }
    const Guid removed = removable_[static_cast<size_t>(chosen)].Id;
    const std::vector<Artboard>& artboards = engine_->Document().Artboards;
    const Artboard* fallback = artboards.empty() ? nullptr : &artboards.front();
    // The document's first artboard leads the list as the default target, unless it is the one
    // being removed. With A, B and C, removing B offers A as default and then C; removing A offers
    // B and C with no default.
    if (fallback && fallback->Id != removed)
        targets_.push_back({fallback->Id, true, "Default \u2014 " + FormatLabel(*fallback)});
    for (const Artboard& artboard : artboards)
        if (artboard.Id != removed && (!fallback || artboard.Id != fallback->Id))
            targets_.push_back({artboard.Id, false, FormatLabel(artboard)});
    // Index 0 is used when the earlier target is gone or was never set; -1 means there is nowhere
    // to move the layers, which Apply refuses.
    int32_t target = targets_.empty() ? -1 : 0;
    if (kept) {
        const auto found = std::find_if(targets_.begin(), targets_.end(), [&](const auto& t) { return t.Id == *kept; });
        if (found != targets_.end()) target = static_cast<int32_t>(found - targets_.begin());
    }
    // Views re-read the chosen target with the list.
    OnPropertyChanged("ReassignTargets");
    // Set after the list is announced, so the index refers to entries that views can already see.
    SetSelectedTargetIndex(target);
}

void RemoveArtboardDialogViewModel::Apply() {
    const int32_t chosen = SelectedArtboardIndex_, target = SelectedTargetIndex_;
    if (chosen < 0 || static_cast<size_t>(chosen) >= removable_.size()) {
        SetValidationMessage("Select an artboard to remove.");
        return;
    }
    if (target < 0 || static_cast<size_t>(target) >= targets_.size()) {
        SetValidationMessage("Select where the removed artboard's layers should move.");
        return;
    }
    const Guid removed = removable_[static_cast<size_t>(chosen)].Id;
    const Guid to = targets_[static_cast<size_t>(target)].Id;
    // Strokes made before the removal come before it in the history. A
    // document whose artboards contradict each other is refused here, with
    // its reason, rather than ending the program.
    bool done = false;
    try {
        done = engine_->RemoveArtboard(removed, to);
    } catch (const std::exception& error) {
        SetValidationMessage(std::string("The artboard could not be removed: ") + error.what());
        return;
    }
    if (!done) {
        SetValidationMessage("The artboard could not be removed.");
        return;
    }
    // Reached only after a successful removal; the callback is optional and runs before the dialog
    // is asked to close.
    if (Applied) Applied();
    RequestClose();
}

}  // namespace zamo

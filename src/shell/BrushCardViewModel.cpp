/*
 * Exposes a brush card's item and the actions supplied for it as commands. The commands capture
 * this object and refer into actions_, so both must stay in place while a command can still run.
 */
#include "shell/BrushCardViewModel.h"

#include "core/Errors.h"

namespace zamo {

namespace {

// Called from the initialiser list, so a null item is refused before any other member is built.
std::shared_ptr<BrushCardItem> Required(std::shared_ptr<BrushCardItem> item) {
    if (!item) throw ArgumentNullError("item");
    return item;
}

}  // namespace

BrushCardViewModel::BrushCardViewModel(std::shared_ptr<BrushCardItem> item, Actions actions)
    : item_(Required(std::move(item))),
      actions_(std::move(actions)),
      select_([this] { Select(); }, [this] { return static_cast<bool>(actions_.Select); }),
      togglePin_(CardCommand(actions_.TogglePin, false)),
      rename_(CardCommand(actions_.Rename, true)),
      update_(CardCommand(actions_.Update, true)),
      delete_(CardCommand(actions_.Delete, true)) {}

// The action is captured by reference, so pass a member of actions_, never a temporary. Running
// the command tests the condition again, so a disabled one does nothing.
RelayCommand<> BrushCardViewModel::CardCommand(const CardAction& action, bool customOnly) {
    auto canExecute = [this, &action, customOnly] { return action && (!customOnly || item_->IsCustom()); };
    return RelayCommand<>(
        [this, &action, canExecute] {
            if (canExecute()) action(*this);
        },
        canExecute);
}

void BrushCardViewModel::SetIsPinned(bool value) {
    if (value == isPinned_) return;
    OnPropertyChanging("IsPinned");
    isPinned_ = value;
    OnPropertyChanged("IsPinned");
}

bool BrushCardViewModel::Select() {
    if (!actions_.Select) return false;
    actions_.Select(item_);
    return true;
}

// The item object stays the same, so listeners learn of its new parameters only through this
// notification.
void BrushCardViewModel::RefreshParameters(std::shared_ptr<const BrushCardParameters> parameters) {
    item_->ReplaceParameters(std::move(parameters));
    OnPropertyChanged("Item");
}

}  // namespace zamo

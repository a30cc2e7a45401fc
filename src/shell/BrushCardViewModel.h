#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/BrushCardItem.h"
#include "shell/ObservableObject.h"
#include "shell/RelayCommand.h"

namespace zamo {

// One card of the brushes panel: the card item, its pin and the commands of
// its button and context menu. Rename, update and delete apply to custom
// cards only.
class BrushCardViewModel : public ObservableObject {
public:
    using CardAction = std::function<void(BrushCardViewModel&)>;

    struct Actions {
        std::function<void(const std::shared_ptr<BrushCardItem>&)> Select;
        CardAction TogglePin;
        CardAction Rename;
        CardAction Update;
        CardAction Delete;
    };

    // A null item is refused with ArgumentNullError("item").
    BrushCardViewModel(std::shared_ptr<BrushCardItem> item, Actions actions);

    const std::shared_ptr<BrushCardItem>& Item() const { return item_; }
    const std::string& Id() const { return item_->Id(); }
    const std::string& DisplayName() const { return item_->DisplayName(); }
    const std::string& Title() const { return item_->Title(); }
    const std::string& Description() const { return item_->Description(); }
    bool IsCustom() const { return item_->IsCustom(); }
    bool IsVariation() const { return item_->BaseBrush().has_value(); }

    bool IsPinned() const { return isPinned_; }
    // Raises "IsPinned" when it changes.
    void SetIsPinned(bool value);

    // Runs the select action with the item; false without one.
    bool Select();
    // The item takes the parameters; raises "Item".
    void RefreshParameters(std::shared_ptr<const BrushCardParameters> parameters);

    RelayCommand<>& SelectCommand() { return select_; }
    RelayCommand<>& TogglePinCommand() { return togglePin_; }
    RelayCommand<>& RenameCommand() { return rename_; }
    RelayCommand<>& UpdateCommand() { return update_; }
    RelayCommand<>& DeleteCommand() { return delete_; }

private:
    RelayCommand<> CardCommand(const CardAction& action, bool customOnly);

    std::shared_ptr<BrushCardItem> item_;
    Actions actions_;
    bool isPinned_ = false;
    RelayCommand<> select_;
    RelayCommand<> togglePin_;
    RelayCommand<> rename_;
    RelayCommand<> update_;
    RelayCommand<> delete_;
};

}  // namespace zamo

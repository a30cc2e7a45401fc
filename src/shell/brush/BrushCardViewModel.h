#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/brush/BrushCardItem.h"
#include "shell/brush/BrushPreviewCache.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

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

    // A null item is refused with ArgumentNullError("item"). Without a
    // preview cache the card shows no pictures; the colour source gives the
    // current brush colour (0xAARRGGBB).
    BrushCardViewModel(std::shared_ptr<BrushCardItem> item, Actions actions,
                       std::shared_ptr<BrushPreviewCache> previews = nullptr,
                       std::function<uint32_t()> colorSource = nullptr);

    const std::shared_ptr<BrushCardItem>& Item() const { return item_; }
    const std::string& Id() const { return item_->Id(); }
    const std::string& DisplayName() const { return item_->DisplayName(); }
    const std::string& Title() const { return item_->Title(); }
    const std::string& Description() const { return item_->Description(); }
    bool IsCustom() const { return item_->IsCustom(); }
    bool IsVariation() const { return item_->BaseBrush().has_value(); }
    // The base card's name, or "" for a card that is not a variation.
    std::string BaseBrushLabel() const { return item_->BaseBrush().value_or(std::string()); }
    // The icon of the card's brush style (an application resource address).
    std::string IconSource() const;

    bool IsPinned() const { return isPinned_; }
    // Raises "IsPinned" when it changes.
    void SetIsPinned(bool value);

    // Runs the select action with the item; false without one.
    bool Select();
    // The item takes the parameters; raises "Item" and renders the preview again.
    void RefreshParameters(std::shared_ptr<const BrushCardParameters> parameters);

    void SetPreviewCache(std::shared_ptr<BrushPreviewCache> previews) { previews_ = std::move(previews); }
    uint32_t StrokeColor() const { return colorSource_ ? colorSource_() : 0xFF000000u; }
    // The stroke preview and the tip thumbnail; none until rendered.
    const BrushPreviewImagePtr& Preview() const { return preview_; }
    const BrushPreviewImagePtr& TipThumbnail() const { return tipThumbnail_; }
    bool IsRendering() const { return isRendering_; }

    // Renders the stroke preview at the card size and sets Preview ("Preview")
    // unless the token was stopped. A request while a render runs is not
    // lost: the card renders once more afterwards, with the inputs of then.
    // A failed render leaves the picture as it was.
    Task<> RefreshAsync(std::stop_token token = {});
    Task<> RefreshTipThumbnailAsync(std::stop_token token = {});
    // Raises "StrokeColor", then RefreshAsync.
    Task<> RefreshColorAsync(std::stop_token token = {});

    RelayCommand<>& SelectCommand() { return select_; }
    RelayCommand<>& TogglePinCommand() { return togglePin_; }
    RelayCommand<>& RenameCommand() { return rename_; }
    RelayCommand<>& UpdateCommand() { return update_; }
    RelayCommand<>& DeleteCommand() { return delete_; }

    ~BrushCardViewModel() override { *alive_ = false; }

private:
    RelayCommand<> CardCommand(const CardAction& action, bool customOnly);

    void SetIsRendering(bool value);
    void ShowPreview(BrushPreviewImagePtr image);
    void ShowTipThumbnail(BrushPreviewImagePtr image);

    std::shared_ptr<BrushCardItem> item_;
    Actions actions_;
    std::shared_ptr<BrushPreviewCache> previews_;
    std::function<uint32_t()> colorSource_;
    bool isPinned_ = false;
    BrushPreviewImagePtr preview_;
    BrushPreviewImagePtr tipThumbnail_;
    bool isRendering_ = false;
    bool renderAgain_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    RelayCommand<> select_;
    RelayCommand<> togglePin_;
    RelayCommand<> rename_;
    RelayCommand<> update_;
    RelayCommand<> delete_;
};

}  // namespace zamo

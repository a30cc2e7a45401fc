/*
 * Backs a single brush card: wraps its actions as commands and fetches its two pictures from the
 * preview cache. Each command tests its condition again when run. The picture coroutines copy the
 * alive flag and the cache pointer into their own frames, since the card can be destroyed while
 * they wait; after a wait they read the flag before touching a member. Stroke renders run one at a
 * time, and requests arriving meanwhile are folded into one more pass.
 */
#include "shell/brush/BrushCardViewModel.h"

#include "core/Errors.h"
#include "shell/brush/BrushGlyphs.h"

namespace zamo {

namespace {

std::shared_ptr<BrushCardItem> Required(std::shared_ptr<BrushCardItem> item) {
    if (!item) throw ArgumentNullError("item");
    return item;
}

}  // namespace

BrushCardViewModel::BrushCardViewModel(std::shared_ptr<BrushCardItem> item, Actions actions,
                                       std::shared_ptr<BrushPreviewCache> previews,
                                       std::function<uint32_t()> colorSource)
    : item_(Required(std::move(item))),
      actions_(std::move(actions)),
      previews_(std::move(previews)),
      colorSource_(std::move(colorSource)),
      select_([this] { Select(); }, [this] { return static_cast<bool>(actions_.Select); }),
      togglePin_(CardCommand(actions_.TogglePin, false)),
      rename_(CardCommand(actions_.Rename, true)),
      update_(CardCommand(actions_.Update, true)),
      delete_(CardCommand(actions_.Delete, true)) {}

RelayCommand<> BrushCardViewModel::CardCommand(const CardAction& action, bool customOnly) {
    // The lambdas hold a reference to a member of actions_, not a copy, so actions_ has to be
    // initialised before the commands and the card must stay at its address while they exist.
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

std::string BrushCardViewModel::IconSource() const { return BrushGlyphs::ForStyle(item_->Style()); }

bool BrushCardViewModel::Select() {
    if (!actions_.Select) return false;
    actions_.Select(item_);
    return true;
}

void BrushCardViewModel::RefreshParameters(std::shared_ptr<const BrushCardParameters> parameters) {
    // The item changes first because both renders read their parameters from it.
    item_->ReplaceParameters(std::move(parameters));
    OnPropertyChanged("Item");
    RefreshAsync();
    RefreshTipThumbnailAsync();
}

void BrushCardViewModel::SetIsRendering(bool value) {
    if (value == isRendering_) return;
    isRendering_ = value;
    OnPropertyChanged("IsRendering");
}

Task<> BrushCardViewModel::RefreshAsync(std::stop_token token) {
    if (!previews_) co_return;
    // A call made during a render sets the flag and finishes at once, without waiting for the
    // picture. Three such calls still cause one extra pass.
    if (isRendering_) {
        renderAgain_ = true;
        co_return;
    }
    SetIsRendering(true);
    const std::shared_ptr<bool> alive = alive_;
    // The cache outlives this card's frame even when the card goes.
    const std::shared_ptr<BrushPreviewCache> previews = previews_;
    std::exception_ptr failure;
    bool again = true;
    while (again) {
        // Cleared before the inputs are read, so a request made during the wait is seen at the end
        // of the pass.
        renderAgain_ = false;
        BrushPreviewImagePtr image;
        try {
            image = co_await previews->GetAsync(item_->Style(), StrokeColor(), BrushPreviewCache::CardSize.Width,
                                                BrushPreviewCache::CardSize.Height, item_->HardnessScale(),
                                                item_->SizeScale(), item_->Parameters(), token);
        } catch (...) {
            failure = std::current_exception();
        }
        // Once the flag is false this object is gone; the rest of the function then uses locals
        // alone.
        if (!*alive) break;
        if (!failure && !token.stop_requested()) ShowPreview(std::move(image));
        again = renderAgain_ && !failure && !token.stop_requested();
    }
    if (*alive) SetIsRendering(false);
    // Rethrown last, so IsRendering is already false when the awaiting caller sees the error.
    if (failure) std::rethrow_exception(failure);
}

void BrushCardViewModel::ShowPreview(BrushPreviewImagePtr image) {
    if (image == preview_) return;
    preview_ = std::move(image);
    OnPropertyChanged("Preview");
}

void BrushCardViewModel::ShowTipThumbnail(BrushPreviewImagePtr image) {
    if (image == tipThumbnail_) return;
    tipThumbnail_ = std::move(image);
    OnPropertyChanged("TipThumbnail");
}

Task<> BrushCardViewModel::RefreshTipThumbnailAsync(std::stop_token token) {
    if (!previews_) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<BrushPreviewCache> previews = previews_;
    BrushPreviewImagePtr image =
        co_await previews->GetTipThumbnailAsync(item_->Style(), StrokeColor(), item_->Parameters(), token);
    if (*alive && !token.stop_requested()) ShowTipThumbnail(std::move(image));
}

Task<> BrushCardViewModel::RefreshColorAsync(std::stop_token token) {
    OnPropertyChanged("StrokeColor");
    co_await RefreshAsync(token);
}

}  // namespace zamo

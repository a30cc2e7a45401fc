#include "shell/brush/BrushViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "shell/brush/BrushCardsViewModel.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

BrushViewModel::BrushViewModel(EditorContext& context, std::unique_ptr<BrushCardsViewModel> cards)
    : FeatureViewModel(context), cards_(std::move(cards)) {
    // The brushes panel writes the cards' own filter; this copy follows.
    cardsFilterFollow_ = ScopedSubscription(cards_->PropertyChanged, [this](std::string_view name) {
        if (name == "BrushSearchText") SetBrushSearchText(cards_->BrushSearchText());
        if (name == "BrushCategoryFilter") SetBrushCategoryFilter(cards_->BrushCategoryFilter());
    });
    SetBrushSearchText(cards_->BrushSearchText());
    SetBrushCategoryFilter(cards_->BrushCategoryFilter());
}

BrushViewModel::~BrushViewModel() = default;

void BrushViewModel::Register(BindingRegistry& registry) { RegisterProperties(registry); }

void BrushViewModel::OnBrushSearchTextChanged(const std::string& text) { cards_->SetBrushSearchText(text); }

void BrushViewModel::OnBrushCategoryFilterChanged(const std::string& category) {
    cards_->SetBrushCategoryFilter(category);
}

int32_t BrushViewModel::BrushCardsPerRow(double availableWidth) {
    if (!std::isfinite(availableWidth) || availableWidth <= 0) return 1;
    const double columns = std::floor((availableWidth + 2) / 50);
    if (columns >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return std::max(1, static_cast<int32_t>(columns));
}

bool BrushViewModel::UpdateBrushColumns(double availableWidth) {
    const int32_t columns = BrushCardsPerRow(availableWidth);
    if (columns == BrushColumns()) return false;
    SetBrushColumns(columns);
    return true;
}

}  // namespace zamo

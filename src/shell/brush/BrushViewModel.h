#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Event.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class BrushCardsViewModel;

// The brushes panel: how its cards are laid out and the filter over them.
#define ZAMO_BRUSH_PANEL_PROPERTIES(P)                                                 \
    P(int32_t, BrushColumns, 4, NoHook, NoAction)                                      \
    P(bool, BrushStackedLayout, false, NoHook, NoAction)                               \
    P(std::string, BrushSearchText, std::string(), OnBrushSearchTextChanged, NoAction) \
    P(std::string, BrushCategoryFilter, std::string("All"), OnBrushCategoryFilterChanged, NoAction)

// The brushes panel's view model: the brush cards and the custom brush
// library behind them (it owns them), the filter the panel writes (kept in
// step with the cards' own in both directions) and the cards per row.
class BrushViewModel final : public FeatureViewModel {
public:
    BrushViewModel(EditorContext& context, std::unique_ptr<BrushCardsViewModel> cards);
    ~BrushViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_BRUSH_PANEL_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override;

    // The brush cards, their filter and the custom brush library.
    BrushCardsViewModel& Cards() const { return *cards_; }

    // Brush cards per row of the brushes panel for an available width: one
    // per 50 pixels (a 46 pixel card and its margins), at least one.
    static int32_t BrushCardsPerRow(double availableWidth);
    // Sets BrushColumns for the width; true when it changed.
    bool UpdateBrushColumns(double availableWidth);

private:
    void OnBrushSearchTextChanged(const std::string& text);
    void OnBrushCategoryFilterChanged(const std::string& category);

    std::unique_ptr<BrushCardsViewModel> cards_;
    // Declared after the cards so that it goes first.
    ScopedSubscription cardsFilterFollow_;
};

}  // namespace zamo

#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/brush/BrushCardItem.h"

namespace zamo::BrushCatalog {

// The 62 built-in cards in catalogue order, built once and never changed.
const std::vector<std::shared_ptr<BrushCardItem>>& All();
// "All" (every card), then the categories in the brushes panel's order.
std::span<const std::string> Categories();
// "Custom" for the user's cards, else the category of the card's style.
std::string CategoryFor(const BrushCardItem& item);

}  // namespace zamo::BrushCatalog

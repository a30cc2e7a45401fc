#pragma once

#include <string>

#include "shell/brush/BrushCardItem.h"

namespace zamo::BrushCardTexts {

// The key group of a built-in card's texts: "Ui.Brushes." and the card's id
// in PascalCase, letters and digits only ("Soft Grap" gives
// "Ui.Brushes.SoftGrap"). The id itself stays English: settings files and
// the recent tools refer to cards by it.
std::string KeyOf(const BrushCardItem& item);

// The card's short name, long name and description in the current language.
// The user's cards show the texts they were given.
std::string Name(const BrushCardItem& item);
std::string Title(const BrushCardItem& item);
std::string Description(const BrushCardItem& item);

}  // namespace zamo::BrushCardTexts

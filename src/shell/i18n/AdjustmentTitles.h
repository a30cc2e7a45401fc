#pragma once

#include <string>
#include <string_view>

#include "shell/i18n/I18nService.h"

namespace zamo {

// The titles of the adjustments (Levels, Hue / Saturation...) in the current
// language.
namespace AdjustmentTitles {

// The text of "Code.Adjustments." + the filter id in PascalCase ("levels"
// gives "Code.Adjustments.Levels", "hue_saturation" gives
// "Code.Adjustments.HueSaturation"); the English title translated as a text
// when there is no such key. A title looked up by its English text alone can
// take the translation of another text of the same English words: "Levels"
// is also Posterize's count of tones.
std::string Resolve(std::string_view filterId, std::string_view englishTitle,
                    const I18nService& i18n = I18nService::Instance());

}  // namespace AdjustmentTitles
}  // namespace zamo

#pragma once

#include <string>
#include <string_view>

namespace zamo {

class I18nService;

// A history step's name in the user's language. The history keeps the
// English name the edit recorded (a fade step is "Fade " and the faded
// edit's name, which the document reads back); the tables give it whole or
// through a template the code filled in, and a fade step reads as the fade
// entry around the faded step's own name.
std::string LocalizedStepName(const I18nService& translations, std::string_view recorded);

}  // namespace zamo

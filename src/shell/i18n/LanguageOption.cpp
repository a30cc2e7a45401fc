/*
 * Joins code and name unescaped into one line of text.
 */
#include "shell/i18n/LanguageOption.h"

namespace zamo {

std::string LanguageOption::ToString() const {
    return "LanguageOption { Code = " + Code + ", DisplayName = " + DisplayName + " }";
}

}  // namespace zamo

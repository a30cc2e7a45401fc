/*
 * Looks a blend mode's text up under a key built from its member name.
 */
#include "shell/i18n/BlendModeNames.h"

#include "document/BlendModes.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::string BlendModeText(BlendMode mode) { return I18n::Get("Ui.BlendModes." + BlendModes::MemberName(mode)); }

}  // namespace zamo

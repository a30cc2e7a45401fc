/*
 * Writes a format row as one line of text, with its extensions joined first.
 */
#include "io/FormatCapabilities.h"

namespace zamo {

std::string ToString(const FormatCapabilities& capabilities) {
    std::string extensions;
    for (const std::string& extension : capabilities.Extensions) {
        // The separator goes before each extension after the first, so psd and psb give "psd, psb"
        // and an empty list gives "[]".
        if (!extensions.empty()) extensions += ", ";
        extensions += extension;
    }
    return "FormatCapabilities { Kind = " + ToString(capabilities.Kind) +
           ", DisplayName = " + capabilities.DisplayName + ", Extensions = [" + extensions +
           "], CanWriteLayers = " + (capabilities.CanWriteLayers ? "True" : "False") +
           ", IsPlaceholder = " + (capabilities.IsPlaceholder ? "True" : "False") + " }";
}

}  // namespace zamo

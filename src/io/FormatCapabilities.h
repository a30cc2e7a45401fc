#pragma once

#include <string>
#include <vector>

#include "io/DocumentFormatKindName.h"

namespace zamo {

// One row of the document format table.
struct FormatCapabilities {
    DocumentFormatKind Kind = DocumentFormatKind::Zamo;
    std::string DisplayName;
    // Lower case, without the dot.
    std::vector<std::string> Extensions;
    // The format stores a layer stack.
    bool CanWriteLayers = false;
    // The extension is known, but the system can neither read nor write it.
    bool IsPlaceholder = false;

    friend bool operator==(const FormatCapabilities&, const FormatCapabilities&) = default;
};

// "FormatCapabilities { Kind = Psd, DisplayName = Photoshop PSD, Extensions = [psd, psb],
// CanWriteLayers = True, IsPlaceholder = False }".
std::string ToString(const FormatCapabilities& capabilities);

}  // namespace zamo

#pragma once

#include "core/Event.h"
#include "shell/theme/ThemePreset.h"

namespace zamo {

// Makes one theme preset the live theme: the light or dark variant and its
// palette in the application resources.
namespace ThemeManager {

// Initially the "dark" preset.
const ThemePreset& Current();
// Raised after every Apply and by NotifyVariantChange; custom-painted views
// repaint.
Event<const ThemePreset&>& ThemeChanged();

// Without application resources, or for a preset without a palette, nothing
// changes.
void Apply(const ThemePreset& preset);
void NotifyVariantChange();

}  // namespace ThemeManager

}  // namespace zamo

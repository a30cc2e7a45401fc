#pragma once

namespace zamo {

// The ways Select > Modify changes a selection.
enum class SelectionModifierType { Grow = 0, Shrink = 1, Feather = 2, Border = 3, Smooth = 4 };

}  // namespace zamo

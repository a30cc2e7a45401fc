#pragma once

#include <vector>

#include "document/BlendMode.h"

class QComboBox;

namespace zamo {

// Fills `box` with `modes` (each item's data is the mode's number) and
// relabels the items after every language change, keeping the choice.
void FillBlendModes(QComboBox* box, const std::vector<BlendMode>& modes);

}  // namespace zamo

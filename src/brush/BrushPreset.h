#pragma once

#include <string>
#include <vector>

#include "brush/BrushTip.h"

namespace zamo {

// One brush read by the brush importer; the brush user interface turns it
// into a library brush.
struct BrushPreset {
    std::string Id;
    std::string Name;
    // The name of the file it came from.
    std::string Source;
    BrushTip Tip;
    // Group path inside the source file.
    std::vector<std::string> Folder;
    // Copies of the tip's style and jitter.
    BrushStyle Style = BrushStyle::Round;
    float Jitter = 0.0f;
    // The tip's RotationRandom x 180.
    float RotationJitter = 0.0f;
    // The source said pen pressure overrides size, opacity and flow.
    bool PressureSizeOverride = false;
    bool PressureOpacityOverride = false;
    bool PressureFlowOverride = false;
    bool Builtin = false;
};

}  // namespace zamo

#include "shell/MainViewModel.h"

#include <algorithm>
#include <cmath>

namespace zamo {

void MainViewModel::ToggleToolboxExpanded() { SetIsToolboxExpanded(!IsToolboxExpanded()); }

std::pair<double, double> MainViewModel::ClampHudColorPicker(double x, double y, double canvasWidth,
                                                             double canvasHeight) {
    // The card is 204 wide and about 230 high; it keeps a margin of 10 and
    // stays at the margin on a canvas too small to hold it.
    const auto clamp = [](double v, double high) {
        if (std::isnan(v)) return 10.0;
        return std::clamp(v, 10.0, std::max(10.0, std::isnan(high) ? 10.0 : high));
    };
    return {clamp(x, canvasWidth - 224), clamp(y, canvasHeight - 250)};
}

void MainViewModel::OpenHudColorPickerAt(double pointerX, double pointerY, double canvasWidth, double canvasHeight) {
    const auto [x, y] = ClampHudColorPicker(pointerX - 102, pointerY - 102, canvasWidth, canvasHeight);
    SetHudColorPickerX(x);
    SetHudColorPickerY(y);
    SetIsHudColorPickerOpen(true);
}

}  // namespace zamo

#include "shell/MainViewModel.h"

namespace zamo {

void MainViewModel::ToggleToolboxExpanded() { SetIsToolboxExpanded(!IsToolboxExpanded()); }

// The two swatches overlap by a quarter-ish of the front one: 6 while
// expanded, 4 on the collapsed rail.
double MainViewModel::SwatchForegroundSize() const { return IsToolboxExpanded() ? 28.0 : 16.0; }
double MainViewModel::SwatchBackgroundSize() const { return SwatchForegroundSize() - SwatchOverlap(); }
double MainViewModel::SwatchGridSize() const {
    return SwatchForegroundSize() + SwatchBackgroundSize() - SwatchOverlap();
}
double MainViewModel::SwatchOverlap() const { return IsToolboxExpanded() ? 6.0 : 4.0; }

}  // namespace zamo

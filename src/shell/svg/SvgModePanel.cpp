/*
 * Runs the rebuild callback when one of three named notices comes from the SVG mode. After a
 * panel's own edit it reloads the object paint first, then announces the status text.
 */
#include "shell/svg/SvgModePanel.h"

#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"

namespace zamo {

SvgModePanel::SvgModePanel(EditorContext& context, SvgEditViewModel& svg, std::function<void()> rebuild)
    : FeatureViewModel(context), svg_(svg) {
    Follow(svg.PropertyChanged, [rebuild = std::move(rebuild)](std::string_view name) {
        if (name == "ActiveSvgSession" || name == "SvgModeStatusText" || name == "CanEditSvgObjectPaint") rebuild();
    });
}

void SvgModePanel::SessionEdited() {
    svg_.ObjectPaint().ReloadSvgObjectPaint();
    OnPropertyChanged("SvgModeStatusText");
}

}  // namespace zamo

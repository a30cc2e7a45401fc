// The SVG mode's panel models, created by the root with the other features.
#include "shell/main/MainViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"

namespace zamo {

void MainViewModel::CreateSvgPanelFeatures() {
    SvgEditViewModel& svg = SvgEditFeature();
    // After a panel changed the session: the object paint fields and the
    // status line follow, and through them every panel that shows it.
    auto sessionEdited = [this] {
        SvgEditFeature().ReloadSvgObjectPaint();
        OnPropertyChanged("SvgModeStatusText");
    };
    svgObjectTreeFeature_ = std::make_unique<SvgObjectTreeViewModel>(*this, svg, SvgObjectTreeHooks{sessionEdited});
    AdoptFeature(*svgObjectTreeFeature_);
    svgSourceFeature_ = std::make_unique<SvgSourceViewModel>(*this, svg, SvgSourceHooks{sessionEdited});
    AdoptFeature(*svgSourceFeature_);
    svgResourceListFeature_ =
        std::make_unique<SvgResourceListViewModel>(*this, svg, SvgResourceListHooks{sessionEdited});
    AdoptFeature(*svgResourceListFeature_);
    // The mode starting or ending, a scene edit and a change of the object
    // selection (each reloads the object paint) rebuild the panels.
    featureNotices_.emplace_back(svg.PropertyChanged, [this](std::string_view name) {
        if (name != "ActiveSvgSession" && name != "SvgModeStatusText" && name != "CanEditSvgObjectPaint") return;
        SvgObjectTreeFeature().RefreshSvgObjects();
        SvgSourceFeature().RefreshSvgSource();
        SvgResourceListFeature().ReloadSvgResourceList();
    });
}

}  // namespace zamo

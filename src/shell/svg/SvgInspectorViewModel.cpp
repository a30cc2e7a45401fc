/*
 * Joins seven section view models into one inspector that binds, reloads and notifies as a unit.
 * The constructor builds them over one shared selection and passes their change notices on as its
 * own. A reload starts when the selection's callback fires or the object paint has been reloaded;
 * the geometry section then yields the selected node, which is handed on to the text, pattern,
 * marker and filter sections.
 */
#include "shell/svg/SvgInspectorViewModel.h"

#include <array>
#include <string_view>

#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/svg/SvgCompositingInspectorViewModel.h"
#include "shell/svg/SvgFilterInspectorViewModel.h"
#include "shell/svg/SvgGeometryInspectorViewModel.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgMarkerInspectorViewModel.h"
#include "shell/svg/SvgPatternInspectorViewModel.h"
#include "shell/svg/SvgTextInspectorViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER SvgInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgInspectorViewModel::SvgInspectorViewModel(EditorContext& context)
    : FeatureViewModel(context),
      selection_(context, [this] { ReloadSvgInspector(); }),
      geometry_(std::make_unique<SvgGeometryInspectorViewModel>(context, selection_)),
      compositing_(std::make_unique<SvgCompositingInspectorViewModel>(context, selection_)),
      text_(std::make_unique<SvgTextInspectorViewModel>(context, selection_)),
      pattern_(std::make_unique<SvgPatternInspectorViewModel>(context, selection_)),
      marker_(std::make_unique<SvgMarkerInspectorViewModel>(context, selection_)),
      filter_(std::make_unique<SvgFilterInspectorViewModel>(context, selection_)),
      gradient_(std::make_unique<SvgGradientInspectorViewModel>(context, selection_)) {
    // Runs after the sections exist, since the subscriptions attach to their events. Both the
    // changing and the changed notice are forwarded, under the section's own property name.
    for (FeatureViewModel* section : Sections()) {
        sectionNotices_.emplace_back(section->PropertyChanging,
                                     [this](std::string_view name) { OnPropertyChanging(name); });
        sectionNotices_.emplace_back(section->PropertyChanged,
                                     [this](std::string_view name) { OnPropertyChanged(name); });
    }
    Follow(selection_.Editing().ObjectPaintReloaded(), [this] { ReloadSvgInspector(); });
}

// Defaulted here because the unique_ptr members need the complete section types, which the header
// only declares forward.
SvgInspectorViewModel::~SvgInspectorViewModel() = default;

std::array<FeatureViewModel*, 7> SvgInspectorViewModel::Sections() const {
    return {geometry_.get(), compositing_.get(), text_.get(),    pattern_.get(),
            marker_.get(),   filter_.get(),      gradient_.get()};
}

void SvgInspectorViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    for (FeatureViewModel* section : Sections()) section->Register(registry);
}

void SvgInspectorViewModel::RefreshSvgInspector() { selection_.Editing().NotifySessionEdited(); }

void SvgInspectorViewModel::ReloadSvgInspector() {
    // Geometry comes first because its result is the node that the next four reloads take.
    // Compositing and gradient get no node; compositing is only announced.
    const svg::SvgNodePtr only = geometry_->Reload();
    text_->Reload(only);
    pattern_->Reload(only);
    marker_->Reload(only);
    filter_->Reload(only);
    compositing_->AnnounceSelection();
    geometry_->AnnounceShapeGates();
    gradient_->Reload();
}

}  // namespace zamo

#pragma once

// The SVG inspector: the sections that show the one selected scene object
// of the open SVG edit session (its position and size, compositing, text
// runs, pattern, marker, filter and gradient) and the edits that typing into
// them makes. Every reload fills the sections without writing anything back;
// every edit goes into the session, is previewed and reloads the whole
// inspector.

#include <array>
#include <memory>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/svg/SvgInspectorSelection.h"

#define ZAMO_SVG_INSPECTOR_COMMANDS(C) C(RelayCommand<>, RefreshSvgInspectorCommand, RefreshSvgInspector, nullptr)

namespace zamo {

class SvgCompositingInspectorViewModel;
class SvgFilterInspectorViewModel;
class SvgGeometryInspectorViewModel;
class SvgGradientInspectorViewModel;
class SvgMarkerInspectorViewModel;
class SvgPatternInspectorViewModel;
class SvgTextInspectorViewModel;

class SvgInspectorViewModel final : public FeatureViewModel {
public:
    // It edits the SVG edit mode's session (ISvgEditing) and reloads after
    // every reload of its object paint.
    explicit SvgInspectorViewModel(EditorContext& context);
    ~SvgInspectorViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_INSPECTOR_COMMANDS, SvgInspectorViewModel)

public:
    // Its own names and every section's; the sections' notices go out as
    // its own.
    void Register(BindingRegistry& registry) override;

    // Reads the selection into every section without writing back.
    void ReloadSvgInspector();
    // The Reload button: the object paint and every inspector section (the
    // edit mode's refresh reloads both).
    void RefreshSvgInspector();

    // The sections, each bound by its part of the inspector's views.
    SvgGeometryInspectorViewModel& Geometry() const { return *geometry_; }
    SvgCompositingInspectorViewModel& Compositing() const { return *compositing_; }
    SvgTextInspectorViewModel& Text() const { return *text_; }
    SvgPatternInspectorViewModel& Pattern() const { return *pattern_; }
    SvgMarkerInspectorViewModel& Marker() const { return *marker_; }
    SvgFilterInspectorViewModel& Filter() const { return *filter_; }
    SvgGradientInspectorViewModel& Gradient() const { return *gradient_; }

private:
    // In the order the inspector shows them.
    std::array<FeatureViewModel*, 7> Sections() const;

    SvgInspectorSelection selection_;
    std::unique_ptr<SvgGeometryInspectorViewModel> geometry_;
    std::unique_ptr<SvgCompositingInspectorViewModel> compositing_;
    std::unique_ptr<SvgTextInspectorViewModel> text_;
    std::unique_ptr<SvgPatternInspectorViewModel> pattern_;
    std::unique_ptr<SvgMarkerInspectorViewModel> marker_;
    std::unique_ptr<SvgFilterInspectorViewModel> filter_;
    std::unique_ptr<SvgGradientInspectorViewModel> gradient_;
    std::vector<ScopedSubscription> sectionNotices_;
};

}  // namespace zamo

/*
 * Makes the editor's feature view models, owns them and connects them to the binding registry and
 * the editor's change events. The constructor fills the slots and lists each feature in made_;
 * Join later walks that list, so the order of the make calls is also the order in which names are
 * registered. Detach releases outside ties while the features themselves live on until
 * destruction.
 */
#include "shell/main/EditorFeatures.h"
#include "shell/ai/AiAssistantViewModel.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/image/ImageViewModel.h"
#include "shell/layerstyle/LayerStyleClipboardViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayerCompsViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/preferences/ApplicationDialogsViewModel.h"
#include "shell/print/PrintViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgPathCommandsViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

// A feature's constructor may reach only the features made above it: the slots further down are
// still empty, and the accessors dereference them unchecked. Moving a line therefore changes both
// what is available and the order of registration.
EditorFeatures::EditorFeatures(EditorContext& context) {
    const auto make = [this, &context]<typename Feature, typename... Others>(std::unique_ptr<Feature>& slot,
                                                                             Others&... others) -> Feature& {
        slot = std::make_unique<Feature>(context, others...);
        // The list does not own the feature. The pointer stays valid because the slot is not
        // refilled after construction.
        made_.push_back(slot.get());
        return *slot;
    };
    make(aiBusy_);
    make(customShapesFeature_);
    make(brushFeature_);
    make(recentFilesFeature_);
    make(aiSettingsFeature_);
    make(aiAssistantFeature_);
    make(colorsFeature_);
    make(shapeInspectorFeature_);
    // The history's rows follow an edit after the layer rows.
    make(layersFeature_);
    make(historyFeature_);
    make(filtersFeature_);
    make(viewFeature_);
    make(selectionFeature_);
    make(imageFeature_);
    make(printFeature_);
    make(placedGraphicsFeature_);
    make(textEditFeature_);
    make(layerComps_);
    make(brushDynamicsFeature_);
    make(toolsFeature_);
    make(pluginsFeature_);
    make(toolSettingsFeature_);
    make(filesFeature_);
    make(clipboardFeature_);
    SvgEditViewModel& svg = make(svgEditFeature_);
    // The path commands have no slot here and are reached through the SVG edit feature, so they
    // are listed by hand; otherwise Join would neither register their names nor forward their
    // notices.
    made_.push_back(&svg.PathCommands());
    // These panels take the SVG edit feature by reference. Their slots are declared after its
    // slot, so they are destroyed before it.
    make(svgObjectTreeFeature_, svg);
    make(svgSourceFeature_, svg);
    make(svgResourceListFeature_, svg);
    make(svgInspectorFeature_);
    make(dockFeature_);
    make(pathsFeature_);
    make(slicesFeature_);
    make(histogramFeature_);
    make(editFeature_);
    make(layerStyleFeature_);
    make(layerStyleClipboardFeature_);
    make(applicationDialogsFeature_);
    make(language_);
}

// Defined here, where the feature types are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
EditorFeatures::~EditorFeatures() = default;

// Meant to be called once: a second call would add another pair of subscriptions, and each
// forwarded notice would go out twice. Both events are captured by reference and must outlive the
// subscriptions.
void EditorFeatures::Join(BindingRegistry& registry, Event<std::string_view>& changing,
                          Event<std::string_view>& changed) {
    for (FeatureViewModel* feature : made_) {
        if (feature != layerComps_.get()) {
            notices_.emplace_back(feature->PropertyChanging,
                                  [&changing](std::string_view name) { changing.Emit(name); });
            notices_.emplace_back(feature->PropertyChanged, [&changed](std::string_view name) { changed.Emit(name); });
        }
        // Registration follows the subscriptions, so a notice raised while a feature registers is
        // already forwarded. The layer comps register here too, though their notices are not
        // passed on.
        feature->Register(registry);
    }
}

// No feature is destroyed here, so the accessors still return valid references afterwards.
void EditorFeatures::Detach() {
    if (filesFeature_) filesFeature_->Detach();
    if (placedGraphicsFeature_) placedGraphicsFeature_->Detach();
    if (layerStyleFeature_) layerStyleFeature_->Detach();
    if (recentFilesFeature_) recentFilesFeature_->Detach();
    // A sweep over the layers' eyes still held is recorded while the
    // document can take it.
    if (layersFeature_) layersFeature_->VisibilityDrag().Detach();
}

// Not inline in the header, because calling Cards needs the full BrushViewModel type, which is
// only declared there.
BrushCardsViewModel& EditorFeatures::Brushes() const { return BrushFeature().Cards(); }

}  // namespace zamo

#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/Event.h"

namespace zamo {

class AiAssistantViewModel;
class AiBusyState;
class AiSettingsViewModel;
class ApplicationDialogsViewModel;
class BindingRegistry;
class BrushCardsViewModel;
class BrushDynamicsViewModel;
class BrushViewModel;
class ClipboardViewModel;
class ColorsViewModel;
class CustomShapesViewModel;
class DockViewModel;
class EditCommandsViewModel;
class EditorContext;
class EditorLanguage;
class FeatureViewModel;
class FilesViewModel;
class FiltersViewModel;
class HistogramViewModel;
class HistoryViewModel;
class ImageViewModel;
class LayerCompsViewModel;
class LayerStyleClipboardViewModel;
class LayerStyleViewModel;
class LayersViewModel;
class PathsViewModel;
class PlacedGraphicsViewModel;
class PluginsViewModel;
class PrintViewModel;
class RecentFilesViewModel;
class SelectionViewModel;
class ShapeInspectorViewModel;
class SlicesViewModel;
class SvgEditViewModel;
class SvgInspectorViewModel;
class SvgObjectTreeViewModel;
class SvgResourceListViewModel;
class SvgSourceViewModel;
class TextEditViewModel;
class ToolSettingsViewModel;
class ToolsViewModel;
class ViewViewModel;

// The editor's feature view models, each made after those it follows or asks
// for in its constructor; they join each other by events and interfaces
// through the editor's context.
class EditorFeatures {
public:
    explicit EditorFeatures(EditorContext& context);
    ~EditorFeatures();
    EditorFeatures(const EditorFeatures&) = delete;
    EditorFeatures& operator=(const EditorFeatures&) = delete;

    // Enters the features' names into the registry in the order they were
    // made, and re-sends their change notices as `changing` and `changed`
    // under the same names (the layer comps keep their own notices, which
    // would shadow the editor's names).
    void Join(BindingRegistry& registry, Event<std::string_view>& changing, Event<std::string_view>& changed);
    // Releases what the features follow outside themselves; the main
    // window's close calls it.
    void Detach();

    // The busy state of one long AI operation at a time and the server error.
    AiBusyState& AiBusy() const { return *aiBusy_; }
    // The language of the interface and the menu's language entries.
    EditorLanguage& Language() const { return *language_; }
    // The dock: panel zones and slots, floating panels, workspace presets,
    // the panel toggles, full screen and the toolbox column.
    DockViewModel& DockFeature() const { return *dockFeature_; }
    // The Paths, Slices and Histogram panels' data: they follow the active
    // document, on every switch and edit.
    PathsViewModel& PathsFeature() const { return *pathsFeature_; }
    SlicesViewModel& SlicesFeature() const { return *slicesFeature_; }
    HistogramViewModel& HistogramFeature() const { return *histogramFeature_; }
    // The current tool, the toolbox, the quick options and the recent tools.
    ToolsViewModel& ToolsFeature() const { return *toolsFeature_; }
    // The built-in shape templates followed by the user's own, and their store.
    CustomShapesViewModel& CustomShapesFeature() const { return *customShapesFeature_; }
    // The brush: its settings, cards and styles, the stroke preview, and
    // the brushes panel's cards, filter and layout.
    BrushViewModel& BrushFeature() const { return *brushFeature_; }
    // The brush cards, their filter and the custom brush library.
    BrushCardsViewModel& Brushes() const;
    // The tool settings panel's tool sections and the symmetry settings.
    ToolSettingsViewModel& ToolSettingsFeature() const { return *toolSettingsFeature_; }
    RecentFilesViewModel& RecentFilesFeature() const { return *recentFilesFeature_; }
    // The fill method and the AI providers' settings.
    AiSettingsViewModel& AiSettings() const { return *aiSettingsFeature_; }
    // The AI commands, the chat and the pixel operations dialog.
    AiAssistantViewModel& AiAssistantFeature() const { return *aiAssistantFeature_; }
    // The foreground and background colours, the colour panel, the HUD
    // colour picker and the swatch sets.
    ColorsViewModel& ColorsFeature() const { return *colorsFeature_; }
    // The history panel, undo and redo.
    HistoryViewModel& HistoryFeature() const { return *historyFeature_; }
    // The Filter menu: applying filters and the recent filters.
    FiltersViewModel& FiltersFeature() const { return *filtersFeature_; }
    PluginsViewModel& PluginsFeature() const { return *pluginsFeature_; }
    // Zoom, rotation, view aids, the status bar's readouts and the look of
    // the interface.
    ViewViewModel& ViewFeature() const { return *viewFeature_; }
    // The Select menu and the quick mask.
    SelectionViewModel& SelectionFeature() const { return *selectionFeature_; }
    // New, open, save, close, autosave, recovery drafts, exports, encrypted
    // images and the image information.
    FilesViewModel& FilesFeature() const { return *filesFeature_; }
    // Copy, cut and paste.
    ClipboardViewModel& ClipboardFeature() const { return *clipboardFeature_; }
    // The Image menu's transforms and the selected layer's toggles.
    ImageViewModel& ImageFeature() const { return *imageFeature_; }
    // File > Print… and the contact sheet.
    PrintViewModel& PrintFeature() const { return *printFeature_; }
    // The Edit menu's fill, clear, stroke, Transform Again, Step and Repeat,
    // Transform Selection and Fade.
    EditCommandsViewModel& EditFeature() const { return *editFeature_; }
    // Edit > Preferences, Help > About and the keyboard shortcut editor.
    ApplicationDialogsViewModel& ApplicationDialogsFeature() const { return *applicationDialogsFeature_; }
    // Placed graphics (smart objects) and their external edits.
    PlacedGraphicsViewModel& PlacedGraphicsFeature() const { return *placedGraphicsFeature_; }
    TextEditViewModel& TextEditFeature() const { return *textEditFeature_; }
    LayerCompsViewModel& LayerComps() const { return *layerComps_; }
    // Brush dynamics: the selected card's sections, their dialog's session,
    // and the pen pressure curve.
    BrushDynamicsViewModel& BrushDynamicsFeature() const { return *brushDynamicsFeature_; }
    // The layers panel: rows, selection, the selected layer's properties,
    // stack commands and ordering.
    LayersViewModel& LayersFeature() const { return *layersFeature_; }
    LayerStyleViewModel& LayerStyleFeature() const { return *layerStyleFeature_; }
    LayerStyleClipboardViewModel& LayerStyleClipboardFeature() const { return *layerStyleClipboardFeature_; }
    // The SVG edit mode and its panel state.
    SvgEditViewModel& SvgEditFeature() const { return *svgEditFeature_; }
    // The SVG Objects, Source and Resources panels of the mode.
    SvgObjectTreeViewModel& SvgObjectTreeFeature() const { return *svgObjectTreeFeature_; }
    SvgSourceViewModel& SvgSourceFeature() const { return *svgSourceFeature_; }
    SvgResourceListViewModel& SvgResourceListFeature() const { return *svgResourceListFeature_; }
    SvgInspectorViewModel& SvgInspectorFeature() const { return *svgInspectorFeature_; }
    // The shape inspector and the commands on the selected vector shape.
    ShapeInspectorViewModel& ShapeInspectorFeature() const { return *shapeInspectorFeature_; }

private:
    // Every feature in the order it was made, which is the order its names
    // join the registry.
    std::vector<FeatureViewModel*> made_;
    std::vector<ScopedSubscription> notices_;
    std::unique_ptr<AiBusyState> aiBusy_;
    std::unique_ptr<EditorLanguage> language_;
    std::unique_ptr<RecentFilesViewModel> recentFilesFeature_;
    std::unique_ptr<AiSettingsViewModel> aiSettingsFeature_;
    std::unique_ptr<AiAssistantViewModel> aiAssistantFeature_;
    std::unique_ptr<ColorsViewModel> colorsFeature_;
    std::unique_ptr<HistoryViewModel> historyFeature_;
    std::unique_ptr<FiltersViewModel> filtersFeature_;
    std::unique_ptr<PluginsViewModel> pluginsFeature_;
    std::unique_ptr<ViewViewModel> viewFeature_;
    std::unique_ptr<SelectionViewModel> selectionFeature_;
    std::unique_ptr<ImageViewModel> imageFeature_;
    std::unique_ptr<PrintViewModel> printFeature_;
    std::unique_ptr<PlacedGraphicsViewModel> placedGraphicsFeature_;
    std::unique_ptr<TextEditViewModel> textEditFeature_;
    std::unique_ptr<LayerCompsViewModel> layerComps_;
    std::unique_ptr<LayersViewModel> layersFeature_;
    std::unique_ptr<LayerStyleViewModel> layerStyleFeature_;
    std::unique_ptr<LayerStyleClipboardViewModel> layerStyleClipboardFeature_;
    std::unique_ptr<BrushDynamicsViewModel> brushDynamicsFeature_;
    std::unique_ptr<ToolsViewModel> toolsFeature_;
    std::unique_ptr<ToolSettingsViewModel> toolSettingsFeature_;
    std::unique_ptr<FilesViewModel> filesFeature_;
    std::unique_ptr<ClipboardViewModel> clipboardFeature_;
    std::unique_ptr<SvgEditViewModel> svgEditFeature_;
    std::unique_ptr<SvgObjectTreeViewModel> svgObjectTreeFeature_;
    std::unique_ptr<SvgSourceViewModel> svgSourceFeature_;
    std::unique_ptr<SvgResourceListViewModel> svgResourceListFeature_;
    std::unique_ptr<SvgInspectorViewModel> svgInspectorFeature_;
    std::unique_ptr<ShapeInspectorViewModel> shapeInspectorFeature_;
    std::unique_ptr<DockViewModel> dockFeature_;
    std::unique_ptr<PathsViewModel> pathsFeature_;
    std::unique_ptr<SlicesViewModel> slicesFeature_;
    std::unique_ptr<HistogramViewModel> histogramFeature_;
    std::unique_ptr<CustomShapesViewModel> customShapesFeature_;
    std::unique_ptr<EditCommandsViewModel> editFeature_;
    std::unique_ptr<ApplicationDialogsViewModel> applicationDialogsFeature_;
    std::unique_ptr<BrushViewModel> brushFeature_;
};

}  // namespace zamo

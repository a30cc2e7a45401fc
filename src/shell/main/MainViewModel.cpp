#include "shell/main/MainViewModel.h"

#include "core/Errors.h"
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
#include "shell/engine/EngineService.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/image/ImageViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/menus/ViewBindings.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayerCompsViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/preferences/ApplicationDialogsViewModel.h"
#include "shell/print/PrintViewModel.h"
#include "shell/scripting/ScriptChatModels.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/settings/LayoutSettingsStorage.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/settings/WindowPlacementService.h"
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
#include "text/TextRenderer.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER MainViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_MAIN_VIEW_MODEL_COMMANDS)
#undef ZAMO_COMMAND_OWNER

MainViewModel::MainViewModel(I18nService& i18n) : i18n_(i18n) {
    RegisterBindings();
    CreateFeatures();
    if (!SettingsStoreHost::Current()->IsPersistent())
        SetStatusMessage(std::string(SettingsStoreHost::SessionOnlyNotice));
    DockFeature().CreateDock();
    FollowDockDocumentTabs();
    RegisterMenuReadouts();
    BrushFeature().RegisterStrokePreviewReadouts(bindings_);
    RegisterViewBindings(*this);
    RegisterSurface();
}

BrushCardsViewModel& MainViewModel::Brushes() const { return BrushFeature().Cards(); }

void MainViewModel::CreateFeatures() {
    // First: the tools, the tool settings and the shape inspector read the
    // shape templates.
    customShapesFeature_ = std::make_unique<CustomShapesViewModel>(*this);
    AdoptFeature(*customShapesFeature_);
    brushFeature_ = std::make_unique<BrushViewModel>(
        *this, BrushHooks{[this]() -> ToolsViewModel& { return ToolsFeature(); },
                          [this]() -> BrushDynamicsViewModel& { return BrushDynamicsFeature(); },
                          [this] { return ColorsFeature().BrushColor(); }});
    AdoptFeature(*brushFeature_);
    recentFilesFeature_ = std::make_unique<RecentFilesViewModel>(*this);
    AdoptFeature(*recentFilesFeature_);
    aiSettingsFeature_ = std::make_unique<AiSettingsViewModel>(*this);
    // A new fill method starts without the last server's error.
    featureNotices_.emplace_back(aiSettingsFeature_->FillMethodChanged,
                                 [this] { SetLastServerErrorMessage(std::nullopt); });
    featureNotices_.emplace_back(aiSettingsFeature_->ServerErrorChanged, [this](std::optional<std::string> text) {
        SetLastServerErrorMessage(std::move(text));
    });
    AdoptFeature(*aiSettingsFeature_);
    AiAssistantHooks assistant;
    assistant.Settings = [this]() -> AiSettingsViewModel& { return AiSettings(); };
    assistant.IsBusy = [this] { return IsAiBusy(); };
    assistant.BeginBusy = [this](const std::string& label, bool cancellable) {
        return BeginAiBusy(label, cancellable);
    };
    assistant.EndBusy = [this] { EndAiBusy(); };
    assistant.SetServerError = [this](std::optional<std::string> text) { SetLastServerErrorMessage(std::move(text)); };
    assistant.ShowChatPanel = [this] {
        if (!DockFeature().IsPanelVisible("AiChat")) DockFeature().TogglePanel("AiChat");
        DockFeature().ActivatePanel("AiChat");
    };
    aiAssistantFeature_ = std::make_unique<AiAssistantViewModel>(*this, std::move(assistant));
    AdoptFeature(*aiAssistantFeature_);
    colorsFeature_ = std::make_unique<ColorsViewModel>(*this);
    AdoptFeature(*colorsFeature_);
    // The brush takes the foreground colour at the moments the feature names.
    featureNotices_.emplace_back(colorsFeature_->ForegroundApplied, [this] { BrushFeature().PushBrush(); });
    // An open SVG edit keeps its layer's history and place in the stack.
    const auto refuseDuringSvgSession = [this](std::string_view action) {
        return svgEditFeature_ &&
               SvgEditFeature().TryRefuseGeometryChangeDuringSvgSession(ActiveEngine().get(), action);
    };
    historyFeature_ = std::make_unique<HistoryViewModel>(
        *this, HistoryLayerHooks{[this] { LayersFeature().ForgetSolo(); }, [this] { LayersFeature().RefreshLayers(); },
                                 refuseDuringSvgSession, [this] { TextEditFeature().AcceptTextEdit(); }});
    AdoptFeature(*historyFeature_);
    filtersFeature_ = std::make_unique<FiltersViewModel>(
        *this, FiltersHooks{[this](const std::string& label) { BeginAiBusy(label, false); }, [this] { EndAiBusy(); },
                            [this] { HistoryFeature().RefreshHistory(); }, [this] { LayersFeature().RefreshLayers(); },
                            [this] {
                                return std::pair{ColorsFeature().BrushColor(), ColorsFeature().SecondaryColor()};
                            }});
    filtersFeature_->SetScriptAssistant(ScriptChatModels());
    AdoptFeature(*filtersFeature_);
    layersFeature_ = std::make_unique<LayersViewModel>(
        *this, LayersHooks{[this] { HistoryFeature().NotifyHistoryStateChanged(); },
                           [this](const std::function<bool(const EngineService*)>& isOpen) {
                               HistoryFeature().ForgetClosedDocuments(isOpen);
                           },
                           [this] { ShapeInspectorFeature().ClearVectorShapeSelection(); },
                           [this] { RefreshIsArtboardDocument(); }, refuseDuringSvgSession,
                           [this](uint64_t id) { TextEditFeature().TextLayerChosen(id); }});
    AdoptFeature(*layersFeature_);
    viewFeature_ = std::make_unique<ViewViewModel>(*this);
    AdoptFeature(*viewFeature_);
    selectionFeature_ =
        std::make_unique<SelectionViewModel>(*this, SelectionToolHooks{[this] { return ToolsFeature().CurrentTool(); },
                                                                       [this](ToolKind tool) {
                                                                           ToolsFeature().RecordFamilyLastUsed(tool);
                                                                           ToolsFeature().SetCurrentTool(tool);
                                                                       }});
    AdoptFeature(*selectionFeature_);
    // A document switch, an undo or a tool may end or start the quick mask;
    // a change of layer may allow or forbid a free transform.
    featureNotices_.emplace_back(PropertyChanged, [this](std::string_view name) {
        if (name == "ActiveEngine") SelectionFeature().ForgetQuickMaskTool();
        if (name == "Engine" || name == "CanUndo" || name == "CanRedo") SelectionFeature().SyncQuickMaskEnabled();
        if (toolSettingsFeature_ &&
            (name == "Engine" || name == "SelectedLayerIndex" || name == "Layers" || name == "CanUndo")) {
            OnPropertyChanged("CanFreeTransform");
            ToolSettingsFeature().FreeTransformCommand().NotifyCanExecuteChanged();
        }
    });
    imageFeature_ = std::make_unique<ImageViewModel>(
        *this,
        ImageLayerHooks{[this] { return LayersFeature().SelectedLayer(); }, [this] { LayersFeature().RefreshLayers(); },
                        [this] { LayersFeature().SetSelectedLayerVisible(!LayersFeature().SelectedLayerVisible()); },
                        [this] { return FiltersFeature().CheckCanEditActiveRasterLayer(false); },
                        [this] {
                            HistoryFeature().RefreshHistory();
                            HistoryFeature().NotifyHistoryStateChanged();
                        }});
    AdoptFeature(*imageFeature_);
    printFeature_ = std::make_unique<PrintViewModel>(*this);
    AdoptFeature(*printFeature_);
    placedGraphicsFeature_ = std::make_unique<PlacedGraphicsViewModel>(
        *this, PlacedGraphicsHooks{[this] { return LayersFeature().SelectedLayer(); },
                                   [this] { LayersFeature().RefreshLayers(); },
                                   [this] { HistoryFeature().NotifyHistoryStateChanged(); },
                                   [this] { ShapeInspectorFeature().VectorShapeSelectionChanged(-1); }});
    AdoptFeature(*placedGraphicsFeature_);
    textEditFeature_ = std::make_unique<TextEditViewModel>(
        *this, TextEditHooks{[this] { return ActiveTextEdit(); },
                             [this] { return ToolsFeature().CurrentTool() == ToolKind::Text; },
                             [this]() -> uint64_t {
                                 const LayerItemViewModel* row = LayersFeature().SelectedLayer();
                                 return row ? row->Id() : 0;
                             }});
    AdoptFeature(*textEditFeature_);
    // The comps panel follows its own object's notices; the root serves its
    // Window menu command and hands it each new active document.
    layerComps_ = std::make_unique<LayerCompsViewModel>(*this);
    layerComps_->Register(bindings_);
    featureNotices_.emplace_back(PropertyChanged, [this](std::string_view name) {
        if (name == "ActiveEngine") layerComps_->SetActiveEngine(ActiveEngine());
    });
    brushDynamicsFeature_ = std::make_unique<BrushDynamicsViewModel>(
        *this, BrushDynamicsHooks{[this] { return BrushFeature().BrushCardExtras(); },
                                  [this](std::shared_ptr<const BrushCardParameters> card) {
                                      BrushFeature().SetBrushCardExtras(std::move(card));
                                  },
                                  [this] { return BrushFeature().IsApplyingBrushCard(); },
                                  [this] {
                                      BrushFeature().PushBrush();
                                      if (!brushFeature_) return;
                                      if (const auto& previews = Brushes().PreviewCache()) previews->InvalidateAll();
                                      Brushes().RefreshSelectedBrushPreviewAsync();
                                  },
                                  [this] { return brushFeature_ ? Brushes().DialogHost() : nullptr; }});
    AdoptFeature(*brushDynamicsFeature_);
    ToolsHooks tools;
    tools.ShowStrokeSize = [this](float size) { BrushFeature().ShowStrokeSize(size); };
    tools.ShowBrushOpacity = [this](float opacity) { BrushFeature().ShowBrushOpacity(opacity); };
    tools.StrokeSize = [this] { return BrushFeature().StrokeSize(); };
    tools.SetStrokeSize = [this](float size) { BrushFeature().SetStrokeSize(size); };
    tools.BrushOpacity = [this] { return BrushFeature().BrushOpacity(); };
    tools.SetBrushOpacity = [this](float opacity) { BrushFeature().SetBrushOpacity(opacity); };
    tools.PushBrush = [this] { BrushFeature().PushBrush(); };
    tools.CaptureBrush = [this] { return BrushFeature().CaptureBrushPayload(); };
    tools.RestoreBrush = [this](const BrushPayload& payload) { BrushFeature().RestoreBrushPayload(payload); };
    tools.Colors = [this] { return std::pair{ColorsFeature().BrushColor(), ColorsFeature().SecondaryColor()}; };
    tools.SetForegroundRgba = [this](const std::array<uint8_t, 4>& rgba) {
        ColorsFeature().SetBrushColor(BrushColorFromRgba(rgba));
    };
    tools.SetBackgroundRgba = [this](const std::array<uint8_t, 4>& rgba) {
        ColorsFeature().SetSecondaryColor(BrushColorFromRgba(rgba));
    };
    tools.CustomShapeCount = [this] { return CustomShapesFeature().CustomShapes().Templates().size(); };
    tools.ShapeStrokeSizeChanged = [this](double size) { OnShapeStyleChanged(size); };
    toolsFeature_ = std::make_unique<ToolsViewModel>(*this, std::move(tools));
    AdoptFeature(*toolsFeature_);
    // The AI retouch tools follow the readiness of the chosen fill provider.
    const auto syncAiReadiness = [this] {
        toolsFeature_->SetIsAiProviderReady(aiSettingsFeature_->IsAiProviderReady());
    };
    syncAiReadiness();
    featureNotices_.emplace_back(aiSettingsFeature_->PropertyChanged, [syncAiReadiness](std::string_view name) {
        if (name == "IsAiProviderReady") syncAiReadiness();
    });
    pluginsFeature_ =
        std::make_unique<PluginsViewModel>(*this, PluginsHooks{[this] { ToolsFeature().RefreshPluginTools(); }});
    AdoptFeature(*pluginsFeature_);
    ToolSettingsHooks toolSettings;
    toolSettings.CustomShape = [this](int32_t index) -> std::optional<vector::CustomShapeTemplate> {
        const auto& templates = CustomShapesFeature().CustomShapes().Templates();
        if (index < 0 || static_cast<size_t>(index) >= templates.size()) return std::nullopt;
        return templates[static_cast<size_t>(index)];
    };
    toolSettings.ShapeStyleChanged = [this] { ShapeToolStyleChanged(); };
    toolSettings.ShowToolSettingsPanel = [this] {
        DockViewModel& dock = DockFeature();
        if (dock.ToolSettingsZone() == "Hidden") dock.SetPanelZone("ToolSettings", "Left2Top");
        dock.SetLeft2TopActivePanel("ToolSettings");
    };
    toolSettingsFeature_ = std::make_unique<ToolSettingsViewModel>(*this, *toolsFeature_, std::move(toolSettings));
    // The families the active document's text renderer can set text in.
    toolSettingsFeature_->TextFontFamilies = [this] {
        const std::shared_ptr<EngineService> engine = ActiveEngine();
        return engine ? engine->TextFonts() : std::vector<std::string>();
    };
    AdoptFeature(*toolSettingsFeature_);
    filesFeature_ = std::make_unique<FilesViewModel>(
        *this, FilesHooks{
                   .IsFileOperationBusy = [this] { return IsFileOperationBusy(); },
                   .SetFileOperationBusy = [this](bool busy) { SetIsFileOperationBusy(busy); },
                   .AutoSaveMinutes = [this] { return AutoSaveMinutes(); },
                   .CanSaveNativeDocument = [this] { return CanSaveNativeDocument(); },
                   .ExportSelectionScalePercent = [this] { return ExportSelectionScalePercent(); },
                   .ExportSelectionDpi = [this] { return ExportSelectionDpi(); },
                   .ExportProfile = [this] { return ResolveSvgExportProfile(); },
                   .RefuseGeometryChange =
                       [this](const EngineService* service, std::string_view action) {
                           return SvgEditFeature().TryRefuseGeometryChangeDuringSvgSession(service, action);
                       },
                   .CommitSvgSession =
                       [this](DocumentViewModel* tab) {
                           // A text being typed is kept (one entry) before the file is written.
                           TextEditFeature().AcceptTextEdit();
                           return SvgEditFeature().CommitSvgSessionBeforeSave(tab);
                       },
                   .DiscardSvgEdit = [](DocumentViewModel& tab) { SvgEditViewModel::DiscardPendingSvgEdit(tab); },
                   .PublishOpenedSvg =
                       [this](const EngineService& service, const std::string& path) {
                           SvgEditFeature().PublishOpenedSvgHonesty(service, path);
                       },
                   .ImportBrushSet = [this](const std::string& path) { Brushes().ImportBrushSetAsync(path); },
                   .SavedTitleChanged = [this] { OnSavedTitleChanged(); },
                   .RememberRecentFile = [this](const std::string& path) { RecentFilesFeature().Remember(path); },
                   .InstallFileHost = [this](IFileCommandHost* host) { SetFileCommandHost(host); },
               });
    AdoptFeature(*filesFeature_);
    clipboardFeature_ = std::make_unique<ClipboardViewModel>(
        *this, ClipboardHooks{
                   .SelectedShape = [this] { return ShapeInspectorFeature().SelectedVectorShape(); },
                   .SelectedShapeIndex = [this] { return ShapeInspectorFeature().SelectedVectorShapeIndex(); },
                   .ClearShapeSelection = [this] { ShapeInspectorFeature().VectorShapeSelectionChanged(-1); },
                   .SelectLastShape =
                       [this](const EngineService& engine) { ShapeInspectorFeature().SelectLastVectorShape(engine); },
                   .RefreshLayers = [this] { LayersFeature().RefreshLayers(); },
                   .SelectTransformTool = [this] { ToolsFeature().SetCurrentTool(ToolKind::Transform); },
                   .ExportProfile = [this] { return ResolveSvgExportProfile(); },
               });
    AdoptFeature(*clipboardFeature_);
    SvgEditHooks svgEdit;
    svgEdit.TabFor = [this](const EngineService* service) { return FindDocumentForEngine(service); };
    svgEdit.InspectedShapeIndex = [this] {
        return ShapeInspectorFeature().SelectedVectorShape() ? ShapeInspectorFeature().SelectedVectorShapeIndex() : -1;
    };
    svgEdit.ShapeSelected = [this](int32_t shapeIndex) {
        ShapeInspectorFeature().VectorShapeSelectionChanged(shapeIndex);
    };
    svgEdit.SelectTool = [this](ToolKind tool) { ToolsFeature().SetCurrentTool(tool); };
    svgEdit.RefreshLayers = [this] { LayersFeature().RefreshLayers(); };
    svgEdit.HistoryChanged = [this] { HistoryFeature().NotifyHistoryStateChanged(); };
    svgEdit.ClipboardShapes = [] { return ClipboardViewModel::ClipboardVectorShapes(); };
    svgEdit.Clipboard = []() -> ClipboardBuffer& { return ClipboardViewModel::Clipboard(); };
    svgEdit.IsTextInputFocused = [this] { return ToolsFeature().IsTextInputFocused; };
    svgEdit.DockFactory = [this] { return dockFeature_ ? DockFeature().DockFactory() : nullptr; };
    svgEdit.CanvasView = [this] {
        const ViewViewModel& view = ViewFeature();
        return SvgCanvasViewSettings{view.CanvasBackdrop(), view.GridSpacing(), view.GridEnabled()};
    };
    svgEdit.SetCanvasView = [this](const SvgCanvasViewSettings& settings) {
        ViewViewModel& view = ViewFeature();
        view.SetCanvasBackdrop(settings.Backdrop);
        view.SetGridSpacing(settings.GridSpacing);
        view.SetGridEnabled(settings.GridVisible);
    };
    svgEdit.InspectorReload = [this] {
        if (svgInspectorFeature_) SvgInspectorFeature().ReloadSvgInspector();
    };
    svgEditFeature_ = std::make_unique<SvgEditViewModel>(*this, std::move(svgEdit));
    AdoptFeature(*svgEditFeature_);
    AdoptFeature(svgEditFeature_->PathCommands());
    CreateSvgPanelFeatures();
    SvgInspectorHooks inspector;
    inspector.ActiveSession = [this] { return SvgEditFeature().ActiveSvgSession(); };
    inspector.TranslateSelection = [this](float dx, float dy) { return SvgEditFeature().TranslateSelection(dx, dy); };
    inspector.ScaleSelection = [this](std::optional<float> width, std::optional<float> height) {
        return SvgEditFeature().ScaleSelection(width, height);
    };
    inspector.SessionEdited = [this] { SvgEditFeature().NotifySessionEdited(); };
    svgInspectorFeature_ = std::make_unique<SvgInspectorViewModel>(*this, std::move(inspector));
    AdoptFeature(*svgInspectorFeature_);
    ShapeInspectorHooks shapes;
    shapes.ToolStyle = [this] {
        const ToolSettingsViewModel& settings = ToolSettingsFeature();
        return ShapeToolStyle{ToolsFeature().ShapeStrokeSize(), settings.ShapeFill(), settings.ShapeFillColor(),
                              settings.ShapeHardness()};
    };
    shapes.ShowStrokeSize = [this](double size) { ToolsFeature().SetShapeStrokeSize(size); };
    shapes.ShowFill = [this](bool fill, uint32_t color, double hardness) {
        ToolSettingsViewModel& settings = ToolSettingsFeature();
        settings.SetShapeFill(fill);
        settings.SetShapeFillColor(color);
        settings.SetShapeHardness(hardness);
    };
    shapes.RefuseDuringSvgSession = [this](const EngineService* engine, std::string_view action) {
        return SvgEditFeature().TryRefuseGeometryChangeDuringSvgSession(engine, action);
    };
    shapes.RefreshLayers = [this] { LayersFeature().RefreshLayers(); };
    shapes.KeepCustomShape = [this](const vector::CustomShapeTemplate& shape) {
        if (!CustomShapesFeature().AddCustomShapeTemplates(std::span(&shape, 1))) return false;
        ToolsFeature().SetSelectedCustomShapeIndex(
            static_cast<int32_t>(CustomShapesFeature().CustomShapes().Templates().size()) - 1);
        return true;
    };
    shapes.PaletteColors = [this] { return std::pair{ColorsFeature().BrushColor(), ColorsFeature().SecondaryColor()}; };
    shapes.SetPaletteColors = [this](uint32_t foreground, uint32_t background) {
        ColorsFeature().SetBrushColor(foreground);
        ColorsFeature().SetSecondaryColor(background);
    };
    shapeInspectorFeature_ = std::make_unique<ShapeInspectorViewModel>(*this, std::move(shapes));
    AdoptFeature(*shapeInspectorFeature_);
    // The palette paints the shape being edited.
    featureNotices_.emplace_back(colorsFeature_->PropertyChanged, [this](std::string_view name) {
        if (name == "BrushColor" || name == "SecondaryColor") ShapeInspectorFeature().SyncShapeColorsFromMainPalette();
    });
    dockFeature_ = std::make_unique<DockViewModel>(
        *this, DockHooks{.IsUiDensityCompact = [this] { return ViewFeature().IsUiDensityCompact(); }});
    AdoptFeature(*dockFeature_);
    pathsFeature_ = std::make_unique<PathsViewModel>(*this);
    AdoptFeature(*pathsFeature_);
    slicesFeature_ = std::make_unique<SlicesViewModel>(*this);
    AdoptFeature(*slicesFeature_);
    histogramFeature_ = std::make_unique<HistogramViewModel>(
        *this, HistogramHooks{[this] { return UiDispatcher; },
                              [this] {
                                  const ZamoDockFactory* factory = DockFeature().DockFactory();
                                  if (!factory) return false;
                                  const ZoneMap zones = factory->BuildPanelZoneMap();
                                  const auto* zone = zones.Find("Histogram");
                                  return zone && *zone && **zone == "Hidden";
                              }});
    AdoptFeature(*histogramFeature_);
    editFeature_ = std::make_unique<EditCommandsViewModel>(
        *this, EditCommandsHooks{
                   .Tools = [this]() -> ToolsViewModel& { return ToolsFeature(); },
                   .ToolSettings = [this]() -> ToolSettingsViewModel& { return ToolSettingsFeature(); },
                   .ForegroundColor = [this] { return ColorsFeature().BrushColor(); },
                   .HistoryChanged = [this] { HistoryFeature().NotifyHistoryStateChanged(); },
                   .RefreshLayers = [this] { LayersFeature().RefreshLayers(); },
               });
    AdoptFeature(*editFeature_);
    layerStyleFeature_ = std::make_unique<LayerStyleViewModel>(
        *this, LayerStyleHooks{
                   .SelectedLayerId =
                       [this] {
                           const LayerItemViewModel* layer = LayersFeature().SelectedLayer();
                           return layer ? layer->Id() : uint64_t{0};
                       },
                   .FloatLayerStyle = [this] { DockFeature().FloatLayerStyle(); },
                   .CloseFloatingLayerStyle = [this] { DockFeature().CloseLayerStyleFloatingWindow(); },
                   .RefreshLayers = [this] { LayersFeature().RefreshLayers(); },
                   .HistoryChanged = [this] { HistoryFeature().NotifyHistoryStateChanged(); },
               });
    AdoptFeature(*layerStyleFeature_);
    // The draft follows the selected layer and the active document.
    featureNotices_.emplace_back(PropertyChanged, [this](std::string_view name) {
        if (name == "SelectedLayerIndex" || name == "ActiveEngine") LayerStyleFeature().LoadLayerStyleDraft();
        if (name == "CanUndo") LayerStyleFeature().OnHistoryChanged();
    });
    ApplicationDialogsHooks dialogs;
    dialogs.PanelWidth = [this] {
        const ZamoDockFactory* factory = DockFeature().DockFactory();
        return factory ? factory->PanelWidth() : PreferencesViewModel::DefaultPanelWidth;
    };
    dialogs.SetPanelWidth = [this](double width) {
        ZamoDockFactory* factory = DockFeature().DockFactory();
        return factory ? factory->SetPanelWidth(width) : PreferencesViewModel::DefaultPanelWidth;
    };
    dialogs.ResetLayout = [this] {
        if (!LayoutSettingsStorage::ResetToDefaults()) return false;
        ZamoDockFactory* factory = DockFeature().DockFactory();
        return !factory || factory->ReloadPanelWidth();
    };
    dialogs.ApplyPreferenceRecord = [this](const AppPreferencesData& record) { ApplyPreferenceRecord(record); };
    dialogs.ApplyTheme = [this](const ThemePreset& preset) { ViewFeature().SetTheme(preset.Key); };
    // Through the AI feature's own setters, which save the settings: the
    // feature writes the whole file, so a change it did not hear would be
    // written back over by its next save.
    dialogs.ApplyAiSettings = [this](const SettingsData& record) {
        AiSettingsViewModel& ai = AiSettings();
        ai.SetOpenAiBaseUrl(record.OpenAiBaseUrl.value_or(""));
        ai.SetOllamaUrl(record.OllamaUrl.value_or(""));
        ai.SetOllamaVisionModel(record.OllamaModel.value_or(""));
        ai.SetComfyUrl(record.ComfyUrl.value_or(""));
        ai.SetOpenAiApiKey(record.OpenAiApiKey.value_or(""));
        ai.SetGeminiApiKey(record.GeminiApiKey.value_or(""));
    };
    dialogs.TestAiConnection = [this] { return AiSettings().TestAiProviderConnectionReport(); };
    dialogs.CanvasZoom = [this] { return std::pair{ViewFeature().CanvasZoom(), ViewFeature().CanvasZoomMode()}; };
    dialogs.IsWaylandSession = [] { return WindowPlacementService::IsWaylandSession(SystemEnvironment()); };
    dialogs.Shortcuts.Entries = [this] { return GetShortcutEntries(); };
    dialogs.Shortcuts.EffectiveShortcut = [this](std::string_view key) { return GetEffectiveShortcut(key); };
    dialogs.Shortcuts.IsCustomized = [this](std::string_view key) { return IsShortcutCustomized(key); };
    dialogs.Shortcuts.SetCustomShortcut = [this](std::string_view key, std::string_view gesture) {
        return SetCustomShortcut(key, gesture);
    };
    dialogs.Shortcuts.ResetCustomShortcut = [this](std::string_view key) { return ResetCustomShortcut(key); };
    dialogs.Shortcuts.ResetAllCustomShortcuts = [this] { ResetAllCustomShortcuts(); };
    applicationDialogsFeature_ = std::make_unique<ApplicationDialogsViewModel>(*this, std::move(dialogs));
    AdoptFeature(*applicationDialogsFeature_);
}

void MainViewModel::ShapeToolStyleChanged() {
    if (shapeInspectorFeature_) shapeInspectorFeature_->ToolStyleChanged();
}

Task<bool> MainViewModel::OpenDocument(std::string path) { return FilesFeature().OpenDocumentAsync(std::move(path)); }

void MainViewModel::AdoptFeature(FeatureViewModel& feature) {
    featureNotices_.emplace_back(feature.PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
    featureNotices_.emplace_back(feature.PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    feature.Register(bindings_);
}

void MainViewModel::OnStatusMessageChanged(const std::string& value) {
    std::string translated = i18n_.Translate(value);
    if (translated == value) return;
    // Stored past the setter, so there is no second changing notification
    // and no second hook call; listeners hear "StatusMessage" twice.
    StatusMessage_ = std::move(translated);
    OnPropertyChanged("StatusMessage");
}

void MainViewModel::ReportCommandFailure(const std::exception_ptr& error) {
    SetStatusMessage(DescribeException(error));
}

void MainViewModel::ToggleStrokePreviewHelp() { SetIsStrokePreviewHelpOpen(!IsStrokePreviewHelpOpen()); }

void MainViewModel::DismissServerError() { SetLastServerErrorMessage(std::nullopt); }

}  // namespace zamo

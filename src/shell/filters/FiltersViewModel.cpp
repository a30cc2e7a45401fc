#include <algorithm>
#include <exception>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "engine/EngineLayerList.h"
#include "engine/FilterParameterParser.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"
#include "filter/PluginRegistry.h"
#include "io/inspection/CompositeInspection.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/color/IPalette.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/filters/AdjustmentLayerDialogs.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/BorderFilterDialogViewModel.h"
#include "shell/filters/ColorLookupDialogModel.h"
#include "shell/filters/ColorRangeDialogViewModel.h"
#include "shell/filters/CurvesDialogModel.h"
#include "shell/filters/DistortFilterDialogViewModel.h"
#include "shell/filters/FilterLivePreview.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterRowCommands.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/filters/HdrToningDialogViewModel.h"
#include "shell/i18n/AdjustmentTitles.h"
#include "shell/i18n/FilterNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/IAiBusy.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/scripting/ScriptChatModels.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {

namespace {

constexpr size_t RecentFilterCapacity = 3;

// A dialog's filter takes only an unlocked raster layer (oil paint and
// unsharp mask, for one, change alpha at edges); the preview still shows on
// a transparency lock.
bool TakesPaintFilter(const EngineService& service) {
    const Layer* layer = service.Document().ActiveLayerRef();
    return layer && layer->Type == LayerType::Raster && std::holds_alternative<RasterData>(layer->Data) &&
           !service.IsLayerPaintLocked(layer->Id) && !service.IsLayerTransparencyLocked(layer->Id);
}

// The applied text of the key ("Applied: " or "Applied filter: " and the
// name) or, for an application that recorded no step, that it changed no
// pixels.
std::string AppliedText(bool changed, const std::string& name, const char* appliedKey = "Code.Status.Applied0") {
    return I18n::T(changed ? appliedKey : "Code.Status.0ChangedNoPixels", name);
}

std::string AppliedFilterText(bool changed, const std::string& name) {
    return AppliedText(changed, name, "Code.Status.AppliedFilter0");
}

// A border is drawn in colours on the pixels: with the active layer's mask
// being edited it would land on the pixels the user is not working on.
bool EditsActiveMask(const EngineService& service) {
    const Layer* layer = service.Document().ActiveLayerRef();
    return layer && service.EditingMask() == layer->Id;
}

}  // namespace

#define ZAMO_COMMAND_OWNER FiltersViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_FILTERS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

FiltersViewModel::FiltersViewModel(EditorContext& context)
    : FeatureViewModel(context), scriptAssistant_(ScriptChatModels()) {
    context.Offer<IFilterTarget>(*this);
    languageChanged_ = ScopedSubscription(context.Translations().LanguageChanged, [this] {
        if (!recentFilterIds_.empty()) RefreshRecentFilters();
    });
}

std::pair<uint32_t, uint32_t> FiltersViewModel::PaletteColors() const {
    const IPalette* palette = Context().Find<IPalette>();
    return palette ? std::pair{palette->BrushColor(), palette->SecondaryColor()} : std::pair{0xFF000000u, 0xFFFFFFFFu};
}

FiltersViewModel::~FiltersViewModel() = default;

void FiltersViewModel::Register(BindingRegistry& registry) {
    registry_ = &registry;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddView<std::vector<RecentFilterItem>>(
        "RecentFilters", "std::vector<RecentFilterItem>", [this]() -> const auto& { return RecentFilters(); });
    registry.AddComputed("HasRecentFilters", [this] { return BindingValue(HasRecentFilters()); });
}

std::string FiltersViewModel::FilterLabelFor(std::string_view filterId) {
    for (const FilterOps::CatalogueEntry& entry : FilterOps::FilterIds())
        if (EqualsIgnoreCase(entry.Id, filterId)) return entry.Name;
    return std::string(filterId);
}

std::string FiltersViewModel::FilterDisplayName(std::string_view filterId) const {
    return zamo::FilterDisplayName(Context().Translations(), filterId);
}

bool FiltersViewModel::IsBorderFilterId(std::string_view filterId) {
    const FilterRow* row = FilterRows::Find(filterId);
    return row && row->Dialog == FilterDialog::Border;
}

bool FiltersViewModel::HasParameterFilterDialog(std::string_view filterId) {
    const FilterRow* row = FilterRows::Find(filterId);
    return row && row->Dialog != FilterDialog::None;
}

Task<> FiltersViewModel::OpenScriptPanelAsync() {
    IApplicationDialogHost* const dialogs = DialogHostFor("ZAMO-Script");
    if (!dialogs) co_return;
    auto model = std::make_shared<ScriptPanelViewModel>(Context().ActiveDocument(), Context().Ui(), scriptAssistant_);
    if (lastScript_) model->SetScript(*lastScript_);
    // A script paints with colours and brushes of its own; the user's painting
    // after it takes the brush and colours the window shows again.
    model->Ran = [this] {
        if (IBrushSettings* brush = Context().Find<IBrushSettings>()) brush->PushBrush();
    };
    const std::shared_ptr<const bool> alive = Context().Alive();
    co_await dialogs->ShowScriptPanel(model);
    model->Close();
    if (*alive) lastScript_ = model->Script();
}

Task<> FiltersViewModel::ApplyFilterAsync(std::string filterId) {
    if (IsNullOrWhiteSpace(filterId)) co_return;
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    // The filter and the refresh both go to this document, also when another
    // one becomes active meanwhile.
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::optional<JsonValue> parameters;
    if (service && HasParameterFilterDialog(filterId)) {
        // The pick counts as recent once its dialog opens. Until a filter's
        // own dialog is built, its parameter rows make one.
        RecordRecentFilter(filterId);
        const FilterRow& row = *FilterRows::Find(filterId);
        IApplicationDialogHost* const dialogs = DialogHostFor(std::string(row.Name));
        if (!dialogs) co_return;
        const auto dialog = std::make_shared<FilterParametersDialogViewModel>(row);
        dialog->SetPreviewEnabled(FilterDialogPreview());
        // A layer whose pixels or transparency are locked is refused in the
        // dialog, which stays open, with the filter named as its menu names it.
        const std::string refusal = I18n::T("Ui.FilterLockedTarget0", FilterDisplayName(filterId));
        dialog->SetApplyCheck(
            [service, refusal]() -> std::string { return TakesPaintFilter(*service) ? std::string() : refusal; });
        // The canvas follows the dialog's values until it closes; the layer
        // then gets its own bytes back, and an applied filter runs on them
        // below with one history entry.
        FilterLivePreview preview(
            service, Context().Ui(), FilterLivePreview::SliderDebounce, filterId,
            [dialog] { return dialog->Parameters(); }, [dialog] { return dialog->IsPreviewEnabled(); });
        {
            const ScopedSubscription values(dialog->ValueChanged, [&preview](size_t) { preview.SchedulePreview(); });
            const ScopedSubscription toggled(dialog->PreviewEnabledChanged, [&preview] { preview.RenderNow(); });
            preview.Render();
            if (preview.IsBlockedByPaintLock()) dialog->SetApplyError(refusal);
            co_await dialogs->ShowFilterParameters(dialog);
        }
        // The layer gets its own bytes back before anything else, also when
        // the window went while the dialog was open: the document must
        // never keep preview pixels.
        preview.Stop();
        preview.Restore();
        if (!*alive || !dialog->WasApplied()) co_return;
        parameters = dialog->Parameters();
    }
    co_await RunFilterAsync(service, std::move(filterId), std::move(parameters));
}

Task<> FiltersViewModel::RunFilterAsync(std::shared_ptr<EngineService> service, std::string filterId,
                                        std::optional<JsonValue> parameters, bool recent) {
    const std::shared_ptr<const bool> alive = Context().Alive();
    I18nService& i18n = Context().Translations();
    IUiDispatcher* const ui = Context().Ui();
    if (!service || !ui) co_return;
    // The filter keeps to the selection: beside the layer it would change
    // nothing.
    if (service->SelectionMissesActiveLayer()) {
        SetStatusMessage(i18n.GetString("Code.EditStatus.SelectionOutsideLayer"));
        co_return;
    }
    const std::vector<std::string> label{FilterDisplayName(filterId)};
    IAiBusy& busy = Context().Get<IAiBusy>();
    // A plugin's filter can hang: the busy state then offers to stop it.
    const std::stop_token cancel =
        busy.BeginAiBusy(i18n.GetString("Code.Status.Applying0", label), PluginRegistry::CanCancelFilter(filterId));
    std::optional<std::string> failure;
    bool cancelled = false;
    // The worker filters a copy of the layer; the document itself is read
    // and changed only here, on the engine's thread.
    std::shared_ptr<FilterJob> job;
    const std::shared_ptr<const JsonValue> values =
        parameters ? std::make_shared<const JsonValue>(std::move(*parameters)) : nullptr;
    try {
        job = std::make_shared<FilterJob>(service->PrepareFilter(filterId, values));
        job->Cancel = cancel;
        // Named, not a temporary of the await: the worker holds its own copies.
        auto work = [job] { EngineService::RunFilter(*job); };
        co_await RunInBackground(*ui, std::move(work));
    } catch (const OperationCanceledError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!*alive) co_return;
    if (!failure && !cancelled) {
        try {
            if (!service->CommitFilter(*job)) failure = i18n.GetString("Code.Status.TheLayerChangedWhileTheFilterRan");
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (cancelled) {
        SetStatusMessage(i18n.GetString("Code.Status.0Cancelled", label));
    } else if (failure) {
        SetStatusMessage(i18n.GetString("Code.Status.FilterFailed0", std::vector<std::string>{*failure}));
    } else {
        // A filter that leaves every pixel as it was records no step: the
        // status says so rather than that it was applied. It still counts
        // as the filter last chosen, with its values.
        SetStatusMessage(AppliedFilterText(job->Changed, label.front()));
        if (recent) RecordRecentFilter(filterId);
        RememberLastFilter({filterId, values, recent, nullptr});
    }
    busy.EndAiBusy();
}

void FiltersViewModel::RememberLastFilter(AppliedFilter applied) {
    lastFilter_ = std::move(applied);
    RepeatLastFilterCommand().NotifyCanExecuteChanged();
}

Task<> FiltersViewModel::RepeatLastFilterAsync() {
    if (!lastFilter_) co_return;
    const AppliedFilter last = *lastFilter_;
    // A border drawn on a layer of its own leaves a locked layer alone.
    if (!CheckCanEditActiveRasterLayer(last.Border && last.Border->NewLayerName)) co_return;
    if (last.Border) {
        if (EditsActiveMask(*Context().ActiveDocument())) {
            SetStatusMessage("A border cannot be drawn on a layer mask");
            co_return;
        }
        RepeatBorder(*Context().ActiveDocument(), *last.Border);
        co_return;
    }
    std::optional<JsonValue> parameters;
    if (last.Parameters) parameters = *last.Parameters;
    co_await RunFilterAsync(Context().ActiveDocument(), last.Id, std::move(parameters), last.Recent);
}

void FiltersViewModel::RepeatBorder(EngineService& service, const BorderRun& run) {
    const I18nService& i18n = Context().Translations();
    bool changed = false;
    try {
        run.RunAside(service, static_cast<int32_t>(service.CanvasWidth()),
                     static_cast<int32_t>(service.CanvasHeight()));
        changed = run.Keep(service);
    } catch (const std::exception& error) {
        service.RevertBorderPreview();
        SetStatusMessage(i18n.GetString("Code.Status.FilterFailed0", std::vector<std::string>{error.what()}));
        return;
    }
    // An inside border drawn again over itself changes nothing and says so.
    const std::vector<std::string> label{FilterDisplayName(run.FilterId)};
    SetStatusMessage(i18n.GetString(changed ? "Code.Status.AppliedFilter0" : "Code.Status.0ChangedNoPixels", label));
}

Task<> FiltersViewModel::OpenAdjustmentsDialogAsync(std::string schemaKey) {
    // The curves adjustment has points, not sliders: its own dialog.
    if (schemaKey == AdjustmentSchemas::Curves().FilterId()) {
        co_await OpenCurvesDialogAsync();
        co_return;
    }
    // On an adjustment layer of the same kind the dialog edits the layer's
    // own settings.
    if (const std::shared_ptr<EngineService> service = Context().ActiveDocument()) {
        const Layer* active = service->Document().ActiveLayerRef();
        if (active && active->Adjustment &&
            AdjustmentLayerDialogs::KindOfFilterId(schemaKey) == active->Adjustment->Kind) {
            co_await EditLayerAdjustmentAsync(service, active->Id);
            co_return;
        }
    }
    const std::optional<AdjustmentSchema> schema =
        IsNullOrWhiteSpace(schemaKey) ? std::nullopt : AdjustmentSchemas::Find(schemaKey);
    if (!schema) {
        SetStatusMessage(I18n::T("Code.Status.UnknownAdjustment0", schemaKey));
        co_return;
    }
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    IApplicationDialogHost* const dialogs = DialogHostFor(schema->Title);
    if (!dialogs) co_return;
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    // The step the history stood at: values that change no pixel record none.
    const int32_t before = service->HistoryStateNode();
    std::shared_ptr<const JsonValue> applied;
    bool changed = false;
    const bool confirmed = co_await RunAdjustmentDialog(
        *dialogs, *schema, service,
        [&](const std::vector<double>& values) {
            changed = service->HistoryStateNode() != before;
            if (const std::optional<JsonValue> parameters =
                    FilterParameterParser::ParseOrNull(AdjustmentSchemas::ToJson(*schema, values)))
                applied = std::make_shared<const JsonValue>(*parameters);
        },
        Context().Ui());
    if (!*alive || !confirmed) co_return;
    RememberLastFilter({schema->FilterId, applied, true, nullptr});
    SetStatusMessage(AppliedText(changed, AdjustmentTitles::Resolve(schema->FilterId, schema->Title)));
}

Task<> FiltersViewModel::NewAdjustmentLayerAsync(std::string filterId) {
    const std::optional<AdjustmentKind> kind = AdjustmentLayerDialogs::KindOfFilterId(filterId);
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    if (!kind || !service) co_return;
    // Numbered after the layers of the kind there are, as Photoshop names them.
    int32_t count = 1;
    for (const auto& layer : service->Document().Layers)
        if (layer->Adjustment && layer->Adjustment->Kind == *kind) ++count;
    const std::string name = NewDocumentNames::NumberedAdjustmentLayer(*kind, count);
    Adjustment settings = EngineLayerList::NeutralAdjustment(*kind);
    // A gradient map runs from the foreground colour in the shadows to the
    // background colour in the highlights.
    if (*kind == AdjustmentKind::GradientMap) {
        const auto [from, to] = PaletteColors();
        const auto ramp = [from = from, to = to](uint32_t shift) {
            const uint32_t dark = (from >> shift) & 0xFFu, light = (to >> shift) & 0xFFu;
            std::vector<uint8_t> table(256);
            for (uint32_t v = 0; v < 256; ++v)
                table[v] = static_cast<uint8_t>((dark * (255 - v) + light * v + 127) / 255);
            return table;
        };
        settings.LutR = ramp(16);
        settings.LutG = ramp(8);
        settings.LutB = ramp(0);
    }
    const uint64_t id = service->AddAdjustmentLayer(name, std::move(settings));
    SetStatusMessage("Adjustment layer added");
    if (id == 0) co_return;
    if (*kind == AdjustmentKind::Curves) {
        co_await OpenCurvesDialogAsync();
        co_return;
    }
    co_await EditLayerAdjustmentAsync(service, id);
}

Task<> FiltersViewModel::EditAdjustmentLayerAsync() {
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    const Layer* active = service ? service->Document().ActiveLayerRef() : nullptr;
    if (!active || !active->Adjustment) {
        SetStatusMessage("The active layer is not an adjustment layer");
        co_return;
    }
    if (active->Adjustment->Kind == AdjustmentKind::Curves) {
        co_await OpenCurvesDialogAsync();
        co_return;
    }
    co_await EditLayerAdjustmentAsync(service, active->Id);
}

Task<> FiltersViewModel::EditLayerAdjustmentAsync(std::shared_ptr<EngineService> service, uint64_t layerId) {
    const Layer* layer = service->Document().GetLayerById(layerId);
    if (!layer || !layer->Adjustment) co_return;
    // A locked layer says so before the dialog, as a locked layer does for a filter.
    if (layer->Locked) {
        SetStatusMessage("Cannot apply filter: Active layer is locked.");
        ShowAlert("Code.Dialog.LayerLocked", "Code.Dialog.FilterLayerLocked");
        co_return;
    }
    const std::optional<std::string> title = AdjustmentLayerDialogs::DialogTitle(layer->Adjustment->Kind);
    if (!title) co_return;
    IApplicationDialogHost* const dialogs = DialogHostFor(*title);
    if (!dialogs) co_return;
    const std::shared_ptr<const bool> alive = Context().Alive();
    const AdjustmentKind kind = layer->Adjustment->Kind;
    const bool changed = co_await AdjustmentLayerDialogs::EditAsync(*dialogs, service, layerId);
    if (!*alive || !changed) co_return;
    SetStatusMessage(
        I18n::T("Code.Status.Applied0", AdjustmentTitles::Resolve(AdjustmentLayerDialogs::FilterIdOf(kind), *title)));
}

Task<> FiltersViewModel::OpenCurvesDialogAsync() {
    // On a curves adjustment layer the dialog edits the layer's own curve.
    const std::shared_ptr<EngineService> target = Context().ActiveDocument();
    const Layer* active = target ? target->Document().ActiveLayerRef() : nullptr;
    const uint64_t adjustmentId = active && IsCurvesAdjustmentLayer(*active) ? active->Id : 0;
    if (adjustmentId == 0 && !CheckCanEditActiveRasterLayer(false)) co_return;
    // A locked curves layer says so before the dialog, as a locked layer does.
    if (adjustmentId != 0 && active->Locked) {
        SetStatusMessage("Cannot apply filter: Active layer is locked.");
        ShowAlert("Code.Dialog.LayerLocked", "Code.Dialog.FilterLayerLocked");
        co_return;
    }
    IApplicationDialogHost* const dialogs = DialogHostFor("Curves");
    if (!dialogs) co_return;
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    const std::shared_ptr<const bool> alive = Context().Alive();
    // The histogram of the composite as it is now; the dialog does not
    // follow later changes.
    std::shared_ptr<const RgbaStatistics> histogram;
    if (const std::vector<uint8_t> composite = service->CompositePixels(); !composite.empty())
        histogram = std::make_shared<const RgbaStatistics>(
            CompositeInspection::InspectRgba(composite, static_cast<int32_t>(service->CanvasWidth()),
                                             static_cast<int32_t>(service->CanvasHeight()), true));
    const CurvesSchema& curves = AdjustmentSchemas::Curves();
    auto model = std::make_shared<CurvesDialogModel>(
        adjustmentId != 0 ? CurvesSchema(curves.FilterId(), curves.Title(), CurvesAdjustmentPoints(*active)) : curves,
        std::move(histogram));
    const std::vector<CurvePoint> opened = model->CollectPoints();
    // A curves layer shows each change of the points on the canvas as it is
    // made, and its own curve again once the dialog closes: OK then records
    // the new one as one entry.
    const std::optional<Adjustment> own = adjustmentId != 0 ? active->Adjustment : std::nullopt;
    bool previewed = false;
    std::optional<std::vector<CurvePoint>> points;
    {
        const ScopedSubscription answer(model->Confirmed,
                                        [&points](const std::vector<CurvePoint>& chosen) { points = chosen; });
        const ScopedSubscription follow(model->ValueChanged, [&](CurvesDialogModel::Slider) {
            if (!own) return;
            Adjustment shown = *own;
            shown.LutR = shown.LutG = shown.LutB = CurvesAdjustmentTable(model->CollectPoints());
            previewed = service->PreviewAdjustment(adjustmentId, shown) || previewed;
        });
        co_await dialogs->ShowCurves(model);
    }
    if (!*alive) co_return;
    if (previewed) service->PreviewAdjustment(adjustmentId, *own);
    if (!points) co_return;
    if (adjustmentId != 0) {
        // Points as they opened were shown from the layer's own tables,
        // which they need not redraw exactly: the layer stays as it is.
        if (*points == opened) co_return;
        if (!CommitCurvesAdjustment(*service, adjustmentId, *points)) {
            SetStatusMessage("The curves adjustment layer is locked or gone");
            co_return;
        }
        SetStatusMessage(I18n::T("Code.Status.Applied0", FilterDisplayName(curves.FilterId())));
        co_return;
    }
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    const std::string filterId = curves.FilterId();
    const int32_t before = service->HistoryStateNode();
    std::shared_ptr<const JsonValue> applied;
    try {
        const std::optional<JsonValue> parameters = FilterParameterParser::ParseOrNull(CurvesSchema::ToJson(*points));
        service->ApplyFilter(filterId, parameters ? &*parameters : nullptr);
        if (parameters) applied = std::make_shared<const JsonValue>(*parameters);
    } catch (const std::exception& error) {
        SetStatusMessage(
            Context().Translations().GetString("Code.Status.FilterFailed0", std::vector<std::string>{error.what()}));
        co_return;
    }
    RememberLastFilter({filterId, applied, true, nullptr});
    SetStatusMessage(AppliedText(service->HistoryStateNode() != before, FilterDisplayName(filterId)));
}

void FiltersViewModel::FrequencySeparation() {
    if (!CheckCanEditActiveRasterLayer(false)) return;
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    const Layer* source = service->Document().ActiveLayerRef();
    if (!source || source->Width == 0 || source->Height == 0) {
        SetStatusMessage("Frequency Separation needs an active raster layer");
        return;
    }
    const uint64_t sourceId = source->Id;
    const std::string radius = FormatDisplay(FrequencySeparationRadius);
    try {
        const std::optional<JsonValue> parameters = FilterParameterParser::ParseOrNull("{\"radius\":" + radius + "}");
        service->SeparateFrequencies(sourceId, parameters ? &*parameters : nullptr);
    } catch (const std::exception& error) {
        SetStatusMessage(error.what());
        // The steps before the failure stay: the views show them.
        service->NotifyDocumentChanged();
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.FrequencySeparationCreated0Px", radius));
}

void FiltersViewModel::OpenBorderFilterDialog(const std::string& filterId) {
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    if (!service) return;
    if (EditsActiveMask(*service)) {
        SetStatusMessage("A border cannot be drawn on a layer mask");
        return;
    }
    const Layer* layer = service->Document().ActiveLayerRef();
    if (layer && layer->Locked) SetStatusMessage("Active layer is locked; border will be created on a new layer.");
    IApplicationDialogHost* const dialogs = DialogHostFor("Border filter");
    if (!dialogs) return;
    const auto [primary, secondary] = PaletteColors();
    auto model = std::make_shared<BorderFilterDialogViewModel>(service, filterId, primary, secondary);
    // The type the dialog opened with, so that the recent entry opens it again.
    RecordRecentFilter(std::string(model->SelectedType().Id));
    [](FiltersViewModel& self, IApplicationDialogHost& host, std::shared_ptr<BorderFilterDialogViewModel> dialog,
       std::shared_ptr<EngineService> service) -> Task<> {
        const std::shared_ptr<const bool> alive = self.Context().Alive();
        const int32_t before = service->HistoryStateNode();
        co_await host.ShowBorderFilter(dialog);
        dialog->CloseForHost();
        if (!*alive || !dialog->IsApplied()) co_return;
        auto run = std::make_shared<const BorderRun>(dialog->CurrentRun());
        self.RememberLastFilter({run->FilterId, std::make_shared<const JsonValue>(run->Parameters), true, run});
        self.SetStatusMessage(
            AppliedFilterText(service->HistoryStateNode() != before, self.FilterDisplayName(run->FilterId)));
    }(*this, *dialogs, std::move(model), service);
}

void FiltersViewModel::OpenDistortFilterDialog(const std::string& filterId) {
    if (!CheckCanEditActiveRasterLayer(false)) return;
    IApplicationDialogHost* const dialogs = DialogHostFor("Distort filter");
    if (!dialogs) return;
    auto model = std::make_shared<DistortFilterDialogViewModel>(Context().ActiveDocument(), filterId, std::nullopt,
                                                                Context().Ui());
    RecordRecentFilter(model->FilterId());
    [](FiltersViewModel& self, IApplicationDialogHost& host, std::shared_ptr<DistortFilterDialogViewModel> dialog,
       std::shared_ptr<EngineService> service) -> Task<> {
        const std::shared_ptr<const bool> alive = self.Context().Alive();
        const int32_t before = service->HistoryStateNode();
        co_await host.ShowDistortFilter(dialog);
        dialog->CloseForHost();
        if (!*alive || !dialog->IsApplied()) co_return;
        self.RememberLastFilter(
            {dialog->FilterId(), std::make_shared<const JsonValue>(dialog->BuildParams()), true, nullptr});
        self.SetStatusMessage(
            AppliedFilterText(service->HistoryStateNode() != before, self.FilterDisplayName(dialog->FilterId())));
    }(*this, *dialogs, std::move(model), Context().ActiveDocument());
}

void FiltersViewModel::OpenColorRange() {
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        return;
    }
    IApplicationDialogHost* const dialogs = DialogHostFor("Color Range");
    if (!dialogs) return;
    const uint32_t colour = PaletteColors().first;
    auto model = std::make_shared<ColorRangeDialogViewModel>(
        service, static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour));
    [](FiltersViewModel& self, IApplicationDialogHost& host,
       std::shared_ptr<ColorRangeDialogViewModel> dialog) -> Task<> {
        const std::shared_ptr<const bool> alive = self.Context().Alive();
        co_await host.ShowColorRange(dialog);
        dialog->CloseForHost();
        // The status line says what the dialog did, not what came before it.
        if (*alive && dialog->IsApplied()) self.SetStatusMessage("Selection made from the color range");
    }(*this, *dialogs, std::move(model));
}

Task<> FiltersViewModel::OpenColorLookupDialogAsync() {
    IApplicationDialogHost* const dialogs = DialogHostFor("Color Lookup");
    if (!dialogs || !CheckCanEditActiveRasterLayer(false)) co_return;
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    const std::shared_ptr<const bool> alive = Context().Alive();
    auto model = std::make_shared<ColorLookupDialogModel>(Context().Ui());
    std::optional<JsonValue> parameters;
    model->Confirmed = [&parameters](const Lut3D& table, bool tetrahedral) {
        parameters =
            ParseJson(ColorLookupOps::BuildParametersJson(table, tetrahedral ? "tetrahedral" : "trilinear", 1.0));
    };
    co_await dialogs->ShowColorLookup(model);
    // A read still running when the dialog went is dropped.
    model->Close();
    model->Confirmed = nullptr;
    if (!*alive || !parameters) co_return;
    // Not a recent filter: its table comes from a file, not from the menu;
    // Repeat Last Filter runs the same table again.
    co_await RunFilterAsync(service, "color_lookup", std::move(parameters), false);
}

Task<> FiltersViewModel::OpenHdrToningDialogAsync() {
    IApplicationDialogHost* const dialogs = DialogHostFor("HDR Toning");
    if (!dialogs) co_return;
    const std::shared_ptr<const bool> alive = Context().Alive();
    auto model = std::make_shared<HdrToningDialogViewModel>();
    if (hdrSettings_) model->LoadFromData(hdrSettings_.get());
    co_await dialogs->ShowHdrToning(model);
    if (!*alive || !model->Result()) co_return;
    hdrSettings_ = std::make_shared<const psd::PsdHdrToning::Data>(*model->Result());
    const std::string& preset = hdrSettings_->Record.PresetName;
    // Nothing in the document changes: the status says what happened.
    SetStatusMessage(
        Context().Translations().GetString("Code.Status.HDRToningSettingsKept0TheImageIsNotChanged",
                                           std::vector<std::string>{preset.empty() ? std::string("Default") : preset}));
}

bool FiltersViewModel::CheckCanEditActiveRasterLayer(bool allowLockedIfNewLayer) {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        return false;
    }
    // A transform shown and not applied stands on the layer's pixels, and
    // Enter would put the transformed pixels it began with back over the
    // filter's result: it is applied first, and the filter takes what it shows.
    if (ToolSettingsViewModel* tools = Context().Find<ToolSettingsViewModel>();
        tools && tools->IsTransformSessionActive())
        tools->ConfirmTransform();
    const Layer* layer = service->Document().ActiveLayerRef();
    if (!layer) {
        SetStatusMessage("No active layer");
        return false;
    }
    if (allowLockedIfNewLayer) return true;
    // The whole-layer lock only: the single lock flags are the tools' business.
    if (layer->Locked) {
        SetStatusMessage("Cannot apply filter: Active layer is locked.");
        ShowAlert("Code.Dialog.LayerLocked", "Code.Dialog.FilterLayerLocked");
        return false;
    }
    // An adjustment layer's pixels are not shown: a filter would change
    // nothing the image shows and still say it had been applied.
    if (layer->Type != LayerType::Raster || layer->Adjustment) {
        SetStatusMessage("Cannot apply filter: Active layer is not an editable raster layer.");
        ShowAlert("Code.Dialog.InvalidLayerType", "Code.Dialog.FilterNeedsRasterLayer");
        return false;
    }
    return true;
}

void FiltersViewModel::ShowAlert(const std::string& titleKey, const std::string& messageKey) {
    IFileCommandHost* const host = Context().FileHost();
    if (!host || !host->HasDialogHost()) return;
    const I18nService& i18n = Context().Translations();
    host->ShowMessage(i18n.GetString(titleKey), i18n.GetString(messageKey));
}

void FiltersViewModel::RecordRecentFilter(const std::string& filterId) {
    if (IsNullOrWhiteSpace(filterId)) return;
    if (auto it = std::find(recentFilterIds_.begin(), recentFilterIds_.end(), filterId); it != recentFilterIds_.end())
        recentFilterIds_.erase(it);
    recentFilterIds_.insert(recentFilterIds_.begin(), filterId);
    if (recentFilterIds_.size() > RecentFilterCapacity) recentFilterIds_.pop_back();
    RefreshRecentFilters();
}

void FiltersViewModel::ApplyRecentFilter() {
    if (recentFilters_.empty()) return;
    const RecentFilterItem item = recentFilters_.front();
    const CommandParameter parameter(item.CommandParameter);
    if (item.Command && item.Command->CanExecute(parameter)) item.Command->Execute(parameter);
}

void FiltersViewModel::ResetFilterPanel() {
    recentFilterIds_.clear();
    RefreshRecentFilters();
    SetFilterDialogPreview(true);
}

void FiltersViewModel::RefreshRecentFilters() {
    recentFilters_.clear();
    for (const std::string& id : recentFilterIds_) {
        // Each goes back to the command that its menu item runs.
        const std::string name(FilterCommandName(id));
        // Named as the menus name the filter, in the user's language.
        recentFilters_.push_back(
            {id, FilterDisplayName(id), registry_ ? registry_->FindCommand(name) : nullptr, name, id});
    }
    OnPropertyChanged("RecentFilters");
    OnPropertyChanged("HasRecentFilters");
}

}  // namespace zamo

/*
 * Carries out the image and layer commands on the active document: turns, crops, layer switches,
 * colour modes, trims and the dialogs that gather choices for them. A command fetches the engine
 * from the context, stops when there is none, lets the engine do the work, then reports with a
 * status message and, where bound texts depend on the result, property notifications. Dialog
 * commands are coroutines: shared pointers keep the engine and the dialog's model across the wait,
 * and the context's Alive flag is tested before this object is used again.
 */
#include "shell/image/ImageViewModel.h"

#include <exception>

#include "document/DocumentTransforms.h"
#include "engine/SelectionOps.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/AdjustmentSchemas.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/IFilterTarget.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/ApplyImageDialogViewModel.h"
#include "shell/image/ChannelOperationsViewModel.h"
#include "shell/image/TrimBounds.h"
#include "shell/image/VariablesDialogViewModel.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/panels/LayerItemViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/ISvgEditing.h"

namespace zamo {

namespace {

// The locale key of a colour label's name.
std::string ColorLabelKey(LayerColorLabel label) {
    switch (label) {
        case LayerColorLabel::Red: return "Ui.ColorLabels.Red";
        case LayerColorLabel::Orange: return "Ui.ColorLabels.Orange";
        case LayerColorLabel::Yellow: return "Ui.ColorLabels.Yellow";
        case LayerColorLabel::Green: return "Ui.ColorLabels.Green";
        case LayerColorLabel::Blue: return "Ui.ColorLabels.Blue";
        case LayerColorLabel::Violet: return "Ui.ColorLabels.Violet";
        case LayerColorLabel::Gray: return "Ui.ColorLabels.Gray";
        // No key for None: the empty text tells SetLayerColorLabel that the label was cleared.
        case LayerColorLabel::None: break;
    }
    return {};
}

// The name goes into the status message as it stands, without a lookup in the language tables. A
// value outside the enum gives its number.
std::string ResultTargetName(CalculationResultTarget target) {
    switch (target) {
        case CalculationResultTarget::Selection: return "Selection";
        case CalculationResultTarget::ActiveLayer: return "ActiveLayer";
        case CalculationResultTarget::NewChannel: return "NewChannel";
    }
    return std::to_string(static_cast<int32_t>(target));
}

// Joined by a multiplication sign without spaces: 800 and 600 give "800×600".
std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + "\u00D7" + std::to_string(height);
}

}  // namespace

#define ZAMO_COMMAND_OWNER ImageViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_IMAGE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ImageViewModel::ImageViewModel(EditorContext& context) : FeatureViewModel(context) {}

// Get gives a reference that the callers use untested, so a layer selection has to be in the
// context before a layer command runs. Find, used below for optional parts, gives a pointer to
// test.
ILayerSelection& ImageViewModel::Layers() const { return Context().Get<ILayerSelection>(); }

void ImageViewModel::ToggleSelectedLayerVisible() { Layers().ToggleSelectedLayerVisible(); }

ImageViewModel::~ImageViewModel() = default;

void ImageViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

// An open SVG edit writes its shape back as it was placed when it opened: a
// turn, flip or crop under it would be undone by its end and leave a history
// step that no longer matches the document.
bool ImageViewModel::RefusedDuringSvgSession(const EngineService& engine, std::string_view action) {
    ISvgEditing* svg = Context().Find<ISvgEditing>();
    // Without an SVG editor in the context the answer is false and the change goes ahead.
    return svg && svg->TryRefuseGeometryChangeDuringSvgSession(&engine, action);
}

// The shared body of the turns and flips, which differ only in the engine method they point to and
// in their status text. Without a document it ends silently.
void ImageViewModel::TransformWholeDocument(void (EngineService::*transform)(), std::string_view status) {
    const auto engine = Context().ActiveDocument();
    // The null test has to stand first, since the second test dereferences the engine.
    if (!engine || RefusedDuringSvgSession(*engine, "rotate or flip the image")) return;
    ((*engine).*transform)();
    SetStatusMessage(std::string(status));
}

void ImageViewModel::RotateClockwise() { TransformWholeDocument(&EngineService::RotateDocument90Cw, "Rotated 90° CW"); }

void ImageViewModel::RotateCounterClockwise() {
    TransformWholeDocument(&EngineService::RotateDocument90Ccw, "Rotated 90° CCW");
}

void ImageViewModel::Rotate180() { TransformWholeDocument(&EngineService::RotateDocument180, "Rotated 180°"); }

void ImageViewModel::FlipHorizontal() {
    TransformWholeDocument(&EngineService::FlipDocumentHorizontal, "Flipped horizontal");
}

void ImageViewModel::FlipVertical() {
    TransformWholeDocument(&EngineService::FlipDocumentVertical, "Flipped vertical");
}

void ImageViewModel::CropToSelection() {
    const auto engine = Context().ActiveDocument();
    if (!engine || RefusedDuringSvgSession(*engine, "crop the image")) return;
    const std::vector<uint8_t>* mask = engine->GetSelectionMask();
    // Both are 32-bit, so the pixel count below is widened before it is multiplied: 70000 by 70000
    // is 4.9 billion, more than 32 bits hold.
    const uint32_t width = engine->CanvasWidth(), height = engine->CanvasHeight();
    std::optional<MaskBounds> bounds;
    // A mask of another size belongs to no canvas we know: nothing to crop to.
    if (mask && mask->size() == static_cast<size_t>(width) * height)
        bounds = SelectionOps::GetMaskBoundingBox(*mask, width, height);
    // No mask, a mask of the wrong size and a mask without a bounding box all end here, before the
    // bounds are read.
    if (!bounds) {
        SetStatusMessage("No selection to crop");
        return;
    }
    // The bounds include their last column and row, hence the + 1: MinX 10 and MaxX 19 make a
    // width of 10. Without it the crop would lose the right and bottom edge of the selection.
    if (!engine->ApplyCrop(static_cast<float>(bounds->MinX), static_cast<float>(bounds->MinY),
                           static_cast<float>(bounds->MaxX - bounds->MinX + 1),
                           static_cast<float>(bounds->MaxY - bounds->MinY + 1))) {
        SetStatusMessage("Nothing to crop: the area is the whole canvas");
        return;
    }
    SetStatusMessage("Cropped to selection");
}

void ImageViewModel::SelectPixelsFromSelectedLayer() {
    const auto engine = Context().ActiveDocument();
    const LayerItemViewModel* row = Layers().SelectedLayer();
    if (!engine || !row) return;
    engine->SelectPixelsFromLayer(row->Id());
    SetStatusMessage("Selection created from layer pixels");
}

void ImageViewModel::ToggleSelectedLayerLockTransparency() {
    const auto engine = Context().ActiveDocument();
    const LayerItemViewModel* row = Layers().SelectedLayer();
    if (!engine || !row) return;
    const Layer* layer = engine->Document().GetLayerById(row->Id());
    // The row carries only an id; when the document has no layer under it, nothing is toggled.
    if (!layer) return;
    // Only the transparency bit is tested, so a layer with other locks but not this one still
    // counts as unlocked here and gets locked.
    const bool locked = (layer->EffectiveLockFlags() & LayerLockFlags::Transparency) != LayerLockFlags::None;
    // The change goes through the layer selection rather than straight to the engine, as the
    // clipping mask does below.
    Layers().SetSelectedLayerLockAspect(LayerLockFlags::Transparency, !locked);
}

void ImageViewModel::ToggleSelectedLayerClippingMask() {
    const auto engine = Context().ActiveDocument();
    const LayerItemViewModel* row = Layers().SelectedLayer();
    if (!engine || !row) return;
    // The new state is the opposite of what the engine holds now, not of what the row shows.
    const bool enabled = !engine->GetLayerClippingMask(row->Id());
    engine->SetLayerClippingMask(row->Id(), enabled);
    SetStatusMessage(enabled ? "Clipping mask enabled" : "Clipping mask disabled");
}

void ImageViewModel::ToggleSelectedLayerEffects() {
    const auto engine = Context().ActiveDocument();
    const LayerItemViewModel* row = Layers().SelectedLayer();
    if (!engine || !row) return;
    // The engine flips the state itself, and the message follows the value it returns.
    const bool on = engine->ToggleLayerEffects(row->Id());
    SetStatusMessage(on ? "Layer effects enabled" : "Layer effects disabled");
}

void ImageViewModel::SetLayerColorLabel(LayerColorLabel label) {
    const auto engine = Context().ActiveDocument();
    LayerItemViewModel* row = Layers().SelectedLayer();
    if (!engine || !row) return;
    engine->SetLayerColorLabel(row->Id(), label);
    // The label is set on the row as well as in the document, so that the two agree.
    row->SetColorLabel(label);
    const std::string key = ColorLabelKey(label);
    if (key.empty()) {
        SetStatusMessage("Color label cleared");
        return;
    }
    // Two lookups: the colour's name in the current language first, then the sentence that takes
    // this name as its argument.
    const std::string name[] = {Context().Translations().GetString(key)};
    SetStatusMessage(Context().Translations().GetString("Code.Status.ColorLabel0", name));
}

// ---- Filters and modes ----

bool ImageViewModel::ApplyImageFilter(const std::string& filterId) {
    IFilterTarget& filters = Context().Get<IFilterTarget>();
    // Asked before anything is changed; a refusal ends with false, and the filter is not
    // remembered.
    if (!filters.CheckCanEditActiveRasterLayer(false)) return false;
    const auto engine = Context().ActiveDocument();
    if (!engine) return false;
    try {
        engine->ApplyFilter(filterId, nullptr);
    } catch (const std::exception& error) {
        // The engine's own error text becomes the status. Leaving here also keeps a failed filter
        // from becoming the one that is run again.
        SetStatusMessage(error.what());
        return false;
    }
    // Ctrl+F runs a one-click adjustment again as it runs any filter.
    filters.RememberAppliedFilter(filterId, nullptr);
    // The argument is the filter's id itself, not a translated title.
    SetStatusMessage(I18n::T("Code.Status.Applied0", filterId));
    return true;
}

// Takes one of four routes by id: "rgb" only declares the mode, "indexed" and "bitmap" open a
// dialog first, "grayscale" and "cmyk" convert at once, and any other id is run as an ordinary
// filter. An empty id does nothing.
void ImageViewModel::ApplyImageMode(const std::string& modeId) {
    if (modeId.empty()) return;
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
    if (modeId == "rgb") {
        // Checked first so that choosing the current mode does not call the engine.
        if (engine->Document().ColorMode == ColorMode::Rgb) {
            SetStatusMessage("Document is already RGB (straight RGBA)");
            return;
        }
        engine->SetColorMode(ColorMode::Rgb);
        RaiseImageModeChanged();
        SetStatusMessage("Declared mode is RGB (pixels remain straight RGBA)");
        return;
    }
    // Indexed and Bitmap let the user choose the palette size or the
    // threshold first; the mode is declared only when the dialog confirms.
    if (modeId == "indexed") {
        // The task is not awaited: this method returns while the dialog is still open, and the
        // mode is recorded later from the dialog's callback.
        OpenModeAdjustmentDialog("reduce_colors", ColorMode::Indexed, "IndexedColor");
        return;
    }
    if (modeId == "bitmap") {
        OpenModeAdjustmentDialog("threshold", ColorMode::Bitmap, "Bitmap");
        return;
    }
    // Grayscale and CMYK convert every layer with their filter and declare
    // the mode; a refused or failed conversion leaves both as they were.
    struct ModeRow {
        // Serves twice: compared with the requested mode and passed on as the id of the converting
        // filter.
        const char* Id;
        ColorMode Mode;
        // The last part of a "Code.ImageModes." key, so its spelling has to match the language
        // tables.
        const char* Name;
    };
    static constexpr ModeRow modes[] = {{"grayscale", ColorMode::Grayscale, "Grayscale"},
                                        {"cmyk", ColorMode::Cmyk, "Cmyk"}};
    for (const ModeRow& row : modes) {
        if (modeId != row.Id) continue;
        if (ConvertDocumentMode(*engine, row.Mode, row.Id)) ReportModeApplied(row.Name);
        // Raised after a refusal too, so that bound controls read the mode again and show the one
        // the document really has.
        RaiseImageModeChanged();
        return;
    }
    ApplyImageFilter(modeId);
}

bool ImageViewModel::ConvertDocumentMode(EngineService& engine, ColorMode mode, const std::string& filterId) {
    // The active layer answers first, as for every filter; then any other
    // layer whose lock would keep its colour.
    if (!Context().Get<IFilterTarget>().CheckCanEditActiveRasterLayer(false)) return false;
    if (const Layer* locked = engine.LockedLayerForModeConversion()) {
        I18nService& i18n = Context().Translations();
        const std::vector<std::string> name{locked->Name};
        SetStatusMessage(i18n.GetString("Code.Status.CannotConvertTheModeLayer0IsLocked", name));
        // The status line is set in either case; the message box is added only when a file host is
        // present and can show dialogs.
        if (IFileCommandHost* host = Context().FileHost(); host && host->HasDialogHost())
            host->ShowMessage(i18n.GetString("Code.Dialog.LayerLocked"),
                              i18n.GetString("Code.Dialog.LayerLockedModeConversion0", name));
        return false;
    }
    try {
        engine.ConvertColorMode(mode, filterId);
    } catch (const std::exception& error) {
        // A failure is reported here and returned as false, so the caller does not announce the
        // mode as applied.
        SetStatusMessage(error.what());
        return false;
    }
    return true;
}

// The texts are taken by value because the caller goes on while the dialog is open: references to
// its temporary strings would dangle after the first wait.
Task<> ImageViewModel::OpenModeAdjustmentDialog(std::string schemaKey, ColorMode mode, std::string name) {
    if (!Context().Get<IFilterTarget>().CheckCanEditActiveRasterLayer(false)) co_return;
    const std::optional<AdjustmentSchema> schema = AdjustmentSchemas::Find(schemaKey);
    if (!schema) {
        SetStatusMessage(I18n::T("Code.Status.UnknownAdjustment0", schemaKey));
        co_return;
    }
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No open document");
        co_return;
    }
    IApplicationDialogHost* const dialogs = DialogHostFor(schema->Title);
    if (!dialogs) co_return;
    const std::shared_ptr<const bool> alive = Context().Alive();
    // Remembered before the dialog opens, so that the callback can tell whether confirming added a
    // history step.
    const int32_t before = engine->HistoryStateNode();
    // The callback captures locals by reference. That holds because the coroutine's frame, where
    // they live, stays until this wait is over.
    const bool confirmed = co_await RunAdjustmentDialog(*dialogs, *schema, engine, [&](const std::vector<double>&) {
        // Tested before anything else, since RecordColorMode below uses this object.
        if (!*alive) return;
        // A palette or threshold that changed no pixel recorded no step: the
        // mode takes one of its own rather than joining the edit before.
        if (engine->HistoryStateNode() == before) engine->DeclareColorModeStep(mode, schema->FilterId);
        RecordColorMode(mode, name);
    });
    // Cancelling leaves the mode alone, but the views are told to read it again. The confirmed
    // path has already raised this through RecordColorMode.
    if (*alive && !confirmed) RaiseImageModeChanged();
}

void ImageViewModel::RecordColorMode(ColorMode mode, const std::string& name) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // Set before the notification, so that a listener reading the mode at once gets the new one.
    engine->SetColorMode(mode);
    RaiseImageModeChanged();
    ReportModeApplied(name);
}

void ImageViewModel::ReportModeApplied(const std::string& name) {
    // The name completes the key: "Cmyk" gives "Code.ImageModes.Cmyk", whose text is then the
    // argument of the message.
    const std::string label[] = {Context().Translations().GetString("Code.ImageModes." + name)};
    SetStatusMessage(Context().Translations().GetString("Code.Status.Applied0", label));
}

// These names are raised by hand, so a new property that depends on the mode has to join the list,
// or its binding keeps the old value.
void ImageViewModel::RaiseImageModeChanged() {
    for (const char* name : {"ActiveImageModeText", "ActiveImageBitDepthText", "ActiveImageModeChipText",
                             "IsImageModeRgb", "IsImageModeGrayscale", "IsImageModeIndexed", "IsImageModeBitmap",
                             "IsImageModeCmyk", "ActiveImageModeBadgeText", "Title"})
        OnPropertyChanged(name);
}

// ---- Documents ----

void ImageViewModel::DuplicateDocument() {
    const auto engine = Context().ActiveDocument();
    IUiDispatcher* const ui = Context().Ui();
    if (!engine || !ui) {
        SetStatusMessage("No open document");
        return;
    }
    try {
        auto copy = engine->Duplicate();
        // A copy of a decrypted image is kept from the disk as its original is.
        if (auto* files = Context().Find<FilesViewModel>())
            files->EncryptedImages().InheritDecryptedContent(*engine, copy);
        // The composite is refreshed before the copy is handed to the editor, so its picture is
        // ready when the document is adopted.
        copy->RefreshComposite();
        Context().AdoptDocument(copy, std::make_shared<DocumentViewModel>(copy, std::nullopt));
        OnPropertyChanged("CanvasDimensionsText");
        SetStatusMessage("Document duplicated");
    } catch (const std::exception& error) {
        // A failure before the copy is adopted leaves the editor with the documents it had.
        SetStatusMessage(error.what());
    }
}

// Also called after operations that keep the canvas size; the views then just read the same
// dimensions again.
void ImageViewModel::AnnounceImageOperation() {
    OnPropertyChanged("CanvasDimensionsText");
    OnPropertyChanged("Title");
}

// ---- Trim ----

std::optional<PixelRect> ImageViewModel::ComputeTrimBounds(EngineService& service, const TrimOptions& options) {
    // Two rules for what to keep: by default the content as judged with AlphaThreshold, otherwise
    // what differs from the top-left pixel's colour, where the threshold plays no part. No value
    // means that there is nothing to keep.
    if (!options.UseTopLeftPixelColour)
        return DocumentTransforms::ContentBounds(service.Document(), options.AlphaThreshold);
    // The document's own composite, without the canvas backdrop or a pending preview.
    return TopLeftColourBounds(service.CompositePixels(), service.CanvasWidth(), service.CanvasHeight());
}

namespace {

// The two sentences for a trim that finds nothing to keep.
std::string NothingToKeepText(const TrimOptions& options) {
    return options.UseTopLeftPixelColour ? "Nothing to trim \u2014 the whole canvas matches the top-left pixel"
                                         : "No content to trim";
}

// Origin and size both have to match: the bounds then are the canvas, and a crop to them would
// change nothing.
bool CoversCanvas(const PixelRect& bounds, const EngineService& service) {
    return bounds.X0 == 0 && bounds.Y0 == 0 && bounds.Width() == service.CanvasWidth() &&
           bounds.Height() == service.CanvasHeight();
}

}  // namespace

// Finds its bounds with the same function as Trim, so the preview names the area a trim of the
// unchanged document would keep. It only describes, as in "Would trim to 640×480 at (12, 8)".
std::string ImageViewModel::DescribeTrimPreview(EngineService& service, const TrimOptions& options) {
    const std::optional<PixelRect> bounds = ComputeTrimBounds(service, options);
    if (!bounds) return NothingToKeepText(options);
    if (CoversCanvas(*bounds, service)) return "Already tight \u2014 nothing to trim";
    return "Would trim to " + SizeText(bounds->Width(), bounds->Height()) + " at (" + std::to_string(bounds->X0) +
           ", " + std::to_string(bounds->Y0) + ")";
}

void ImageViewModel::Trim(EngineService& service, const TrimOptions& options) {
    // Computed afresh rather than taken from the preview, so the crop fits the document and
    // options as they are on confirming.
    const std::optional<PixelRect> bounds = ComputeTrimBounds(service, options);
    if (!bounds) {
        SetStatusMessage(NothingToKeepText(options));
        return;
    }
    if (CoversCanvas(*bounds, service)) {
        SetStatusMessage("Nothing to trim");
        return;
    }
    // No + 1 here, unlike in CropToSelection: Width and Height already are the full size.
    service.ApplyCrop(static_cast<float>(bounds->X0), static_cast<float>(bounds->Y0),
                      static_cast<float>(bounds->Width()), static_cast<float>(bounds->Height()));
    AnnounceImageOperation();
    SetStatusMessage(I18n::T("Code.Status.TrimmedTo0", SizeText(bounds->Width(), bounds->Height())));
}

void ImageViewModel::OpenTrimDialog() {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
    // An SVG edit is asked about before the dialog opens, because Trim itself does not ask. The
    // host is tested here too, since ShowTrimDialog uses it without a test.
    if (RefusedDuringSvgSession(*engine, "crop the image") || !DialogHostFor("Trim")) return;
    // The task owns itself until the dialog closes.
    ShowTrimDialog(engine, std::make_shared<TrimDialogViewModel>());
}

// Both pointers are taken by value, so the task keeps the document and the model for as long as
// the dialog is open.
Task<> ImageViewModel::ShowTrimDialog(std::shared_ptr<EngineService> service,
                                      std::shared_ptr<TrimDialogViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    {
        // The handler sits in the model's own event and holds the model, a cycle that would keep
        // it from being freed. Ending the subscription with the block breaks it.
        const ScopedSubscription preview(model->PreviewRequested, [service, model](const TrimOptions& options) {
            model->SetPreviewText(DescribeTrimPreview(*service, options));
        });
        const ScopedSubscription confirmed(model->Confirmed, [this, service, alive](const TrimOptions& options) {
            // The handler uses this object, so it does nothing once Alive is false. The preview
            // above needs no such test, as it captures only the service and the model.
            if (*alive) Trim(*service, options);
        });
        try {
            co_await dialogs->ShowTrim(model);
        } catch (...) {
            // Kept instead of reported on the spot, so that both subscriptions have ended before
            // the failure is shown.
            failure = std::current_exception();
        }
    }
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure && *alive) ReportCommandFailure(failure);
}

// ---- Apply Image and Calculations ----

std::optional<std::vector<CalculationLayerItem>> ImageViewModel::RasterLayersFor(const EngineService& service,
                                                                                 std::string_view what) {
    // Ids and names are copied in the document's order, so the dialog holds no pointers to layers
    // that could go away while it is open.
    std::vector<CalculationLayerItem> items;
    for (const auto& layer : service.Document().Layers)
        if (layer->Type == LayerType::Raster) items.push_back({layer->Id, layer->Name});
    // An empty list is never returned: the caller gets no value instead, and the dialogs can count
    // on a first layer to start from.
    if (items.empty()) {
        SetStatusMessage(I18n::T("Code.Status.NoRasterLayersAvailableFor0", std::string(what)));
        return std::nullopt;
    }
    return items;
}

Task<> ImageViewModel::OpenApplyImageDialog() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    IApplicationDialogHost* const dialogs = DialogHostFor("Apply Image");
    if (!dialogs) co_return;
    auto layers = RasterLayersFor(*service, "Apply Image");
    if (!layers) co_return;
    // Taken before the wait, because afterwards this object, and Context() with it, may be gone.
    const auto alive = Context().Alive();
    const bool hasSelection = service->GetSelectionMask() != nullptr;
    auto model =
        std::make_shared<ApplyImageDialogViewModel>(std::move(*layers), service->ActiveLayerId(), hasSelection);
    co_await dialogs->ShowApplyImage(model);
    // The order matters: Alive is tested first, and a cancelled dialog then ends without a
    // message.
    if (!*alive || !model->Confirmed) co_return;
    bool changed = false;
    try {
        // The selection is used only if there was one when the dialog opened, whatever the model's
        // flag says.
        changed = service->ApplyImage(model->SourceLayerId(), model->Channel(), model->SelectedBlendMode(),
                                      model->Opacity(), model->Invert(), model->UseSelection() && hasSelection);
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.ApplyImageFailed0", std::string(error.what())));
        co_return;
    }
    // Raised even when nothing changed; only the message tells the two outcomes apart.
    AnnounceImageOperation();
    SetStatusMessage(changed ? "Apply Image completed" : "Apply Image produced no changes");
}

Task<> ImageViewModel::OpenCalculationsDialog() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    IApplicationDialogHost* const dialogs = DialogHostFor("Calculations");
    if (!dialogs) co_return;
    auto layers = RasterLayersFor(*service, "Calculations");
    if (!layers) co_return;
    const auto alive = Context().Alive();
    auto model = std::make_shared<ChannelOperationsViewModel>(std::move(*layers), service->ActiveLayerId());
    co_await dialogs->ShowCalculations(model);
    if (!*alive || !model->Confirmed) co_return;
    // A short name for the model, which the shared pointer above keeps alive to the end of the
    // task.
    const ChannelOperationsViewModel& m = *model;
    bool changed = false;
    try {
        // Mind the order: the second invert flag comes after opacity and scale, not beside its
        // channel as the first one does. Swapped arguments of such types could convert silently.
        changed = service->CalculateChannels(m.Source1LayerId(), m.Source1Channel(), m.Source1Invert(),
                                             m.Source2LayerId(), m.Source2Channel(), m.Opacity(), m.Scale(),
                                             m.Source2Invert(), m.SelectedBlendMode(), m.Offset(), m.ResultTarget());
    } catch (const std::exception& error) {
        // A failed calculation ends here, so no change is announced.
        SetStatusMessage(I18n::T("Code.Status.CalculationsFailed0", std::string(error.what())));
        co_return;
    }
    AnnounceImageOperation();
    SetStatusMessage(changed ? I18n::T("Code.Status.CalculationsAppliedTo0", ResultTargetName(m.ResultTarget()))
                             : "Calculations produced no changes");
}

// ---- Variables ----

Task<> ImageViewModel::OpenVariablesDialog() {
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    IApplicationDialogHost* const dialogs = DialogHostFor("Variables");
    if (!dialogs) co_return;
    const auto alive = Context().Alive();
    auto model = std::make_shared<VariablesDialogViewModel>(service->Document().Variables);
    // Stays without a value unless the dialog confirms, which is how a cancel is told apart from
    // confirming an empty set of variables.
    std::optional<DocumentVariables> confirmed;
    {
        // The handler writes to a local by reference, so the subscription is limited to this block
        // and ends before the answer is read and moved away.
        const ScopedSubscription answer(model->Confirmed,
                                        [&confirmed](const DocumentVariables& variables) { confirmed = variables; });
        co_await dialogs->ShowVariables(model);
    }
    if (!*alive || !confirmed) co_return;
    // Counted before the variables are moved into the engine, as the size cannot be relied on
    // afterwards.
    const size_t count = confirmed->size();
    // OK without an edit leaves the document as it was: no entry, no change mark.
    if (service->SetVariables(std::move(*confirmed))) {
        OnPropertyChanged("Title");
    }
    SetStatusMessage(I18n::T("Code.Status.VariablesUpdated0Defined", std::to_string(count)));
}

}  // namespace zamo

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/Files.h"
#include "core/Unicode.h"
#include "document/DocumentTransforms.h"
#include "io/DocumentFormats.h"
#include "io/FileFormats.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/documents/DropPaths.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/documents/SaveBackupService.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/OptionalText.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/SaveSettingsStorage.h"
#include "shell/svg/SvgEditViewModel.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

constexpr int RecoveryIntervalSeconds = 15;

// The extension without its dots, in lower case ("" for none).
std::string BareExtension(std::string_view path) {
    std::string ext = fs::path(path).extension().string();
    ext.erase(0, ext.find_first_not_of('.'));
    return ToLowerInvariant(ext);
}

// The reader and writer of an extension come from io's format rows.
bool IsLayeredExtension(std::string_view ext) { return FileFormats::ForExtension(ext).Layered; }

bool IsSvgExtension(std::string_view ext) { return FileFormats::ForExtension(ext).Codec == FileCodec::Svg; }

std::string FileName(std::string_view path) { return fs::path(path).filename().string(); }

bool HasPattern(const FileTypeFilter& type, std::string_view pattern) {
    return std::any_of(type.Patterns.begin(), type.Patterns.end(),
                       [&](const std::string& p) { return EqualsIgnoreCase(p, pattern); });
}

}  // namespace

// ---- Host capabilities ----

std::string MainViewModel::SmartSelectToolTitle() const {
    return CanUseLocalNeuralModels() ? "Smart Object Select (AI)" : "Smart Object Select (local)";
}

std::string MainViewModel::SmartSelectToolDescription() const {
    return CanUseLocalNeuralModels()
               ? "Local MobileSAM neural object segmentation and AI vision tools with interactive pink overlay."
               : "Local heuristic object selection (flood-fill on click, background statistics on a box) with the "
                 "interactive pink overlay. This host cannot run the bundled MobileSAM neural model.";
}

std::string MainViewModel::SmartSelectUsageNote() const {
    // Written in English and looked up like every other text, so each
    // language gets its own wording.
    return i18n_.Translate(CanUseLocalNeuralModels()
                               ? "\u2022 Click or box: selects the object automatically with the MobileSAM neural "
                                 "network (highlighted in pink)."
                               : "\u2022 Click or box: selects the object with a local heuristic method (highlighted "
                                 "in pink). This host cannot run the MobileSAM neural network.");
}

std::string MainViewModel::AiSelectionToolTip() const {
    return CanUseLocalNeuralModels()
               ? "AI selection tools. Click or drag on the canvas; the bundled MobileSAM model segments the object."
               : "Local heuristic object selection. Click or drag on the canvas; this host cannot run the bundled "
                 "MobileSAM model, so selection uses fast local colour/edge analysis instead.";
}

std::string MainViewModel::VisionSelectToolTitle() const {
    return CanUseLocalNeuralModels() ? "AI Vision Select" : "Vision Select (local)";
}

// ---- Backup settings ----

Task<> MainViewModel::OpenSaveBackupSettings() {
    SaveSettings = SaveSettingsStorage::Load();
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("Save & backup settings needs a dialog host in this environment");
        co_return;
    }
    auto model = std::make_shared<SaveBackupSettingsDialogViewModel>(SaveSettings);
    const std::shared_ptr<bool> alive = alive_;
    if (!co_await fileHost_->AskSaveBackupSettings(model) || !*alive) co_return;
    model->ApplyTo(SaveSettings);
    try {
        SaveSettingsStorage::Save(SaveSettings);
    } catch (const std::exception& error) {
        SetStatusMessage("Could not persist settings: " + std::string(error.what()));
        co_return;
    }
    SetStatusMessage("Save & backup settings updated");
}

// ---- Pickers' file types ----

std::vector<FileTypeFilter> MainViewModel::OpenFileTypes() {
    return {
        {"Images and documents", {"*.zamo", "*.durv", "*.psd",  "*.psb", "*.kra", "*.svg", "*.svgz",     "*.png",
                                  "*.jpg",  "*.jpeg", "*.webp", "*.bmp", "*.gif", "*.tif", "*.tiff",     "*.tga",
                                  "*.pnm",  "*.pbm",  "*.pgm",  "*.ppm", "*.qoi", "*.ico", "*.zamo-enc", "*.durv-enc"}},
        {"All files", {"*"}}};
}

std::vector<FileTypeFilter> MainViewModel::SaveAsFileTypes(std::string_view currentExtension, bool includeNative) {
    std::vector<FileTypeFilter> types = {
        {"Zamo (native, keeps layers)", {"*.zamo", "*.durv"}},
        {"Photoshop PSD", {"*.psd"}},
        {"Krita KRA", {"*.kra"}},
        {"PNG", {"*.png"}},
        {"JPEG", {"*.jpg", "*.jpeg"}},
        {"WebP", {"*.webp"}},
        {"BMP", {"*.bmp"}},
        {"GIF", {"*.gif"}},
        {"TIFF", {"*.tif", "*.tiff"}},
        {"TGA", {"*.tga"}},
        {"PNM (PBM/PGM/PPM)", {"*.pnm", "*.pbm", "*.pgm", "*.ppm"}},
        {"QOI", {"*.qoi"}},
        {"ICO", {"*.ico"}},
        {"SVG (vector)", {"*.svg"}},
        {"SVGZ (compressed SVG)", {"*.svgz"}},
    };
    if (!includeNative)
        std::erase_if(types, [](const FileTypeFilter& type) {
            return std::any_of(type.Patterns.begin(), type.Patterns.end(),
                               [](const std::string& p) { return ToLowerInvariant(p).ends_with(".zamo"); });
        });
    std::string ext(currentExtension);
    ext.erase(0, ext.find_first_not_of('.'));
    if (!ext.empty()) {
        const std::string pattern = "*." + ToLowerInvariant(ext);
        const auto found = std::find_if(types.begin(), types.end(),
                                        [&](const FileTypeFilter& type) { return HasPattern(type, pattern); });
        if (found != types.end() && found != types.begin()) std::rotate(types.begin(), found, found + 1);
    }
    return types;
}

SaveSummaryContext MainViewModel::BuildSaveSummaryContext(EngineService& service) {
    const Document& doc = service.Engine().GetDocument();
    std::string mode;
    switch (doc.ColorMode) {
        case ColorMode::Rgb: mode = "RGB"; break;
        case ColorMode::Grayscale: mode = "Gray"; break;
        case ColorMode::Cmyk: mode = "CMYK"; break;
        case ColorMode::Indexed: mode = "Indexed"; break;
        case ColorMode::Bitmap: mode = "Bitmap"; break;
        case ColorMode::Multichannel: mode = "Multichannel"; break;
        case ColorMode::Duotone: mode = "Duotone"; break;
        case ColorMode::Lab: mode = "Lab"; break;
    }
    const int bits = doc.BitsPerChannel == BitsPerChannel::Sixteen     ? 16
                     : doc.BitsPerChannel == BitsPerChannel::ThirtyTwo ? 32
                                                                       : 8;
    return {service.CanvasWidth(), service.CanvasHeight(), true, mode + "/" + std::to_string(bits)};
}

// ---- New ----

Task<> MainViewModel::NewDocumentAsync() {
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        CreateNewDocumentTab(1920, 1080, true, false);
        co_return;
    }
    auto model = std::make_shared<NewDocumentDialogViewModel>();
    if (!co_await fileHost_->AskNewDocument(model)) co_return;
    CreateNewDocumentTab(model->DocumentWidth(), model->DocumentHeight(), model->TransparentBackground,
                         model->UseArtboard, model->DocumentName, model->Dpi());
}

std::shared_ptr<DocumentViewModel> MainViewModel::CreateNewDocumentTab(int32_t width, int32_t height,
                                                                       bool transparentBackground, bool useArtboard,
                                                                       std::string name, int32_t dpi) {
    if (!engines_) return nullptr;
    // A closed document's memory goes back first, before the new one takes its own.
    engines_->Reclaimer().FlushPendingReclaim();
    const auto w = static_cast<uint32_t>(
        std::clamp(width, NewDocumentDialogViewModel::MinPixels, NewDocumentDialogViewModel::MaxPixels));
    const auto h = static_cast<uint32_t>(
        std::clamp(height, NewDocumentDialogViewModel::MinPixels, NewDocumentDialogViewModel::MaxPixels));
    auto service = engines_->OpenEmpty(w, h);
    service->Apply([&](Engine& engine) {
        Document& document = engine.MutableDocument();
        // The name and resolution chosen in the dialog reach the document too.
        if (!IsBlank(name)) document.Name = std::move(name);
        document.ResolutionPpi = static_cast<float>(dpi);
        if (!transparentBackground && !document.Layers.empty()) {
            auto& pixels = document.Layers.front()->Pixels;
            std::fill(pixels.begin(), pixels.end(), uint8_t{255});
        }
        if (useArtboard) document.AddArtboard("Artboard 1", 0, 0, w, h);
        document.Modified = false;
    });
    auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
    AddOpenDocument(tab);
    OnActiveDocumentChanged();
    std::string status = "New document " + std::to_string(w) + "\u00D7" + std::to_string(h);
    if (useArtboard)
        status += " \u00B7 artboard document created with " +
                  std::to_string(service->Engine().GetDocument().Artboards.size()) +
                  " artboards (canvas rendering is not artboard-aware yet)";
    SetStatusMessage(status);
    return tab;
}

// ---- Canvas and image size ----

Task<> MainViewModel::OpenCanvasSizeDialog() { return OpenSizeDialog(SizeDialogModel::Kind::CanvasSize); }

Task<> MainViewModel::OpenImageSizeDialog() { return OpenSizeDialog(SizeDialogModel::Kind::ImageSize); }

Task<> MainViewModel::OpenSizeDialog(SizeDialogModel::Kind kind) {
    const bool canvas = kind == SizeDialogModel::Kind::CanvasSize;
    const auto service = ActiveEngine();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    if (SvgEditFeature().TryRefuseGeometryChangeDuringSvgSession(
            service.get(), canvas ? "change the canvas size" : "resize the image"))
        co_return;
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage(canvas ? "Canvas Size needs a dialog host in this environment"
                                : "Image Size needs a dialog host in this environment");
        co_return;
    }
    auto model = std::make_shared<SizeDialogModel>(kind, service->CanvasWidth(), service->CanvasHeight());
    const std::shared_ptr<bool> alive = alive_;
    if (!co_await fileHost_->AskSize(model) || !*alive) co_return;
    // The document may have been closed while the dialog was open.
    if (!IsDocumentOpen(*service)) co_return;
    const uint32_t width = model->Width(), height = model->Height();
    // Checked in 64 bits before anything is allocated: a layer of that size
    // must fit the pixel limit.
    if (width > INT32_MAX || height > INT32_MAX || !DocumentTransforms::FitsPixelLimit(width, height)) {
        SetStatusMessage("The size " + std::to_string(width) + "\u00d7" + std::to_string(height) +
                         " is too large for a document");
        co_return;
    }
    // A stroke still waiting for its history entry goes before the resize.
    const bool changed = service->TryApply([&](Engine& engine) {
        engine.CommitPendingStrokeHistory();
        Document& document = engine.MutableDocument();
        return canvas ? DocumentTransforms::ResizeCanvasAnchored(
                            document, static_cast<int32_t>(width), static_cast<int32_t>(height),
                            CanvasAnchor{model->AnchorColumn(), model->AnchorRow()}, true)
                      : DocumentTransforms::ResizeImage(document, static_cast<int32_t>(width),
                                                        static_cast<int32_t>(height), true);
    });
    if (!changed) co_return;
    OnPropertyChanged("CanvasDimensionsText");
    SetStatusMessage((canvas ? "Canvas resized to " : "Image resized to ") + std::to_string(width) + "\u00d7" +
                     std::to_string(height));
}

// ---- Open ----

Task<> MainViewModel::OpenFile() {
    if (!fileHost_ || !fileHost_->HasStorageProvider()) {
        SetStatusMessage("Open is not available in this host");
        co_return;
    }
    OpenPickerRequest request{i18n_.GetString("Code.Dialog.OpenImage"), OpenFileTypes(), false};
    const std::vector<std::string> picked = co_await fileHost_->PickOpenFiles(std::move(request));
    if (picked.empty()) co_return;
    co_await OpenDocumentAsync(picked.front());
}

Task<bool> MainViewModel::OpenDocumentAsync(std::string path) {
    // Encrypted images open through their password prompt.
    if (IsEncryptedImagePath(path)) co_return co_await DecryptAndOpenEncryptedFileAsync(std::move(path));
    if (IsFileOperationBusy()) {
        SetStatusMessage("A file operation is already in progress");
        co_return false;
    }
    if (!engines_ || !ui_) co_return false;
    const std::shared_ptr<bool> alive = alive_;
    SetIsFileOperationBusy(true);
    std::string failure;
    std::shared_ptr<EngineService> openedService;
    try {
        engines_->Reclaimer().FlushPendingReclaim();
        EngineManager* engines = engines_;
        struct Opened {
            std::shared_ptr<EngineService> Service;
            PreparedPresentation Presentation;
        };
        // Only pointers are captured: GCC 12 destroys non-trivial captures
        // of a lambda built inside a co_await expression twice.
        const std::string* file = &path;
        Opened opened = co_await RunInBackground(*ui_, [engines, file] {
            auto service = engines->LoadFileEngine(*file);
            PreparedPresentation presentation = service->PrepareFullPresentation();
            return Opened{std::move(service), std::move(presentation)};
        });
        if (!*alive) co_return false;
        if (!opened.Service->PublishPreparedPresentation(opened.Presentation))
            throw InvalidOperationError("The decoded presentation became stale before publication.");
        RegisterPreparedDocument(opened.Service, std::make_shared<DocumentViewModel>(opened.Service, path));
        RecentFilesFeature().Remember(path);
        SetStatusMessage("Opened " + FileName(path));
        openedService = opened.Service;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (!*alive) co_return false;
    SetIsFileOperationBusy(false);
    if (failure.empty()) {
        co_await ShowImportDegradationNoticeAsync(path, std::move(openedService));
        co_return true;
    }
    SetStatusMessage("Open failed: " + failure);
    if (fileHost_ && fileHost_->HasDialogHost())
        co_await fileHost_->ShowMessage("Open failed", FileName(path) + ": " + failure);
    co_return false;
}

Task<> MainViewModel::ShowImportDegradationNoticeAsync(std::string path, std::shared_ptr<EngineService> service) {
    if (!service || !service->HasImportNotes() || importDegradationNoticeSuppressed_) co_return;
    if (!fileHost_ || !fileHost_->HasDialogHost()) co_return;
    auto model = std::make_shared<ImportDegradationDialogViewModel>(ImportNotePresenter::FormatLabelForPath(path),
                                                                    service->ImportNotes());
    const std::shared_ptr<bool> alive = alive_;
    co_await fileHost_->ShowImportNotice(model);
    if (*alive && model->SuppressForFile) importDegradationNoticeSuppressed_ = true;
}

Task<> MainViewModel::OpenQueuedFiles() {
    const std::shared_ptr<bool> alive = alive_;
    drainingOpens_ = true;
    while (*alive && !queuedOpens_.empty()) {
        const std::string path = queuedOpens_.front();
        queuedOpens_.erase(queuedOpens_.begin());
        if (IsEncryptedImagePath(path) && (!fileHost_ || !fileHost_->HasDialogHost())) {
            SetStatusMessage("Cannot open encrypted file without a dialog host: " + FileName(path));
            continue;
        }
        co_await OpenDocumentAsync(path);
    }
    if (*alive) drainingOpens_ = false;
}

// ---- Save ----

Task<> MainViewModel::SaveDocument() {
    const auto service = ActiveEngine();
    if (!service) co_return;
    const auto tab = FindDocumentForEngine(service.get());
    if (tab && !IsBlank(tab->FilePath())) {
        co_await SaveDocumentWithPickerAsync(tab);
    } else {
        co_await SaveAsExecuteAsync();
    }
}

namespace {

Task<> SaveAsOrCopy(MainViewModel& self, I18nService& i18n, bool asCopy) {
    const auto service = self.ActiveEngine();
    IFileCommandHost* host = self.FileCommandHost();
    if (!service || !host || !host->HasStorageProvider()) co_return;
    const auto tab = self.FindDocumentForEngine(service.get());
    const std::optional<std::string> path = tab ? tab->FilePath() : std::nullopt;
    const std::string current = IsBlank(path) ? "png" : BareExtension(*path);
    SavePickerRequest request;
    request.Title = i18n.GetString(asCopy ? "Code.Dialog.SaveACopy" : "Code.Dialog.SaveAs");
    request.SuggestedFileName = IsBlank(path) ? "untitled.png" : FileName(*path);
    request.DefaultExtension = current;
    request.FileTypes = MainViewModel::SaveAsFileTypes(current, self.CanSaveNativeDocument());
    const std::optional<std::string> chosen = co_await host->PickSaveFile(std::move(request));
    if (!chosen) co_return;
    if (!self.SvgEditFeature().CommitSvgSessionBeforeSave(tab.get())) co_return;
    co_await self.SaveViaUnifiedFlowAsync(service, *chosen, !asCopy, asCopy);
}

}  // namespace

Task<> MainViewModel::SaveAsExecuteAsync() { return SaveAsOrCopy(*this, i18n_, false); }

Task<> MainViewModel::SaveCopyExecuteAsync() { return SaveAsOrCopy(*this, i18n_, true); }

Task<bool> MainViewModel::SaveDocumentWithPickerAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!tab || !tab->Engine() || !fileHost_ || !fileHost_->HasStorageProvider()) co_return false;
    const auto service = tab->Engine();
    service->RefreshComposite();
    if (!SvgEditFeature().CommitSvgSessionBeforeSave(tab.get())) co_return false;
    if (!IsBlank(tab->FilePath())) {
        const SaveOutcome outcome = co_await InPlaceSaveWithGuardsAsync(service, *tab->FilePath());
        co_return outcome == SaveOutcome::Saved;
    }
    SavePickerRequest request;
    request.Title = i18n_.GetString("Code.Dialog.SaveDocument");
    request.SuggestedFileName = "untitled.png";
    request.DefaultExtension = "png";
    request.FileTypes = SaveAsFileTypes("", CanSaveNativeDocument());
    const std::optional<std::string> chosen = co_await fileHost_->PickSaveFile(std::move(request));
    if (!chosen) co_return false;
    const SaveOutcome outcome = co_await SaveViaUnifiedFlowAsync(service, *chosen, true, false);
    co_return outcome == SaveOutcome::Saved;
}

namespace {

// A timer never asks questions, so it only writes a file that keeps the
// document whole; flat files and lossy conversions are left to the recovery
// drafts.
bool AutoSavesInPlace(const DocumentViewModel& tab) {
    if (!tab.Engine() || IsBlank(tab.FilePath())) return false;
    if (!IsLayeredExtension(BareExtension(*tab.FilePath()))) return false;
    try {
        return tab.Engine()->Engine().PreviewConversionLosses(*tab.FilePath()).IsLossless();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

Task<bool> MainViewModel::AutoSaveDocumentAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!tab || !AutoSavesInPlace(*tab)) co_return false;
    const std::string path = *tab->FilePath();
    EngineService& service = *tab->Engine();
    service.RefreshComposite();
    // The ring keeps the user's own earlier saves; autosave only takes the
    // first original.
    if (WriteWithGuards(service, path, nullptr, false) != SaveOutcome::Saved) co_return false;
    OnSavedTitleChanged();
    ClearDraftAfterSave(tab.get());
    co_return true;
}

Task<SaveOutcome> MainViewModel::SaveViaUnifiedFlowAsync(std::shared_ptr<EngineService> service, std::string path,
                                                         bool adoptPath, bool asCopy) {
    const std::string ext = BareExtension(path);
    if (ext.empty()) {
        SetStatusMessage("File name has no extension");
        co_return SaveOutcome::Failed;
    }
    const std::string label = ToUpperInvariant(ext);
    const bool wasModified = service->Engine().GetDocument().Modified;
    std::optional<ImageSaveOptions> options;
    if (IsLayeredExtension(ext)) {
        if (const auto refused = co_await ConfirmConversionLossesAsync(*service, path, label)) co_return *refused;
    } else {
        if (ImageSaveOptions::HasOptionsFor(ext)) {
            if (!fileHost_ || !fileHost_->HasDialogHost()) {
                SetStatusMessage("Format options need a dialog host in this environment");
                co_return SaveOutcome::Cancelled;
            }
            options = co_await fileHost_->AskFormatOptions(ext, BuildSaveSummaryContext(*service));
            if (!options) co_return SaveOutcome::Cancelled;
        }
        if (IsSvgExtension(ext)) {
            if (!co_await ConfirmSvgExportLossesInteractiveAsync(CollectSvgExportLosses(*service, path)))
                co_return SaveOutcome::Cancelled;
        } else {
            const WarningChoice choice =
                co_await ShowFlatWarningAsync(path, label, service->Engine().GetFlatSaveLosses(), asCopy);
            if (choice == WarningChoice::Cancel) co_return SaveOutcome::Cancelled;
            if (choice == WarningChoice::SwitchToDurv && !asCopy) co_return co_await RedirectToDurvAsync(service, path);
        }
    }
    if (!IsDocumentOpen(*service)) co_return SaveOutcome::Cancelled;
    const SaveOutcome outcome = WriteWithGuards(*service, path, options ? &*options : nullptr);
    if (outcome != SaveOutcome::Saved) co_return outcome;
    if (asCopy) service->ApplySilently([wasModified](Engine& e) { e.MutableDocument().Modified = wasModified; });
    FinishSaveBookkeeping(*service, path, adoptPath, label, asCopy);
    co_return SaveOutcome::Saved;
}

std::vector<std::string> MainViewModel::CollectSvgExportLosses(EngineService& service, const std::string& path) {
    std::vector<std::string> lines;
    try {
        for (const ConversionLoss& loss : service.Engine().PreviewConversionLosses(path).Losses)
            lines.push_back(loss.ToString());
    } catch (const NotSupportedError&) {
        // No loss report covers this target: nothing known is dropped.
    }
    return lines;
}

std::string MainViewModel::BuildSvgExportLossDetail(const std::vector<std::string>& lines) {
    constexpr size_t Shown = 8;
    std::string detail;
    for (size_t i = 0; i < lines.size() && i < Shown; ++i) {
        if (i > 0) detail += '\n';
        detail += lines[i];
    }
    if (lines.size() > Shown) detail += "\n\u2026 and " + std::to_string(lines.size() - Shown) + " more";
    return detail;
}

bool MainViewModel::ConfirmSvgExport(const std::string& detail) {
    SvgExportLossDetail = detail;
    if (SvgExportLossConfirmation) return SvgExportLossConfirmation(detail);
    SetStatusMessage("SVG export will drop content: " + detail);
    return true;
}

Task<bool> MainViewModel::ConfirmSvgExportLossesInteractiveAsync(std::vector<std::string> lines) {
    if (lines.empty()) co_return true;
    const std::string detail = BuildSvgExportLossDetail(lines);
    SvgExportLossDetail = detail;
    if (SvgExportLossConfirmation) co_return SvgExportLossConfirmation(detail);
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("SVG export will drop content: " + detail);
        co_return true;
    }
    const std::shared_ptr<bool> alive = alive_;
    const size_t count = lines.size();
    const bool accepted = co_await fileHost_->ConfirmSvgLosses(std::move(lines));
    if (!*alive) co_return false;
    SetStatusMessage(accepted ? "Saving SVG with " + std::to_string(count) + " known loss(es): " + detail
                              : "SVG export cancelled");
    co_return accepted;
}

Task<std::optional<SaveOutcome>> MainViewModel::ConfirmConversionLossesAsync(EngineService& service, std::string path,
                                                                             std::string label) {
    std::vector<std::string> losses;
    try {
        for (const ConversionLoss& loss : service.Engine().PreviewConversionLosses(path).Losses)
            losses.push_back(loss.ToString());
    } catch (const std::exception& error) {
        SetStatusMessage("Save failed: " + std::string(error.what()));
        co_return SaveOutcome::Failed;
    }
    if (losses.empty()) co_return std::nullopt;
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("Possible data loss needs a dialog host in this environment");
        co_return SaveOutcome::Cancelled;
    }
    if (!co_await fileHost_->ConfirmConversionLosses(std::move(label), std::move(losses)))
        co_return SaveOutcome::Cancelled;
    co_return std::nullopt;
}

Task<SaveOutcome> MainViewModel::InPlaceSaveWithGuardsAsync(std::shared_ptr<EngineService> service, std::string path) {
    const std::string ext = BareExtension(path);
    const std::string label = ToUpperInvariant(ext.empty() ? "unknown" : ext);
    if (const auto format = DocumentFormats::FromPath(path); format && format->IsPlaceholder) {
        SetStatusMessage(format->DisplayName + " is a planned format; it cannot be written yet.");
        co_return SaveOutcome::Cancelled;
    }
    if (IsLayeredExtension(ext)) {
        // What a layered format cannot hold is asked about on every save,
        // not only when the format changes.
        if (const auto refused = co_await ConfirmConversionLossesAsync(*service, path, label)) co_return *refused;
    } else {
        if (IsSvgExtension(ext)) {
            if (!co_await ConfirmSvgExportLossesInteractiveAsync(CollectSvgExportLosses(*service, path)))
                co_return SaveOutcome::Cancelled;
        } else {
            const WarningChoice choice =
                co_await ShowFlatWarningAsync(path, label, service->Engine().GetFlatSaveLosses(), false);
            if (choice == WarningChoice::Cancel) co_return SaveOutcome::Cancelled;
            if (choice == WarningChoice::SwitchToDurv) co_return co_await RedirectToDurvAsync(service, path);
        }
    }
    if (!IsDocumentOpen(*service)) co_return SaveOutcome::Cancelled;
    const SaveOutcome outcome = WriteWithGuards(*service, path, nullptr);
    if (outcome == SaveOutcome::Saved) {
        SetStatusMessage("Saved " + label);
        OnSavedTitleChanged();
        ClearDraftAfterSave(FindDocumentForEngine(service.get()).get());
    }
    co_return outcome;
}

Task<WarningChoice> MainViewModel::ShowFlatWarningAsync(std::string path, std::string label,
                                                        std::vector<std::string> losses, bool isCopy) {
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    // Nothing lost and nothing replaced: there is nothing to warn about.
    if (losses.empty() && (!exists || overwritePromptSuppressed_.contains(ToLowerInvariant(path))))
        co_return WarningChoice::ProceedFlat;
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("Possible data loss needs a dialog host in this environment");
        co_return WarningChoice::Cancel;
    }
    const bool noLosses = losses.empty();
    FlatWarningRequest request{path, label, std::move(losses), isCopy, exists};
    const FlatWarningAnswer answer = co_await fileHost_->ShowFlatWarning(std::move(request));
    if (answer.SuppressForFile && noLosses) overwritePromptSuppressed_.insert(ToLowerInvariant(path));
    co_return answer.Choice;
}

SaveOutcome MainViewModel::WriteWithGuards(EngineService& service, const std::string& path,
                                           const ImageSaveOptions* options, bool rotateBackups) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        try {
            SaveSettingsData settings = SaveSettings;
            if (!rotateBackups) settings.MaxRingBackups = 0;
            SaveBackupService::BackupBeforeOverwrite(path, settings);
        } catch (const std::exception& error) {
            SetStatusMessage("Save aborted: backup failed (" + std::string(error.what()) +
                             "). Original file untouched.");
            return SaveOutcome::Failed;
        }
    }
    const std::string ext = BareExtension(path);
    // Every writer below replaces the file atomically: a failure leaves the
    // old file and the document's unsaved state as they were.
    try {
        // What the style editor shows is what gets written.
        service.CommitAllPendingLayerEffectsPreviews();
        // A save changes no pixel: only the saved state, which the tab reads.
        service.ApplySilently([&](Engine& engine) {
            switch (const FileCodec codec = FileFormats::ForExtension(ext).Codec) {
                case FileCodec::Psd:
                case FileCodec::Kra: {
                    const bool keepsAll = engine.PreviewConversionLosses(path).IsLossless();
                    if (codec == FileCodec::Psd) {
                        engine.ExportPsd(path);
                    } else {
                        engine.ExportKra(path);
                    }
                    if (keepsAll) engine.MutableDocument().Modified = false;
                    break;
                }
                case FileCodec::Native: engine.SaveNative(path); break;
                case FileCodec::Svg:
                    AtomicWriteFile(path, engine.EncodeDocumentAsBytes("." + ext, FileName(path),
                                                                       ResolveSvgExportProfile(), nullptr));
                    break;
                case FileCodec::Raster: engine.SaveAs(path, ext, options); break;
            }
        });
    } catch (const std::exception& error) {
        SetStatusMessage("Save failed: " + std::string(error.what()));
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

Task<SaveOutcome> MainViewModel::RedirectToDurvAsync(std::shared_ptr<EngineService> service, std::string path) {
    const fs::path given(path);
    const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
    const std::string target = (folder / given.stem()).string() + ".durv";
    const SaveOutcome outcome = WriteWithGuards(*service, target, nullptr);
    if (outcome == SaveOutcome::Saved) {
        FinishSaveBookkeeping(*service, target, true, "ZAMO", false);
        SetStatusMessage("Saved as ZAMO \u2014 layers and effects preserved (" + FileName(target) + ")");
    }
    co_return outcome;
}

void MainViewModel::FinishSaveBookkeeping(EngineService& service, const std::string& path, bool adoptPath,
                                          const std::string& label, bool asCopy) {
    RecentFilesFeature().Remember(path);
    if (asCopy) {
        SetStatusMessage("Copied to " + label);
    } else {
        const auto tab = FindDocumentForEngine(&service);
        if (adoptPath && tab) tab->SetFilePath(path);
        SetStatusMessage("Saved " + label);
        ClearDraftAfterSave(tab.get());
    }
    OnSavedTitleChanged();
}

void MainViewModel::ClearDraftAfterSave(const DocumentViewModel* tab) {
    if (!tab || tab->IsDirty()) return;
    // The draft goes once the work it holds is on disk: it was made from
    // this tab, or nothing unsaved is left anywhere.
    if (recoveryService_->IsDraftOf(tab) || !HasUnsavedWorkInAnyDocument()) recoveryService_->ClearRecovery();
}

// ---- Closing and exit ----

bool MainViewModel::IsDocumentOpen(const EngineService& service) const {
    // Without a document manager (headless view models) every service counts.
    if (!engines_) return true;
    return std::any_of(engines_->Documents().begin(), engines_->Documents().end(),
                       [&](const auto& open) { return open.get() == &service; });
}

bool MainViewModel::HasBlockingUnsavedWork(const DocumentViewModel* document) const {
    // Read from the document at this moment, never from a cached flag, so an
    // edit that raised no change event still counts.
    return document && (document->IsDirty() || document->HasPendingSvgEdit());
}

bool MainViewModel::HasUnsavedWorkInAnyDocument() const {
    return std::any_of(openDocuments_.begin(), openDocuments_.end(),
                       [this](const auto& tab) { return HasBlockingUnsavedWork(tab.get()); });
}

Task<SaveChoice> MainViewModel::ShowConfirmSaveDialogAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("Unsaved Changes needs a dialog host in this environment");
        co_return SaveChoice::Cancel;
    }
    co_return co_await fileHost_->ConfirmSave(tab->TabTitle());
}

Task<bool> MainViewModel::CloseSpecificDocumentAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!tab || !engines_) co_return false;
    const std::shared_ptr<bool> alive = alive_;
    if (HasBlockingUnsavedWork(tab.get())) {
        const SaveChoice choice = co_await ShowConfirmSaveDialogAsync(tab);
        if (!*alive) co_return false;
        if (choice == SaveChoice::Cancel) co_return false;
        if (choice == SaveChoice::Save && !co_await SaveDocumentWithPickerAsync(tab)) co_return false;
        if (!*alive) co_return false;
        if (choice == SaveChoice::Discard && recoveryService_->IsDraftOf(tab.get())) recoveryService_->ClearRecovery();
    }
    // The tab may have been closed while the prompt was open.
    const auto found = std::find(openDocuments_.begin(), openDocuments_.end(), tab);
    if (found == openDocuments_.end()) co_return false;
    openDocuments_.erase(found);
    // Whatever was not saved of an open SVG edit goes with the tab.
    SvgEditViewModel::DiscardPendingSvgEdit(*tab);
    ReleaseDocumentReferences(*tab);
    SyncDocumentTabs();
    engines_->Close(tab->Engine());
    if (openDocuments_.empty() && engines_->Active())
        AddOpenDocument(std::make_shared<DocumentViewModel>(engines_->Active(), std::nullopt));
    OnPropertyChanged("OpenDocuments");
    SetStatusMessage("Document closed");
    co_return true;
}

void MainViewModel::ReleaseDocumentReferences(const DocumentViewModel& tab) {
    if (cameraDocument_.get() == &tab) cameraDocument_.reset();
    if (subscribedEngine_ == tab.Engine()) {
        engineChanged_.Reset();
        subscribedEngine_.reset();
    }
}

Task<> MainViewModel::CloseDocumentAsync() {
    const auto tab = FindDocumentForEngine(ActiveEngine().get());
    if (tab) co_await CloseSpecificDocumentAsync(tab);
}

Task<bool> MainViewModel::NotifyAndCloseAllAsync() {
    std::vector<std::shared_ptr<DocumentViewModel>> asking;
    for (const auto& tab : openDocuments_)
        if (HasBlockingUnsavedWork(tab.get())) asking.push_back(tab);
    const std::shared_ptr<bool> alive = alive_;
    for (const auto& tab : asking) {
        const SaveChoice choice = co_await ShowConfirmSaveDialogAsync(tab);
        if (!*alive || choice == SaveChoice::Cancel) co_return false;
        if (choice == SaveChoice::Save && !co_await SaveDocumentWithPickerAsync(tab)) co_return false;
        if (!*alive) co_return false;
        if (choice == SaveChoice::Discard) SvgEditViewModel::DiscardPendingSvgEdit(*tab);
    }
    // Every document was saved or knowingly given up: no draft is left to
    // offer at the next start.
    if (!asking.empty()) recoveryService_->ClearRecovery();
    co_return true;
}

// ---- Autosave and recovery drafts ----

void MainViewModel::StartDocumentFileServices() {
    SaveSettings = SaveSettingsStorage::Load();
    // The main window's closing guard asks through these.
    HasAnyUnsavedWork = [this] { return HasUnsavedWorkInAnyDocument(); };
    NotifyAndCloseAll = [this](std::function<void(bool)> finish) {
        const Task<bool> asking = NotifyAndCloseAllAsync();
        asking.OnCompleted([asking, finish] { finish(!asking.IsFaulted() && asking.Result()); });
    };
    DroppedFileOpener = [this](const std::string& path) {
        // A brush set joins the brush library; the import reports its own outcome.
        if (DropPaths::IsBrushSetDropPath(path)) {
            Brushes().ImportBrushSetAsync(path);
            return true;
        }
        queuedOpens_.push_back(path);
        if (!drainingOpens_) OpenQueuedFiles();
        return true;
    };
    if (!ui_) return;
    const std::shared_ptr<bool> alive = alive_;
    autoSave_ = std::make_unique<AutoSaveTimer>(
        *ui_,
        [this] {
            AutoSaveTimer::DocumentList eligible;
            for (const auto& tab : openDocuments_)
                if (AutoSavesInPlace(*tab)) eligible.push_back(tab);
            return eligible;
        },
        [this](std::shared_ptr<DocumentViewModel> tab) { return AutoSaveDocumentAsync(std::move(tab)); },
        [this, alive](const std::string& text) {
            if (*alive) SetStatusMessage(text);
        });
    autoSave_->Apply(std::chrono::minutes(AutoSaveMinutes()));
    recoveryService_->Start(
        *ui_, [this] { return RecoveryCandidate(); }, [this] { return HasUnsavedWorkInAnyDocument(); },
        RecoveryIntervalSeconds);
}

void MainViewModel::StopDocumentFileServices() {
    if (autoSave_) autoSave_->Stop();
    recoveryService_->Stop();
}

std::shared_ptr<DocumentViewModel> MainViewModel::RecoveryCandidate() const {
    // The active tab when it holds unsaved work, else the first tab that
    // does: a clean tab never replaces the draft of a dirty one.
    // Decrypted images never reach the disk unencrypted, not even as a draft.
    const auto eligible = [this](const DocumentViewModel* tab) {
        return HasBlockingUnsavedWork(tab) && !HoldsDecryptedContent(tab->Engine().get());
    };
    const auto active = FindDocumentForEngine(ActiveEngine().get());
    if (eligible(active.get())) return active;
    for (const auto& tab : openDocuments_)
        if (eligible(tab.get())) return tab;
    return nullptr;
}

void MainViewModel::OnAutoSaveMinutesChanged(int32_t minutes) {
    // Kept to the timer's range without a further notification.
    minutes = std::clamp(minutes, 0, AppPreferencesStorage::AutoSaveMaximumMinutes);
    AutoSaveMinutes_ = minutes;
    if (autoSave_) autoSave_->Apply(std::chrono::minutes(minutes));
    SaveAppPreferences();
}

bool MainViewModel::HasPendingRecoveryDraft() const {
    std::optional<RecoveryDraftMetadata> metadata;
    return recoveryService_->HasPendingRecovery(metadata);
}

bool MainViewModel::RecoverDraft() {
    std::optional<RecoveryDraftMetadata> metadata;
    if (!engines_ || !recoveryService_->HasPendingRecovery(metadata)) return false;
    const auto payload = recoveryService_->LoadRecoveryPayload();
    if (!payload) return false;
    const std::string format = metadata->Format.value_or(".zamo") == ".png" ? ".png" : ".zamo";
    try {
        auto service = engines_->OpenFromBytesDetached(*payload, "recovered" + format);
        service->Apply([&](Engine& engine) {
            Document& document = engine.MutableDocument();
            if (metadata->DocumentName && !metadata->DocumentName->empty())
                document.Name = fs::path(*metadata->DocumentName).stem().string();
            // The recovered work is not on disk yet: it stays unsaved, without a
            // path, so the next save asks where it goes.
            document.Modified = true;
        });
        RegisterPreparedDocument(service, std::make_shared<DocumentViewModel>(service, std::nullopt));
    } catch (const std::exception& error) {
        SetStatusMessage("Open failed: " + std::string(error.what()));
        return false;
    }
    SetStatusMessage("Recovered " + metadata->DocumentName.value_or("Untitled"));
    return true;
}

void MainViewModel::DiscardRecoveryDraft() { recoveryService_->ClearRecovery(); }

}  // namespace zamo

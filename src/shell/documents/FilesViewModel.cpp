/*
 * Carries documents through their life: creating, opening, resizing, saving, closing, autosaving
 * and keeping recovery drafts. Explicit saves put their refusals and questions first and then meet
 * autosave in WriteWithGuards, which backs up the old file and writes the new one. Opening loads
 * and prepares a document on a worker, then publishes it and adds the tab, while a busy flag keeps
 * a second open from overlapping. Closing asks about unsaved work and runs the normal save when
 * the answer is Save. Dialogs suspend these coroutines, so the alive flag and the document's
 * presence are checked again where later steps depend on them.
 */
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
#include "shell/brush/BrushViewModel.h"
#include "shell/documents/AutoSaveTimer.h"
#include "shell/documents/ConversionLossText.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/DropPaths.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/ExportsViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecentFilesService.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/documents/ReplaceFilePrompt.h"
#include "shell/documents/SaveBackupService.h"
#include "shell/documents/SaveTargetSuggestion.h"
#include "shell/documents/SvgExportLossCheck.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/IDocumentFileOptions.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/OptionalText.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/settings/SaveSettingsStorage.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/text/ITextEditing.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

// The extension without its dots, in lower case ("" for none).
std::string BareExtension(std::string_view path) {
    std::string ext = fs::path(path).extension().string();
    // Erases up to the first character that is not a dot, so "Photo.PNG" ends as "png". For
    // "name." the extension is a lone dot, the search finds nothing, and the whole string is
    // erased.
    ext.erase(0, ext.find_first_not_of('.'));
    return ToLowerInvariant(ext);
}

// The reader and writer of an extension come from io's format rows.
bool IsLayeredExtension(std::string_view ext) { return FileFormats::ForExtension(ext).Layered; }

bool IsSvgExtension(std::string_view ext) { return FileFormats::ForExtension(ext).Codec == FileCodec::Svg; }

std::string FileName(std::string_view path) { return fs::path(path).filename().string(); }

bool HasPattern(const FileTypeFilter& type, std::string_view pattern) {
    // Whole patterns are compared, not parts of them: "*.JPG" matches "*.jpg", while "*.jp" does
    // not.
    return std::any_of(type.Patterns.begin(), type.Patterns.end(),
                       [&](const std::string& p) { return EqualsIgnoreCase(p, pattern); });
}

}  // namespace

#define ZAMO_COMMAND_OWNER FilesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_FILES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

FilesViewModel::FilesViewModel(EditorContext& context)
    : FeatureViewModel(context),
      exports_(std::make_unique<ExportsViewModel>(context)),
      encryptedImages_(std::make_unique<EncryptedImagesViewModel>(context)),
      svgLosses_(std::make_unique<SvgExportLossCheck>(context)),
      recoveryDrafts_(std::make_unique<RecoveryDrafts>(
          context,
          // Decrypted images never reach the disk unencrypted, not even as a draft.
          [this](const DocumentViewModel* tab) {
              return HasBlockingUnsavedWork(tab) && !encryptedImages_->HoldsDecryptedContent(tab->Engine().get());
          },
          [this] { return HasUnsavedWorkInAnyDocument(); })) {
    context.Offer<FilesViewModel>(*this);
}

// Looked up on each call instead of being kept as a reference, so nothing here depends on the
// options being offered before this object is built.
IDocumentFileOptions& FilesViewModel::Options() const { return Context().Get<IDocumentFileOptions>(); }

void FilesViewModel::SetFileCommandHost(IFileCommandHost* host) { Options().InstallFileHost(host); }

void FilesViewModel::RememberRecentFile(const std::string& path) {
    Context().Get<RecentFilesViewModel>().Remember(path);
}

// Returns the first candidate that is a folder right now, or an empty string when none is. Saving
// prefers the active document's folder and opening prefers the last picked one; the folders of
// recent files follow, unpinned before pinned. Opening with nothing picked yet and "/a/x.png"
// active skips the empty first candidate and gives "/a".
std::string FilesViewModel::PickerStartFolder(bool saving) const {
    const auto folderOf = [](const std::string& path) {
        return path.empty() ? std::string() : fs::path(path).parent_path().string();
    };
    std::string active;
    if (const auto service = Context().ActiveDocument())
        if (const auto tab = Context().TabOf(service.get()); tab && !IsBlank(tab->FilePath()))
            active = folderOf(*tab->FilePath());
    std::vector<std::string> candidates = saving ? std::vector<std::string>{active, lastPickedFolder_}
                                                 : std::vector<std::string>{lastPickedFolder_, active};
    if (const RecentFilesService* recent = Context().Get<RecentFilesViewModel>().List()) {
        for (const std::string& path : recent->UnpinnedEntries()) candidates.push_back(folderOf(path));
        for (const std::string& path : recent->PinnedEntries()) candidates.push_back(folderOf(path));
    }
    for (const std::string& folder : candidates) {
        // With an error_code a deleted or unreachable folder simply fails the test and the search
        // goes on, where the throwing form would end it.
        std::error_code error;
        if (!folder.empty() && fs::is_directory(folder, error)) return folder;
    }
    return {};
}

void FilesViewModel::RememberPickedPath(const std::string& path) {
    if (path.empty()) return;
    std::error_code error;
    // A folder is kept as it is and a file gives its parent, so "/a/b.png" leaves "/a". A path
    // that does not exist yet, such as a new save target, is not a directory and is therefore
    // treated as a file.
    lastPickedFolder_ = fs::is_directory(path, error) ? path : fs::path(path).parent_path().string();
}

// Open text input is accepted first, so that it is in the document before the SVG session is
// committed. False means that the SVG session could not be committed, and the callers then give up
// the save; without an SVG feature there is nothing to commit and the answer is true.
bool FilesViewModel::CommitSvgSession(DocumentViewModel* tab) {
    if (ITextEditing* text = Context().Find<ITextEditing>()) text->AcceptTextEdit();
    ISvgEditing* svg = Context().Find<ISvgEditing>();
    return !svg || svg->CommitSvgSessionBeforeSave(tab);
}

// Defined here because destroying the unique_ptr members needs their types to be complete, which
// the includes above provide.
FilesViewModel::~FilesViewModel() = default;

void FilesViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // The exports and the encrypted images are parts of this feature: their
    // notices are re-sent as its own, and their names join the registry here.
    FeatureViewModel* const parts[] = {exports_.get(), encryptedImages_.get()};
    // The array only gives the loop something to walk over; the parts stay owned by their
    // unique_ptr members.
    for (FeatureViewModel* part : parts) {
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
        part->Register(registry);
    }
}

// ---- Backup settings ----

Task<> FilesViewModel::OpenSaveBackupSettings() {
    // Read again from storage so that the dialog starts from the stored values and not from what
    // this object loaded earlier.
    SaveSettings = SaveSettingsStorage::Load();
    if (!HasDialogHost()) {
        SetStatusMessage("Save & backup settings needs a dialog host in this environment");
        co_return;
    }
    auto model = std::make_shared<SaveBackupSettingsDialogViewModel>(SaveSettings);
    const std::shared_ptr<const bool> alive = Context().Alive();
    if (!co_await Host()->AskSaveBackupSettings(model) || !*alive) co_return;
    // The dialog's values reach SaveSettings only here, after OK, so cancelling leaves the
    // settings as they were loaded.
    model->ApplyTo(SaveSettings);
    try {
        // SaveSettings is already updated at this point: when storing fails, the new values still
        // apply until they are next loaded, and the status names the reason.
        SaveSettingsStorage::Save(SaveSettings);
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.CouldNotPersistSettings0", std::string(error.what())));
        co_return;
    }
    SetStatusMessage("Save & backup settings updated");
}

// ---- Pickers' file types ----

std::vector<FileTypeFilter> FilesViewModel::OpenFileTypes() {
    // The encrypted extensions are listed with the others because OpenDocumentAsync recognises
    // them and sends them to the password prompt.
    return {
        {"Images and documents", {"*.zamo", "*.durv", "*.psd",  "*.psb", "*.kra", "*.svg", "*.svgz",     "*.png",
                                  "*.jpg",  "*.jpeg", "*.webp", "*.bmp", "*.gif", "*.tif", "*.tiff",     "*.tga",
                                  "*.pnm",  "*.pbm",  "*.pgm",  "*.ppm", "*.qoi", "*.ico", "*.zamo-enc", "*.durv-enc"}},
        {"All files", {"*"}}};
}

// Builds a fresh list on each call and moves the type of the current extension to the front,
// keeping the rest in order. The extension may come with or without its dot and in any case; an
// unknown or empty one leaves the order alone.
std::vector<FileTypeFilter> FilesViewModel::SaveAsFileTypes(std::string_view currentExtension, bool includeNative) {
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
            // The native entry is found by its ".zamo" pattern and not by its position. "*.durv"
            // sits in the same entry, so it goes too.
            return std::any_of(type.Patterns.begin(), type.Patterns.end(),
                               [](const std::string& p) { return ToLowerInvariant(p).ends_with(".zamo"); });
        });
    std::string ext(currentExtension);
    ext.erase(0, ext.find_first_not_of('.'));
    if (!ext.empty()) {
        const std::string pattern = "*." + ToLowerInvariant(ext);
        const auto found = std::find_if(types.begin(), types.end(),
                                        [&](const FileTypeFilter& type) { return HasPattern(type, pattern); });
        // Rotating the range up to and including the match shifts the earlier entries down by one.
        // For "png" the start Zamo, PSD, KRA, PNG becomes PNG, Zamo, PSD, KRA, and JPEG and the
        // rest stay where they are.
        if (found != types.end() && found != types.begin()) std::rotate(types.begin(), found, found + 1);
    }
    return types;
}

SaveSummaryContext FilesViewModel::BuildSaveSummaryContext(EngineService& service) {
    const Document& doc = service.Document();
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
    // Depths other than sixteen and thirty-two are shown as 8, so a CMYK document with sixteen
    // bits per channel reads "CMYK/16".
    const int bits = doc.BitsPerChannel == BitsPerChannel::Sixteen     ? 16
                     : doc.BitsPerChannel == BitsPerChannel::ThirtyTwo ? 32
                                                                       : 8;
    return {service.CanvasWidth(), service.CanvasHeight(), true, mode + "/" + std::to_string(bits)};
}

// ---- New ----

Task<> FilesViewModel::NewDocumentAsync() {
    if (!HasDialogHost()) {
        // Without a dialog to ask with, the command still yields a document: 1920 by 1080,
        // transparent and without an artboard.
        CreateNewDocumentTab(1920, 1080, true, false);
        co_return;
    }
    auto model = std::make_shared<NewDocumentDialogViewModel>();
    if (!co_await Host()->AskNewDocument(model)) co_return;
    CreateNewDocumentTab(model->DocumentWidth(), model->DocumentHeight(), model->TransparentBackground,
                         model->UseArtboard, model->DocumentName, model->Dpi());
}

// Returns the new tab, or null when there is no engine manager. Sizes out of range are clamped and
// not refused, so a width below MinPixels becomes MinPixels, and the status reports the clamped
// numbers, not the requested ones.
std::shared_ptr<DocumentViewModel> FilesViewModel::CreateNewDocumentTab(int32_t width, int32_t height,
                                                                        bool transparentBackground, bool useArtboard,
                                                                        std::string name, int32_t dpi) {
    if (!Context().Engines()) return nullptr;
    // A closed document's memory goes back first, before the new one takes its own.
    Context().Engines()->Reclaimer().FlushPendingReclaim();
    // Clamped while still signed: a negative width would turn into a huge number if it were cast
    // first.
    const auto w = static_cast<uint32_t>(
        std::clamp(width, NewDocumentDialogViewModel::MinPixels, NewDocumentDialogViewModel::MaxPixels));
    const auto h = static_cast<uint32_t>(
        std::clamp(height, NewDocumentDialogViewModel::MinPixels, NewDocumentDialogViewModel::MaxPixels));
    // The engine makes the white background itself, so that its tiles and
    // the first presentation hold it too.
    auto service = Context().Engines()->OpenEmpty(w, h, transparentBackground);
    // The name and resolution chosen in the dialog reach the document too.
    service->SetUpNewDocument(std::move(name), static_cast<float>(dpi), useArtboard);
    // The tab starts without a file path, which is what sends its first Save to the picker.
    auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
    Context().AddTab(tab);
    SetStatusMessage(useArtboard
                         ? I18n::T("Code.Status.NewDocument01ArtboardDocumentCreatedWith2Artboar", std::to_string(w),
                                   std::to_string(h), std::to_string(service->Document().Artboards.size()))
                         : I18n::T("Code.Status.NewDocument01", std::to_string(w), std::to_string(h)));
    return tab;
}

// ---- Canvas and image size ----

Task<> FilesViewModel::OpenCanvasSizeDialog() { return OpenSizeDialog(SizeDialogModel::Kind::CanvasSize); }

Task<> FilesViewModel::OpenImageSizeDialog() { return OpenSizeDialog(SizeDialogModel::Kind::ImageSize); }

// Serves both size commands; kind selects the messages, the dialog's model and the engine call at
// the end. What can be refused without asking is refused before the dialog opens, and what depends
// on the entered numbers is checked after it.
Task<> FilesViewModel::OpenSizeDialog(SizeDialogModel::Kind kind) {
    const bool canvas = kind == SizeDialogModel::Kind::CanvasSize;
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    // An open SVG session may refuse a change of size. That is settled first, so the user does not
    // fill in a dialog whose result could not be used.
    if (ISvgEditing* svg = Context().Find<ISvgEditing>();
        svg && svg->TryRefuseGeometryChangeDuringSvgSession(service.get(),
                                                            canvas ? "change the canvas size" : "resize the image"))
        co_return;
    if (!HasDialogHost()) {
        SetStatusMessage(canvas ? "Canvas Size needs a dialog host in this environment"
                                : "Image Size needs a dialog host in this environment");
        co_return;
    }
    auto model = std::make_shared<SizeDialogModel>(kind, service->CanvasWidth(), service->CanvasHeight());
    const std::shared_ptr<const bool> alive = Context().Alive();
    if (!co_await Host()->AskSize(model) || !*alive) co_return;
    // The document may have been closed while the dialog was open.
    if (!IsDocumentOpen(*service)) co_return;
    const uint32_t width = model->Width(), height = model->Height();
    // Checked in 64 bits before anything is allocated: a layer of that size
    // must fit the pixel limit.
    if (width > INT32_MAX || height > INT32_MAX || !DocumentTransforms::FitsPixelLimit(width, height)) {
        SetStatusMessage(
            I18n::T("Code.Status.TheSize01IsTooLargeForADocument", std::to_string(width), std::to_string(height)));
        co_return;
    }
    // A stroke still waiting for its history entry goes before the resize.
    const bool changed = canvas ? service->ResizeCanvas(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                        CanvasAnchor{model->AnchorColumn(), model->AnchorRow()})
                                : service->ResizeImage(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // The engine reports whether anything was changed; when nothing was, neither the bound text
    // nor the status is touched.
    if (!changed) co_return;
    // The canvas size lives in the engine, so the text that shows it is announced as changed by
    // name from here.
    OnPropertyChanged("CanvasDimensionsText");
    SetStatusMessage(canvas ? I18n::T("Code.Status.CanvasResizedTo01", std::to_string(width), std::to_string(height))
                            : I18n::T("Code.Status.ImageResizedTo01", std::to_string(width), std::to_string(height)));
}

// ---- Open ----

Task<> FilesViewModel::OpenFile() {
    if (!Host() || !Host()->HasStorageProvider()) {
        SetStatusMessage("Open is not available in this host");
        co_return;
    }
    // The final false turns multiple selection off, since only the first picked path is opened.
    OpenPickerRequest request{Context().Translations().GetString("Code.Dialog.OpenImage"), OpenFileTypes(), false};
    const std::vector<std::string> picked = co_await Host()->PickOpenFiles(std::move(request));
    if (picked.empty()) co_return;
    co_await OpenDocumentAsync(picked.front());
}

// Works as a switch: an open viewer is closed, a closed one is shown at the active document's
// file.
void FilesViewModel::OpenViewer() {
    if (!HasDialogHost()) {
        SetStatusMessage("Image Viewer needs a dialog host in this environment.");
        return;
    }
    if (Host()->IsViewerOpen()) {
        Host()->CloseViewer();
        return;
    }
    std::string initialPath;
    if (const auto service = Context().ActiveDocument())
        if (const auto tab = Context().TabOf(service.get()); tab && tab->FilePath()) {
            std::error_code error;
            // The path is tested on disk now, so a document whose file has been moved or deleted
            // opens an empty viewer. The error_code form keeps a failed lookup from throwing out
            // of the command.
            if (!tab->FilePath()->empty() && fs::is_regular_file(*tab->FilePath(), error))
                initialPath = *tab->FilePath();
        }
    Host()->ShowViewer(std::move(initialPath));
}

void FilesViewModel::OpenViewerImageInEditor(const std::string& path) {
    if (path.empty()) return;
    // The task is not awaited, so the caller does not learn the outcome.
    OpenDocumentAsync(path);
}

namespace {

// The open tab of the file at the path, if one is.
std::shared_ptr<DocumentViewModel> TabOfFile(const std::vector<std::shared_ptr<DocumentViewModel>>& tabs,
                                             const std::string& path) {
    // Asks the file system whether both paths lead to the same file instead of comparing text, so
    // "a/../b.png" finds the tab of "b.png", as does a link to it. A path that cannot be resolved
    // sets ec and counts as no match, and tabs without a path or an engine are passed over.
    for (const std::shared_ptr<DocumentViewModel>& tab : tabs) {
        std::error_code ec;
        if (tab && tab->Engine() && tab->FilePath() && std::filesystem::equivalent(*tab->FilePath(), path, ec))
            return tab;
    }
    return nullptr;
}

}  // namespace

// Returns true when the document is shown, whether it was loaded now or was open already. A
// failure inside the try block is kept as text and reported after it, in the status line alone or
// also in a dialog, as report asks. The tab is created only after loading and publishing have
// succeeded, so a failed open leaves no empty tab behind.
Task<bool> FilesViewModel::OpenDocumentAsync(std::string path, FailureReport report) {
    // Encrypted images open through their password prompt.
    if (EncryptedImagesViewModel::IsEncryptedImagePath(path))
        co_return co_await encryptedImages_->DecryptAndOpenEncryptedFileAsync(std::move(path));
    // No suspension lies between this test and the line that sets the flag, so two opens started
    // on the same thread cannot both get past it.
    if (Options().IsFileOperationBusy()) {
        SetStatusMessage("A file operation is already in progress");
        co_return false;
    }
    if (!Context().Engines() || !Context().Ui()) co_return false;
    // A file open in a tab already is shown there: a second tab would hold a
    // second copy of it, and whichever was saved last would overwrite the
    // other's work.
    if (const std::shared_ptr<DocumentViewModel> open = TabOfFile(Context().OpenTabs(), path)) {
        Context().Engines()->Activate(open->Engine());
        SetStatusMessage(I18n::T("Code.Status.0IsAlreadyOpen", FileName(path)));
        co_return true;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    // Cleared in one place after the try block, so a failure in between has to arrive there as an
    // exception and not as a return. The returns taken when alive is false skip it on purpose,
    // because Options() can no longer be reached through this object.
    Options().SetFileOperationBusy(true);
    std::string failure;
    std::shared_ptr<EngineService> openedService;
    try {
        Context().Engines()->Reclaimer().FlushPendingReclaim();
        EngineManager* engines = Context().Engines();
        struct Opened {
            std::shared_ptr<EngineService> Service;
            std::optional<PreparedPresentation> Presentation;
        };
        // Only pointers are captured: GCC 12 destroys non-trivial captures
        // of a lambda built inside a co_await expression twice.
        const std::string* file = &path;
        // The first read reads no linked file outside the document's folder
        // and notes which it met; the user is asked about those before a
        // second read may read them.
        std::vector<std::filesystem::path> outside;
        // The worker fills the list through this pointer while the coroutine is suspended, so the
        // two do not use it at the same time.
        std::vector<std::filesystem::path>* met = &outside;
        Opened opened = co_await RunInBackground(*Context().Ui(), [engines, file, met] {
            auto service = engines->LoadFileEngine(*file, [met](const std::filesystem::path& linked) {
                met->push_back(linked);
                return false;
            });
            // With outside links met, the document may have to be read again, so no presentation
            // is prepared yet. Its absence is what tells the coroutine to ask the user.
            if (!met->empty()) return Opened{std::move(service), std::nullopt};
            PreparedPresentation presentation = service->PrepareFullPresentation();
            return Opened{std::move(service), std::move(presentation)};
        });
        if (!*alive) co_return false;
        if (!opened.Presentation) {
            // Sorting serves two ends: unique removes only neighbouring repeats, and binary_search
            // needs an ordered list. Links b, a, b become a, b, so each file is named once in the
            // question.
            std::sort(outside.begin(), outside.end());
            outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
            const bool read = co_await ConfirmReadLinkedFilesAsync(path, outside);
            if (!*alive) co_return false;
            Opened* first = &opened;
            // Null stands for the answer No. The service from the first read is then kept, without
            // its outside links, and only the presentation is still to be made.
            const std::vector<std::filesystem::path>* approved = read ? &outside : nullptr;
            // With Yes the file is read a second time, and the callback allows exactly the paths
            // the user saw; a link that turns up only now is still refused. With No the worker
            // moves the first service out of opened, which is assigned again only after the worker
            // has ended.
            opened = co_await RunInBackground(*Context().Ui(), [engines, file, first, approved] {
                std::shared_ptr<EngineService> service =
                    approved ? engines->LoadFileEngine(*file,
                                                       [approved](const std::filesystem::path& linked) {
                                                           return std::binary_search(approved->begin(), approved->end(),
                                                                                     linked);
                                                       })
                             : std::move(first->Service);
                PreparedPresentation presentation = service->PrepareFullPresentation();
                return Opened{std::move(service), std::move(presentation)};
            });
            if (!*alive) co_return false;
        }
        // The presentation holds a value here on both ways: either the first read met no outside
        // links, or the second step has just prepared one. A refused publication is thrown, so it
        // is reported like any other failed open and no tab is made.
        if (!opened.Service->PublishPreparedPresentation(*opened.Presentation))
            throw InvalidOperationError("The decoded presentation became stale before publication.");
        Context().AdoptDocument(opened.Service, std::make_shared<DocumentViewModel>(opened.Service, path));
        RememberRecentFile(path);
        // A file that ended early opens partly empty: the status says how
        // much of it arrived.
        const std::optional<int32_t> rowsDecoded = opened.Service->OpenedRowsDecoded();
        SetStatusMessage(rowsDecoded ? Context().Translations().GetString(
                                           "Code.FilesStatus.OpenedEndedEarly",
                                           std::vector<std::string>{FileName(path), std::to_string(*rowsDecoded),
                                                                    std::to_string(opened.Service->CanvasHeight())})
                                     : I18n::T("Code.Status.Opened0", FileName(path)));
        if (ISvgEditing* svg = Context().Find<ISvgEditing>(); !rowsDecoded && svg)
            svg->PublishOpenedSvgHonesty(*opened.Service, path);
        // Handed out of the try block, so that the import notice runs after it and a problem there
        // is not taken for a failed open.
        openedService = opened.Service;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    // Reached after success and failure alike; the view model may have gone while the worker ran,
    // so this comes before the flag and the status are touched.
    if (!*alive) co_return false;
    Options().SetFileOperationBusy(false);
    if (failure.empty()) {
        // Awaited after the busy flag is cleared, so another file can be opened while the notice
        // is still on screen.
        co_await ShowImportDegradationNoticeAsync(path, std::move(openedService));
        co_return true;
    }
    // The readers give their reasons in English; the user reads them in the
    // interface's language where the tables have them.
    const std::string reason = Context().Translations().Translate(failure);
    // The status-only report names the full path because no dialog follows. The other one keeps
    // the status to the reason and names the file in the dialog, if there is one.
    if (report == FailureReport::StatusLine) {
        SetStatusMessage(
            Context().Translations().GetString("Code.Status.OpenFailed01", std::vector<std::string>{path, reason}));
        co_return false;
    }
    SetStatusMessage(I18n::T("Code.Status.OpenFailed0", reason));
    if (HasDialogHost()) {
        std::string title = Context().Translations().GetString("Code.Dialog.OpenFailed");
        co_await Host()->ShowMessage(std::move(title), FileName(path) + ": " + reason);
    }
    co_return false;
}

Task<bool> FilesViewModel::ConfirmReadLinkedFilesAsync(std::string path, std::vector<std::filesystem::path> outside) {
    // Without a dialog nobody can agree, so the answer is No and the outside files stay unread.
    if (!HasDialogHost()) co_return false;
    std::vector<std::string> paths;
    paths.reserve(outside.size());
    for (const auto& linked : outside) paths.push_back(linked.string());
    co_return co_await Host()->ConfirmReadLinkedFiles(FileName(path), std::move(paths));
}

Task<> FilesViewModel::ShowImportDegradationNoticeAsync(std::string path, std::shared_ptr<EngineService> service) {
    // A null service or one without import notes has nothing to tell, and a notice that was
    // switched off is not brought back.
    if (!service || !service->HasImportNotes() || importDegradationNoticeSuppressed_) co_return;
    if (!HasDialogHost()) co_return;
    auto model = std::make_shared<ImportDegradationDialogViewModel>(ImportNotePresenter::FormatLabelForPath(path),
                                                                    service->ImportNotes());
    const std::shared_ptr<const bool> alive = Context().Alive();
    co_await Host()->ShowImportNotice(model);
    if (*alive && model->SuppressForFile) importDegradationNoticeSuppressed_ = true;
}

// Opens the waiting files one after another. Each open is awaited because OpenDocumentAsync turns
// a second file away while one is in progress. Paths queued during an open are picked up by this
// same loop, and drainingOpens_ keeps QueueOpen from starting another.
Task<> FilesViewModel::OpenQueuedFiles() {
    const std::shared_ptr<const bool> alive = Context().Alive();
    drainingOpens_ = true;
    while (*alive && !queuedOpens_.empty()) {
        // Copied and taken off the queue before the await, because QueueOpen may add to the vector
        // meanwhile and so invalidate references into it.
        const std::string path = queuedOpens_.front();
        queuedOpens_.erase(queuedOpens_.begin());
        // Without a dialog host there is no way to ask for a password, so this file is named in
        // the status and the rest of the queue goes on.
        if (EncryptedImagesViewModel::IsEncryptedImagePath(path) && (!HasDialogHost())) {
            SetStatusMessage(I18n::T("Code.Status.CannotOpenEncryptedFileWithoutADialogHost0", FileName(path)));
            continue;
        }
        co_await OpenDocumentAsync(path);
    }
    if (*alive) drainingOpens_ = false;
}

// ---- Save ----

Task<> FilesViewModel::SaveDocument() {
    const auto service = Context().ActiveDocument();
    if (!service) co_return;
    const auto tab = Context().TabOf(service.get());
    // A blank path counts as none, so new documents and decrypted images go to Save As.
    if (tab && !IsBlank(tab->FilePath())) {
        co_await SaveDocumentWithPickerAsync(tab);
    } else {
        co_await SaveAsExecuteAsync();
    }
}

namespace {

// The picker offers the document's own name in a format that keeps it, and
// lists that format first; path is the document's file (none for a new one).
SavePickerRequest SaveTargetRequest(const EngineService& service, const std::optional<std::string>& path,
                                    bool canSaveNative) {
    const SaveTargetSuggestion target = SaveTargetSuggestion::For(service, path, canSaveNative);
    SavePickerRequest request;
    request.SuggestedFileName = target.FileName;
    request.DefaultExtension = target.Extension;
    request.FileTypes = FilesViewModel::SaveAsFileTypes(target.Extension, canSaveNative);
    return request;
}

}  // namespace

// Save As and Save a Copy differ only in the title and in the last two arguments. Save As makes
// the chosen file the tab's own, while a copy leaves the tab's path and its unsaved state as they
// were.
Task<> FilesViewModel::SaveAsOrCopy(bool asCopy) {
    const auto service = Context().ActiveDocument();
    IFileCommandHost* host = Host();
    if (!service || !host || !host->HasStorageProvider()) co_return;
    const auto tab = Context().TabOf(service.get());
    const std::optional<std::string> path = tab ? tab->FilePath() : std::nullopt;
    SavePickerRequest request = SaveTargetRequest(*service, path, Options().CanSaveNativeDocument());
    request.Title = Context().Translations().GetString(asCopy ? "Code.Dialog.SaveACopy" : "Code.Dialog.SaveAs");
    const std::optional<std::string> chosen = co_await host->PickSaveFile(std::move(request));
    if (!chosen) co_return;
    // Committed only after a path was chosen, so cancelling the picker leaves an open edit session
    // untouched.
    if (!CommitSvgSession(tab.get())) co_return;
    co_await SaveViaUnifiedFlowAsync(service, *chosen, !asCopy, asCopy);
}

Task<> FilesViewModel::SaveAsExecuteAsync() { return SaveAsOrCopy(false); }

Task<> FilesViewModel::SaveCopyExecuteAsync() { return SaveAsOrCopy(true); }

// True means that the file was written. Closing relies on this: a cancelled picker, a declined
// warning and a failed write all give false, and the tab then stays open.
Task<bool> FilesViewModel::SaveDocumentWithPickerAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!tab || !tab->Engine() || !Host() || !Host()->HasStorageProvider()) co_return false;
    const auto service = tab->Engine();
    service->RefreshComposite();
    // Done ahead of both branches, because the loss checks and the write read the document and
    // must see the finished edit.
    if (!CommitSvgSession(tab.get())) co_return false;
    if (!IsBlank(tab->FilePath())) {
        const std::string path = *tab->FilePath();
        const SaveOutcome outcome = co_await InPlaceSaveWithGuardsAsync(service, path);
        // The file saved last is the one to reopen first, above copies
        // saved since it was opened.
        if (outcome == SaveOutcome::Saved) RememberRecentFile(path);
        co_return outcome == SaveOutcome::Saved;
    }
    SavePickerRequest request = SaveTargetRequest(*service, std::nullopt, Options().CanSaveNativeDocument());
    request.Title = Context().Translations().GetString("Code.Dialog.SaveDocument");
    const std::optional<std::string> chosen = co_await Host()->PickSaveFile(std::move(request));
    if (!chosen) co_return false;
    // The true and false say that the chosen file becomes the tab's own and that this is no copy.
    const SaveOutcome outcome = co_await SaveViaUnifiedFlowAsync(service, *chosen, true, false);
    co_return outcome == SaveOutcome::Saved;
}

namespace {

// A file the user made read-only is never replaced, and the document stays
// unsaved; said before any question about replacing or losing something.
std::optional<std::string> ReadOnlyRefusal(const std::string& path) {
    if (!IsReadOnlyFile(path)) return std::nullopt;
    return I18n::T("Code.Status.SaveFailed0",
                   I18n::T("Code.Status.0IsReadOnlySoItWasNotReplacedUseSaveAsToSaveTheD", FileName(path)));
}

// A path that names no writer to save with: it has no extension, or one
// that no layered format, SVG, format plugin or raster codec writes. Said
// before any question is asked or any backup of the file is taken.
std::optional<std::string> WriterRefusal(const EngineService& service, const std::string& path, std::string_view ext) {
    // A returned text is the refusal, no value means that a writer exists. The empty extension
    // comes first, so that "README" gets a message of its own. The dot is put back for the other
    // message because ext arrives bare.
    if (ext.empty()) return std::string("File name has no extension");
    if (IsLayeredExtension(ext) || IsSvgExtension(ext) || service.WritesFlat(path)) return std::nullopt;
    return I18n::T("Code.Status.NoFormatWritesFilesEndingIn0ChooseAnotherFileTyp", "." + std::string(ext));
}

// A missing tab and a tab without a file give the same answer, no value, so the callers need not
// tell them apart.
std::optional<std::string> OwnPath(const DocumentViewModel* tab) {
    return tab && !IsBlank(tab->FilePath()) ? tab->FilePath() : std::nullopt;
}

// A timer never asks questions, so it only writes a file that keeps the
// document whole and that the user may write; flat and read-only files and
// lossy conversions are left to the recovery drafts.
bool AutoSavesInPlace(const DocumentViewModel& tab) {
    if (!tab.Engine() || IsBlank(tab.FilePath())) return false;
    // The cheap tests on name and permission run before the preview below, which has to examine
    // the whole document.
    if (!IsLayeredExtension(BareExtension(*tab.FilePath())) || IsReadOnlyFile(*tab.FilePath())) return false;
    try {
        return tab.Engine()->PreviewConversionLosses(*tab.FilePath()).IsLossless();
    } catch (const std::exception&) {
        // Losses that cannot be worked out are treated as losses, so such a document is not
        // autosaved.
        return false;
    }
}

}  // namespace

// Tests eligibility again, because the file may have become read-only since the timer collected
// its list. It then goes straight to WriteWithGuards: AutoSavesInPlace has ruled out the cases
// that would need a question. On success the title and the draft are updated without a status
// message.
Task<bool> FilesViewModel::AutoSaveDocumentAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!tab || !AutoSavesInPlace(*tab)) co_return false;
    const std::string path = *tab->FilePath();
    EngineService& service = *tab->Engine();
    service.RefreshComposite();
    // The ring keeps the user's own earlier saves; autosave only takes the
    // first original.
    if (WriteWithGuards(service, path, nullptr, false) != SaveOutcome::Saved) co_return false;
    Options().SavedTitleChanged();
    recoveryDrafts_->ClearDraftAfterSave(tab.get());
    co_return true;
}

// Settles everything that can stop the save before the disk is touched: refusals, the replace
// question, encoder settings, then losses. The settings come before the flat warning because the
// losses are computed from them. With adoptPath the file becomes the tab's own; with asCopy the
// document counts as unsaved exactly as it did before.
Task<SaveOutcome> FilesViewModel::SaveViaUnifiedFlowAsync(std::shared_ptr<EngineService> service, std::string path,
                                                          bool adoptPath, bool asCopy) {
    const std::string ext = BareExtension(path);
    if (const auto refusal = WriterRefusal(*service, path, ext)) {
        SetStatusMessage(*refusal);
        co_return SaveOutcome::Failed;
    }
    if (const auto refusal = ReadOnlyRefusal(path)) {
        SetStatusMessage(*refusal);
        co_return SaveOutcome::Failed;
    }
    const std::string label = ToUpperInvariant(ext);
    // Taken before the write, which marks the document as saved. A copy puts these marks back, so
    // a document with unsaved edits still has them after being copied.
    const auto before = service->CurrentSavedMarks();
    std::optional<ImageSaveOptions> options;
    // The flat-save warning asks about a file it replaces; a layered or SVG
    // file is asked about here.
    if (IsLayeredExtension(ext) || IsSvgExtension(ext))
        if (!co_await MayReplaceFile(Host(), path, OwnPath(Context().TabOf(service.get()).get()),
                                     [this](const std::string& text) { SetStatusMessage(text); }))
            co_return SaveOutcome::Cancelled;
    if (IsLayeredExtension(ext)) {
        // No value means go on; any value is the outcome to end with.
        if (const auto refused = co_await ConfirmConversionLossesAsync(*service, path, label)) co_return *refused;
    } else {
        if (ImageSaveOptions::HasOptionsFor(ext)) {
            if (!HasDialogHost()) {
                SetStatusMessage("Format options need a dialog host in this environment");
                co_return SaveOutcome::Cancelled;
            }
            options = co_await Host()->AskFormatOptions(ext, BuildSaveSummaryContext(*service));
            if (!options) co_return SaveOutcome::Cancelled;
        }
        if (IsSvgExtension(ext)) {
            if (!co_await svgLosses_->ConfirmSvgExportLossesInteractiveAsync(
                    SvgExportLossCheck::CollectSvgExportLosses(*service)))
                co_return SaveOutcome::Cancelled;
        } else {
            // The losses are worked out for the settings just chosen; the pointer is null for a
            // format that has none to offer.
            const WarningChoice choice = co_await ShowFlatWarningAsync(
                path, label, service->GetFlatSaveLosses(path, options ? &*options : nullptr), asCopy);
            if (choice == WarningChoice::Cancel) co_return SaveOutcome::Cancelled;
            if (choice == WarningChoice::SwitchToDurv && !asCopy) co_return co_await RedirectToDurvAsync(service, path);
        }
    }
    // The document may have been closed while the questions were open; it is then not written, and
    // the save counts as cancelled.
    if (!IsDocumentOpen(*service)) co_return SaveOutcome::Cancelled;
    const SaveOutcome outcome = WriteWithGuards(*service, path, options ? &*options : nullptr);
    if (outcome != SaveOutcome::Saved) co_return outcome;
    // Reached only after a successful write, since a failed one has left the saved state as it
    // was.
    if (asCopy) service->RestoreSavedMarks(before);
    FinishSaveBookkeeping(*service, path, adoptPath, label, asCopy);
    co_return SaveOutcome::Saved;
}

// Returns no value when the save may go on, either because nothing is lost or because the user
// agreed. Failed means that the losses could not be determined, Cancelled that the user declined
// or that no dialog was there to ask with.
Task<std::optional<SaveOutcome>> FilesViewModel::ConfirmConversionLossesAsync(EngineService& service, std::string path,
                                                                              std::string label) {
    std::vector<std::string> losses;
    try {
        for (const ConversionLoss& loss : service.PreviewConversionLosses(path).Losses)
            losses.push_back(ConversionLossText(loss));
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.SaveFailed0", std::string(error.what())));
        co_return SaveOutcome::Failed;
    }
    if (losses.empty()) co_return std::nullopt;
    if (!HasDialogHost()) {
        SetStatusMessage("Possible data loss needs a dialog host in this environment");
        co_return SaveOutcome::Cancelled;
    }
    if (!co_await Host()->ConfirmConversionLosses(std::move(label), std::move(losses)))
        co_return SaveOutcome::Cancelled;
    co_return std::nullopt;
}

// Runs much the same checks as SaveViaUnifiedFlowAsync for the file the document already has. It
// asks for no encoder settings and skips MayReplaceFile, since the target is the tab's own file.
// Status, title and draft are updated here, while the recent files are left to the caller.
Task<SaveOutcome> FilesViewModel::InPlaceSaveWithGuardsAsync(std::shared_ptr<EngineService> service, std::string path) {
    const std::string ext = BareExtension(path);
    const std::string label = ToUpperInvariant(ext);
    // Stands before the writer check so that a format that is only planned gets its own message
    // instead of the general one.
    if (const auto format = DocumentFormats::FromPath(path); format && format->IsPlaceholder) {
        SetStatusMessage(I18n::T("Code.Status.0IsAPlannedFormatItCannotBeWrittenYet", format->DisplayName));
        co_return SaveOutcome::Cancelled;
    }
    // A file opened without an extension, or with one nothing writes.
    if (const auto refusal = WriterRefusal(*service, path, ext)) {
        SetStatusMessage(*refusal);
        co_return SaveOutcome::Failed;
    }
    if (const auto refusal = ReadOnlyRefusal(path)) {
        SetStatusMessage(*refusal);
        co_return SaveOutcome::Failed;
    }
    if (IsLayeredExtension(ext)) {
        // What a layered format cannot hold is asked about on every save,
        // not only when the format changes.
        if (const auto refused = co_await ConfirmConversionLossesAsync(*service, path, label)) co_return *refused;
    } else {
        if (IsSvgExtension(ext)) {
            if (!co_await svgLosses_->ConfirmSvgExportLossesInteractiveAsync(
                    SvgExportLossCheck::CollectSvgExportLosses(*service)))
                co_return SaveOutcome::Cancelled;
        } else {
            const WarningChoice choice =
                co_await ShowFlatWarningAsync(path, label, service->GetFlatSaveLosses(path, nullptr), false);
            if (choice == WarningChoice::Cancel) co_return SaveOutcome::Cancelled;
            // The user chose to keep the layers: the document goes into a ".durv" file beside this
            // one, and this file is not written.
            if (choice == WarningChoice::SwitchToDurv) co_return co_await RedirectToDurvAsync(service, path);
        }
    }
    if (!IsDocumentOpen(*service)) co_return SaveOutcome::Cancelled;
    const SaveOutcome outcome = WriteWithGuards(*service, path, nullptr);
    if (outcome == SaveOutcome::Saved) {
        SetStatusMessage(I18n::T("Code.Status.Saved0To1", label, path));
        Options().SavedTitleChanged();
        recoveryDrafts_->ClearDraftAfterSave(Context().TabOf(service.get()).get());
    }
    co_return outcome;
}

// Asks when something would be lost, or when an existing file would be replaced and the user has
// not silenced that question for it. A lossless save over "/a/Logo.png" asks, and once silenced
// the next one goes through; with a loss in the list it asks again regardless.
Task<WarningChoice> FilesViewModel::ShowFlatWarningAsync(std::string path, std::string label,
                                                         std::vector<std::string> losses, bool isCopy) {
    std::error_code ec;
    // A lookup that fails counts as a file that is not there, because the error_code form returns
    // false.
    const bool exists = fs::exists(path, ec);
    // Nothing lost and nothing replaced: there is nothing to warn about.
    if (losses.empty() && (!exists || overwritePromptSuppressed_.contains(ToLowerInvariant(path))))
        co_return WarningChoice::ProceedFlat;
    if (!HasDialogHost()) {
        SetStatusMessage("Possible data loss needs a dialog host in this environment");
        co_return WarningChoice::Cancel;
    }
    // Noted before losses is moved into the request, after which the vector's content can no
    // longer be relied on.
    const bool noLosses = losses.empty();
    for (std::string& loss : losses) loss = I18n::Text(loss);
    FlatWarningRequest request{path, label, std::move(losses), isCopy, exists};
    const FlatWarningAnswer answer = co_await Host()->ShowFlatWarning(std::move(request));
    // Kept only when nothing was lost, so a warning about real losses cannot be silenced this way.
    // The key is in lower case, so "/a/Logo.png" and "/a/logo.png" share one entry.
    if (answer.SuppressForFile && noLosses) overwritePromptSuppressed_.insert(ToLowerInvariant(path));
    co_return answer.Choice;
}

// Explicit saves, the redirect to ".durv" and autosave all write through here. It asks nothing and
// does not suspend, so the read-only check, the backup and the write follow one another directly.
// Failures set the status here, while a success is left to the caller to report; the result is
// Saved or Failed, not Cancelled.
SaveOutcome FilesViewModel::WriteWithGuards(EngineService& service, const std::string& path,
                                            const ImageSaveOptions* options, bool rotateBackups) {
    // Before a backup of it is taken.
    if (const auto refusal = ReadOnlyRefusal(path)) {
        SetStatusMessage(*refusal);
        return SaveOutcome::Failed;
    }
    std::error_code ec;
    // Only a file that is already there has anything to back up; a new target goes straight to the
    // write.
    if (fs::exists(path, ec)) {
        try {
            // A copy, so that switching the ring off for an autosave does not change the user's
            // settings for later saves.
            SaveSettingsData settings = SaveSettings;
            if (!rotateBackups) settings.MaxRingBackups = 0;
            // Has to succeed before the write starts: when it throws, the save ends here with the
            // old file still in place.
            SaveBackupService::BackupBeforeOverwrite(path, settings);
        } catch (const std::exception& error) {
            SetStatusMessage(
                I18n::T("Code.Status.SaveAbortedBackupFailed0OriginalFileUntouched", std::string(error.what())));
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
        service.SaveDocument(path, ext, options, Options().ExportProfile());
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.SaveFailed0", std::string(error.what())));
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

// Saves the document with its layers beside the flat file that was asked for, and makes the new
// file the tab's own, so later saves go there.
Task<SaveOutcome> FilesViewModel::RedirectToDurvAsync(std::shared_ptr<EngineService> service, std::string path) {
    const fs::path given(path);
    const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
    // The ending is added as text and not by replacing an extension, so "/a/photo.v2.png" becomes
    // "/a/photo.v2.durv" and keeps its ".v2". A bare "photo.png" has no parent and is placed in
    // the current folder.
    const std::string target = (folder / given.stem()).string() + ".durv";
    // The answer given for the flat file does not cover this one, which has another name and may
    // exist already.
    if (!co_await MayReplaceFile(Host(), target, OwnPath(Context().TabOf(service.get()).get()),
                                 [this](const std::string& text) { SetStatusMessage(text); }))
        co_return SaveOutcome::Cancelled;
    if (!IsDocumentOpen(*service)) co_return SaveOutcome::Cancelled;
    const SaveOutcome outcome = WriteWithGuards(*service, target, nullptr);
    if (outcome == SaveOutcome::Saved) {
        FinishSaveBookkeeping(*service, target, true, "ZAMO", false);
        // Set after FinishSaveBookkeeping, which writes its own general text; in the other order
        // that text would hide the news of the changed file.
        SetStatusMessage(I18n::T("Code.Status.SavedAsZAMOLayersAndEffectsPreserved0", target));
    }
    co_return outcome;
}

// Runs after a successful write. A copy only joins the recent files and is reported; a real save
// may also give the tab its new path and drops the recovery draft.
void FilesViewModel::FinishSaveBookkeeping(EngineService& service, const std::string& path, bool adoptPath,
                                           const std::string& label, bool asCopy) {
    RememberRecentFile(path);
    if (asCopy) {
        SetStatusMessage(I18n::T("Code.Status.CopiedTo01", label, path));
    } else {
        const auto tab = Context().TabOf(&service);
        // Set before SavedTitleChanged below, so that a title read in answer to it already has the
        // new name.
        if (adoptPath && tab) tab->SetFilePath(path);
        SetStatusMessage(I18n::T("Code.Status.Saved0To1", label, path));
        recoveryDrafts_->ClearDraftAfterSave(tab.get());
    }
    Options().SavedTitleChanged();
}

// ---- Closing and exit ----

bool FilesViewModel::HasBlockingUnsavedWork(const DocumentViewModel* document) const {
    // Read from the document at this moment, never from a cached flag, so an
    // edit that raised no change event still counts.
    return document && (document->IsDirty() || document->HasPendingSvgEdit());
}

// A stroke still held when its document is to close ends first, one step
// with every sample painted: the question about unsaved work then counts it,
// and a cancelled close keeps it undoable while the rest of the drag paints
// nothing.
namespace {
void EndHeldGesture(const DocumentViewModel& document) {
    // A tab without an engine has no gesture to end.
    if (const auto& engine = document.Engine()) engine->HeldGestureEnding();
}
}  // namespace

bool FilesViewModel::HasUnsavedWorkInAnyDocument() const {
    // Stops at the first tab with unsaved work; with no tabs open the answer is false.
    return std::any_of(Context().OpenTabs().begin(), Context().OpenTabs().end(),
                       [this](const auto& tab) { return HasBlockingUnsavedWork(tab.get()); });
}

Task<SaveChoice> FilesViewModel::ShowConfirmSaveDialogAsync(std::shared_ptr<DocumentViewModel> tab) {
    // When nobody can be asked, the answer is Cancel, so unsaved work is not dropped.
    if (!HasDialogHost()) {
        SetStatusMessage("Unsaved Changes needs a dialog host in this environment");
        co_return SaveChoice::Cancel;
    }
    // The question names the document; the tab's modified dot is no part of its name.
    co_return co_await Host()->ConfirmSave(tab->DisplayName());
}

// Ends a held stroke, asks about unsaved work, saves if told to, clears the draft and only then
// closes the tab. True is returned only when the tab has really been closed by this call.
Task<bool> FilesViewModel::CloseSpecificDocumentAsync(std::shared_ptr<DocumentViewModel> tab) {
    if (!tab || !Context().Engines()) co_return false;
    const std::shared_ptr<const bool> alive = Context().Alive();
    EndHeldGesture(*tab);
    if (HasBlockingUnsavedWork(tab.get())) {
        const SaveChoice choice = co_await ShowConfirmSaveDialogAsync(tab);
        if (!*alive) co_return false;
        if (choice == SaveChoice::Cancel) co_return false;
        // The save may itself be cancelled or fail at one of its own questions; the tab then stays
        // open with its work.
        if (choice == SaveChoice::Save && !co_await SaveDocumentWithPickerAsync(tab)) co_return false;
        if (!*alive) co_return false;
    }
    // Its draft holds nothing to offer at the next start once the tab closes
    // with its work saved, undone back to the file or knowingly given up.
    if (recoveryDrafts_->RecoveryService().IsDraftOf(tab.get())) recoveryDrafts_->RecoveryService().ClearRecovery();
    // The tab may have been closed while the prompt was open.
    if (!Context().CloseTab(tab)) co_return false;
    SetStatusMessage("Document closed");
    co_return true;
}

Task<> FilesViewModel::CloseDocumentAsync() {
    const auto tab = Context().TabOf(Context().ActiveDocument().get());
    if (tab) co_await CloseSpecificDocumentAsync(tab);
}

// Settles the unsaved work of all open documents without closing a tab itself; true tells the
// caller that it may go on. The first Cancel or unsuccessful save ends it with false, and
// documents saved up to then stay saved.
Task<bool> FilesViewModel::NotifyAndCloseAllAsync() {
    // The tabs to ask about are collected first, so that no loop over OpenTabs() is running while
    // a dialog is open and the list may change. The shared pointers also keep each tab alive until
    // its turn.
    std::vector<std::shared_ptr<DocumentViewModel>> asking;
    for (const auto& tab : Context().OpenTabs()) {
        EndHeldGesture(*tab);
        if (HasBlockingUnsavedWork(tab.get())) asking.push_back(tab);
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    for (const auto& tab : asking) {
        const SaveChoice choice = co_await ShowConfirmSaveDialogAsync(tab);
        if (!*alive || choice == SaveChoice::Cancel) co_return false;
        if (choice == SaveChoice::Save && !co_await SaveDocumentWithPickerAsync(tab)) co_return false;
        if (!*alive) co_return false;
        // An open SVG edit counts as unsaved work too, so the answer Discard has to drop it as
        // well.
        if (ISvgEditing* svg = Context().Find<ISvgEditing>(); choice == SaveChoice::Discard && svg)
            svg->DiscardSvgEdit(*tab);
    }
    // Every document was saved or knowingly given up: no draft is left to
    // offer at the next start.
    if (!asking.empty()) recoveryDrafts_->RecoveryService().ClearRecovery();
    co_return true;
}

// ---- Autosave and recovery drafts ----

void FilesViewModel::QueueOpen(const std::string& path) {
    // A brush set joins the brush library; the import reports its own outcome.
    if (DropPaths::IsBrushSetDropPath(path)) {
        // Brush sets leave here and do not enter the queue, so they do not wait for documents
        // being opened.
        Context().Get<BrushViewModel>().Cards().ImportBrushSetAsync(path);
        return;
    }
    queuedOpens_.push_back(path);
    // The path is already in the queue, so a loop that is running will reach it. Starting one only
    // when none runs keeps the files opening one by one in the order they came.
    if (!drainingOpens_) OpenQueuedFiles();
}

void FilesViewModel::StartServices() {
    // Loaded before the test for a user-interface thread, because saves need the backup settings
    // even where the timer and the drafts cannot run.
    SaveSettings = SaveSettingsStorage::Load();
    if (!Context().Ui()) return;
    const std::shared_ptr<const bool> alive = Context().Alive();
    autoSave_ = std::make_unique<AutoSaveTimer>(
        *Context().Ui(),
        [this] {
            // Built anew whenever the timer asks, so a document that has gained a path or lost its
            // write permission since the last round is judged as it is now.
            AutoSaveTimer::DocumentList eligible;
            for (const auto& tab : Context().OpenTabs())
                if (AutoSavesInPlace(*tab)) eligible.push_back(tab);
            return eligible;
        },
        [this](std::shared_ptr<DocumentViewModel> tab) { return AutoSaveDocumentAsync(std::move(tab)); },
        [this, alive](const std::string& text) {
            // The text may arrive after this object is gone, so the lambda carries its own share
            // of the flag and tests it before using this.
            if (*alive) SetStatusMessage(text);
        });
    autoSave_->Apply(std::chrono::minutes(Options().AutoSaveMinutes()));
    recoveryDrafts_->Start(*Context().Ui());
}

// The timer stops first, so that it begins no new round while the draft is dealt with, and the
// settled draft is cleared before the drafts stop. Without a user-interface thread there is no
// timer, hence the test.
void FilesViewModel::Detach() {
    if (autoSave_) autoSave_->Stop();
    recoveryDrafts_->ClearSettledDraft();
    recoveryDrafts_->Stop();
}

void FilesViewModel::ApplyAutoSaveMinutes(int32_t minutes) {
    // Before StartServices there is no timer to change; StartServices reads the interval from
    // Options() itself when it creates one.
    if (autoSave_) autoSave_->Apply(std::chrono::minutes(minutes));
}

}  // namespace zamo

#include "shell/viewer/ViewerViewModel.h"
#include "shell/i18n/I18nService.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/PoolWork.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "io/ImageMetadataCarry.h"
#include "io/ImageSaveOptions.h"
#include "io/RgbaImageOps.h"
#include "io/ViewerBatchOps.h"
#include "shell/documents/BatchFailureLine.h"
#include "shell/viewer/ViewerFolder.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

// Items handed to the UI thread per turn of its queue, so that a folder of
// thousands of small files never holds the interface for long.
constexpr size_t ItemsPerTurn = 24;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string LastComponent(const std::string& folder) {
    fs::path path(folder);
    if (!path.has_filename()) path = path.parent_path();
    return path.filename().string();
}

}  // namespace

// The hand-over between one thumbnail job and the UI thread.
struct ViewerViewModel::Inbox {
    std::stop_source stop;
    std::mutex mutex;
    std::deque<ViewerItem> items;
    bool drainPosted = false;
    bool workerDone = false;
};

// The decode worker's way back to the UI thread, while this object lives.
struct ViewerViewModel::DecodeLink {
    std::mutex mutex;
    IUiDispatcher* ui = nullptr;
};

ViewerViewModel::ViewerViewModel(IUiDispatcher& ui, ViewerHooks hooks)
    : ui_(ui),
      hooks_(std::move(hooks)),
      decoder_([](const std::string& path) { return ImageCodecs::LoadRgbaFromPath(path); }),
      link_(std::make_shared<DecodeLink>()) {
    link_->ui = &ui_;
}

ViewerViewModel::~ViewerViewModel() {
    {
        std::lock_guard lock(link_->mutex);
        link_->ui = nullptr;
    }
    StopJob();
    workers_.clear();  // joins
}

bool ViewerViewModel::IsListing() const {
    if (!inbox_) return false;
    std::lock_guard lock(inbox_->mutex);
    return !inbox_->workerDone || !inbox_->items.empty();
}

void ViewerViewModel::Open(const std::string& initialPath, const std::string& fallbackFolder) {
    std::error_code error;
    const fs::path path(initialPath);
    if (!initialPath.empty() && fs::is_regular_file(path, error) && path.has_parent_path()) {
        const fs::path full = fs::absolute(path, error);
        pendingInitialPath_ = full.string();
        LoadFolder(full.parent_path().string());
    } else if (!initialPath.empty() && fs::is_directory(path, error)) {
        LoadFolder(initialPath);
    } else {
        LoadFolder(fallbackFolder);
    }
}

void ViewerViewModel::LoadFolder(const std::string& folder) {
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        SetStatusText(I18n::T("Code.Status.ThisHostCannotBrowseAFolderByPathUseOpenFolderWh"));
        return;
    }
    StopJob();
    // The image with edits held, else the current one, stays current when
    // its folder is listed again.
    heldEditsPath_ = pixels_ && HasUnsavedEdits() ? loadedPath_ : HasCurrent() ? Current().FilePath : std::string();
    // Pixels without edits are the file as it was read, which a batch job
    // may have rewritten since: they are read again once its item is back,
    // so the image view never shows, or saves over the file, an old picture.
    if (pixels_ && !HasUnsavedEdits()) DropHeldPixels();
    SetCurrentDirectory(folder);
    inspector_.reset();
    InspectorChanged.Emit();
    items_.clear();
    listing_.clear();
    SetCurrentIndex(-1);
    ItemsReset.Emit();
    try {
        std::vector<std::string> files;
        for (const fs::path& file : ViewerFolder::ListSupportedImages(folder)) files.push_back(file.string());
        listing_ = files;
        SetStatusText(I18n::English("Viewer.FoundImagesIn", files.size(), LastComponent(folder)));
        StartJob(std::move(files));
    } catch (const std::exception& e) {
        SetStatusText(I18n::T("Code.Status.CannotListFolder0", std::string(e.what())));
    }
    UpdateCounter();
}

void ViewerViewModel::Refresh() {
    if (!CurrentDirectory().empty()) LoadFolder(CurrentDirectory());
}

void ViewerViewModel::LoadTypedFolder(const std::string& text) {
    const std::string folder = Trim(text);
    std::error_code error;
    if (!folder.empty() && fs::is_directory(folder, error)) LoadFolder(folder);
}

void ViewerViewModel::StartJob(std::vector<std::string> files) {
    auto inbox = std::make_shared<Inbox>();
    inbox_ = inbox;
    // A worker that has said it is done only returns: joining it is immediate.
    std::erase_if(workers_, [](const Worker& w) {
        std::lock_guard lock(w.inbox->mutex);
        return w.inbox->workerDone;
    });
    workers_.push_back({inbox, std::jthread([this, inbox, files = std::move(files)] {
                            const std::stop_token stop = inbox->stop.get_token();
                            // Called with the inbox locked: one drain at a time is queued.
                            auto postDrain = [this, &inbox] {
                                if (inbox->drainPosted) return;
                                inbox->drainPosted = true;
                                ui_.Post([this, weak = std::weak_ptr<Inbox>(inbox)] {
                                    if (auto held = weak.lock()) Drain(held);
                                });
                            };
                            for (const std::string& file : files) {
                                if (stop.stop_requested()) break;
                                // A file gone since the listing is skipped; the rest still come.
                                std::optional<ViewerItem> item = ViewerFolder::MakeItem(file);
                                if (!item) continue;
                                std::lock_guard lock(inbox->mutex);
                                inbox->items.push_back(std::move(*item));
                                postDrain();
                            }
                            std::lock_guard lock(inbox->mutex);
                            inbox->workerDone = true;
                            postDrain();  // the UI thread hears that the listing is complete
                        })});
}

void ViewerViewModel::StopJob() {
    if (!inbox_) return;
    inbox_->stop.request_stop();
    inbox_.reset();
}

void ViewerViewModel::Drain(const std::shared_ptr<Inbox>& inbox) {
    // A posted drain holds only a weak handle: once this object is gone its
    // inboxes are too (the workers are joined first), so nothing lands late.
    std::vector<ViewerItem> batch;
    bool more = false;
    {
        std::lock_guard lock(inbox->mutex);
        while (!inbox->items.empty() && batch.size() < ItemsPerTurn) {
            batch.push_back(std::move(inbox->items.front()));
            inbox->items.pop_front();
        }
        more = !inbox->items.empty();
        inbox->drainPosted = more;
    }
    if (inbox != inbox_ || inbox->stop.stop_requested()) return;
    for (ViewerItem& item : batch) Arrive(std::move(item));
    if (more)
        ui_.Post([this, weak = std::weak_ptr<Inbox>(inbox)] {
            if (auto held = weak.lock()) Drain(held);
        });
}

void ViewerViewModel::Arrive(ViewerItem item) {
    items_.push_back(std::move(item));
    const size_t index = items_.size() - 1;
    ItemAdded.Emit(index);
    if (!pendingInitialPath_.empty() && pendingInitialPath_ == items_[index].FilePath) {
        SetCurrentIndex(static_cast<int32_t>(index));
        ListSelectionRequested.Emit(CurrentIndex());
        UpdateDetails(items_[index]);
        pendingInitialPath_.clear();
        SetMode(ViewerDisplayMode::ImageView);
    } else if (!heldEditsPath_.empty() && heldEditsPath_ == items_[index].FilePath) {
        SetCurrentIndex(static_cast<int32_t>(index));
        ListSelectionRequested.Emit(CurrentIndex());
        UpdateDetails(items_[index]);
        heldEditsPath_.clear();
        if (DisplayMode() == ViewerDisplayMode::ImageView) EnsureCurrentImageLoaded();
    } else if (CurrentIndex() == -1 && items_.size() == 1) {
        SetCurrentIndex(0);
        UpdateDetails(items_[0]);
        // The image shown is gone from the folder (renamed by a batch job):
        // the image view shows the new current image, unless edits are held.
        if (DisplayMode() == ViewerDisplayMode::ImageView && !pixels_) EnsureCurrentImageLoaded();
    }
    UpdateCounter();
}

bool ViewerViewModel::HasCurrent() const {
    return CurrentIndex() >= 0 && static_cast<size_t>(CurrentIndex()) < items_.size();
}

void ViewerViewModel::UpdateDetails(const ViewerItem& item) {
    SetDetailFileName(item.FileName);
    SetDetailDimensions(item.Width != 0 ? I18n::English("ImageInfo.DimensionsValue", item.Width, item.Height)
                                        : I18n::English("Viewer.UnknownSize"));
    SetDetailFileSize(ViewerFolder::FormatFileSize(item.FileSizeBytes));
    SetDetailFormat(ToUpperInvariant(fs::path(item.FilePath).extension().string()));
    SetDetailDate(ViewerFolder::FormatModifiedTime(item.FilePath));
    if (item.Thumbnail) {
        inspector_ = item.Thumbnail;
        InspectorChanged.Emit();
    }
}

void ViewerViewModel::UpdateCounter() {
    SetCounterText(fmt::format("{} / {}", HasCurrent() ? CurrentIndex() + 1 : 0, items_.size()));
}

void ViewerViewModel::SelectFileByPath(const std::string& path) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!EqualsIgnoreCase(items_[i].FilePath, path)) continue;
        SetCurrentIndex(static_cast<int32_t>(i));
        ListSelectionRequested.Emit(CurrentIndex());
        UpdateDetails(items_[i]);
        UpdateCounter();
        return;
    }
}

// ---- Modes ----

void ViewerViewModel::SetMode(ViewerDisplayMode mode) {
    // The image view shows the current image: edits held for another one
    // (of a folder listed since) are asked about before they make way.
    if (mode == ViewerDisplayMode::ImageView && HasCurrent() && HasUnsavedEdits() && pixels_ &&
        loadedPath_ != Current().FilePath) {
        EnterImageViewAsync();
        return;
    }
    ShowMode(mode);
}

Task<> ViewerViewModel::EnterImageViewAsync() {
    std::weak_ptr<bool> alive = alive_;
    const bool mayLeave = co_await ConfirmLeaveEditedImageAsync();
    if (!alive.expired() && mayLeave) ShowMode(ViewerDisplayMode::ImageView);
}

void ViewerViewModel::ShowMode(ViewerDisplayMode mode) {
    const ViewerDisplayMode previous = DisplayMode();
    if (mode == ViewerDisplayMode::Fullscreen && previous != ViewerDisplayMode::Fullscreen)
        modeBeforeFullscreen_ = previous;
    SetDisplayMode(mode);
    if (mode == ViewerDisplayMode::Fullscreen) {
        LoadCurrentToFullscreen();
        FullscreenRequested.Emit(true);
    } else if (previous == ViewerDisplayMode::Fullscreen) {
        FullscreenRequested.Emit(false);
    }
    if (mode == ViewerDisplayMode::ImageView) EnsureCurrentImageLoaded();
    UpdateCounter();
}

void ViewerViewModel::ToggleFullscreen() {
    SetMode(DisplayMode() == ViewerDisplayMode::Fullscreen ? modeBeforeFullscreen_ : ViewerDisplayMode::Fullscreen);
}

void ViewerViewModel::ExitFullscreen() { SetMode(modeBeforeFullscreen_); }

void ViewerViewModel::EnsureCurrentImageLoaded() {
    if (!HasCurrent()) return;
    if (pixels_ && loadedPath_ == Current().FilePath) {
        ImageChanged.Emit();
        return;
    }
    if (!(wanted_ && wanted_->ForImageView && wanted_->Path == Current().FilePath)) LoadCurrentToImageView();
}

void ViewerViewModel::LoadCurrentToImageView() {
    if (HasCurrent()) RequestDecode(DecodeTarget::ImageView);
}

void ViewerViewModel::LoadCurrentToFullscreen() {
    if (!HasCurrent()) return;
    const ViewerItem& item = Current();
    // The size of the picture shown: turned by quick edits it is not the
    // file's; a file that did not decode has none to give.
    const bool held = pixels_ && loadedPath_ == item.FilePath;
    const int64_t width = held ? pixels_->Width : item.Width, height = held ? pixels_->Height : item.Height;
    SetFullscreenTitle(width > 0 ? fmt::format("{} ({}×{})", item.FileName, width, height) : item.FileName);
    if (held) {
        if (wanted_) wanted_->ForFullscreen = false;
        fullscreen_ = pixels_;
        FullscreenImageChanged.Emit();
    } else {
        // Through the system's own codecs, so every listed format shows.
        RequestDecode(DecodeTarget::Fullscreen);
    }
}

void ViewerViewModel::RequestDecode(DecodeTarget target) {
    const ViewerItem& item = Current();
    // A file already on its way is not decoded twice: it goes to both.
    if (!wanted_ || wanted_->Path != item.FilePath) wanted_ = Wanted{item.FilePath, item.FileName};
    if (target == DecodeTarget::ImageView) {
        wanted_->ForImageView = true;
        // The previous picture goes at once: nothing is shown, or edited, under
        // the new image's name while it is decoded.
        pixels_.reset();
        loadedPath_.clear();
        turns_ = {};
        SetHasUnsavedEdits(false);
        SetZoom(1.0);
        ImageChanged.Emit();
        SetStatusText(I18n::English("Viewer.Loading", item.FileName));
    } else {
        wanted_->ForFullscreen = true;
        fullscreen_.reset();
        FullscreenImageChanged.Emit();
    }
    if (!decoding_) StartDecode();
}

void ViewerViewModel::StartDecode() {
    decoding_ = true;
    std::weak_ptr<bool> alive = alive_;
    // Ahead of background work, since the user waits for it; not waited for
    // when the window closes, as the link posts nothing once this is gone.
    RunOnPoolFirst([this, alive, link = link_, decoder = decoder_, path = wanted_->Path] {
        std::shared_ptr<const RgbaImage> image;
        std::string error;
        try {
            image = std::make_shared<const RgbaImage>(decoder(path));
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::lock_guard lock(link->mutex);
        if (!link->ui) return;
        link->ui->Post([this, alive, path, image = std::move(image), error = std::move(error)] {
            if (!alive.expired()) Decoded(path, image, error);
        });
    });
}

void ViewerViewModel::Decoded(const std::string& path, std::shared_ptr<const RgbaImage> image,
                              const std::string& error) {
    decoding_ = false;
    if (!wanted_) return;
    // A request for another file came meanwhile: this result is dropped and
    // that file decoded instead.
    if (wanted_->Path != path) return StartDecode();
    const Wanted shown = std::move(*wanted_);
    wanted_.reset();
    if (shown.ForFullscreen) {
        fullscreen_ = image;
        FullscreenImageChanged.Emit();
    }
    if (shown.ForImageView) ShowInImageView(shown, std::move(image), error);
}

void ViewerViewModel::ShowInImageView(const Wanted& shown, std::shared_ptr<const RgbaImage> image,
                                      const std::string& error) {
    if (!image) {
        DropHeldPixels();
        // The reader's reason in the user's language, as a batch words it.
        SetStatusText(I18n::English("Viewer.FailedToLoad", shown.FileName, LocalizedBatchReason(error)));
        return;
    }
    pixels_ = std::move(image);
    loadedPath_ = shown.Path;
    turns_ = {};
    SetHasUnsavedEdits(false);
    ImageChanged.Emit();
    // A file that ended early shows partly empty: the status says how much
    // of it arrived.
    if (pixels_->RowsDecoded)
        SetStatusText(I18n::English("Viewer.ViewingEndedEarly", shown.FileName, pixels_->Width, pixels_->Height,
                                    *pixels_->RowsDecoded, pixels_->Height));
    else
        SetStatusText(I18n::English("Viewer.Viewing", shown.FileName, pixels_->Width, pixels_->Height));
}

void ViewerViewModel::DropHeldPixels() {
    pixels_.reset();
    loadedPath_.clear();
    turns_ = {};
    ImageChanged.Emit();
}

// ---- Navigation and questions ----

Task<bool> ViewerViewModel::NavigateRelativeAsync(int offset) {
    std::weak_ptr<bool> alive = alive_;
    if (items_.empty()) co_return false;
    const bool mayLeave = co_await ConfirmLeaveEditedImageAsync();
    if (alive.expired() || !mayLeave || items_.empty()) co_return false;
    const int32_t count = static_cast<int32_t>(items_.size());
    int32_t i = CurrentIndex() + offset;
    if (i < 0) i = count - 1;
    if (i >= count) i = 0;
    heldEditsPath_.clear();  // the user has moved on
    SetCurrentIndex(i);
    ListSelectionRequested.Emit(i);
    UpdateDetails(items_[static_cast<size_t>(i)]);
    if (DisplayMode() == ViewerDisplayMode::ImageView) LoadCurrentToImageView();
    if (DisplayMode() == ViewerDisplayMode::Fullscreen) LoadCurrentToFullscreen();
    UpdateCounter();
    co_return true;
}

Task<> ViewerViewModel::SelectThumbnailAsync(int32_t index) {
    std::weak_ptr<bool> alive = alive_;
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) co_return;
    if (index == CurrentIndex()) {
        UpdateDetails(items_[static_cast<size_t>(index)]);
        UpdateCounter();
        co_return;
    }
    const int32_t previous = CurrentIndex();
    const bool mayLeave = co_await ConfirmLeaveEditedImageAsync();
    if (alive.expired()) co_return;
    if (!mayLeave || static_cast<size_t>(index) >= items_.size()) {
        ListChoiceRefused.Emit();
        ListSelectionRequested.Emit(previous);
        co_return;
    }
    heldEditsPath_.clear();
    SetCurrentIndex(index);
    UpdateDetails(items_[static_cast<size_t>(index)]);
    UpdateCounter();
}

Task<bool> ViewerViewModel::ConfirmLeaveEditedImageAsync() {
    std::weak_ptr<bool> alive = alive_;
    if (!HasUnsavedEdits()) co_return true;
    if (!hooks_.ConfirmSave) {
        SetStatusText(I18n::T("Code.Status.UnsavedViewerEditsWereDiscardedThisHostCannotPro"));
        SetHasUnsavedEdits(false);
        DropHeldPixels();
        co_return true;
    }
    // The image the edits belong to, which a folder listed since may not hold.
    // Named: GCC 12 frees a conditional's temporary inside an awaited call twice.
    std::string name = I18n::Get("Viewer.ViewerImage");
    if (pixels_ && !loadedPath_.empty())
        name = fs::path(loadedPath_).filename().string();
    else if (HasCurrent())
        name = Current().FileName;
    const SaveChoice choice = co_await hooks_.ConfirmSave(std::move(name));
    if (alive.expired()) co_return false;
    switch (choice) {
        case SaveChoice::Save: co_return co_await SaveCurrentAsync(false);
        case SaveChoice::Discard:
            // The edits go with the flag: returning to the image shows the file.
            SetHasUnsavedEdits(false);
            DropHeldPixels();
            co_return true;
        default: co_return false;
    }
}

Task<> ViewerViewModel::OpenInEditorAsync() {
    std::weak_ptr<bool> alive = alive_;
    if (!HasCurrent()) co_return;
    const std::string path = Current().FilePath;
    const bool mayLeave = co_await ConfirmLeaveEditedImageAsync();
    if (alive.expired() || !mayLeave) co_return;
    OpenImageInEditorRequested.Emit(path);
    CloseRequested.Emit();
}

Task<> ViewerViewModel::RequestCloseAsync() {
    std::weak_ptr<bool> alive = alive_;
    const bool mayLeave = co_await ConfirmLeaveEditedImageAsync();
    if (!alive.expired() && mayLeave) CloseRequested.Emit();
}

Task<bool> ViewerViewModel::ConfirmCloseAsync() { co_return co_await ConfirmLeaveEditedImageAsync(); }

bool ViewerViewModel::HandleKey(ViewerKey key) {
    const ViewerDisplayMode mode = DisplayMode();
    switch (key) {
        case ViewerKey::V: RequestCloseAsync(); return true;
        case ViewerKey::Escape:
            if (mode == ViewerDisplayMode::Fullscreen) {
                ExitFullscreen();
            } else if (mode == ViewerDisplayMode::ImageView) {
                SetMode(ViewerDisplayMode::Browser);
            } else {
                RequestCloseAsync();
            }
            return true;
        case ViewerKey::F11: ToggleFullscreen(); return true;
        case ViewerKey::Previous: NavigateRelativeAsync(-1); return true;
        case ViewerKey::Next: NavigateRelativeAsync(+1); return true;
        case ViewerKey::Enter:
            if (mode == ViewerDisplayMode::Browser) {
                SetMode(ViewerDisplayMode::ImageView);
            } else {
                OpenInEditorAsync();
            }
            return true;
    }
    return false;
}

std::vector<std::string> ViewerViewModel::BatchFiles(const std::vector<int32_t>& selectedRows) const {
    std::vector<std::string> files;
    for (int32_t row : selectedRows)
        if (row >= 0 && static_cast<size_t>(row) < items_.size())
            files.push_back(items_[static_cast<size_t>(row)].FilePath);
    if (!selectedRows.empty()) return files;
    // A large folder is still being listed while its first thumbnails show:
    // "All" is every image in it, not only those that arrived.
    if (IsListing()) return listing_;
    for (const ViewerItem& item : items_) files.push_back(item.FilePath);
    return files;
}

// ---- Zoom ----

void ViewerViewModel::SetZoomLevel(double zoom) {
    SetZoom(std::clamp(zoom, MinZoom, MaxZoom));
    SetIsZoomFit(false);
    SetStatusText(I18n::T("Code.Status.Zoom0", FormatFixed(Zoom() * 100.0, 0) + "%"));
}

void ViewerViewModel::ZoomIn() { SetZoomLevel(Zoom() * 1.25); }
void ViewerViewModel::ZoomOut() { SetZoomLevel(Zoom() / 1.25); }
void ViewerViewModel::Zoom100() { SetZoomLevel(1.0); }
void ViewerViewModel::ZoomFit() { SetIsZoomFit(true); }

bool ViewerViewModel::Wheel(int verticalDelta) {
    if (verticalDelta == 0) return false;
    SetZoomLevel(verticalDelta > 0 ? Zoom() * 1.15 : Zoom() / 1.15);
    return true;
}

// ---- Quick edits and saving ----

void ViewerViewModel::ApplyQuickEdit(QuickEdit edit) {
    if (!pixels_) return;
    if (edit == QuickEdit::RotateCw) return ApplyRotate(90);
    if (edit == QuickEdit::RotateCcw) return ApplyRotate(270);
    const RgbaImage& held = *pixels_;
    RgbaImage next;
    std::string status;
    auto adjusted = [&](void (*adjust)(std::span<uint8_t>)) {
        RgbaImage copy(held.Rgba, held.Width, held.Height);
        adjust(copy.Rgba);
        return copy;
    };
    switch (edit) {
        case QuickEdit::FlipHorizontal:
            next = RgbaImageOps::FlipHorizontal(held.Rgba, held.Width, held.Height);
            turns_.Mirror(0);
            status = I18n::English("Viewer.FlippedHorizontally");
            break;
        case QuickEdit::FlipVertical:
            next = RgbaImageOps::FlipVertical(held.Rgba, held.Width, held.Height);
            turns_.Mirror(2);
            status = I18n::English("Viewer.FlippedVertically");
            break;
        case QuickEdit::AutoContrast:
            next = adjusted(ViewerBatchOps::ApplyAutoContrast);
            status = I18n::English("Viewer.AutoContrastApplied");
            break;
        case QuickEdit::AutoTone:
            next = adjusted(ViewerBatchOps::ApplyAutoTone);
            status = I18n::English("Viewer.AutoToneApplied");
            break;
        case QuickEdit::AutoColor:
            next = adjusted(ViewerBatchOps::ApplyAutoColorCorrection);
            status = I18n::English("Viewer.AutoColorApplied");
            break;
        default:
            next = adjusted(ViewerBatchOps::ApplyGrayscale);
            status = I18n::English("Viewer.ConvertedToGrayscale");
            break;
    }
    pixels_ = std::make_shared<const RgbaImage>(std::move(next));
    SetHasUnsavedEdits(true);
    ImageChanged.Emit();
    SetStatusText(status);
}

void ViewerViewModel::ApplyRotate(int degrees) {
    if (!pixels_) return;
    const RgbaImage& held = *pixels_;
    RgbaImage next = degrees == 90    ? RgbaImageOps::Rotate90Cw(held.Rgba, held.Width, held.Height)
                     : degrees == 180 ? RgbaImageOps::Rotate180(held.Rgba, held.Width, held.Height)
                                      : RgbaImageOps::Rotate90Ccw(held.Rgba, held.Width, held.Height);
    turns_.Turn(degrees == 90 ? 1 : degrees == 180 ? 2 : 3);
    pixels_ = std::make_shared<const RgbaImage>(std::move(next));
    SetHasUnsavedEdits(true);
    ImageChanged.Emit();
    SetStatusText(I18n::English("Viewer.Rotated", degrees));
}

std::string ViewerViewModel::CreateVersionedBackup(const std::string& sourcePath) {
    return ViewerBatchOps::BackupFile(sourcePath, "_backup").string();
}

Task<bool> ViewerViewModel::SaveCurrentAsync(bool showConfirmation) {
    std::weak_ptr<bool> alive = alive_;
    if (!pixels_) co_return false;
    const bool current = HasCurrent() && loadedPath_ == Current().FilePath;
    std::error_code missing;
    // Edits held while another folder is listed go to their own file; an
    // image renamed or removed since (by a batch job) has none to go to.
    if (!current && (!HasUnsavedEdits() || !fs::is_regular_file(loadedPath_, missing))) {
        if (HasUnsavedEdits())
            SetStatusText(I18n::English("Viewer.EditsNoLongerListed", fs::path(loadedPath_).filename().string()));
        co_return false;
    }
    // The file already holds these pixels: writing them again would only
    // take a backup and, for a JPEG or WebP, lose quality to a new encoding.
    if (!HasUnsavedEdits()) {
        SetStatusText(I18n::English("Viewer.NothingToSave", fs::path(loadedPath_).filename().string()));
        co_return false;
    }
    if (!hooks_.ConfirmSave) {
        SetStatusText(I18n::T("Code.Status.SavingQuickEditsNeedsADesktopFileSystemWhichThis"));
        co_return false;
    }
    const std::string target = loadedPath_;
    std::string error;
    std::string backupPath;
    try {
        // A file the user made read-only is left as it is, before a backup
        // of it is taken.
        if (IsReadOnlyFile(target))
            throw ZamoException(
                I18n::T("Code.Status.0IsReadOnlySoItWasNotReplaced", fs::path(target).filename().string()));
        // Encoded before the backup, so a format that cannot be written
        // leaves no stray copy behind.
        const std::string ext = ToLowerInvariant(fs::path(target).extension().string().substr(1));
        ImageSaveOptions options;
        options.JpegQuality = 95;
        options.WebpQuality = 95;
        // The file's camera data and colour profile stay with it.
        const std::vector<uint8_t> bytes = ImageMetadataCarry::CarryOver(
            target, ImageCodecs::EncodeByExtension(pixels_->Rgba, pixels_->Width, pixels_->Height, ext, &options), ext,
            {pixels_->Width, pixels_->Height, turns_.Reoriented()});
        backupPath = CreateVersionedBackup(target);
        // A temporary file beside the image, renamed over it: the image keeps
        // its permissions, and a failed write leaves it whole.
        AtomicWriteFile(target, bytes);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        SetStatusText(I18n::T("Code.Status.SaveError0", error));
        std::string title = I18n::English("Viewer.Error");
        co_await Notice(std::move(title), std::move(error));
        co_return false;
    }
    turns_ = {};  // the file now holds the pixels as they are
    SetHasUnsavedEdits(false);
    DescribeSavedFile(target);
    // Full paths: the backup sits in a folder of its own, under a name that
    // may have a counter.
    SetStatusText(
        I18n::English("Viewer.SavedWithBackup", fs::absolute(target).string(), fs::absolute(backupPath).string()));
    if (showConfirmation) {
        std::string title = I18n::English("Viewer.Saved");
        std::string message = I18n::English("Viewer.ChangesSavedBackedUp", fs::path(backupPath).filename().string());
        co_await Notice(std::move(title), std::move(message));
        if (alive.expired()) co_return true;
    }
    co_return true;
}

void ViewerViewModel::DescribeSavedFile(const std::string& path) {
    const auto listed =
        std::find_if(items_.begin(), items_.end(), [&](const ViewerItem& i) { return i.FilePath == path; });
    if (listed == items_.end()) return;
    std::error_code error;
    const uintmax_t length = fs::file_size(path, error);
    if (!error) listed->FileSizeBytes = static_cast<int64_t>(length);
    ViewerFolder::DescribePixels(*listed, *pixels_);
    const auto index = static_cast<size_t>(listed - items_.begin());
    ItemChanged.Emit(index);
    if (static_cast<int32_t>(index) == CurrentIndex()) UpdateDetails(*listed);
}

Task<> ViewerViewModel::Notice(std::string title, std::string message) {
    if (hooks_.ShowNotice) {
        co_await hooks_.ShowNotice(std::move(title), std::move(message));
    } else {
        SetStatusText(title.empty() ? message : title + ": " + message);
    }
}

void ViewerViewModel::Cleanup() {
    StopJob();
    wanted_.reset();  // a decode still running lands nowhere
    inspector_.reset();
    fullscreen_.reset();
    for (ViewerItem& item : items_) item.Thumbnail.reset();
    InspectorChanged.Emit();
    FullscreenImageChanged.Emit();
}

}  // namespace zamo

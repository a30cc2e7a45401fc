#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Event.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/Task.h"
#include "shell/viewer/ViewerItem.h"

namespace zamo {

// What the viewer asks of the window it lives in. A host without windows
// leaves both empty: edits are then dropped when the user leaves an image,
// saving is refused and notices go to the status line.
struct ViewerHooks {
    // Save, discard or stay, for the image of that name.
    std::function<Task<SaveChoice>(std::string imageName)> ConfirmSave;
    std::function<Task<>(std::string title, std::string message)> ShowNotice;
};

// The keys the viewer answers, as the view maps them (Backspace, Page Up and
// Left are Previous; Space, Page Down and Right are Next).
enum class ViewerKey { V, Escape, F11, Previous, Next, Enter };

enum class QuickEdit {
    RotateCw,
    RotateCcw,
    FlipHorizontal,
    FlipVertical,
    AutoContrast,
    AutoTone,
    AutoColor,
    Grayscale
};

#define ZAMO_VIEWER_PROPERTIES(P)                                                   \
    P(std::string, StatusText, "", NoHook, NoAction)                                \
    P(ViewerDisplayMode, DisplayMode, ViewerDisplayMode::Browser, NoHook, NoAction) \
    P(int32_t, CurrentIndex, -1, NoHook, NoAction)                                  \
    P(double, Zoom, 1.0, NoHook, NoAction)                                          \
    P(bool, IsZoomFit, false, NoHook, NoAction)                                     \
    P(bool, HasUnsavedEdits, false, NoHook, NoAction)                               \
    P(std::string, CurrentDirectory, "", NoHook, NoAction)                          \
    P(std::string, CounterText, "0 / 0", NoHook, NoAction)                          \
    P(std::string, DetailFileName, "-", NoHook, NoAction)                           \
    P(std::string, DetailDimensions, "-", NoHook, NoAction)                         \
    P(std::string, DetailFileSize, "-", NoHook, NoAction)                           \
    P(std::string, DetailFormat, "-", NoHook, NoAction)                             \
    P(std::string, DetailDate, "-", NoHook, NoAction)                               \
    P(std::string, FullscreenTitle, "", NoHook, NoAction)

// Decodes an image file for the image view or full screen, on a worker.
using ViewerImageDecoder = std::function<RgbaImage(const std::string& path)>;

// The image viewer without pixels on screen: the listed folder (thumbnails
// decoded on a worker and handed over in order), the current image with its
// zoom and quick edits, saving in place after a versioned backup, and the
// questions asked before edits would be lost. Used on the UI thread only;
// the image shown is decoded on a worker too, so a large file never holds
// the interface, and only the latest image asked for is shown.
class ViewerViewModel : public ObservableObject {
public:
    ViewerViewModel(IUiDispatcher& ui, ViewerHooks hooks);
    ~ViewerViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_VIEWER_PROPERTIES)

public:
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 16.0;

    const std::vector<ViewerItem>& Items() const { return items_; }
    // The full pixels of the image view, edits included; null when none.
    const std::shared_ptr<const RgbaImage>& CurrentPixels() const { return pixels_; }
    const std::string& LoadedImagePath() const { return loadedPath_; }
    // What full screen shows; null when the file could not be shown.
    const std::shared_ptr<const RgbaImage>& FullscreenPixels() const { return fullscreen_; }
    // The details pane's picture: the last current item's thumbnail.
    const std::shared_ptr<const RgbaImage>& InspectorThumbnail() const { return inspector_; }
    ViewerDisplayMode ModeBeforeFullscreen() const { return modeBeforeFullscreen_; }
    // The thumbnail job has files left to hand over.
    bool IsListing() const;
    // The listing workers held (the running one and any not yet dropped).
    size_t HeldWorkers() const { return workers_.size(); }
    // An image asked for by the image view or full screen is still being decoded.
    bool IsLoadingImage() const { return wanted_.has_value(); }
    // How files are decoded for the image view and full screen (the system's
    // codecs unless replaced).
    void SetImageDecoder(ViewerImageDecoder decoder) { decoder_ = std::move(decoder); }

    // A file: its folder is listed and the file shown once its item arrives.
    // A folder: listed. Anything else lists `fallbackFolder`.
    void Open(const std::string& initialPath, const std::string& fallbackFolder);
    void LoadFolder(const std::string& folder);
    void Refresh();
    // Enter in the path box: loads the trimmed text when it names a folder.
    void LoadTypedFolder(const std::string& text);
    void SelectFileByPath(const std::string& path);

    void SetMode(ViewerDisplayMode mode);
    void ToggleFullscreen();
    void ExitFullscreen();

    Task<bool> NavigateRelativeAsync(int offset);
    // The list's selection moved to `index` by the user.
    Task<> SelectThumbnailAsync(int32_t index);
    Task<> OpenInEditorAsync();
    Task<> RequestCloseAsync();
    // For a host that is closing: may it go on?
    Task<bool> ConfirmCloseAsync();
    Task<bool> ConfirmLeaveEditedImageAsync();

    void SetZoomLevel(double zoom);
    void ZoomIn();
    void ZoomOut();
    void Zoom100();
    void ZoomFit();
    // One step per wheel event, in by 1.15 for a positive delta; returns
    // whether the event was used.
    bool Wheel(int verticalDelta);

    void ApplyQuickEdit(QuickEdit edit);
    void ApplyRotate(int degrees);
    Task<bool> SaveCurrentAsync(bool showConfirmation);
    // Copies the file into "_backup" beside it under a name that never
    // replaces an earlier copy; returns the copy's path.
    static std::string CreateVersionedBackup(const std::string& sourcePath);

    // Starts what the key does; false for a key the viewer leaves alone.
    bool HandleKey(ViewerKey key);
    // The batch's files: the selected rows, or, when none is, every image of
    // the folder, those still being listed included.
    std::vector<std::string> BatchFiles(const std::vector<int32_t>& selectedRows) const;

    // Stops the thumbnail job and lets go of every picture.
    void Cleanup();

    Event<size_t> ItemAdded;
    // The item's file was rewritten by a save: its thumbnail, sizes and
    // summary are the new file's.
    Event<size_t> ItemChanged;
    Event<> ItemsReset;
    // The view moves its list's current item there (-1: none) without
    // reporting back, and without selecting it: the image shown is not part
    // of the selection a batch takes unless the user picked it.
    Event<int32_t> ListSelectionRequested;
    // The thumbnail the user picked could not become current (the question
    // about unsaved edits was cancelled): the view puts its selection back as
    // it was before the pick.
    Event<> ListChoiceRefused;
    Event<> ImageChanged;
    Event<> FullscreenImageChanged;
    Event<> InspectorChanged;
    Event<bool> FullscreenRequested;
    Event<std::string> OpenImageInEditorRequested;
    Event<> CloseRequested;

private:
    struct Inbox;

    void StartJob(std::vector<std::string> files);
    void StopJob();
    void Drain(const std::shared_ptr<Inbox>& inbox);
    void Arrive(ViewerItem item);
    bool HasCurrent() const;
    const ViewerItem& Current() const { return items_[static_cast<size_t>(CurrentIndex())]; }
    void UpdateDetails(const ViewerItem& item);
    void UpdateCounter();
    void ShowMode(ViewerDisplayMode mode);
    Task<> EnterImageViewAsync();
    void EnsureCurrentImageLoaded();
    void LoadCurrentToImageView();
    void LoadCurrentToFullscreen();
    // Where a decoded image goes.
    enum class DecodeTarget { ImageView, Fullscreen };
    struct DecodeLink;
    // Asks for the current item's file for `target`: a request for another
    // file replaces the earlier one, whose result is then dropped.
    void RequestDecode(DecodeTarget target);
    void StartDecode();
    void Decoded(const std::string& path, std::shared_ptr<const RgbaImage> image, const std::string& error);
    struct Wanted;
    void ShowInImageView(const Wanted& shown, std::shared_ptr<const RgbaImage> image, const std::string& error);
    void DropHeldPixels();
    // The listed item of a file just saved from the held pixels takes their
    // size and thumbnail, so the grid and the details show the file as it is.
    void DescribeSavedFile(const std::string& path);
    Task<> Notice(std::string title, std::string message);

    IUiDispatcher& ui_;
    ViewerHooks hooks_;
    std::vector<ViewerItem> items_;
    ViewerDisplayMode modeBeforeFullscreen_ = ViewerDisplayMode::ImageView;
    std::string pendingInitialPath_;
    // The image whose unsaved edits are held, or else the current image,
    // while its folder is listed again (Refresh, the end of a batch job): it
    // becomes the current item once more when it arrives, so the edits stay
    // the current image's and the user keeps their place in the folder.
    std::string heldEditsPath_;
    // The images of the folder, as listed when it was loaded.
    std::vector<std::string> listing_;
    std::string loadedPath_;
    // How the held pixels are turned from the file's: quarter turns
    // clockwise after an optional left-right mirror. A save says "as stored"
    // in the file's orientation tag only when they are.
    struct Turns {
        int Quarters = 0;
        bool Mirrored = false;
        void Turn(int quarters) { Quarters = (Quarters + quarters) & 3; }
        // A mirror after q quarter turns of its own (0 left-right, 2 top-bottom)
        // reverses the turns made before it.
        void Mirror(int quarters) {
            Quarters = (quarters - Quarters) & 3;
            Mirrored = !Mirrored;
        }
        bool Reoriented() const { return Quarters != 0 || Mirrored; }
    } turns_;
    std::shared_ptr<const RgbaImage> pixels_;
    std::shared_ptr<const RgbaImage> fullscreen_;
    std::shared_ptr<const RgbaImage> inspector_;
    std::shared_ptr<Inbox> inbox_;
    ViewerImageDecoder decoder_;
    // The newest request not yet shown; at most one decode runs at a time, so
    // stepping quickly through large files holds one of them at most.
    struct Wanted {
        std::string Path;
        std::string FileName;
        bool ForImageView = false;
        bool ForFullscreen = false;
    };
    std::optional<Wanted> wanted_;
    bool decoding_ = false;
    // The worker's way back: cut when this object goes, so a decode that ends
    // later posts nothing.
    std::shared_ptr<DecodeLink> link_;
    // The jobs whose workers may still run: joined on destruction, so no
    // worker outlives the dispatcher it posts to. A finished one is dropped
    // when the next job starts.
    struct Worker {
        std::shared_ptr<Inbox> inbox;
        std::jthread thread;
    };
    std::vector<Worker> workers_;
    // Flows that resume after this object is gone see it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zamo

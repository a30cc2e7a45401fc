/*
 * Fills the image information dialog in stages, so that it appears at once and gains detail while
 * it is open. The first report comes from the document's own fields, the second adds the flattened
 * pixels, and the last merges in what a worker read from the file on disk. The stages share one
 * feed with the dialog and are applied only while that feed is open.
 */
#include <filesystem>

#include "io/inspection/FileInspection.h"
#include "io/inspection/ImageDocumentInspection.h"
#include "io/inspection/ImageFileInspection.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/ImageInformationSheet.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/platform/BuildInfo.h"

namespace zamo {

namespace {

// The composite may be empty: the first report is built that way so that the dialog need not wait
// for flattening.
ImageInspectionReport BuildDocumentReport(EngineService& service, const std::string& name,
                                          const ApplicationFacts& facts, std::span<const uint8_t> composite) {
    const Document& document = service.Document();
    return ImageDocumentInspection::Build(name, document.Width, document.Height, document.ColorMode,
                                          document.BitsPerChannel, document.Layers, document.ResolutionPpi, composite,
                                          nullptr, &facts);
}

}  // namespace

ApplicationFacts FilesViewModel::CurrentApplicationFacts(const EngineService& service) const {
    ApplicationFacts facts;
    facts.BuildText = BuildInfo::Label();
    // Any backend other than SkiaGpu is reported as "CPU".
    facts.RenderBackend = service.ActiveBackend() == PreviewBackendKind::SkiaGpu ? "GPU" : "CPU";
    facts.PresentationBitmap = std::to_string(service.CanvasWidth()) + " \u00D7 " +
                               std::to_string(service.CanvasHeight()) + " RGBA, straight alpha";
    return facts;
}

Task<> FilesViewModel::OpenImageInformation() {
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    if (!HasDialogHost()) {
        SetStatusMessage("Image Information needs a dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<DocumentViewModel> tab = Context().TabOf(service.get());
    const std::string path = tab && tab->FilePath() ? *tab->FilePath() : std::string();
    // Falls back from the file's name to the tab title and then to the document's name:
    // "/pics/cat.png" shows as "cat.png".
    const std::string name = !path.empty() ? std::filesystem::path(path).filename().string()
                             : tab         ? tab->TabTitle()
                                           : service->Document().Name;
    const ApplicationFacts facts = CurrentApplicationFacts(*service);
    auto feed = std::make_shared<ImageInformationFeed>(BuildDocumentReport(*service, name, facts, {}));
    // The task is kept rather than awaited, so that the steps below can run while the dialog is
    // up.
    const Task<> shown = Host()->ShowImageInformation(feed);
    const std::shared_ptr<const bool> alive = Context().Alive();
    if (Context().Ui()) {
        // The dialog is on screen before the composite is analysed.
        co_await Yielded(*Context().Ui());
        // Dialog, document or view model may have gone during the yield, so all three are checked
        // before the composite is computed.
        if (*alive && feed->IsOpen() && IsDocumentOpen(*service)) {
            const std::vector<uint8_t> composite = service->CompositePixels();
            feed->Apply(BuildDocumentReport(*service, name, facts, composite));
            // An encrypted file holds no metadata of its own to show.
            if (!path.empty() && !EncryptedImagesViewModel::IsEncryptedImagePath(path)) {
                // Only a pointer is captured: GCC 12 destroys non-trivial
                // captures of a lambda built inside a co_await twice.
                const std::string* file = &path;
                // The file is read on a worker, so the feed is tested again afterwards. The merge
                // starts from the feed's current report, which keeps the pixel results already
                // shown.
                FileInspection inspection =
                    co_await RunInBackground(*Context().Ui(), [file] { return ImageFileInspection::Inspect(*file); });
                if (*alive && feed->IsOpen())
                    feed->Apply(ImageDocumentInspection::MergeFileInspection(feed->Report(), &inspection));
            }
        }
    }
    co_await shown;
}

}  // namespace zamo

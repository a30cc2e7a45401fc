#include "shell/print/PrintViewModel.h"

#include <exception>
#include <filesystem>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "io/ImageCodecs.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/print/ContactSheetDialogViewModel.h"
#include "shell/print/PrintDialogViewModel.h"
#include "shell/print/PrintHost.h"
#include "shell/print/PrintJob.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER PrintViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_PRINT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

PrintViewModel::PrintViewModel(EditorContext& context) : FeatureViewModel(context) {}

PrintViewModel::~PrintViewModel() = default;

void PrintViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

Task<bool> PrintViewModel::ChoosePdfFile(PrintDestination& destination, std::string suggestedName) {
    if (!destination.IsPdf()) co_return true;
    IFileCommandHost* files = Context().FileHost();
    if (!files || !files->HasStorageProvider()) {
        SetStatusMessage("Printing to a PDF file needs a file picker in this environment.");
        co_return false;
    }
    const auto alive = Context().Alive();
    // Named: GCC 12 cannot take braced arrays inside an awaited call.
    SavePickerRequest request;
    request.Title = "Print to PDF";
    request.SuggestedFileName = std::move(suggestedName);
    request.DefaultExtension = "pdf";
    request.FileTypes.push_back(FileTypeFilter{"PDF", {"*.pdf"}});
    std::optional<std::string> path = co_await files->PickSaveFile(std::move(request));
    if (!path || !*alive) co_return false;
    destination.PdfPath = std::move(*path);
    co_return true;
}

bool PrintViewModel::Send(const PrintJob& job, const std::string& done) {
    try {
        host_->Print(job);
    } catch (const std::exception& error) {
        SetStatusMessage(std::string("Print failed: ") + error.what());
        return false;
    }
    const PrintDestination& to = job.Destination;
    SetStatusMessage(done + (to.IsPdf() ? " printed to " + to.PdfPath : " sent to " + to.Printer));
    return true;
}

Task<> PrintViewModel::OpenPrintDialog() {
    if (!host_) {
        SetStatusMessage("Printing needs a dialog host in this environment.");
        co_return;
    }
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    auto model = service ? std::make_shared<PrintDialogViewModel>(static_cast<int32_t>(service->CanvasWidth()),
                                                                  static_cast<int32_t>(service->CanvasHeight()))
                         : std::make_shared<PrintDialogViewModel>();
    model->Destination.Printers = host_->PrinterNames();
    const auto alive = Context().Alive();
    const bool confirmed = co_await host_->AskPrint(model);
    if (!confirmed || !*alive) co_return;
    const auto settings = model->TryBuildSettings();
    if (!settings) co_return;
    lastPrintSettings_ = *settings;
    if (!service) {
        SetStatusMessage("No open document to print; the settings were kept for the session.");
        co_return;
    }
    PrintDestination destination = model->Destination.Selected();
    if (!co_await ChoosePdfFile(destination, service->DocumentName() + ".pdf")) co_return;
    const PrintLayoutRequest request = model->BuildRequest(*settings);
    const PrintLayout layout = PrintLayoutCalculator::Compute(request);
    auto image = std::make_shared<const RgbaImage>(service->CompositePixels(), request.DocumentWidthPx,
                                                   request.DocumentHeightPx);
    PrintJob job = PrintJobs::ForDocument(service->DocumentName(), std::move(image), **settings, request, layout,
                                          model->Caption());
    job.Destination = std::move(destination);
    Send(job, service->DocumentName());
}

Task<> PrintViewModel::OpenContactSheetDialog() {
    if (!host_) {
        SetStatusMessage("Contact Sheet needs a dialog host in this environment");
        co_return;
    }
    IFileCommandHost* files = Context().FileHost();
    if (!files || !files->HasStorageProvider()) {
        SetStatusMessage("Contact Sheet needs a file picker in this environment");
        co_return;
    }
    auto model = std::make_shared<ContactSheetDialogViewModel>();
    model->Destination.Printers = host_->PrinterNames();
    const auto alive = Context().Alive();
    const bool confirmed = co_await host_->AskContactSheet(model);
    if (!confirmed || !*alive) co_return;
    const std::optional<ContactSheetRequest> request = model->TryBuildRequest();
    if (!request) co_return;
    OpenPickerRequest pick;
    pick.Title = "Images for the contact sheet";
    pick.FileTypes = FilesViewModel::OpenFileTypes();
    const std::vector<std::string> paths = co_await files->PickOpenFiles(std::move(pick));
    if (!*alive || paths.empty()) co_return;

    std::vector<ContactSheetImage> images;
    std::string unreadable;
    for (const std::string& path : paths) {
        try {
            auto image = std::make_shared<RgbaImage>(ImageCodecs::LoadRgbaFromPath(path));
            images.push_back(ContactSheetImage{std::filesystem::path(path).filename().string(), std::move(image)});
        } catch (const std::exception& error) {
            if (unreadable.empty()) unreadable = std::filesystem::path(path).filename().string() + ": " + error.what();
        }
    }
    if (images.empty()) {
        SetStatusMessage("Contact sheet: no image could be read (" + unreadable + ")");
        co_return;
    }
    const ContactSheetLayout layout = ContactSheet::CreateLayout(static_cast<int32_t>(images.size()), *request);
    for (ContactSheetImage& entry : images) {
        const auto [width, height] = layout.FitThumbnail(false, entry.Image->Width, entry.Image->Height);
        entry.Image = PrintJobs::ReduceForThumbnail(entry.Image, width, height);
    }
    PrintDestination destination = model->Destination.Selected();
    if (!co_await ChoosePdfFile(destination, "Contact Sheet.pdf")) co_return;
    PrintJob job = PrintJobs::ForContactSheet("Contact Sheet", layout, images, request->Caption, request->FontSizePt);
    job.Destination = std::move(destination);
    // "Contact sheet: 5 × 6 grid, 8 × 10 inches, 12 images on 1 page(s)"
    std::string done = "Contact sheet: " + std::to_string(layout.Columns()) + " \xC3\x97 " +
                       std::to_string(layout.Rows()) + " grid, " + FormatDisplay(request->WidthUnits) + " \xC3\x97 " +
                       FormatDisplay(request->HeightUnits) + " " + request->Units + ", " +
                       std::to_string(images.size()) + " images on " + std::to_string(layout.PageCount()) + " page(s)";
    if (!unreadable.empty())
        done += " (" + std::to_string(paths.size() - images.size()) + " unreadable, first " + unreadable + ")";
    Send(job, done);
}

}  // namespace zamo

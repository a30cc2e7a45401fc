#include "shell/print/PrintViewModel.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "io/ImageCodecs.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/ReplaceFilePrompt.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/print/ContactSheetDialogViewModel.h"
#include "shell/print/PrintDialogViewModel.h"
#include "shell/print/PrintHost.h"
#include "shell/print/PrintJob.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER PrintViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_PRINT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

// One picked file for the contact sheet: its thumbnail, or why it could not
// be read.
struct ThumbnailRead {
    std::optional<ContactSheetImage> Image;
    std::string Error;
};

// Decodes the file no larger than a cell needs (a JPEG at a fraction of its
// size) and shrinks it to fit the cell at once, so the decoded pixels go
// before the next file is read.
ThumbnailRead ReadThumbnail(const std::string& path, const ContactSheetLayout& cells) {
    const std::string name = std::filesystem::path(path).filename().string();
    try {
        auto full = std::make_shared<const RgbaImage>(
            ImageCodecs::LoadRgbaToFitFromPath(path, static_cast<int32_t>(std::ceil(cells.CellWidth())),
                                               static_cast<int32_t>(std::ceil(cells.ThumbnailAreaHeight()))));
        const auto [width, height] = cells.FitThumbnail(false, full->Width, full->Height);
        return {ContactSheetImage{name, PrintJobs::ReduceForThumbnail(std::move(full), width, height)}, {}};
    } catch (const std::exception& error) {
        return {std::nullopt, name + ": " + error.what()};
    }
}

}  // namespace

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
    request.Title = Context().Translations().GetString("Code.Dialog.PrintToPdf");
    request.SuggestedFileName = std::move(suggestedName);
    request.DefaultExtension = "pdf";
    request.FileTypes.push_back(FileTypeFilter{"PDF", {"*.pdf"}});
    std::optional<std::string> path = co_await files->PickSaveFile(std::move(request));
    if (!path || !*alive || !Context().FileHost()) co_return false;
    if (!co_await MayReplaceFile(Context().FileHost(), *path) || !*alive) co_return false;
    destination.PdfPath = std::move(*path);
    co_return true;
}

bool PrintViewModel::Send(const PrintJob& job, const std::string& done) {
    try {
        host_->Print(job);
    } catch (const std::exception& error) {
        // The reason is one of the printing host's English texts, read in the
        // interface's language, or else the system's own.
        SetStatusMessage(I18n::T("Code.Status.PrintFailed0", I18n::Text(error.what())));
        return false;
    }
    const PrintDestination& to = job.Destination;
    SetStatusMessage(to.IsPdf() ? I18n::T("Code.Print.PrintedTo", done, to.PdfPath)
                                : I18n::T("Code.Print.SentTo", done, to.Printer));
    return true;
}

Task<> PrintViewModel::OpenPrintDialog() {
    if (!host_) {
        SetStatusMessage("Printing needs a dialog host in this environment.");
        co_return;
    }
    const std::shared_ptr<EngineService> service = Context().ActiveDocument();
    std::shared_ptr<PrintDialogViewModel> model;
    if (service) {
        const auto width = static_cast<int32_t>(service->CanvasWidth());
        const auto height = static_cast<int32_t>(service->CanvasHeight());
        model = std::make_shared<PrintDialogViewModel>(width, height, service->Document().ResolutionPpi);
        model->Image = std::make_shared<const RgbaImage>(service->CompositePixels(), width, height);
    } else {
        model = std::make_shared<PrintDialogViewModel>();
    }
    model->Destination.Printers = host_->PrinterNames();
    if (lastDialog_) model->TakeChoicesFrom(*lastDialog_);
    const auto alive = Context().Alive();
    const bool confirmed = co_await host_->AskPrint(model);
    if (!confirmed || !*alive) co_return;
    const auto settings = model->TryBuildSettings();
    if (!settings) co_return;
    lastPrintSettings_ = *settings;
    lastDialog_ = model;
    // The dialog is kept for its choices, not for the document's pixels.
    std::shared_ptr<const RgbaImage> image = std::exchange(model->Image, nullptr);
    if (!service) {
        SetStatusMessage("No open document to print; the settings were kept for the session.");
        co_return;
    }
    PrintDestination destination = model->Destination.Selected();
    if (!co_await ChoosePdfFile(destination, service->DocumentName() + ".pdf")) co_return;
    // The page as the dialog's preview showed it.
    model->Image = std::move(image);
    std::optional<PrintJob> job = model->BuildJob(service->DocumentName());
    model->Image.reset();
    if (!job) co_return;
    job->Destination = std::move(destination);
    Send(*job, service->DocumentName());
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
    if (lastContactSheet_) model->TakeChoicesFrom(*lastContactSheet_);
    const auto alive = Context().Alive();
    const bool confirmed = co_await host_->AskContactSheet(model);
    if (!confirmed || !*alive) co_return;
    const std::optional<ContactSheetRequest> request = model->TryBuildRequest();
    if (!request) co_return;
    lastContactSheet_ = model;
    OpenPickerRequest pick;
    pick.Title = Context().Translations().GetString("Code.Dialog.ContactSheetImages");
    pick.FileTypes = FilesViewModel::OpenFileTypes();
    const std::vector<std::string> paths = co_await files->PickOpenFiles(std::move(pick));
    if (!*alive || paths.empty()) co_return;

    // The cells do not depend on how many images there are: each image is
    // read on a worker and shrunk to its cell there, one after the other,
    // so that only one is ever held at full size and the window goes on
    // answering, with the count read so far in the status line.
    const ContactSheetLayout cells = ContactSheet::CreateLayout(static_cast<int32_t>(paths.size()), *request);
    std::vector<ContactSheetImage> images;
    std::string unreadable;
    for (size_t i = 0; i < paths.size(); ++i) {
        SetStatusMessage(Context().Translations().GetString(
            "Code.Print.ContactSheetReadingImage0Of1",
            std::vector<std::string>{std::to_string(i + 1), std::to_string(paths.size())}));
        // Pointers to the flow's locals only: GCC 12 destroys non-trivial
        // captures of a lambda built inside a co_await twice.
        const std::string* path = &paths[i];
        const ContactSheetLayout* grid = &cells;
        ThumbnailRead read;
        if (IUiDispatcher* ui = Context().Ui())
            read = co_await RunInBackground(*ui, [path, grid] { return ReadThumbnail(*path, *grid); });
        else
            read = ReadThumbnail(*path, *grid);
        if (!*alive) co_return;
        if (read.Image)
            images.push_back(std::move(*read.Image));
        else if (unreadable.empty())
            unreadable = std::move(read.Error);
    }
    if (images.empty()) {
        SetStatusMessage(I18n::T("Code.Status.ContactSheetNoImageCouldBeRead0", unreadable));
        co_return;
    }
    const ContactSheetLayout layout = ContactSheet::CreateLayout(static_cast<int32_t>(images.size()), *request);
    PrintDestination destination = model->Destination.Selected();
    if (!co_await ChoosePdfFile(destination, "Contact Sheet.pdf")) co_return;
    PrintJob job = PrintJobs::ForContactSheet("Contact Sheet", layout, images, request->Caption, request->FontSizePt);
    job.Destination = std::move(destination);
    // "Contact sheet: 5 × 6 grid, 8 × 10 inches, 12 images on 1 page(s)"
    const std::string units = request->Units == "inches" ? I18n::Get("Code.Print.UnitInches") : request->Units;
    std::string done = I18n::T("Code.Print.ContactSheetPrinted", layout.Columns(), layout.Rows(), request->WidthUnits,
                               request->HeightUnits, units, I18n::T("Code.Print.ContactSheetImages", images.size()),
                               I18n::T("Code.Print.ContactSheetPages", layout.PageCount()));
    if (!unreadable.empty())
        done = I18n::T("Code.Print.ContactSheetUnreadable", done, paths.size() - images.size(), unreadable);
    Send(job, done);
}

}  // namespace zamo

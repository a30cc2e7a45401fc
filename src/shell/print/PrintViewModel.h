#pragma once

// File > Print… and File > Contact Sheet…: each opens its dialog, asks for
// the destination (a PDF file or a printer) and sends the job to the
// platform's print back end.

#include <memory>
#include <string>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class IPrintHost;
class ContactSheetDialogViewModel;
class PrintDialogViewModel;
class PrintSettings;
struct ContactSheetImage;
struct PrintDestination;

#define ZAMO_PRINT_COMMANDS(C)                                               \
    C(AsyncRelayCommand<>, OpenPrintDialogCommand, OpenPrintDialog, nullptr) \
    C(AsyncRelayCommand<>, OpenContactSheetDialogCommand, OpenContactSheetDialog, nullptr)

class PrintViewModel final : public FeatureViewModel {
public:
    explicit PrintViewModel(EditorContext& context);
    ~PrintViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_PRINT_COMMANDS, PrintViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The dialogs and the back end; none leaves both commands saying so.
    void SetPrintHost(IPrintHost* host) { host_ = host; }
    IPrintHost* PrintHost() const { return host_; }

    // Prints the active document as the dialog lays it out (the settings
    // are kept for the session even without a document to print).
    Task<> OpenPrintDialog();
    // Lays out the images the user picks as the dialog's sheet.
    Task<> OpenContactSheetDialog();

    // The settings of the last confirmed print dialog; null before one.
    const std::shared_ptr<const PrintSettings>& LastPrintSettings() const { return lastPrintSettings_; }

private:
    // Fills in the PDF file for a PDF destination; false when none was chosen.
    Task<bool> ChoosePdfFile(PrintDestination& destination, std::string suggestedName);
    // Sends the job and says where it went.
    bool Send(const struct PrintJob& job, const std::string& done);

    IPrintHost* host_ = nullptr;
    std::shared_ptr<const PrintSettings> lastPrintSettings_;
    // The last confirmed dialogs: the next ones start from their choices.
    std::shared_ptr<PrintDialogViewModel> lastDialog_;
    std::shared_ptr<ContactSheetDialogViewModel> lastContactSheet_;
};

}  // namespace zamo

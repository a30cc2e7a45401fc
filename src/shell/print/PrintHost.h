#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/mvvm/Task.h"

namespace zamo {

class ContactSheetDialogViewModel;
class PrintDialogViewModel;
struct PrintJob;

// What printing needs from the platform: its printers, the two dialogs and
// a back end that draws a job.
class IPrintHost {
public:
    virtual ~IPrintHost() = default;

    // The printers jobs can go to, in the platform's order (none without a
    // print system).
    virtual std::vector<std::string> PrinterNames() const = 0;
    // The print dialog over `model`; true when Print confirmed it.
    virtual Task<bool> AskPrint(std::shared_ptr<PrintDialogViewModel> model) = 0;
    // The contact sheet dialog over `model`; true after OK.
    virtual Task<bool> AskContactSheet(std::shared_ptr<ContactSheetDialogViewModel> model) = 0;
    // Draws every page to the job's destination; fails with the back end's
    // error text when the job cannot be sent.
    virtual void Print(const PrintJob& job) = 0;
};

}  // namespace zamo

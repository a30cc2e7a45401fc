#pragma once

#include <QObject>

#include "shell/print/PrintHost.h"

namespace zamo {

class IEditorDialogHost;
class PrintViewModel;

// Printing through Qt's print support: the dialogs as editor dialogs over
// the main window, the printers CUPS lists, and jobs drawn with QPainter
// onto a QPrinter (a PDF file or a printer). Installed into `feature` while
// it lives.
class QtPrintHost final : public QObject, public IPrintHost {
    Q_OBJECT
public:
    QtPrintHost(PrintViewModel& feature, IEditorDialogHost& dialogs, QObject* parent);
    ~QtPrintHost() override;

    std::vector<std::string> PrinterNames() const override;
    // "Print", 520 × 460, fixed, modal.
    Task<bool> AskPrint(std::shared_ptr<PrintDialogViewModel> model) override;
    // "Contact Sheet", 480 × 470, fixed, modal.
    Task<bool> AskContactSheet(std::shared_ptr<ContactSheetDialogViewModel> model) override;
    void Print(const PrintJob& job) override;

private:
    PrintViewModel& feature_;
    IEditorDialogHost& dialogs_;
};

}  // namespace zamo

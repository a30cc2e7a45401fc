/*
 * Asks for print settings through modal dialogs and draws finished jobs with QPainter onto a
 * QPrinter. The host registers itself with the PrintViewModel on construction and withdraws on
 * destruction, so the model reaches it through the IPrintHost interface. AskPrint and
 * AskContactSheet share AskThrough, a coroutine that waits for the dialog to close and answers
 * whether it was confirmed. Print runs synchronously: it picks the target, fixes resolution and
 * page, then draws page by page, throwing IoError at the step that fails.
 */
#include "app/print/QtPrintHost.h"

#include <cmath>

#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/print/PrintDialogs.h"
#include "app/print/PrintPainting.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/print/PrintJob.h"
#include "shell/print/PrintViewModel.h"

namespace zamo {

namespace {

// Shows the view over `model` at its preferred size until it closes; true
// when it was confirmed.
template <typename View, typename Model>
Task<bool> AskThrough(IEditorDialogHost& dialogs, std::shared_ptr<Model> model, const char* titleKey) {
    // The view can be destroyed while the coroutine is suspended; the QPointer then turns null and
    // the answer is false.
    QPointer<View> view = new View(std::move(model));
    co_await ShowEditorDialog(dialogs, view, panel::Tr(titleKey), View::PreferredWidth, View::PreferredHeight);
    const bool confirmed = view && view->Confirmed();
    if (view) view->deleteLater();
    co_return confirmed;
}

}  // namespace

QtPrintHost::QtPrintHost(PrintViewModel& feature, IEditorDialogHost& dialogs, QObject* parent)
    : QObject(parent), feature_(feature), dialogs_(dialogs) {
    feature_.SetPrintHost(this);
}

QtPrintHost::~QtPrintHost() {
    // A host installed after this one stays in place; clearing without the check would remove it.
    if (feature_.PrintHost() == this) feature_.SetPrintHost(nullptr);
}

std::vector<std::string> QtPrintHost::PrinterNames() const {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    return names;
}

Task<bool> QtPrintHost::AskPrint(std::shared_ptr<PrintDialogViewModel> model) {
    co_return co_await AskThrough<PrintDialogView>(dialogs_, std::move(model), "Ui.PrintTitle");
}

Task<bool> QtPrintHost::AskContactSheet(std::shared_ptr<ContactSheetDialogViewModel> model) {
    co_return co_await AskThrough<ContactSheetDialogView>(dialogs_, std::move(model), "Ui.ContactSheetTitle");
}

void QtPrintHost::Print(const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    const PrintDestination& to = job.Destination;
    if (to.IsPdf()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Binding::ToQt(to.PdfPath));
    } else {
        printer.setPrinterName(Binding::ToQt(to.Printer));
        if (!printer.isValid()) throw IoError(I18n::English("Code.Print.PrinterNotAvailable0", to.Printer));
    }
    printer.setDocName(Binding::ToQt(job.Title));
    // Resolution and page must be set before the painter begins, as QPrinter takes a resolution
    // only until then.
    printer.setResolution(static_cast<int>(std::lround(job.Resolution)));
    if (!PrintPainting::SetPage(printer, job)) throw IoError(I18n::English("Code.Print.PrinterRefusedPageSize"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw IoError(I18n::English("Code.Print.PrintingCouldNotStart0", to.IsPdf() ? to.PdfPath : to.Printer));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A point is 1/72 inch, so at 600 dpi one point is 600 / 72 = 8.33 device units. The value is
    // read back from the printer, which may have settled on another resolution than the job's.
    const double devicePerPoint = printer.resolution() / 72.0;
    for (size_t i = 0; i < job.Pages.size(); ++i) {
        // begin() has already opened the first page, so newPage() comes before the second and
        // later ones. The message counts pages from 1.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw IoError(I18n::English("Code.Print.PrinterDidNotTakePage0", i + 1));
        }
        PrintPainting::DrawPage(painter, job.Pages[i], devicePerPoint);
    }
    if (!painter.end()) throw IoError(I18n::English("Code.Print.PrintingDidNotFinish"));
}

}  // namespace zamo

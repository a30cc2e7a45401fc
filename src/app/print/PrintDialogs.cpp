/*
 * Builds the print and contact sheet dialogs out of shared helper controls and ties each to its
 * model. An edit in a control goes to the model, whose PropertyChanged event runs the view's
 * Refresh, and Refresh rewrites the summary texts and the error line. Confirming asks the model to
 * build its result first: a refusal leaves the dialog open, a success sets confirmed_ and requests
 * the close. The print view also redraws a page preview after each Refresh, queued so that a burst
 * of changes costs one redraw. Both constructors dereference the model, so it must not be null.
 */
#include "app/print/PrintDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/mvvm/ViewModelBinding.h"
#include "app/print/PrintPainting.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/NumberText.h"
#include "shell/i18n/I18nService.h"
#include "shell/print/ContactSheetDialogViewModel.h"
#include "shell/print/PrintDialogViewModel.h"

namespace zamo {

using dialog::Named;
using panel::Tr;

namespace {

QString NumberText(double value) { return Binding::ToQt(FormatDisplay(value)); }

// A form label in the secondary text colour, from its key.
QLabel* FieldLabel(QWidget* parent, const char* key) {
    auto* label = dialog::PlainLabel(parent, Tr(key));
    panel::SetPixelSize(label, 10);
    panel::SetTextColor(label, "TextSecondaryBrush", "#A0A0A0");
    return label;
}

// A text box holding a number: each keystroke that reads as one (invariant
// form) is passed on; other text leaves the previous value in force.
QLineEdit* NumberBox(QWidget* parent, const char* name, const char* labelKey, std::optional<double> value,
                     std::function<void(std::optional<double>)> set, bool emptyIsNone = false) {
    // An absent value starts the box empty. The signal connected below is textEdited, which fires
    // for typing but not for setText, so filling the box from code would not write to the model.
    auto* box = Named(new QLineEdit(value ? NumberText(*value) : QString(), parent), name);
    box->setFixedHeight(26);
    box->setAccessibleName(Tr(labelKey));
    QObject::connect(box, &QLineEdit::textEdited, box, [set = std::move(set), emptyIsNone](const QString& text) {
        // Blank text becomes "no value" only for callers that ask for it. For the others the
        // callback is reached solely through the parse below, so it always receives an engaged
        // optional and may dereference it.
        if (emptyIsNone && text.trimmed().isEmpty()) return set(std::nullopt);
        if (const auto parsed = ParseFloatInvariant(text.toStdString())) set(*parsed);
    });
    return box;
}

// A spin box holding a number, passed on as it is typed; the model checks
// the range the dialog means, the box only what can be typed.
QDoubleSpinBox* NumberSpin(QWidget* parent, const char* name, const char* labelKey, double value, double maximum,
                           int decimals, std::function<void(double)> set) {
    // The C locale fixes the decimal separator to a point whatever the system uses, in line with
    // the invariant form the text boxes read.
    auto* box = Named(new QDoubleSpinBox(parent), name);
    box->setLocale(QLocale::c());
    // Range and decimals come before the value because setValue clamps and rounds to whatever is
    // in force. Under Qt's default maximum of 99.99, a width of 612 set first would turn into
    // 99.99.
    box->setRange(0, maximum);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setFixedHeight(26);
    box->setAccessibleName(Tr(labelKey));
    // Connected after setValue, so the initial fill, along with any clamping or rounding it does,
    // is not sent back to the model as an edit.
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, std::move(set));
    return box;
}

// Builds a list from text keys and reports the chosen position. The position is all the model
// gets, so the order of the keys has to match the model's numbering: inserting a key in the middle
// shifts the meaning of those after it.
QComboBox* KeyedList(QWidget* parent, const char* name, const char* labelKey, std::initializer_list<const char*> keys,
                     int index, std::function<void(int)> set) {
    auto* list = Named(new QComboBox(parent), name);
    for (const char* key : keys) list->addItem(Tr(key));
    list->setCurrentIndex(index);
    list->setFixedHeight(26);
    list->setAccessibleName(Tr(labelKey));
    // Connected last on purpose: adding the first item to an empty combo box already moves its
    // index from -1 to 0, and an earlier connection would overwrite the model's choice with 0.
    QObject::connect(list, &QComboBox::currentIndexChanged, list, std::move(set));
    return list;
}

// The destination list: a PDF file, then the printers.
QComboBox* DestinationList(QWidget* parent, PrintDestinationChoice& choice) {
    // Position 0 is the PDF entry, so printer i of the choice sits at i + 1: with two printers,
    // index 2 means Printers[1]. SelectedIndex is kept in this shifted form, and code that looks
    // up the printer has to subtract one.
    auto* list = Named(new QComboBox(parent), "PrintDestination");
    list->addItem(Tr("Ui.PrintToPdf"));
    for (const std::string& printer : choice.Printers) list->addItem(Binding::ToQt(printer));
    list->setCurrentIndex(choice.SelectedIndex);
    list->setFixedHeight(26);
    list->setAccessibleName(Tr("Ui.PrintDestination"));
    // The handler keeps a reference to the choice, not a copy, so the choice must live as long as
    // the list. It writes the field directly, without going through a setter of the model.
    QObject::connect(list, &QComboBox::currentIndexChanged, list,
                     [&choice](int index) { choice.SelectedIndex = index; });
    return list;
}

// Takes up two neighbouring cells, which is why callers step their columns 0, 2, 4 and a full row
// of three fields is six columns wide.
void AddField(QGridLayout* grid, int row, int column, QLabel* label, QWidget* field) {
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
}

// Creates the framed panel and hands its labels back through the reference and the optional
// pointer, so that Refresh can fill them later; they start without text. The second label exists
// only when `detail` is given, and then detailName is needed too.
QFrame* PreviewPanel(QWidget* parent, const char* name, const char* titleKey, const char* titleName, QLabel*& text,
                     const char* textName, QLabel** detail = nullptr, const char* detailName = nullptr) {
    auto* frame = Named(new QFrame(parent), name);
    // The selector names this one frame because QLabel derives from QFrame: a plain QFrame rule
    // would put the border and gradient on every label inside. The text colour is fixed as well,
    // since the light background does not follow the theme.
    frame->setStyleSheet(
        QStringLiteral(
            "QFrame#%1 { border: 1px solid palette(mid); border-radius: 4px; background: qlineargradient(x1:0, y1:0, "
            "x2:1, y2:1, stop:0 #F7FAFF, stop:0.55 #DCE7F6, stop:1 #C7D8EF); } QLabel { color: #1F2937; }")
            .arg(QString::fromLatin1(name)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    auto* title = Named(dialog::PlainLabel(frame, Tr(titleKey)), titleName);
    panel::SetPixelSize(title, 11, true);
    text = Named(dialog::PlainLabel(frame), textName);
    text->setWordWrap(true);
    panel::SetPixelSize(text, 11);
    column->addWidget(title);
    column->addWidget(text);
    if (detail) {
        *detail = Named(dialog::PlainLabel(frame), detailName);
        (*detail)->setWordWrap(true);
        panel::SetPixelSize(*detail, 10);
        column->addWidget(*detail);
    }
    return frame;
}

QLabel* Heading(QWidget* parent, const char* key, const char* name) {
    auto* heading = Named(dialog::PlainLabel(parent, Tr(key)), name);
    panel::SetPixelSize(heading, 14, true);
    panel::SetTextColor(heading, "TextPrimaryBrush", "#E6E6E6");
    return heading;
}

// Word wrap lets a long translation grow downwards instead of forcing the dialog wider.
QLabel* Description(QWidget* parent, const char* key) {
    auto* text = dialog::PlainLabel(parent, Tr(key));
    text->setWordWrap(true);
    panel::SetPixelSize(text, 10);
    panel::SetTextColor(text, "TextSecondaryBrush", "#A0A0A0");
    return text;
}

// Cancel and the confirming button at the foot; neither is a default button,
// so Enter in a number field confirms nothing.
QHBoxLayout* Buttons(QWidget* parent, const char* cancelName, const char* cancelKey, const char* okName,
                     const char* okKey, QPushButton*& cancel, QPushButton*& ok) {
    // Both buttons come back through the reference parameters without handlers; the caller
    // connects them, because what confirming means differs between the dialogs.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 12, 0, 0);
    cancel = dialog::KeyedButton(parent, cancelName, cancelKey, 90);
    ok = dialog::KeyedButton(parent, okName, okKey, 90);
    row->addWidget(dialog::FootButtons(parent, ok, cancel));
    // Set after FootButtons has been given the button, so this call has the last word on the
    // default state.
    ok->setDefault(false);
    return row;
}

// The models word their errors in English; the line shows them in the
// interface's language.
void ShowError(QLabel* line, bool visible, const std::string& text) {
    // The text is replaced even when the line is being hidden, so an old message cannot reappear
    // with the next error. The accessible name is copied from the translated text to keep screen
    // readers in step with the display.
    line->setText(Binding::ToQt(I18n::Text(text)));
    line->setAccessibleName(line->text());
    line->setVisible(visible);
}

}  // namespace

// ---- Print ----

PrintDialogView::PrintDialogView(std::shared_ptr<PrintDialogViewModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("PrintDialogView"));
    // Refers to the model object itself, not to the constructor's moved-from parameter. Handlers
    // below that capture m by reference therefore stay valid after the constructor returns, for as
    // long as model_ keeps the object alive.
    PrintDialogViewModel& m = *model_;
    auto* sides = new QHBoxLayout(this);
    sides->setContentsMargins(16, 16, 16, 16);
    sides->setSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    sides->addLayout(column, 1);
    column->addWidget(Heading(this, "Ui.PrintTitle", "PrintDialogHeading"));
    column->addWidget(Description(this, "Ui.PrintDescription"));

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(6);
    AddField(choices, 0, 0, FieldLabel(this, "Ui.PrintPaper"),
             KeyedList(this, "PrintPaper", "Ui.PrintPaper",
                       {"Ui.PrintPaperLetter", "Ui.PrintPaperA4", "Ui.PrintPaperCustom"}, m.SelectedPaperIndex(),
                       [&m](int i) { m.SetSelectedPaperIndex(i); }));
    AddField(choices, 0, 2, FieldLabel(this, "Ui.PrintOrientation"),
             KeyedList(this, "PrintOrientation", "Ui.PrintOrientation", {"Ui.PrintPortrait", "Ui.PrintLandscape"},
                       m.SelectedOrientationIndex(), [&m](int i) { m.SetSelectedOrientationIndex(i); }));
    AddField(choices, 0, 4, FieldLabel(this, "Ui.PrintFitMode"),
             KeyedList(this, "PrintFitMode", "Ui.PrintFitMode", {"Ui.PrintFit", "Ui.PrintFill", "Ui.PrintNone"},
                       m.SelectedFitModeIndex(), [&m](int i) { m.SetSelectedFitModeIndex(i); }));
    column->addLayout(choices);

    // The custom size fields sit in a widget of their own so that Refresh can show or hide labels
    // and boxes together with one setVisible. They must be parented to this row, not to the
    // dialog, for that to work.
    customRow_ = new QWidget(this);
    auto* custom = new QGridLayout(customRow_);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setHorizontalSpacing(6);
    AddField(custom, 0, 0, FieldLabel(customRow_, "Ui.PrintCustomWidth"),
             NumberSpin(customRow_, "PrintCustomWidth", "Ui.PrintCustomWidth", m.CustomWidthPoints(), 100000, 2,
                        [&m](double v) { m.SetCustomWidthPoints(v); }));
    AddField(custom, 0, 2, FieldLabel(customRow_, "Ui.PrintCustomHeight"),
             NumberSpin(customRow_, "PrintCustomHeight", "Ui.PrintCustomHeight", m.CustomHeightPoints(), 100000, 2,
                        [&m](double v) { m.SetCustomHeightPoints(v); }));
    column->addWidget(customRow_);

    auto* margins = new QGridLayout;
    margins->setHorizontalSpacing(6);
    // The bounds here only limit what can be typed; a margin the box accepts may still be refused
    // by the model, which then shows up in the error line.
    AddField(
        margins, 0, 0, FieldLabel(this, "Ui.PrintMargin"),
        NumberSpin(this, "PrintMargin", "Ui.PrintMargin", m.Margin(), 1000, 2, [&m](double v) { m.SetMargin(v); }));
    AddField(margins, 0, 2, FieldLabel(this, "Ui.PrintUnits"),
             KeyedList(this, "PrintUnits", "Ui.PrintUnits",
                       {"Ui.PrintUnitInch", "Ui.PrintUnitCentimeter", "Ui.PrintUnitMillimeter"}, m.SelectedUnitIndex(),
                       [&m](int i) { m.SetSelectedUnitIndex(i); }));
    auto* caption = Named(new QLineEdit(Binding::ToQt(m.Caption()), this), "PrintCaption");
    caption->setFixedHeight(26);
    caption->setAccessibleName(Tr("Ui.PrintCaption"));
    connect(caption, &QLineEdit::textEdited, this, [&m](const QString& text) { m.SetCaption(text.toStdString()); });
    AddField(margins, 0, 4, FieldLabel(this, "Ui.PrintCaption"), caption);
    AddField(margins, 1, 0, FieldLabel(this, "Ui.PrintScale"),
             NumberSpin(this, "PrintScale", "Ui.PrintScale", m.ScalePercent(), 100000, 1,
                        [&m](double v) { m.SetScalePercent(v); }));
    // Passes the model's own Destination member, so a choice made in the list is in the model at
    // once and needs no copying when the dialog is confirmed.
    AddField(margins, 1, 2, FieldLabel(this, "Ui.PrintDestination"), DestinationList(this, m.Destination));
    column->addLayout(margins);

    column->addWidget(PreviewPanel(this, "PrintSummaryPanel", "Ui.PrintSummary", "PrintSummaryHeading", summary_,
                                   "PrintSummaryText"));
    // Like the summary label, this must exist before the subscription at the end of the
    // constructor, because Refresh uses the labels without null checks.
    error_ = Named(dialog::ErrorLine(this, 10), "PrintDialogError");
    column->addWidget(error_);
    column->addStretch(1);
    QPushButton *cancel = nullptr, *print = nullptr;
    column->addLayout(Buttons(this, "PrintDialogCancelButton", "Ui.PrintCancel", "PrintDialogPrintButton",
                              "Ui.PrintButton", cancel, print));
    connect(print, &QPushButton::clicked, this, [this] { TryConfirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        RequestClose();
    });

    // The page as it will print, drawn as the printer draws it.
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(6);
    sides->addLayout(previewColumn);
    auto* previewTitle = Named(FieldLabel(this, "Ui.PrintPreview"), "PrintPreviewHeading");
    previewColumn->addWidget(previewTitle);
    // Made before the preview widget, which keeps a plain pointer to it. Members are destroyed
    // before the base class deletes its child widgets, so without the explicit delete in the
    // destructor the preview would briefly outlive its printer.
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    preview_ = Named(new QPrintPreviewWidget(printer_.get(), this), "PrintPreview");
    preview_->setFixedSize(PreviewSide, PreviewSide);
    preview_->setZoomMode(QPrintPreviewWidget::FitInView);
    // The widget raises this whenever it needs its pages again, including after updatePreview, so
    // all preview drawing goes through PaintPreview.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PaintPreview(*printer); });
    previewColumn->addWidget(preview_);
    printedSize_ = Named(dialog::PlainLabel(this), "PrintPrintedSize");
    printedSize_->setWordWrap(true);
    // The fixed width makes the wrapped size text break under the preview instead of widening the
    // column.
    printedSize_->setFixedWidth(PreviewSide);
    panel::SetPixelSize(printedSize_, 10);
    panel::SetTextColor(printedSize_, "TextSecondaryBrush", "#A0A0A0");
    previewColumn->addWidget(printedSize_);
    previewColumn->addStretch(1);

    // Subscribed once all widgets are in place, since a change can call Refresh straight away.
    // changed_ is declared after model_, so it is destroyed first, while the model it listens to
    // is still held.
    changed_ = ScopedSubscription(model_->PropertyChanged, [this](std::string_view) { Refresh(); });
    // The summary is worded when the layout is built: a language chosen while
    // the dialog is open words it anew.
    Binding::FollowLanguage(this, [this] {
        // Rebuilding makes the model word its summary again. The result is ignored because a
        // refusal is shown by the Refresh that follows, from the model's error state.
        model_->TryBuildSettings();
        Refresh();
    });
}

// The preview goes before the printer it draws on.
PrintDialogView::~PrintDialogView() { delete preview_; }

void PrintDialogView::PaintPreview(QPrinter& printer) {
    // The job is a local that lasts until the drawing is done, which DrawPage relies on: it reads
    // the image pixels in place without copying them.
    const std::optional<PrintJob> job = model_->BuildJob({});
    // While the choices fail the page stays as it was last laid out.
    if (job) PrintPainting::SetPage(printer, *job);
    // Begun after SetPage, because the page layout has to be settled before painting starts. It is
    // opened even without a job, which leaves the sheet blank.
    QPainter painter(&printer);
    // A point is 1/72 inch, so resolution / 72 gives device pixels per point: at 96 dpi that is
    // 1.333, and a sheet 612 points wide covers 816 pixels. Only the first page of the job is
    // previewed.
    if (job && !job->Pages.empty()) PrintPainting::DrawPage(painter, job->Pages.front(), printer.resolution() / 72.0);
}

bool PrintDialogView::TryConfirm() {
    // On refusal the dialog stays open and confirmed_ is not touched.
    if (!model_->TryBuildSettings()) return false;
    // Set before the close is requested, so code that reacts to the closing already reads the
    // right outcome.
    confirmed_ = true;
    RequestClose();
    return true;
}

// Copies the model's state into the labels and the visibility of the custom row. It writes to none
// of the input controls, so a change made in one cannot echo back as another edit.
void PrintDialogView::Refresh() {
    customRow_->setVisible(model_->IsCustomPaper());
    summary_->setText(Binding::ToQt(model_->LayoutSummary()));
    summary_->setAccessibleName(summary_->text());
    ShowError(error_, model_->HasError(), model_->StatusMessage());
    // Without a printed size the line is cleared, so a figure from earlier settings does not
    // linger. The parts are passed by position: width, height, unit, then resolution.
    if (const auto size = model_->PrintedImageSize()) {
        const std::vector<std::string> parts{FormatTrimmed(size->Width, 2), FormatTrimmed(size->Height, 2), size->Unit,
                                             FormatTrimmed(model_->Resolution(), 2)};
        printedSize_->setText(
            Binding::ToQt(I18nService::Instance().GetString("Ui.PrintPrintedSize0x1U2At3Ppi", parts)));
    } else {
        printedSize_->clear();
    }
    // One redraw for the several properties a change announces.
    if (previewQueued_) return;
    // If one edit announces three properties, Refresh runs three times, but the second and third
    // runs find this flag set and return before queuing anything.
    previewQueued_ = true;
    // Queued, so the redraw waits until control is back in the event loop and the model has
    // finished its changes. Using the view as context drops a pending call if the view is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the redraw, not after it, so a change announced while the preview is
            // being drawn queues a new redraw instead of being lost.
            previewQueued_ = false;
            preview_->updatePreview();
        },
        Qt::QueuedConnection);
}

// ---- Contact sheet ----

ContactSheetDialogView::ContactSheetDialogView(std::shared_ptr<ContactSheetDialogViewModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("ContactSheetDialogView"));
    ContactSheetDialogViewModel& m = *model_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(Heading(this, "Ui.ContactSheetTitle", "ContactSheetHeading"));
    column->addWidget(Description(this, "Ui.ContactSheetDescription"));

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(6);
    // A shorthand that supplies the parent. It captures by reference and is used only inside this
    // constructor; the setters passed to it are moved on into the boxes and outlive it.
    const auto number = [&](const char* name, const char* key, std::optional<double> value,
                            std::function<void(std::optional<double>)> set, bool emptyIsNone = false) {
        return NumberBox(this, name, key, value, std::move(set), emptyIsNone);
    };
    // The setter dereferences its argument unchecked, which holds because emptyIsNone is left
    // false here and clearing the box then never passes an empty optional. The same goes for the
    // other number fields that use *v.
    AddField(form, 0, 0, FieldLabel(this, "Ui.ContactSheetWidth"),
             number("ContactSheetWidth", "Ui.ContactSheetWidth", m.WidthUnits(),
                    [&m](std::optional<double> v) { m.SetWidthUnits(*v); }));
    AddField(form, 0, 2, FieldLabel(this, "Ui.ContactSheetHeight"),
             number("ContactSheetHeight", "Ui.ContactSheetHeight", m.HeightUnits(),
                    [&m](std::optional<double> v) { m.SetHeightUnits(*v); }));
    auto* units = Named(new QComboBox(this), "ContactSheetUnits");
    // The list shows the units in the interface's language and keeps the model's names as data.
    for (const std::string& unit : ContactSheetDialogViewModel::UnitOptions())
        units->addItem(unit == "inches" ? Tr("Code.Print.UnitInches") : Binding::ToQt(unit), Binding::ToQt(unit));
    // findData gives -1 for a unit that is not in the list, and the max turns that into the first
    // entry. As the handler is connected afterwards, this fallback is displayed but not written to
    // the model.
    units->setCurrentIndex(std::max(0, units->findData(Binding::ToQt(m.Units()))));
    units->setFixedHeight(26);
    units->setAccessibleName(Tr("Ui.ContactSheetUnits"));
    // Reads the item's data, not its visible text: a translated label for inches still sends
    // "inches" to the model.
    connect(units, &QComboBox::currentIndexChanged, this,
            [&m, units](int index) { m.SetUnits(units->itemData(index).toString().toStdString()); });
    AddField(form, 0, 4, FieldLabel(this, "Ui.ContactSheetUnits"), units);
    AddField(form, 1, 0, FieldLabel(this, "Ui.ContactSheetResolution"),
             number("ContactSheetResolution", "Ui.ContactSheetResolution", m.Resolution(),
                    [&m](std::optional<double> v) { m.SetResolution(*v); }));
    AddField(form, 1, 2, FieldLabel(this, "Ui.ContactSheetColumns"),
             number("ContactSheetColumns", "Ui.ContactSheetColumns", m.Columns(),
                    [&m](std::optional<double> v) { m.SetColumns(*v); }));
    AddField(
        form, 1, 4, FieldLabel(this, "Ui.ContactSheetRows"),
        number("ContactSheetRows", "Ui.ContactSheetRows", m.Rows(), [&m](std::optional<double> v) { m.SetRows(*v); }));
    auto* autoSpacing = Named(new QCheckBox(Tr("Ui.ContactSheetAutoSpacing"), this), "ContactSheetAutoSpacing");
    autoSpacing->setChecked(m.AutoSpacing());
    connect(autoSpacing, &QCheckBox::toggled, this, [&m](bool on) { m.SetAutoSpacing(on); });
    // Spans all six columns of the form, the width of three label and field pairs.
    form->addWidget(autoSpacing, 2, 0, 1, 6);
    // For the two spacing fields an empty box is a valid entry, so `true` is passed and the
    // optional goes to the model whole, not dereferenced. Typing 0 is therefore different from
    // clearing the box.
    AddField(form, 3, 0, FieldLabel(this, "Ui.ContactSheetHorizontalSpacing"),
             number(
                 "ContactSheetHorizontalSpacing", "Ui.ContactSheetHorizontalSpacing", m.HorizontalSpacingUnits(),
                 [&m](std::optional<double> v) { m.SetHorizontalSpacingUnits(v); }, true));
    AddField(form, 3, 2, FieldLabel(this, "Ui.ContactSheetVerticalSpacing"),
             number(
                 "ContactSheetVerticalSpacing", "Ui.ContactSheetVerticalSpacing", m.VerticalSpacingUnits(),
                 [&m](std::optional<double> v) { m.SetVerticalSpacingUnits(v); }, true));
    auto* caption = Named(new QCheckBox(Tr("Ui.ContactSheetCaption"), this), "ContactSheetCaption");
    caption->setChecked(m.Caption());
    connect(caption, &QCheckBox::toggled, this, [&m](bool on) { m.SetCaption(on); });
    // Spans two columns, the room of one label and field pair, so the font size pair can start at
    // column 2.
    form->addWidget(caption, 4, 0, 1, 2);
    AddField(form, 4, 2, FieldLabel(this, "Ui.ContactSheetFontSize"),
             number("ContactSheetFontSize", "Ui.ContactSheetFontSize", m.FontSizePt(),
                    [&m](std::optional<double> v) { m.SetFontSizePt(*v); }));
    AddField(form, 5, 0, FieldLabel(this, "Ui.ContactSheetPreviewImages"),
             number("ContactSheetPreviewImages", "Ui.ContactSheetPreviewImages", m.PreviewImageCount(),
                    [&m](std::optional<double> v) {
                        // The range is checked before the cast because converting a double outside
                        // int32_t is undefined. A number out of range, or NaN, which fails both
                        // comparisons, leaves the previous count in force; a fraction is cut
                        // towards zero, so 12.9 becomes 12.
                        if (*v >= INT32_MIN && *v <= INT32_MAX) m.SetPreviewImageCount(static_cast<int32_t>(*v));
                    }));
    AddField(form, 5, 2, FieldLabel(this, "Ui.PrintDestination"), DestinationList(this, m.Destination));
    column->addLayout(form);

    column->addWidget(PreviewPanel(this, "ContactSheetPreviewPanel", "Ui.ContactSheetPreviewTitle",
                                   "ContactSheetPreviewTitle", previewText_, "ContactSheetPreviewText", &previewDetail_,
                                   "ContactSheetPreviewDetail"));
    error_ = Named(dialog::ErrorLine(this, 10), "ContactSheetError");
    column->addWidget(error_);
    column->addStretch(1);
    QPushButton *cancel = nullptr, *ok = nullptr;
    column->addLayout(
        Buttons(this, "ContactSheetCancelButton", "Ui.Cancel", "ContactSheetOkButton", "Ui.OK", cancel, ok));
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Comes after the labels and the error line have been created, as Refresh writes to all of
    // them.
    changed_ = ScopedSubscription(model_->PropertyChanged, [this](std::string_view) { Refresh(); });
    Binding::FollowLanguage(this, [this] { Refresh(); });
}

void ContactSheetDialogView::OkClick() {
    // A refused request keeps the dialog open, with confirmed_ unchanged.
    if (!model_->TryBuildRequest()) return;
    confirmed_ = true;
    RequestClose();
}

void ContactSheetDialogView::CancelClick() {
    confirmed_ = false;
    RequestClose();
}

bool ContactSheetDialogView::CancelOnEscape() {
    // Escape takes the same path as the Cancel button, so both leave confirmed_ false before the
    // close is requested.
    CancelClick();
    return true;
}

void ContactSheetDialogView::Refresh() {
    // The preview in the current language, counts in their plural forms; the
    // model words it in English.
    const ContactSheetDialogViewModel& m = *model_;
    const auto format = ContactSheetDialogViewModel::Format;
    // Separates the parts of both lines. It is converted to std::string at each use because a
    // string and a string_view cannot be joined with +.
    static constexpr std::string_view Dot = " \u00B7 ";
    // These copies of the model's English wording are only used when there is no preview;
    // otherwise both are replaced by lines built from the numbers.
    std::string text = m.PreviewText(), detail = m.PreviewDetailText();
    if (m.HasPreview()) {
        // The count is passed twice: once to pick the plural form and once as the value to insert.
        text = I18n::Plural("Ui.ContactSheetPreviewImageCount", m.PreviewImageCount(), m.PreviewImageCount()) +
               std::string(Dot) + I18n::T("Ui.ContactSheetPreviewGrid", m.PreviewColumns(), m.PreviewRows()) +
               std::string(Dot) +
               I18n::Plural("Ui.ContactSheetPreviewPageCount", m.PreviewPageCount(), m.PreviewPageCount()) +
               std::string(Dot) +
               I18n::T("Ui.ContactSheetPreviewCell", format(m.PreviewCellWidth()), format(m.PreviewCellHeight()));
        // The last part is the capacity of a page, columns times rows: a grid of 4 by 5 gives 20,
        // however many images there are to place.
        detail = I18n::T("Ui.ContactSheetPreviewThumbnail", m.PreviewThumbnailWidth(), m.PreviewThumbnailHeight()) +
                 std::string(Dot) +
                 I18n::T("Ui.ContactSheetPreviewActiveArea", format(m.PreviewActiveAreaWidth()),
                         format(m.PreviewActiveAreaHeight())) +
                 std::string(Dot) + I18n::T("Ui.ContactSheetPreviewPerPage", m.PreviewColumns() * m.PreviewRows());
    } else {
        // With no preview there are no numbers to compose from, so the model's own sentences are
        // looked up for translation.
        text = I18n::Text(text), detail = I18n::Text(detail);
    }
    previewText_->setText(Binding::ToQt(text));
    previewText_->setAccessibleName(previewText_->text());
    previewDetail_->setText(Binding::ToQt(detail));
    previewDetail_->setAccessibleName(previewDetail_->text());
    ShowError(error_, model_->HasError(), model_->StatusMessage());
}

}  // namespace zamo

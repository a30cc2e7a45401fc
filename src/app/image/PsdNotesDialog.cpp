/*
 * Edits a list of notes, with the list on the left and the fields of the selected note on the
 * right. Picking a row sets the model's selected note; the callback for that property switches
 * between placeholder and editor and calls ShowSelected, which loads the fields and subscribes to
 * that note. Edits go straight into the note, and its own notices redraw its list row. Because the
 * same widgets are both written by code and edited by the user, loading is done with signals
 * blocked. List row i stands for Notes()[i] throughout, and a change of TotalCount rebuilds the
 * rows.
 */
#include "app/image/PsdNotesDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/PsdNotesViewModel.h"

namespace zamo {

namespace {

// Upper limit of both position boxes. Without it QDoubleSpinBox would stop at 99.99.
constexpr double MaxPosition = 65535;

QLabel* FieldLabel(QWidget* parent, const char* key) {
    auto* label = dialog::PlainLabel(parent);
    panel::FollowKey(label, key);
    panel::SetPixelSize(label, 11.5, true);
    return label;
}

// Ties a button to a command: a click executes it, and CanExecute decides whether the button is
// enabled. The command is held by reference, so it must outlive the button.
QPushButton* CommandButton(QWidget* parent, const char* name, const char* key, ICommand& command) {
    QPushButton* button = dialog::KeyedButton(parent, name, key, 90);
    // An auto-default button in a QDialog can be pressed by the Enter key; turned off so that
    // Enter in a field does not add or delete notes.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [&command] { command.Execute({}); });
    const auto sync = [button, &command] { button->setEnabled(command.CanExecute({})); };
    // Run once by hand, as the event only reports later changes and the button would otherwise
    // start enabled regardless of the command.
    sync();
    // The shared pointer is captured by the destroyed handler below, which keeps the subscription
    // alive after this function returns and ends it with the button that `sync` uses.
    auto subscription = std::make_shared<ScopedSubscription>(command.CanExecuteChanged, sync);
    QObject::connect(button, &QObject::destroyed, [subscription] { subscription->Reset(); });
    return button;
}

// Draws an 8 by 8 disc at (1, 1) in a 10 by 10 pixmap, which leaves one transparent pixel on each
// side for the smoothed edge.
QIcon ColorDot(const QString& hex) {
    QPixmap dot(10, 10);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(hex));
    painter.drawEllipse(1, 1, 8, 8);
    return QIcon(dot);
}

}  // namespace

// The order matters: the note subscription calls RefreshRow, which uses list_, so it ends before
// the widgets are deleted. The widgets in turn go while viewModel_ still holds the model and
// commands their callbacks refer to.
PsdNotesDialog::~PsdNotesDialog() {
    selectedNotes_.Reset();
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Creates all the widgets first and wires them at the end, because the refresh methods use the
// list and the whole set of editor fields.
PsdNotesDialog::PsdNotesDialog(std::shared_ptr<PsdNotesViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("PsdNotesDialog"));
    PsdNotesViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 14);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* heading = dialog::PlainLabel(this);
    heading->setObjectName(QStringLiteral("PsdNotesDialogHeading"));
    panel::FollowKey(heading, "Ui.NotesAnnotationsHeading");
    panel::SetPixelSize(heading, 15, true);
    auto* summary = dialog::PlainLabel(this);
    summary->setObjectName(QStringLiteral("PsdNotesSummaryText"));
    panel::SetPixelSize(summary, 11);
    Binding::Follow(summary, model, "NotesSummary", [summary, &model] {
        summary->setText(Binding::ToQt(I18nService::Instance().Translate(model.NotesSummary())));
    });
    titles->addWidget(heading);
    titles->addWidget(summary);
    top->addLayout(titles, 1);
    top->addWidget(CommandButton(this, "AddNoteButton", "Ui.AddNote", model.AddNoteCommand()));
    top->addSpacing(8);
    top->addWidget(CommandButton(this, "DeleteNoteButton", "Ui.DeleteNote", model.RemoveNoteCommand()));
    root->addLayout(top);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("NotesListBox"));
    list_->setFixedWidth(200);
    middle->addWidget(list_);
    auto* right = new QWidget(this);
    // Shows one page at a time: the placeholder without a selection, the editor with one. The
    // SelectedNote binding at the end does the switching.
    auto* stack = new QStackedLayout(right);
    placeholder_ = dialog::PlainLabel(right);
    placeholder_->setObjectName(QStringLiteral("NotesPlaceholder"));
    panel::FollowKey(placeholder_, "Ui.NotesPlaceholder");
    panel::SetPixelSize(placeholder_, 12);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    editor_ = new QWidget(right);
    editor_->setObjectName(QStringLiteral("NoteEditor"));
    auto* fields = new QGridLayout(editor_);
    fields->setContentsMargins(12, 0, 0, 0);
    fields->setVerticalSpacing(10);
    fields->setColumnMinimumWidth(0, 70);
    author_ = new QLineEdit(editor_);
    author_->setObjectName(QStringLiteral("NoteAuthorTextBox"));
    fields->addWidget(FieldLabel(editor_, "Ui.NoteAuthor"), 0, 0);
    fields->addWidget(author_, 0, 1);
    auto* position = new QHBoxLayout;
    x_ = new QDoubleSpinBox(editor_);
    y_ = new QDoubleSpinBox(editor_);
    x_->setObjectName(QStringLiteral("NotePositionXInput"));
    y_->setObjectName(QStringLiteral("NotePositionYInput"));
    // Both axes get the same limits. With no decimals a stored 12.4 shows as 12, and the note
    // keeps 12.4 until the box itself is changed.
    for (auto [box, axis] : {std::pair{x_, "X:"}, std::pair{y_, "Y:"}}) {
        box->setRange(0, MaxPosition);
        box->setDecimals(0);
        position->addWidget(dialog::PlainLabel(editor_, QString::fromLatin1(axis)));
        position->addWidget(box, 1);
    }
    fields->addWidget(FieldLabel(editor_, "Ui.NotePosition"), 1, 0);
    fields->addLayout(position, 1, 1);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(6);
    // The hex value only paints the swatch. The note's colour is set by the command, and the dot
    // in the list is drawn from the note's own ColorHex.
    const struct {
        const char* Name;
        const char* Key;
        const char* Hex;
        ICommand& Command;
    } colors[] = {{"NoteColorYellow", "Ui.NoteColorYellow", "#FFE066", model.SetColorYellowCommand()},
                  {"NoteColorGreen", "Ui.NoteColorGreen", "#66E680", model.SetColorGreenCommand()},
                  {"NoteColorBlue", "Ui.NoteColorBlue", "#66B3FF", model.SetColorBlueCommand()},
                  {"NoteColorRed", "Ui.NoteColorRed", "#FF7373", model.SetColorRedCommand()}};
    for (const auto& c : colors) {
        auto* swatch = new QPushButton(editor_);
        swatch->setObjectName(QString::fromLatin1(c.Name));
        swatch->setFixedSize(24, 24);
        swatch->setAutoDefault(false);
        swatch->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid #808080; border-radius: 12px; }")
                .arg(QString::fromLatin1(c.Hex)));
        panel::FollowKey(swatch, c.Key, panel::KeyedText::ToolTip);
        // `colors` ends with the constructor, so the click handler must not refer to `c`.
        // Capturing this reference binds to the command in the model, which stays valid
        // afterwards.
        ICommand& command = c.Command;
        connect(swatch, &QPushButton::clicked, this, [&command] { command.Execute({}); });
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    fields->addWidget(FieldLabel(editor_, "Ui.NoteColor"), 2, 0);
    fields->addLayout(swatches, 2, 1);
    body_ = new QPlainTextEdit(editor_);
    body_->setObjectName(QStringLiteral("NoteBodyTextBox"));
    body_->setFixedHeight(130);
    fields->addWidget(FieldLabel(editor_, "Ui.NoteBody"), 3, 0, 1, 2);
    fields->addWidget(body_, 4, 0, 1, 2);
    open_ = new QCheckBox(editor_);
    open_->setObjectName(QStringLiteral("NoteOpenCheckBox"));
    panel::FollowKey(open_, "Ui.NoteDisplayOpen");
    fields->addWidget(open_, 5, 0, 1, 2);
    // Row 6 holds nothing and takes the spare height, so the fields stay together at the top.
    fields->setRowStretch(6, 1);
    stack->addWidget(placeholder_);
    stack->addWidget(editor_);
    middle->addWidget(right, 1);
    root->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 16, 0, 0);
    bottom->addWidget(CommandButton(this, "ClearAllNotesButton", "Ui.ClearAllNotes", model.ClearAllNotesCommand()));
    bottom->addStretch(1);
    QPushButton* cancel = dialog::KeyedButton(this, "NotesCancelButton", "Ui.Cancel", 80);
    QPushButton* ok = dialog::KeyedButton(this, "NotesOkButton", "Ui.OK", 80);
    connect(cancel, &QPushButton::clicked, this, [this] { viewModel_->CancelCommand().Execute({}); });
    connect(ok, &QPushButton::clicked, this, [this] { viewModel_->OkCommand().Execute({}); });
    bottom->addWidget(dialog::FootButtons(this, ok, cancel));
    root->addLayout(bottom);

    // The editor writes into the selected note; the note's own notices
    // redraw its row.
    connect(author_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto& note = viewModel_->SelectedNote()) note->SetAuthor(text.toStdString());
    });
    // Unlike textEdited above, the signals of the spin boxes, the body and the check box also fire
    // when code sets a value. That is why ShowSelected blocks them while it loads a note.
    connect(x_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (const auto& note = viewModel_->SelectedNote()) note->SetX(value);
    });
    connect(y_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (const auto& note = viewModel_->SelectedNote()) note->SetY(value);
    });
    connect(body_, &QPlainTextEdit::textChanged, this, [this] {
        if (const auto& note = viewModel_->SelectedNote()) note->SetText(body_->toPlainText().toStdString());
    });
    connect(open_, &QCheckBox::toggled, this, [this](bool on) {
        if (const auto& note = viewModel_->SelectedNote()) note->SetOpen(on);
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto& notes = viewModel_->Notes();
        // Row 2 of three notes selects notes[2]; row -1, which Qt reports when no row is current,
        // clears the selection.
        viewModel_->SetSelectedNote(row >= 0 && row < static_cast<int>(notes.size()) ? notes[static_cast<size_t>(row)]
                                                                                     : nullptr);
    });
    // These bindings come last since both lead to ShowSelected, which touches the list and the
    // editor fields.
    Binding::Follow(list_, model, "TotalCount", [this] { RefreshList(); });
    Binding::Follow(editor_, model, "SelectedNote", [this, stack] {
        stack->setCurrentWidget(viewModel_->HasSelection() ? editor_ : static_cast<QWidget*>(placeholder_));
        ShowSelected();
    });
}

void PsdNotesDialog::RefreshList() {
    // clear() and addItem can move the current row. Unblocked, that would reach the handler above
    // and replace the model's selected note in the middle of the rebuild.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (int row = 0; row < static_cast<int>(viewModel_->Notes().size()); ++row) {
        // Added empty and filled by RefreshRow, so a new row and an edited one get their text and
        // icon from the same code.
        list_->addItem(QString());
        RefreshRow(row);
    }
    // The rebuild lost the current row; this restores it from the model and subscribes again with
    // the note's new row number.
    ShowSelected();
}

// `row` indexes both the list and Notes(), so it must be a valid note index whenever the list has
// such a row. A row the list lacks, such as -1, returns early.
void PsdNotesDialog::RefreshRow(int row) {
    QListWidgetItem* item = list_->item(row);
    if (!item) return;
    const PsdNoteItemViewModel& note = *viewModel_->Notes()[static_cast<size_t>(row)];
    item->setText(Binding::ToQt(note.Summary()) + QLatin1Char('\n') +
                  Binding::ToQt(I18nService::Instance().Translate(note.Snippet())));
    item->setIcon(ColorDot(Binding::ToQt(note.ColorHex())));
}

void PsdNotesDialog::ShowSelected() {
    // Drops the previous note's subscription first, since its handler carries a row number that
    // may no longer fit.
    selectedNotes_.Reset();
    const std::shared_ptr<PsdNoteItemViewModel> note = viewModel_->SelectedNote();
    const auto& notes = viewModel_->Notes();
    const auto at = std::find(notes.begin(), notes.end(), note);
    // With notes A, B, C and B selected the row is 1. No selection, or a note that is not in the
    // list, gives -1, and setCurrentRow(-1) clears the highlight.
    const int row = note && at != notes.end() ? static_cast<int>(at - notes.begin()) : -1;
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(row);
    }
    // The fields keep their old contents here; with no selection the stack shows the placeholder
    // instead of them.
    if (!note) return;
    {
        // Blocks all five fields until the scope ends. Otherwise a note with X at 70000 would be
        // clamped to 65535 by the box, and valueChanged would write that into the note.
        const QSignalBlocker a(author_), x(x_), y(y_), b(body_), o(open_);
        author_->setText(Binding::ToQt(note->Author()));
        x_->setValue(note->X());
        y_->setValue(note->Y());
        // setPlainText resets the cursor and the undo history, so the text is replaced only when
        // it differs from the note's.
        if (body_->toPlainText().toStdString() != note->Text()) body_->setPlainText(Binding::ToQt(note->Text()));
        open_->setChecked(note->Open());
    }
    // The row follows the note's edits while it is selected.
    selectedNotes_ = ScopedSubscription(note->PropertyChanged, [this, row](std::string_view name) {
        // Only these properties appear in a row. Other notices, such as those of position, pass
        // without a redraw, and the fields are not reloaded while the user types.
        if (name == "Summary" || name == "Snippet" || name == "ColorHex") RefreshRow(row);
    });
}

}  // namespace zamo

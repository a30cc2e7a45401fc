/*
 * Builds two dock panels, one listing a document's paths and one its slices, on shared helpers
 * that lay out a list with an empty-state note and fill it with two-line row widgets. Data comes
 * in by name: both panels subscribe to their view model's PropertyChanged and reload the rows, the
 * selection or a single text according to the name they get. Selection goes out through the list's
 * currentRowChanged signal, posted to the event loop before the view model is called. The syncing_
 * flag of a panel marks changes made by the code itself, so that they are not sent back as user
 * choices.
 */
#include "app/panels/PathsPanel.h"

#include <functional>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

using panel::FollowKey;
using panel::KeyedText;
// The bytes are read as UTF-8.
QString Text(const std::string& s) { return QString::fromStdString(s); }
// A line the view model writes in English, in the current language where the
// locale tables have it.
QString Translated(const std::string& english) { return Text(I18n::Text(english)); }

QLabel* Label(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // names come from the document
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// A label with a localised text that follows the language.
QLabel* KeyedLabel(const char* key, int pixelSize, QWidget* parent) {
    // The text starts empty because it comes from the key, not from the caller.
    QLabel* label = Label(QString(), pixelSize, parent);
    FollowKey(label, key);
    return label;
}

// The background is put into the style sheet as it stands, so it must be a colour in style sheet
// syntax, such as #334155.
QLabel* Badge(const QString& text, const char* background, const char* name, QWidget* parent) {
    QLabel* badge = Label(text, 9, parent);
    badge->setObjectName(QString::fromLatin1(name));
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 4px; padding: 0 3px;")
                             .arg(QLatin1String(background)));
    return badge;
}

// A two-line row: the name and a badge, then the detail texts.
QWidget* Row(const QString& name, QLabel* badge, const QStringList& details, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(4, 2, 4, 2);
    QLabel* title = Label(name, 11, row);
    title->setMinimumWidth(0);
    grid->addWidget(title, 0, 0);
    // A null badge leaves the cell empty. A badge made under another parent is moved into this
    // row, so the row owns it.
    if (badge) {
        badge->setParent(row);
        grid->addWidget(badge, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    for (const QString& detail : details) line->addWidget(Label(detail, 10, row));
    line->addStretch(1);
    // The second line spans both columns, so long details can run on below the badge.
    grid->addLayout(line, 1, 0, 1, 2);
    // The name takes the spare width, which keeps the badge at the right edge.
    grid->setColumnStretch(0, 1);
    return row;
}

// The part both panels share: the empty-state note and the list stacked in
// one place, the summary below them, and the list's selection handed to the
// view model after the list's own signal has returned.
struct ListArea {
    QStackedWidget* Stack;
    QListWidget* List;
    QLabel* Summary;
};

// The signal handler keeps syncing by reference and reads it at every signal, so pass a member of
// the owner, not a local or a temporary.
ListArea BuildListArea(QWidget* owner, QVBoxLayout* layout, QLabel* empty, const char* listName, const bool& syncing,
                       std::function<void(int)> select) {
    auto* stack = new QStackedWidget(owner);
    empty->setParent(stack);
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* list = new QListWidget(stack);
    list->setObjectName(QString::fromLatin1(listName));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order of these two calls fixes the page numbers both panels rely on: 0 is the note, 1 is
    // the list.
    stack->addWidget(empty);
    stack->addWidget(list);
    layout->addWidget(stack, 1);
    QLabel* summary = Label(QString(), 10, owner);
    summary->setWordWrap(true);
    layout->addWidget(summary);
    QObject::connect(list, &QListWidget::currentRowChanged, owner,
                     [owner, &syncing, select = std::move(select)](int row) {
                         // Tested while the signal is being emitted. In the queued call it would
                         // be too late, as the flag is already false again by then.
                         if (syncing) return;
                         // Selecting a row may make the view model announce new rows, and a
                         // rebuild would then clear the list in the middle of its own signal. Qt
                         // drops the queued call if the owner is destroyed first.
                         QMetaObject::invokeMethod(
                             owner, [select, row] { select(row); }, Qt::QueuedConnection);
                     });
    return {stack, list, summary};
}

// A slice's type as its badge shows it, in the current language.
std::string SliceTypeText(int32_t type) {
    // Types 1 to 3 have texts of their own. Any other number is passed into a general text, so a
    // type of 7 still gets a badge that can be told apart.
    switch (type) {
        case 1: return I18n::Get("Ui.SliceTypeImage");
        case 2: return I18n::Get("Ui.SliceTypeNoImage");
        case 3: return I18n::Get("Ui.SliceTypeTable");
        default: return I18n::T("Ui.SliceType0", type);
    }
}

// Replaces all rows with new widgets. The caller must have its syncing flag set, because clearing
// a list that has a current row emits currentRowChanged with -1, which would reach the view model
// as a deselection.
template <typename Rows, typename MakeRow>
void Fill(QListWidget* list, const Rows& rows, MakeRow makeRow) {
    list->clear();
    for (const auto& row : rows) {
        // Giving the list to the constructor appends the item, and setItemWidget needs an item
        // that is already in the list.
        auto* item = new QListWidgetItem(list);
        QWidget* widget = makeRow(row, list);
        // The item has no text to measure, so it takes its height from the two-line widget.
        item->setSizeHint(widget->sizeHint());
        list->setItemWidget(item, widget);
    }
}

}  // namespace

PathsPanel::PathsPanel(PathsViewModel& paths, QWidget* parent) : QWidget(parent), viewModel_(paths) {
    setObjectName(QStringLiteral("PathsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    QLabel* heading = KeyedLabel("Ui.Paths_2", 11, this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(heading);
    const ListArea area = BuildListArea(this, layout, KeyedLabel("Ui.ThisDocumentDeclaresNoPaths", 11, this),
                                        "PathsList", syncing_, [this](int row) { viewModel_.SelectPathRow(row); });
    // Set before the subscription is made, because its handlers use these pointers without a null
    // check.
    stack_ = area.Stack;
    list_ = area.List;
    summary_ = area.Summary;
    subscription_ = ScopedSubscription(viewModel_.PropertyChanged, [this](std::string_view name) {
        // Either name alone is enough to bring the rows and the visible page into line, since
        // rebuild reads both properties.
        if (name == "PathRows" || name == "HasPaths")
            rebuild();
        else if (name == "SelectedPathRow")
            syncSelection();
        else if (name == "PathsSummaryText")
            summary_->setText(Translated(viewModel_.PathsSummaryText()));
    });
    // The rows' kind and counts and the summary are texts of the current language.
    Binding::FollowLanguage(this, [this] {
        rebuild();
        summary_->setText(Translated(viewModel_.PathsSummaryText()));
    });
}

// Makes all rows anew, picks the page and then restores the selection, which clearing the list has
// lost.
void PathsPanel::rebuild() {
    syncing_ = true;
    Fill(list_, viewModel_.PathRows(), [](const PathRow& row, QWidget* parent) {
        QLabel* badge = row.IsClipping ? Badge(QString(), "#2563EB", "PathClippingBadge", parent) : nullptr;
        if (badge) {
            FollowKey(badge, "Ui.Clip");
            FollowKey(badge, "Ui.ClippingPath", KeyedText::ToolTip);
        }
        // A path without a name is shown by its number in a localised text.
        const std::string name = row.Path.Name.empty() ? I18n::T("Ui.WorkingPath0", row.Number) : row.DisplayName;
        // The kind completes a language key, so a new kind needs an entry under "Ui." plus its
        // text.
        return Row(Text(name), badge,
                   {Text(I18n::Get("Ui." + row.KindText())), Text(I18n::T("Ui.Cont0", row.ContourCount)),
                    Text(I18n::T("Ui.Knots0", row.KnotCount))},
                   parent);
    });
    stack_->setCurrentIndex(viewModel_.HasPaths() ? 1 : 0);
    // The flag is a plain bool, not a counter: syncSelection sets it and clears it again, so it is
    // called last, outside the guarded part.
    syncing_ = false;
    syncSelection();
}

void PathsPanel::syncSelection() {
    syncing_ = true;
    int index = -1;
    const auto& rows = viewModel_.PathRows();
    // With nothing selected the loop does not run and index stays -1, which leaves the list
    // without a current row. Of several equal rows the first is taken.
    for (size_t i = 0; i < rows.size() && viewModel_.SelectedPathRow(); ++i)
        if (rows[i] == *viewModel_.SelectedPathRow()) {
            index = static_cast<int>(i);
            break;
        }
    list_->setCurrentRow(index);
    syncing_ = false;
}

bool PathsPanel::isShowingEmptyState() const { return stack_->currentIndex() == 0; }
QString PathsPanel::summaryText() const { return summary_->text(); }

SlicesPanel::SlicesPanel(SlicesViewModel& slices, QWidget* parent) : QWidget(parent), viewModel_(slices) {
    setObjectName(QStringLiteral("SlicesPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* header = new QHBoxLayout;
    QLabel* heading = KeyedLabel("Ui.Slices_2", 11, this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    overlay_ = new QToolButton(this);
    overlay_->setObjectName(QStringLiteral("SliceOverlayToggle"));
    FollowKey(overlay_, "Ui.Overlay");
    overlay_->setCheckable(true);
    // Done before toggled is connected, so showing the initial state does not count as a user's
    // switch.
    overlay_->setChecked(viewModel_.SliceOverlayEnabled());
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(overlay_);
    layout->addLayout(header);
    // Not a keyed label: the view model chooses this text, so the pointer is kept for later
    // updates.
    empty_ = Label(QString(), 11, this);
    empty_->setObjectName(QStringLiteral("SlicesEmptyState"));
    const ListArea area = BuildListArea(this, layout, empty_, "SlicesList", syncing_,
                                        [this](int row) { viewModel_.SelectSliceRow(row); });
    stack_ = area.Stack;
    list_ = area.List;
    summary_ = area.Summary;
    QLabel* note = KeyedLabel("Ui.ReadOnlySlicesCannotBeCreatedOrEditedHere", 10, this);
    note->setObjectName(QStringLiteral("SlicesReadOnlyNote"));
    note->setWordWrap(true);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    layout->addWidget(note);

    connect(overlay_, &QToolButton::toggled, this, [this](bool on) {
        // The overlay button shares syncing_ with the list, so a change made under the flag is not
        // written back.
        if (!syncing_) viewModel_.SetSliceOverlayEnabled(on);
    });
    subscription_ = ScopedSubscription(viewModel_.PropertyChanged, [this](std::string_view name) {
        if (name == "SliceRows" || name == "HasSlices")
            rebuild();
        else if (name == "SelectedSliceRow")
            syncSelection();
        else if (name == "SlicesSummaryText")
            summary_->setText(Translated(viewModel_.SlicesSummaryText()));
        else if (name == "SlicesEmptyStateText")
            empty_->setText(Translated(viewModel_.SlicesEmptyStateText()));
        else if (name == "SliceOverlayEnabled") {
            // setChecked emits toggled when the state changes. The flag stops the handler from
            // setting the value just read.
            syncing_ = true;
            overlay_->setChecked(viewModel_.SliceOverlayEnabled());
            syncing_ = false;
        }
    });
    rebuild();
    // The rows' names and types and the texts below are of the current language.
    Binding::FollowLanguage(this, [this] {
        rebuild();
        summary_->setText(Translated(viewModel_.SlicesSummaryText()));
        empty_->setText(Translated(viewModel_.SlicesEmptyStateText()));
    });
}

// Qt calls this and hideEvent as the panel becomes visible or hidden, so the view model hears of
// both changes.
void SlicesPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewModel_.SetSlicesPanelShown(true);
}

void SlicesPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    viewModel_.SetSlicesPanelShown(false);
}

void SlicesPanel::rebuild() {
    syncing_ = true;
    Fill(list_, viewModel_.SliceRows(), [](const SliceRow& row, QWidget* parent) {
        // A nameless slice is shown by its id, the same number the detail line shows: id 5 also
        // appears there as "#5".
        const std::string name = row.Slice.Name.empty() ? I18n::T("Ui.UnnamedSlice0", row.Id()) : row.DisplayName;
        return Row(Text(name), Badge(Text(SliceTypeText(row.Slice.SliceType)), "#334155", "SliceTypeBadge", parent),
                   {QStringLiteral("#%1").arg(row.Id()), Text(row.BoundsText())}, parent);
    });
    stack_->setCurrentIndex(viewModel_.HasSlices() ? 1 : 0);
    syncing_ = false;
    syncSelection();
}

void SlicesPanel::syncSelection() {
    syncing_ = true;
    // The view model gives the index itself, so no search is needed here; -1 leaves no row
    // current.
    list_->setCurrentRow(viewModel_.SelectedSliceIndex());
    syncing_ = false;
}

bool SlicesPanel::isShowingEmptyState() const { return stack_->currentIndex() == 0; }
QString SlicesPanel::emptyStateText() const { return empty_->text(); }

}  // namespace zamo

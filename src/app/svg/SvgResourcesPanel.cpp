/*
 * Lists the resources an SVG document declares, with buttons to rename, find the users of, or
 * delete the selected one. Rows, selection and users come from the resource view model, and a
 * change of any of them redraws just its own part. A click stores the chosen row in the view
 * model, which the commands then work from. The syncing_ flag marks changes the panel makes to the
 * list itself, so that they aren't taken for clicks.
 */
#include "app/svg/SvgResourcesPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"

namespace zamo {

namespace {

QLabel* Text(QWidget* parent, const QString& text, int pixelSize, const char* objectName = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // ids and names come from the document
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    if (objectName) label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* Hint(QWidget* parent, const char* key, const char* objectName) {
    QLabel* label = Chrome::KeyLabel(parent, key);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(7.5);
    label->setFont(font);
    return label;
}

// The id line with its kind badge, and the name under it when there is one.
QWidget* ResourceRow(const SvgResourceRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    QLabel* id = Text(widget, QStringLiteral("#") + QString::fromStdString(row.Id), 11);
    id->setMinimumWidth(0);
    grid->addWidget(id, 0, 0);
    QLabel* badge = Text(widget, QString::fromStdString(SvgKindText(row.Kind)), 9);
    badge->setStyleSheet(QStringLiteral("background: #334155; color: white; border-radius: 4px; padding: 0 3px;"));
    grid->addWidget(badge, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The name spans both columns and is added only when there is one, so rows differ in height;
    // rebuild copies each row's own size for that reason.
    if (!row.Name.empty()) grid->addWidget(Text(widget, QString::fromStdString(row.Name), 10), 1, 0, 1, 2);
    // The id column takes the spare width, which holds the badge at the right edge.
    grid->setColumnStretch(0, 1);
    return widget;
}

// No parameter is bound, so the command has to find its target in the view model's selected
// resource and new id.
QPushButton* Action(QWidget* parent, IBindingSource& viewModel, const char* command, const char* key,
                    const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    Binding::FollowLanguage(button, [button, key] { button->setText(Binding::Localised(key)); });
    Binding::BindCommand(button, viewModel, command);
    return button;
}

}  // namespace

// Both view models are kept by reference, so they have to outlive the panel.
SvgResourcesPanel::SvgResourcesPanel(IBindingSource& viewModel, SvgResourceListViewModel& resources, QWidget* parent)
    : QWidget(parent), resources_(resources) {
    setObjectName(QStringLiteral("SvgResourcesPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    QLabel* title = Chrome::KeyLabel(this, "Ui.Resources_2");
    QFont titleFont = title->font();
    titleFont.setPixelSize(11);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    count_ = Text(this, QStringLiteral("0"), 10, "SvgResourceCount");
    header->addWidget(count_);
    column->addLayout(header);

    stack_ = new QStackedWidget(this);
    QLabel* empty = Chrome::KeyLabel(stack_, "Ui.ThisDocumentDeclaresNoGradientsPatternsOrMarkers");
    empty->setObjectName(QStringLiteral("SvgResourcesEmpty"));
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    list_ = new QListWidget(stack_);
    list_->setObjectName(QStringLiteral("SvgResourceList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order counts: rebuild shows page 0, the note, when there are no resources and page 1,
    // the list, otherwise.
    stack_->addWidget(empty);
    stack_->addWidget(list_);
    column->addWidget(stack_, 1);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Changes made by rebuild and syncSelection stop here; otherwise clearing the list would
        // drop the user's selected resource.
        if (syncing_) return;
        const auto& rows = resources_.SvgResources();
        // List rows and resources share their order, so with three resources row 1 stores rows[1].
        // No current row arrives as -1 and clears the selection.
        resources_.SetSelectedSvgResource(row >= 0 && row < static_cast<int>(rows.size())
                                              ? std::optional<SvgResourceRow>(rows[static_cast<size_t>(row)])
                                              : std::nullopt);
    });

    // The new id box and the three actions wrap under each other in a
    // narrow panel: two lines of two.
    auto* actions = new QGridLayout;
    actions->setSpacing(4);
    auto* newId = new QLineEdit(this);
    newId->setObjectName(QStringLiteral("SvgResourceNewId"));
    newId->setMinimumWidth(110);
    Binding::FollowLanguage(newId, [newId] { newId->setPlaceholderText(Binding::Localised("Ui.NewId")); });
    connect(newId, &QLineEdit::textEdited, this,
            [this](const QString& text) { resources_.SetSvgResourceNewId(text.toStdString()); });
    Binding::Follow(newId, viewModel, "SvgResourceNewId", [this, newId] {
        const QString wanted = QString::fromStdString(resources_.SvgResourceNewId());
        // Setting the same text again would move the cursor to the end while the user types.
        if (newId->text() != wanted) newId->setText(wanted);
    });
    actions->addWidget(newId, 0, 0);
    actions->addWidget(Action(this, viewModel, "RenameSelectedSvgResourceCommand", "Ui.Rename_2", "SvgResourceRename"),
                       0, 1);
    actions->addWidget(
        Action(this, viewModel, "FindSelectedSvgResourceUsersCommand", "Ui.FindUsers", "SvgResourceFindUsers"), 1, 0);
    actions->addWidget(Action(this, viewModel, "DeleteSelectedSvgResourceCommand", "Ui.Delete", "SvgResourceDelete"), 1,
                       1);
    column->addLayout(actions);
    column->addWidget(Hint(this, "Ui.RenameRewritesEveryReferenceInOneUndoStep", "SvgResourceRenameHint"));

    users_ = new QListWidget(this);
    users_->setObjectName(QStringLiteral("SvgResourceUsers"));
    users_->setMaximumHeight(90);
    column->addWidget(users_);
    column->addWidget(Hint(this, "Ui.DeletingAResourceThatObjectsUseIsRefusedWithTheL", "SvgResourceHint"));

    // Followed from here because rebuild uses the list, the count and the stack, which now exist.
    Binding::Follow(list_, viewModel, "SvgResources", [this] { rebuild(); });
    // The kind badges are worded in the interface's language.
    Binding::FollowLanguage(list_, [this] { rebuild(); });
    // A change of selection only moves the current row; a rebuild would destroy the row widgets on
    // a click.
    Binding::Follow(list_, viewModel, "SelectedSvgResource", [this] { syncSelection(); });
    Binding::Follow(users_, viewModel, "SvgResourceUsers", [this] { rebuildUsers(); });
    rebuild();
    rebuildUsers();
}

// Replaces the items and their widgets, then restores the selection, which clearing has lost.
void SvgResourcesPanel::rebuild() {
    syncing_ = true;
    list_->clear();
    for (const SvgResourceRow& row : resources_.SvgResources()) {
        auto* item = new QListWidgetItem(list_);
        QWidget* widget = ResourceRow(row, list_);
        // The list doesn't measure a widget set on an item, so the item needs the widget's size to
        // get the right height.
        item->setSizeHint(widget->sizeHint());
        // The item has no text of its own, so a screen reader gets the kind and id from here.
        item->setData(Qt::AccessibleTextRole, QString::fromStdString(SvgKindText(row.Kind) + " " + row.Id));
        list_->setItemWidget(item, widget);
    }
    count_->setText(QString::number(resources_.SvgResources().size()));
    stack_->setCurrentIndex(resources_.HasSvgResources() ? 1 : 0);
    // syncing_ is a plain flag that syncSelection sets and clears itself, so that call comes after
    // the rebuild and not inside it.
    syncing_ = false;
    syncSelection();
}

// Finds the first row equal to the selected resource and makes it current. If there is no
// selection or no equal row, the index stays -1 and no row is current.
void SvgResourcesPanel::syncSelection() {
    syncing_ = true;
    int index = -1;
    const auto& rows = resources_.SvgResources();
    // The loop also tests that there is a selection, which is what allows the dereference in its
    // body.
    for (size_t i = 0; i < rows.size() && resources_.SelectedSvgResource(); ++i)
        if (rows[i] == *resources_.SelectedSvgResource()) {
            index = static_cast<int>(i);
            break;
        }
    list_->setCurrentRow(index);
    syncing_ = false;
}

// Nothing listens to this list's selection, so it needs no syncing_ guard. The result is
// dereferenced without a test, so a resource with no users has to give an empty list, not a null
// one.
void SvgResourcesPanel::rebuildUsers() {
    users_->clear();
    for (const std::string& user : *resources_.SvgResourceUsers()) users_->addItem(QString::fromStdString(user));
}

}  // namespace zamo

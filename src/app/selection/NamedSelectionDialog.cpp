/*
 * Builds one of two forms over a shared view model, chosen once in the constructor: a name box in
 * save mode, otherwise a list of stored names. The box and the list are each tied to the model
 * both ways: a Binding::Follow callback copies the model's property into the widget, and a Qt
 * signal carries the user's change back. The callbacks silence the widget while they write, so a
 * change from the model does not return to it as an edit. The refusal line and the button row are
 * common to both forms.
 */
#include "app/selection/NamedSelectionDialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/selection/NamedSelectionDialogViewModel.h"

namespace zamo {

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
NamedSelectionView::~NamedSelectionView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

NamedSelectionView::NamedSelectionView(std::shared_ptr<NamedSelectionDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // The parameter has been moved from by now, so the test has to look at the member; it comes
    // before the dereference below.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("NamedSelectionView"));
    NamedSelectionDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    if (model.IsSaveMode()) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        auto* caption = dialog::PlainLabel(this);
        panel::FollowKey(caption, "Ui.Name");
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("NameBox"));
        name_->setFixedWidth(200);
        panel::FollowKey(name_, "Ui.Selection1", panel::KeyedText::Placeholder);
        Binding::Follow(name_, model, "Name", [this] {
            // QLineEdit::setText moves the cursor to the end, so a box that already holds the
            // model's name is left alone. Otherwise a change coming back while the user types in
            // mid-word would throw the cursor out of place.
            if (name_->text() == Binding::ToQt(viewModel_->Name())) return;
            const QSignalBlocker quiet(name_);
            name_->setText(Binding::ToQt(viewModel_->Name()));
        });
        // textChanged fires for setText as well as for typing, which is why the callback above
        // blocks signals while it writes.
        connect(name_, &QLineEdit::textChanged, this,
                [this](const QString& text) { viewModel_->SetName(text.toStdString()); });
        grid->addWidget(caption, 0, 0, Qt::AlignVCenter);
        grid->addWidget(name_, 0, 1, Qt::AlignLeft);
        grid->setColumnStretch(1, 1);
        root->addLayout(grid);
        SetInitialFocus(name_);
    } else {
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        auto* caption = dialog::PlainLabel(this);
        panel::FollowKey(caption, "Ui.SavedSelections");
        slots_ = new QListWidget(this);
        slots_->setObjectName(QStringLiteral("SavedSelectionList"));
        slots_->setFixedHeight(160);
        // Filled once, in the order of Slots(), so row n stands for Slots()[n]; both handlers
        // below convert between row and name on that basis.
        for (const std::string& name : model.Slots()) slots_->addItem(Binding::ToQt(name));
        Binding::Follow(slots_, model, "SelectedSlot", [this] {
            const QSignalBlocker quiet(slots_);
            const auto& slot = viewModel_->SelectedSlot();
            const auto& names = viewModel_->Slots();
            // No chosen slot, or a name that is not in the list, ends at names.end() and becomes
            // row -1, which leaves no row current. With the names A, B, C and the slot C the row
            // is 2.
            const auto it = slot ? std::find(names.begin(), names.end(), *slot) : names.end();
            slots_->setCurrentRow(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
        });
        connect(slots_, &QListWidget::currentRowChanged, this, [this](int row) {
            const auto& names = viewModel_->Slots();
            // Qt reports row -1 when no row is current, and that clears the model's choice. The
            // sign is tested before the cast, since -1 as a size_t would be a huge index.
            viewModel_->SetSelectedSlot(row >= 0 && static_cast<size_t>(row) < names.size()
                                            ? OptionalText(names[static_cast<size_t>(row)])
                                            : std::nullopt);
        });
        column->addWidget(caption);
        column->addWidget(slots_);
        if (!model.HasSlots()) {
            auto* empty = dialog::PlainLabel(this);
            panel::FollowKey(empty, "Ui.NoSavedSelectionsOnThisDocument");
            column->addWidget(empty);
        }
        root->addLayout(column);
        SetInitialFocus(slots_);
    }

    validation_ = dialog::ErrorLine(this, 12);
    validation_->setObjectName(QStringLiteral("ValidationText"));
    // The message is a translation key, not shown text, so it is translated on each call; without
    // one the line is emptied.
    Binding::Follow(validation_, model, "ValidationMessage", [this] {
        const auto& message = viewModel_->ValidationMessage();
        validation_->setText(message ? Binding::ToQt(I18nService::Instance().Translate(*message)) : QString());
        validation_->setVisible(viewModel_->HasValidationMessage());
    });
    root->addWidget(validation_);
    // Takes up spare height, so the button row stays at the bottom of a taller dialog.
    root->addStretch(1);

    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(), "OkButton", "Ui.OK");
    buttons->setContentsMargins(0, 8, 0, 0);
    root->addLayout(buttons);
}

}  // namespace zamo

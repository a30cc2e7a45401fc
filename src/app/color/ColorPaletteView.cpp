/*
 * Builds the swatch palette, for use inside a panel or in its own dialog, and the dialog that asks
 * for a swatch set's name. Clicks and selections go to the ColorsViewModel through
 * Binding::Guarded; the grid and the set box are then brought up to date by applyFilter and
 * refreshSetNames, which run on the view model's change notices. The name dialog reports its
 * outcome through a callback, and the name is applied once the dialog has closed. viewModel_ and
 * names_ are either both set or both null, so a check of viewModel_ also covers names_.
 */
#include "app/color/ColorPaletteView.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/SvgIcon.h"
#include "shell/color/ColorPalette.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/ICommand.h"

namespace zamo {

namespace {

QFont PixelFont(const QFont& base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

// textKey and tooltipKey are captured as bare pointers by the language callback, so they must live
// at least as long as the button. The callers pass string literals.
QToolButton* SetRowButton(QWidget* parent, const char* objectName, const char* textKey, const char* tooltipKey,
                          int fontPixels) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedHeight(18);
    button->setMinimumWidth(18);
    button->setFont(PixelFont(button->font(), fontPixels));
    Binding::FollowLanguage(button, [button, textKey, tooltipKey] {
        // A text key that begins with "+" is not looked up but shown as a plain plus sign, which
        // needs no translation.
        button->setText(textKey[0] == '+' ? QStringLiteral("+") : Binding::Localised(textKey));
        button->setToolTip(Binding::Localised(tooltipKey));
    });
    return button;
}

// The body of the "Swatch Set" dialog: a name, checked as the view model
// checks it before the dialog closes.
void RunNamedCommand(IBindingSource* names, const char* command) {
    if (!names) return;
    // A null source or a command name that is not registered does nothing, so a button can be
    // clicked before the view has a view model.
    if (ICommand* found = names->Bindings().FindCommand(command)) found->Execute({});
}

// Collects one name and reports once through Finished whether it was accepted. It neither closes
// its dialog nor applies the name: PromptSwatchSetName does both.
class SwatchSetNameView : public QWidget {
public:
    SwatchSetNameView(const std::string& initial, std::vector<std::string> taken) : taken_(std::move(taken)) {
        setObjectName(QStringLiteral("SwatchSetNameView"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 18, 18, 18);
        auto* label = new QLabel(Binding::Localised("Ui.Name"), this);
        column->addWidget(label);
        box_ = new QLineEdit(Binding::ToQt(initial), this);
        box_->setObjectName(QStringLiteral("SwatchSetNameBox"));
        column->addWidget(box_);
        error_ = new QLabel(this);
        error_->setObjectName(QStringLiteral("SwatchSetNameError"));
        error_->setTextFormat(Qt::PlainText);
        error_->setWordWrap(true);
        error_->hide();
        column->addWidget(error_);
        column->addStretch(1);
        auto* buttons = new QHBoxLayout();
        auto* cancel = new QPushButton(Binding::Localised("Ui.Cancel"), this);
        cancel->setObjectName(QStringLiteral("CancelButton"));
        auto* ok = new QPushButton(Binding::Localised("Ui.OK"), this);
        ok->setObjectName(QStringLiteral("OkButton"));
        buttons->addWidget(dialog::FootButtons(this, ok, cancel));
        column->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        // Return in the text field takes the same path as the OK button, so neither can get past
        // the name check.
        connect(box_, &QLineEdit::returnPressed, this, [this] { accept(); });
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    }

    // Must be set before the view is shown. finish() tolerates an empty function, but then nothing
    // closes the dialog.
    std::function<void(bool)> Finished;
    std::string Name() const { return box_->text().toStdString(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Focus and selection wait for the show event, so typing replaces the suggested name at
        // once when renaming.
        box_->setFocus();
        box_->selectAll();
    }

private:
    void accept() {
        std::string normalized;
        // A returned value is the key of the reason for refusal. The view then stays open with
        // done_ still false, so the user can correct the name and try again. The normalised form
        // is not kept here; Name() goes on returning the text as typed.
        if (const auto refusal = ColorsViewModel::ValidateSwatchSetName(Name(), taken_, normalized)) {
            error_->setText(Binding::ToQt(I18nService::Instance().Translate(*refusal)));
            error_->show();
            return;
        }
        finish(true);
    }
    void finish(bool confirmed) {
        if (done_) return;
        // Set before the callback runs, so a second OK, Return or Escape arriving while the dialog
        // closes cannot report again or overturn the first answer.
        done_ = true;
        if (Finished) Finished(confirmed);
    }

    // The names that the check is given as already in use. For a rename the set's own name is not
    // among them.
    std::vector<std::string> taken_;
    QLineEdit* box_ = nullptr;
    QLabel* error_ = nullptr;
    bool done_ = false;
};

// Returns without waiting for an answer being passed back: the result arrives through `apply`.
// `names`, and whatever `apply` captures by reference, must still exist when the dialog closes.
void PromptSwatchSetName(IBindingSource& names, QWidget* owner, const std::string& initial,
                         std::vector<std::string> taken, std::function<void(const std::string&)> apply) {
    auto* view = new SwatchSetNameView(initial, std::move(taken));
    auto* dialog = new EditorDialog(view, Binding::Localised("Ui.SwatchSet"), 360, 200, false, true, owner);
    // Shared by the two callbacks below, which outlive this function. It starts as false, so a
    // dialog closed without going through finish() counts as cancelled.
    auto confirmed = std::make_shared<bool>(false);
    view->Finished = [dialog, confirmed](bool ok) {
        *confirmed = ok;
        dialog->Close();
    };
    QObject::connect(dialog, &EditorDialog::Closed, dialog, [&names, view, dialog, confirmed, apply] {
        // The name is read from the view before the view is scheduled for deletion. Guarded keeps
        // a failure in `apply` from skipping the two deleteLater calls below.
        if (*confirmed) Binding::Guarded(names, [&] { apply(view->Name()); });
        view->deleteLater();
        // Deferred because this runs inside a signal of the dialog itself, which must not be
        // destroyed until the emission has returned.
        dialog->deleteLater();
    });
    ShowInWindow(owner, dialog);
}

}  // namespace

// color_ is parsed from hex_, not from the parameter, which has been moved from by then. This
// relies on hex_ being declared before color_ in the class, since members are initialised in
// declaration order.
PaletteSwatch::PaletteSwatch(QString hex, QWidget* parent)
    : QAbstractButton(parent), hex_(std::move(hex)), color_(QColor::fromString(hex_)) {
    setObjectName(QStringLiteral("Swatch") + hex_);
    setAccessibleName(hex_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(4, 4);
    // A hidden swatch keeps its cell, so the grid does not reflow while filtering.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

void PaletteSwatch::setOpacity(double opacity) {
    // applyFilter calls this for each swatch on every pass, so an unchanged opacity returns early
    // and costs no repaint.
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

void PaletteSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The opacity affects painting alone. A dimmed swatch still takes clicks, which is how a
    // colour outside the selected set can be added to it.
    painter.setOpacity(opacity_);
    painter.fillRect(rect(), color_);
}

ColorPaletteView::ColorPaletteView(ColorsViewModel* colors, IBindingSource* names, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorPaletteView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("PaletteFilterBox"));
    filter_->setFixedHeight(18);
    filter_->setFont(PixelFont(filter_->font(), 10));
    Binding::FollowLanguage(filter_,
                            [this] { filter_->setPlaceholderText(Binding::Localised("Ui.FilterSwatchesHex")); });
    connect(filter_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    column->addWidget(filter_);

    auto* setRow = new QHBoxLayout();
    setRow->setContentsMargins(0, 2, 0, 0);
    setRow->setSpacing(0);
    auto* folder = new SvgIcon(this);
    folder->setSource(QStringLiteral("/Assets/Icons/folder-closed.svg"));
    folder->setFixedSize(12, 12);
    Binding::FollowLanguage(folder, [folder] { folder->setToolTip(Binding::Localised("Ui.SwatchSetsFolders")); });
    setRow->addWidget(folder);
    setRow->addSpacing(4);
    sets_ = new QComboBox(this);
    sets_->setObjectName(QStringLiteral("SwatchSetBox"));
    sets_->setFixedHeight(18);
    sets_->setFont(PixelFont(sets_->font(), 10));
    sets_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Binding::FollowLanguage(
        sets_, [this] { sets_->setToolTip(Binding::Localised("Ui.ShowOneSwatchSetOrAllForTheFullPalette")); });
    // Reports choices made by the user. refreshSetNames blocks the box's signals while it fills
    // it, so its own changes do not come back here as selections.
    connect(sets_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (viewModel_) Binding::Guarded(*names_, [&] { viewModel_->SetSelectedSwatchSet(name.toStdString()); });
    });
    setRow->addWidget(sets_, 1);
    newSet_ = SetRowButton(this, "SwatchSetNewButton", "+", "Ui.NewSwatchSet", 10);
    renameSet_ = SetRowButton(this, "SwatchSetRenameButton", "Ui.Rename_2", "Ui.RenameTheSelectedSwatchSet", 9);
    deleteSet_ = SetRowButton(this, "SwatchSetDeleteButton", "Ui.Delete",
                              "Ui.DeleteTheSelectedSwatchSetItsSwatchesStayInAll", 9);
    // The prompts are the view model's commands, as from the menus.
    connect(newSet_, &QToolButton::clicked, this, [this] { RunNamedCommand(names_, "PromptNewSwatchSetCommand"); });
    connect(renameSet_, &QToolButton::clicked, this,
            [this] { RunNamedCommand(names_, "PromptRenameSwatchSetCommand"); });
    // Unlike the two buttons before it, this one calls the view model directly instead of running
    // a prompt command.
    connect(deleteSet_, &QToolButton::clicked, this, [this] {
        if (viewModel_) Binding::Guarded(*names_, [&] { viewModel_->DeleteSwatchSet(); });
    });
    for (QToolButton* button : {newSet_, renameSet_, deleteSet_}) {
        setRow->addSpacing(2);
        setRow->addWidget(button);
    }
    column->addLayout(setRow);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("PaletteFrame"));
    frame->setFrameShape(QFrame::Box);
    Binding::FollowLanguage(frame, [frame] { frame->setToolTip(Binding::Localised("Ui.PaletteClickHint")); });
    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("PaletteGrid"));
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    frame->setFixedHeight(140 + 2);
    const auto& palette = ColorPalette::Swatches();
    for (size_t i = 0; i < palette.size(); ++i) {
        // The length is passed along with the pointer, so the palette entry does not have to end
        // in a null character.
        auto* swatch = new PaletteSwatch(QString::fromLatin1(palette[i].data(), int(palette[i].size())), frame);
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            if (viewModel_) Binding::Guarded(*names_, [&] { viewModel_->SetPresetColor(swatch->hex().toStdString()); });
        });
        // Ctrl+click and right presses are handled in eventFilter, before the swatch sees them. A
        // plain left click reaches the handler above.
        swatch->installEventFilter(this);
        // Eight swatches to a row, filled from left to right: index 10 lands in row 1, column 2.
        grid->addWidget(swatch, static_cast<int>(i / 8), static_cast<int>(i % 8));
        swatches_.push_back(swatch);
    }
    column->addWidget(frame);
    // Comes last because it fills the set box and filters the swatches, which must all exist by
    // now.
    setViewModel(colors, names);
}

// The old subscription goes first, so no notice from the previous source can arrive while the
// pointers are being changed. If either argument is null both pointers become null, and the view
// shows every control for the sets as disabled.
void ColorPaletteView::setViewModel(ColorsViewModel* colors, IBindingSource* names) {
    subscription_.Reset();
    viewModel_ = colors && names ? colors : nullptr;
    names_ = viewModel_ ? names : nullptr;
    if (viewModel_) {
        // The root's notices: its own refresh-all (an empty name) reaches here too.
        subscription_ = ScopedSubscription(names_->BindingChanged(), [this](std::string_view name) {
            if (name.empty() || name == "SwatchSetRevision") applyFilter();
            if (name.empty() || name == "SwatchSetNames" || name == "SelectedSwatchSet") refreshSetNames();
        });
    }
    refreshSetNames();
    applyFilter();
}

void ColorPaletteView::refreshSetNames() {
    // Clearing, filling and selecting would each emit currentTextChanged, and its handler would
    // write a half-built selection back to the view model. The blocker lasts until this method
    // returns.
    const QSignalBlocker block(sets_);
    for (QToolButton* button : {newSet_, renameSet_, deleteSet_}) button->setEnabled(viewModel_ != nullptr);
    sets_->setEnabled(viewModel_ != nullptr);
    QStringList names;
    if (viewModel_)
        for (const std::string& name : viewModel_->SwatchSetNames()) names.push_back(Binding::ToQt(name));
    // The box's own items are the record of what was last shown, so no separate copy has to be
    // kept in step. Without a view model `names` stays empty and any old items are cleared.
    QStringList shown;
    for (int i = 0; i < sets_->count(); ++i) shown.push_back(sets_->itemText(i));
    // Rebuilt only when the names changed: this also runs while the box
    // itself is announcing a new selection.
    if (shown != names) {
        sets_->clear();
        sets_->addItems(names);
    }
    // Runs even when the list was not rebuilt, because a change of selection alone also leads
    // here. A name that is not in the list leaves the current item as it is.
    if (viewModel_) sets_->setCurrentText(Binding::ToQt(viewModel_->SelectedSwatchSet()));
}

void ColorPaletteView::applyFilter() {
    // Counts every pass, including those caused by typing in the filter box.
    ++refreshes_;
    const std::string filter = filter_->text().toStdString();
    const bool setMode = viewModel_ && viewModel_->IsSwatchSetSelected();
    for (PaletteSwatch* swatch : swatches_) {
        const std::string hex = swatch->hex().toStdString();
        // Membership is asked for only while a set is selected; otherwise each swatch counts as
        // inside, and only the typed text can affect its look.
        const bool inSet = !setMode || viewModel_->IsSwatchInActiveSet(hex);
        const ColorPalette::SwatchLook look = ColorPalette::Look(hex, filter, setMode, inSet);
        swatch->setVisible(look.Visible);
        swatch->setOpacity(look.Opacity);
    }
}

// Returning true stops the press from reaching the swatch. Without a view model all presses pass
// through, and the swatch's click handler makes the same check.
bool ColorPaletteView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !viewModel_) return QWidget::eventFilter(watched, event);
    auto* swatch = qobject_cast<PaletteSwatch*>(watched);
    if (!swatch) return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    const std::string hex = swatch->hex().toStdString();
    // Consumed, so the swatch's own click does not also set the foreground.
    if (press->button() == Qt::LeftButton && (press->modifiers() & Qt::ControlModifier)) {
        Binding::Guarded(*names_, [&] { viewModel_->ToggleSwatchInActiveSet(hex); });
        return true;
    }
    if (press->button() == Qt::RightButton) {
        Binding::Guarded(*names_, [&] { viewModel_->SetSecondaryPresetColor(hex); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OpenColorPalette(ColorsViewModel& colors, IBindingSource& names, QWidget* owner) {
    if (owner == nullptr) {
        names.ReportBindingFailure("The palette needs a dialog host in this environment.");
        return;
    }
    auto* view = new ColorPaletteView(&colors, &names);
    auto* dialog = new EditorDialog(view, Binding::Localised("Code.Dialog.ColorPalette"), 340, 230, true, true, owner);
    // Neither pointer is kept elsewhere, so closing the dialog is what releases it and the view.
    // Deleting the view also ends its subscription.
    QObject::connect(dialog, &EditorDialog::Closed, dialog, [view, dialog] {
        view->deleteLater();
        dialog->deleteLater();
    });
    ShowInWindow(owner, dialog);
}

void PromptNewSwatchSet(ColorsViewModel& colors, IBindingSource& names, QWidget* owner) {
    if (owner == nullptr) {
        names.ReportBindingFailure("Creating a swatch set needs a dialog host in this environment.");
        return;
    }
    // `colors` is captured by reference and used only when the dialog closes, so it must outlive
    // the dialog.
    PromptSwatchSetName(names, owner, {}, colors.SwatchSetNames(),
                        [&colors](const std::string& name) { colors.CreateSwatchSet(name); });
}

void PromptRenameSwatchSet(ColorsViewModel& colors, IBindingSource& names, QWidget* owner) {
    // Checked before the owner, so without a selected set the message asks for a selection even
    // where no dialog could be shown.
    if (!colors.IsSwatchSetSelected()) {
        names.ReportBindingFailure("Select a swatch set to rename.");
        return;
    }
    if (owner == nullptr) {
        names.ReportBindingFailure("Renaming a swatch set needs a dialog host in this environment.");
        return;
    }
    const std::string current = colors.SelectedSwatchSet();
    std::vector<std::string> taken;
    // The set's own name is left out, so confirming it unchanged is not refused as a duplicate.
    // With sets "A" and "B" and "A" selected, only "B" counts as taken.
    for (const std::string& name : colors.SwatchSetNames())
        if (name != current) taken.push_back(name);
    PromptSwatchSetName(names, owner, current, std::move(taken),
                        [&colors](const std::string& name) { colors.RenameSwatchSet(name); });
}

}  // namespace zamo

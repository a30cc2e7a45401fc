/*
 * Builds the lookup table dialog around a shared ColorLookupDialogModel. A path typed in the field
 * or chosen in the file dialog goes to the same SetPath, and the field is refilled from the model.
 * Texts that depend on both state and language, namely the interpolation items and the error line,
 * are rebuilt from the model when either changes. The OK button is found by its object name after
 * the button row is in place, and is disabled while the model is busy.
 */
#include "app/filters/ColorLookupView.h"

#include <string>
#include <vector>

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/filters/ColorLookupDialogModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// Compared with the start of the model's English message, so it must match that text exactly,
// trailing space included. If it does not, the whole message is sent to Translate, system reason
// and all.
constexpr std::string_view ReadFailurePrefix = "Could not read the file: ";

// The model's message in the current language; a read failure keeps the
// system's reason after the translated lead.
QString ShownError(const std::string& message) {
    I18nService& i18n = I18nService::Instance();
    // "Could not read the file: Access denied" is split after the prefix, and "Access denied"
    // becomes the argument of the translated sentence. The reason itself is not translated.
    if (message.starts_with(ReadFailurePrefix))
        return Binding::ToQt(i18n.GetString("Ui.CouldNotReadTheFile0",
                                            std::vector<std::string>{message.substr(ReadFailurePrefix.size())}));
    return Binding::ToQt(i18n.Translate(message));
}

}  // namespace

// Runs before viewModel_ is released, because the children's callbacks reach the model through
// this view.
ColorLookupView::~ColorLookupView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

// Calls the model's Cancel directly and does not go through the CancelCommand given to the button
// row.
bool ColorLookupView::CancelOnEscape() {
    viewModel_->Cancel();
    return true;
}

ColorLookupView::ColorLookupView(std::shared_ptr<ColorLookupDialogModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("ColorLookupView"));
    ColorLookupDialogModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(8);

    auto* heading = new QLabel(this);
    panel::FollowKey(heading, "Ui.ColorLookup");
    panel::SetPixelSize(heading, 13, true);
    root->addWidget(heading);
    auto* fileLabel = new QLabel(this);
    panel::FollowKey(fileLabel, "Ui.LutFileCubeOr3dl");
    panel::SetPixelSize(fileLabel, 11);
    root->addWidget(fileLabel);

    auto* pathRow = new QHBoxLayout;
    auto* path = new QLineEdit(this);
    path->setObjectName(QStringLiteral("ColorLookupPath"));
    panel::FollowKey(path, "Ui.PathToACubeOr3dlFile", panel::KeyedText::Placeholder);
    Binding::Follow(path, model, "Path", [this, path] {
        const QString text = Binding::ToQt(viewModel_->Path());
        // Skips the refresh that follows the user's own typing, which would otherwise throw the
        // cursor to the end of the field.
        if (path->text() == text) return;
        const QSignalBlocker quiet(path);
        path->setText(text);
    });
    // textChanged also fires for setText, unlike textEdited, so it is the blocker above that stops
    // a model refresh from being written back.
    connect(path, &QLineEdit::textChanged, this,
            [this](const QString& text) { viewModel_->SetPath(text.toStdString()); });
    QPushButton* browse = dialog::KeyedButton(this, "ColorLookupBrowse", "Ui.Browse", 0);
    connect(browse, &QPushButton::clicked, this, [this] {
        auto* picker = new QFileDialog(this, Binding::Localised("Ui.SelectA3dLut"));
        picker->setObjectName(QStringLiteral("ColorLookupFilePicker"));
        // Each click makes a new dialog, freed when it closes. It is opened without waiting, so
        // the choice arrives through fileSelected, and a cancelled dialog changes nothing.
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setFileMode(QFileDialog::ExistingFile);
        picker->setNameFilters({QStringLiteral("3D LUT (*.cube *.3dl)"), QStringLiteral("Adobe Cube (*.cube)"),
                                QStringLiteral("Autodesk 3DL (*.3dl)")});
        // Only the model is told; the path field picks up the chosen file through its Path
        // binding.
        connect(picker, &QFileDialog::fileSelected, this,
                [this](const QString& file) { viewModel_->SetPath(file.toStdString()); });
        picker->open();
    });
    pathRow->addWidget(path, 1);
    pathRow->addSpacing(6);
    pathRow->addWidget(browse);
    root->addLayout(pathRow);

    auto* interpolationLabel = new QLabel(this);
    panel::FollowKey(interpolationLabel, "Ui.Interpolation");
    panel::SetPixelSize(interpolationLabel, 11);
    root->addWidget(interpolationLabel);
    auto* interpolation = new QComboBox(this);
    interpolation->setObjectName(QStringLiteral("ColorLookupInterpolation"));
    // Rebuilds the items in the current language. clear() drops the index to -1 and adding items
    // selects row 0; unblocked, both would be written to the model and the user's choice lost. The
    // index is therefore restored from the model last.
    Binding::FollowLanguage(interpolation, [this, interpolation] {
        const QSignalBlocker quiet(interpolation);
        interpolation->clear();
        // The order is the meaning of InterpolationIndex: 0 is trilinear, 1 is tetrahedral.
        interpolation->addItems({Binding::Localised("Ui.Trilinear"), Binding::Localised("Ui.Tetrahedral")});
        interpolation->setCurrentIndex(viewModel_->InterpolationIndex());
    });
    Binding::Follow(interpolation, model, "InterpolationIndex", [this, interpolation] {
        const QSignalBlocker quiet(interpolation);
        interpolation->setCurrentIndex(viewModel_->InterpolationIndex());
    });
    connect(interpolation, &QComboBox::currentIndexChanged, this,
            [this](int index) { viewModel_->SetInterpolationIndex(index); });
    root->addWidget(interpolation);

    QLabel* error = dialog::ErrorLine(this, 11);
    error->setObjectName(QStringLiteral("ColorLookupError"));
    // Registered for both the message and the language, since the text is translated when it is
    // shown, not when it is stored. With no message the line is hidden and its old text cleared.
    const auto showError = [this, error] {
        const std::optional<std::string>& message = viewModel_->ErrorText();
        error->setVisible(message.has_value());
        error->setText(message ? ShownError(*message) : QString());
    };
    Binding::Follow(error, model, "ErrorText", showError);
    Binding::FollowLanguage(error, showError);
    root->addWidget(error);
    QLabel* note = dialog::PlainLabel(this);
    note->setWordWrap(true);
    panel::FollowKey(note, "Ui.ColorLookupResampleNote");
    panel::SetPixelSize(note, 11);
    root->addWidget(note);
    root->addStretch(1);
    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->OkCommand(), "OkButton", "Ui.OK");
    buttons->setContentsMargins(0, 14, 0, 0);
    root->addLayout(buttons);
    // OK waits while a file is being read.
    auto* ok = findChild<QPushButton*>(QStringLiteral("OkButton"));
    Binding::Follow(ok, model, "IsBusy", [this, ok] { ok->setEnabled(!viewModel_->IsBusy()); });
}

}  // namespace zamo

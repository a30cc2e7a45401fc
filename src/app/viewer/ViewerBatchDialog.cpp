/*
 * Builds a modal dialog with two tabs, one for batch editing and converting images and one for
 * batch renaming them, over a single shared view model. The controls hold the settings until a job
 * starts; then they are read in one go into a plain input struct and handed to the model, which
 * runs the job and reports back through observed properties and events. Both tabs follow the same
 * busy flag, so a job started on one locks the settings of both. The model has to exist before the
 * tabs are built, and the tabs before the constructor binds their controls. While a job runs, the
 * window refuses to close.
 */
#include "app/viewer/ViewerBatchDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/PanelControls.h"
#include "shell/documents/BatchFailureLine.h"

namespace zamo {

namespace {

// A label, check box or button whose text is a key that follows the language.
template <typename W>
W* Keyed(QWidget* parent, const char* objectName, const char* text) {
    // `objectName` may be null, as it is for the plain captions beside the boxes; `text` is the
    // key itself, not the words to show.
    auto* widget = new W(parent);
    if (objectName) widget->setObjectName(QString::fromLatin1(objectName));
    panel::FollowKey(widget, text);
    return widget;
}

// The order of the setters matters. A new QDoubleSpinBox ranges from 0 to 99.99, so setting 1920
// before the range would leave 99.99 in the box. The decimals come first because Qt rounds the
// limits and the value to them.
QDoubleSpinBox* NumberBox(QWidget* parent, const char* name, double value, double minimum, double maximum, double step,
                          int decimals = 0) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

// A box whose text the user emptied gives none.
std::optional<double> Read(const QDoubleSpinBox* box) {
    // value() alone can't tell an emptied box: it still gives the last valid number, so a cleared
    // width of 1920 would go on counting as 1920. The text is therefore checked first.
    if (box->cleanText().trimmed().isEmpty()) return std::nullopt;
    return box->value();
}

// The position of an item is its meaning: the input structs receive currentIndex(), never the
// text. Adding or moving an item shifts the numbers the model gets. `items` is captured by value
// because the callback reads it again at each language change, long after this call has returned.
QComboBox* Combo(QWidget* parent, const char* name, std::vector<const char*> items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // setItemText only changes rows that exist, so blank ones are added first. Renaming them in
    // place, instead of refilling the box, keeps the user's choice across a language change.
    for (size_t i = 0; i < items.size(); ++i) combo->addItem(QString());
    Binding::FollowLanguage(combo, [combo, items] {
        for (size_t i = 0; i < items.size(); ++i) {
            // Only the prefix "Ui." marks a key here. "PNM / PPM" is shown as written, and so
            // would be a key with another prefix, such as "Viewer.".
            const std::string_view text = items[i];
            combo->setItemText(static_cast<int>(i),
                               text.starts_with("Ui.") ? panel::Tr(items[i]) : QString::fromUtf8(items[i]));
        }
    });
    // The first item is the default, which is why the crop and rotation lists begin with "Ui.None"
    // and the format list with "Ui.KeepOriginalFormat".
    combo->setCurrentIndex(0);
    return combo;
}

QFrame* Section(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace

// Sets up the window, then the model, then the tabs, then the bindings between them. StopButton
// and FollowIdle dereference `model_` while the tabs are built, and the bindings below dereference
// the controls the tabs create, so these steps can't change places.
ViewerBatchDialog::ViewerBatchDialog(std::vector<std::string> files, std::string workingDirectory, QWidget* owner)
    : QDialog(owner), ui_(this) {
    setObjectName(QStringLiteral("ViewerBatchDialog"));
    // Closing destroys the object, so the dialog has to be created with new, and a callback that
    // may run later needs the guarded pointer `self` instead of `this`.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    Binding::FollowLanguage(this, [this] { setWindowTitle(panel::Tr("Ui.BatchOperationsZamoImageViewer")); });
    resize(780, 760);
    setMinimumSize(700, 620);
    QPointer<ViewerBatchDialog> self(this);
    // Both arguments are moved into the model; neither may be read after this statement.
    model_ = std::make_shared<BatchDialogViewModel>(
        ui_, std::move(files), std::move(workingDirectory), [self](std::string title, std::string message) -> Task<> {
            // A notice of a run whose window is gone has no owner to show over.
            if (!self) co_return;
            // The guard above holds only up to this point: the dialog may be destroyed while the
            // message is awaited, so nothing after the await may touch it.
            co_await ShowMessageAsync(self.data(), panel::TrText(title), panel::TrText(message));
        });
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("BatchTabs"));
    // The titles stay blank here because the callback below sets them, by position: index 0 is the
    // edit tab and index 1 the rename tab, in the order they are added.
    tabs_->addTab(BuildEditTab(), QString());
    tabs_->addTab(BuildRenameTab(), QString());
    Binding::FollowLanguage(tabs_, [this] {
        // A tab reads "&" as the mark of its shortcut letter; the tables' "&" is the word.
        tabs_->setTabText(0, panel::Tr("Ui.BatchEditConvert").replace(QLatin1Char('&'), QStringLiteral("&&")));
        tabs_->setTabText(1, panel::Tr("Ui.BatchRename").replace(QLatin1Char('&'), QStringLiteral("&&")));
    });
    root->addWidget(tabs_);

    BatchDialogViewModel& model = *model_;
    // Disabling the tab bar keeps the user on the page of the running job. The progress bars,
    // status lines and stop buttons sit outside the two settings widgets, so they stay live.
    Binding::Follow(this, model, "IsBusy", [this] {
        const bool busy = model_->IsBusy();
        editSettings_->setEnabled(!busy);
        renameSettings_->setEnabled(!busy);
        tabs_->tabBar()->setEnabled(!busy);
    });
    // An empty status stands for an idle dialog and shows "Ui.Ready". The lambda is copied into
    // `showEdit` and `showRename`, since those run long after this local variable is gone.
    auto status = [this](QLabel* label, const std::string& text) {
        label->setText(text.empty() ? panel::Tr("Ui.Ready") : Binding::ToQt(LocalizedBatchStatus(text)));
    };
    auto showEdit = [this, status] { status(editStatus_, model_->EditStatusText()); };
    auto showRename = [this, status] { status(renameStatus_, model_->RenameStatusText()); };
    // The shown line depends on two things, the model's text and the language, so each status
    // label is bound to both with the same callback.
    Binding::Follow(editStatus_, model, "EditStatusText", showEdit);
    Binding::FollowLanguage(editStatus_, showEdit);
    Binding::Follow(renameStatus_, model, "RenameStatusText", showRename);
    Binding::FollowLanguage(renameStatus_, showRename);
    // The bar takes whole numbers from 0 to 100, so a progress of 49.6 is shown as 50.
    Binding::Follow(editProgress_, model, "EditProgress",
                    [this] { editProgress_->setValue(qRound(model_->EditProgress())); });
    Binding::Follow(renameProgress_, model, "RenameProgress",
                    [this] { renameProgress_->setValue(qRound(model_->RenameProgress())); });
    // Typing sends the text to the model, and the model's change comes back here. The comparison
    // leaves the box alone when it already holds that text; setText would otherwise move the
    // cursor to the end while the user types in the middle.
    Binding::Follow(outputDir_, model, "OutputDirectory", [this] {
        if (outputDir_->text().toStdString() != model_->OutputDirectory())
            outputDir_->setText(Binding::ToQt(model_->OutputDirectory()));
    });
    // textEdited fires for the user's typing but not for setText, so a folder coming from the
    // model isn't sent back to it.
    connect(outputDir_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->SetOutputDirectory(text.toStdString()); });
    const auto completed = model.BatchCompleted.Subscribe([self] {
        if (self) emit self->batchCompleted();
    });
    // close() passes through closeEvent, so a request that arrives while the model still reports
    // IsBusy is turned down.
    const auto closing = model.RequestClose.Subscribe([self] {
        if (self) self->close();
    });
    // `destroyed` is emitted by the QObject destructor, when the members of this class are already
    // gone. The lambdas therefore carry their own unsubscribers and don't read `this`.
    connect(this, &QObject::destroyed, [off = model.BatchCompleted.Unsubscriber(completed)] { off(); });
    connect(this, &QObject::destroyed, [off = model.RequestClose.Unsubscriber(closing)] { off(); });
    // The rename controls got their defaults before their signals were connected, so nothing has
    // filled the preview yet.
    UpdateRenamePreview();
}

// Deletes the child widgets while `model_` and `ui_` still exist. Left to the QWidget destructor,
// they would go after the members, and a callback fired on the way could reach a destroyed model.
// Only direct children are listed: deeper widgets are deleted by their parents, and listing them
// too would delete them twice.
ViewerBatchDialog::~ViewerBatchDialog() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

// Keeps a button usable only between jobs. It serves the buttons that the disabling of the
// settings widgets doesn't reach.
void ViewerBatchDialog::FollowIdle(QWidget* widget) {
    Binding::Follow(widget, *model_, "IsBusy", [this, widget] { widget->setEnabled(!model_->IsBusy()); });
}

// Starts a model action from a click and puts the message Guard reports into the given label. The
// text goes straight to the label, past the model's status property, so the next status change of
// the model replaces it.
void ViewerBatchDialog::Run(const std::function<void()>& action, QLabel* status) {
    QtUiDispatcher::Guard(action, [status](std::string_view message) { status->setText(Binding::ToQt(message)); });
}

// Creates the edit page and stores the controls that EditInputs and the constructor's bindings use
// later. The page has no parent here; addTab takes ownership of it. Settings belong inside
// `editSettings_`, which is locked as a whole during a job; whatever must work during a job
// belongs directly on the page.
QWidget* ViewerBatchDialog::BuildEditTab() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    editSettings_ = new QWidget(page);
    auto* settings = new QVBoxLayout(editSettings_);
    settings->setContentsMargins(0, 0, 0, 0);

    auto* banner = new QHBoxLayout;
    auto* count = dialog::PlainLabel(editSettings_);
    count->setObjectName(QStringLiteral("EditFilesCountText"));
    // The count is read again on a language change only; no property binding follows it.
    Binding::FollowLanguage(count, [this, count] { count->setText(panel::TrText(model_->FilesCountText())); });
    panel::SetPixelSize(count, 12, true);
    auto* list = Keyed<QPushButton>(editSettings_, "ViewFileListButton", "Ui.ViewFileList");
    banner->addWidget(count, 1);
    banner->addWidget(list);
    settings->addLayout(banner);

    auto* scroll = new QScrollArea(editSettings_);
    // Without this the scroll area would keep `stack` at its own size instead of fitting it to the
    // visible width. `stack` has no parent until setWidget takes it over below.
    scroll->setWidgetResizable(true);
    auto* stack = new QWidget;
    auto* panels = new QVBoxLayout(stack);
    panels->setSpacing(12);

    QFrame* resize = Section(stack);
    auto* resizeColumn = new QVBoxLayout(resize);
    enableResize_ = Keyed<QCheckBox>(resize, "EnableResizeCheck", "Ui.EnableResize");
    resizeColumn->addWidget(enableResize_);
    auto* resizeGrid = new QWidget(resize);
    resizeGrid->setObjectName(QStringLiteral("ResizeGrid"));
    auto* grid = new QGridLayout(resizeGrid);
    width_ = NumberBox(resizeGrid, "ResizeWidthBox", 1920, 1, 16384, 1);
    height_ = NumberBox(resizeGrid, "ResizeHeightBox", 1080, 1, 16384, 1);
    keepAspect_ = Keyed<QCheckBox>(resizeGrid, "KeepAspectCheck", "Ui.PreserveAspectRatio");
    keepAspect_->setChecked(true);
    resizeMode_ = Combo(resizeGrid, "ResizeModeCombo", {"Ui.FitInside", "Ui.FillAndCenterCrop", "Ui.Stretch"});
    preventUpscale_ = Keyed<QCheckBox>(resizeGrid, "PreventUpscaleCheck", "Ui.DoNotEnlargeSmallImages");
    preventUpscale_->setChecked(true);
    grid->addWidget(Keyed<QLabel>(resizeGrid, nullptr, "Ui.MaxWidth"), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(Keyed<QLabel>(resizeGrid, nullptr, "Ui.MaxHeight"), 0, 2);
    grid->addWidget(height_, 0, 3);
    grid->addWidget(keepAspect_, 1, 0, 1, 4);
    grid->addWidget(Keyed<QLabel>(resizeGrid, nullptr, "Ui.ResizeMode"), 2, 0);
    grid->addWidget(resizeMode_, 2, 1);
    grid->addWidget(preventUpscale_, 2, 2, 1, 2);
    resizeColumn->addWidget(resizeGrid);
    // `toggled` fires only on a change, so the starting state has to match the unticked box by
    // hand. Disabled boxes keep their values, and EditInputs reads them all the same; EnableResize
    // tells the model whether resizing was chosen.
    resizeGrid->setEnabled(false);
    connect(enableResize_, &QCheckBox::toggled, resizeGrid, &QWidget::setEnabled);
    panels->addWidget(resize);

    QFrame* crop = Section(stack);
    auto* cropRow = new QHBoxLayout(crop);
    cropMode_ = Combo(crop, "CropModeCombo",
                      {"Ui.None", "Ui.Square11", "Ui.Landscape43", "Ui.Photo32", "Ui.Widescreen169", "Ui.Portrait916"});
    cropRow->addWidget(Keyed<QLabel>(crop, nullptr, "Ui.CenterCrop"));
    cropRow->addWidget(cropMode_, 1);
    panels->addWidget(crop);

    QFrame* rotation = Section(stack);
    auto* rotationRow = new QHBoxLayout(rotation);
    // As an example of the index rule, "Ui.Rotate180" is the fourth item and reaches the model as
    // RotateFlip 3.
    rotateFlip_ =
        Combo(rotation, "RotateFlipCombo",
              {"Ui.None", "Ui.Rotate90CW", "Ui.Rotate90CCW", "Ui.Rotate180", "Ui.FlipHorizontal", "Ui.FlipVertical"});
    rotationRow->addWidget(Keyed<QLabel>(rotation, nullptr, "Viewer.RotateFlip"));
    rotationRow->addWidget(rotateFlip_, 1);
    panels->addWidget(rotation);

    QFrame* adjust = Section(stack);
    auto* adjustColumn = new QVBoxLayout(adjust);
    adjustColumn->addWidget(Keyed<QLabel>(adjust, nullptr, "Ui.ColorTonalityAdjustments"));
    // The row wraps: in one line the last boxes lay beyond the dialog's
    // width, and every panel with them.
    auto* checkRow = new QWidget(adjust);
    checkRow->setObjectName(QStringLiteral("AdjustmentChecks"));
    auto* checks = new FlowLayout(checkRow, 16, 6);
    checks->setContentsMargins(0, 0, 0, 0);
    autoContrast_ = Keyed<QCheckBox>(checkRow, "AutoContrastCheck", "Ui.AutoContrast");
    autoTone_ = Keyed<QCheckBox>(checkRow, "AutoToneCheck", "Ui.AutoTone");
    autoColor_ = Keyed<QCheckBox>(checkRow, "AutoColorCheck", "Viewer.AutoColorWhiteBalance");
    grayscale_ = Keyed<QCheckBox>(checkRow, "GrayscaleCheck", "Ui.Grayscale");
    sepia_ = Keyed<QCheckBox>(checkRow, "SepiaCheck", "Ui.Sepia");
    denoise_ = Keyed<QCheckBox>(checkRow, "DenoiseCheck", "Ui.Denoise");
    sharpen_ = Keyed<QCheckBox>(checkRow, "SharpenCheck", "Ui.Sharpen");
    for (QCheckBox* box : {autoContrast_, autoTone_, autoColor_, grayscale_, sepia_, denoise_, sharpen_})
        checks->addWidget(box);
    adjustColumn->addWidget(checkRow);
    auto* numbers = new QGridLayout;
    brightness_ = NumberBox(adjust, "BrightnessBox", 0, -100, 100, 5);
    contrast_ = NumberBox(adjust, "ContrastBox", 0, -100, 100, 5);
    saturation_ = NumberBox(adjust, "SaturationBox", 0, -100, 100, 5);
    // Gamma starts at 1.0 where the other four adjustments start at 0. It needs its one decimal:
    // with none, the minimum of 0.1 would be rounded to 0 and the steps of 0.1 would be lost.
    gamma_ = NumberBox(adjust, "GammaBox", 1.0, 0.1, 5.0, 0.1, 1);
    temperature_ = NumberBox(adjust, "TemperatureBox", 0, -100, 100, 5);
    const std::pair<const char*, QDoubleSpinBox*> pairs[] = {{"Ui.Brightness", brightness_},
                                                             {"Ui.Contrast", contrast_},
                                                             {"Ui.Saturation", saturation_},
                                                             {"Ui.Gamma", gamma_},
                                                             {"Ui.Temperature", temperature_}};
    // Places three label and box pairs in a row, each pair taking two columns. Temperature, with i
    // = 4, lands in row 1 with its label in column 2 and its box in column 3. The bound of 5 has
    // to match the length of `pairs`.
    for (int i = 0; i < 5; ++i) {
        numbers->addWidget(Keyed<QLabel>(adjust, nullptr, pairs[i].first), i / 3, (i % 3) * 2);
        numbers->addWidget(pairs[i].second, i / 3, (i % 3) * 2 + 1);
    }
    adjustColumn->addLayout(numbers);
    panels->addWidget(adjust);

    QFrame* output = Section(stack);
    auto* outputGrid = new QGridLayout(output);
    // The model receives the index: 0 keeps the format, 2 is JPEG and 11, the last, is the
    // encrypted output.
    format_ = Combo(output, "FormatCombo",
                    {"Ui.KeepOriginalFormat", "Ui.PNGLossless", "Ui.JPEGPhoto", "Ui.WebP", "Ui.BMP", "Ui.TIFF",
                     "Ui.GIF", "Ui.TGA", "Ui.QOI", "PNM / PPM", "Ui.ICO", "Ui.ZAMOEncryptedDurvEnc"});
    // The box stays enabled for every format; just the placeholder says when a password is
    // required.
    password_ = new QLineEdit(output);
    password_->setObjectName(QStringLiteral("EncryptionPasswordBox"));
    password_->setEchoMode(QLineEdit::Password);
    panel::FollowKey(password_, "Ui.RequiredOnlyForZAMOEncryptedOutput", panel::KeyedText::Placeholder);
    jpegQuality_ = NumberBox(output, "JpegQualityBox", 92, 1, 100, 1);
    backupOriginals_ = Keyed<QCheckBox>(output, "BackupOriginalsCheck", "Viewer.BackupOriginalImages");
    backupOriginals_->setChecked(true);
    overwrite_ = Keyed<QCheckBox>(output, "OverwriteExistingCheck", "Ui.ReplaceExistingOutputFilesBackedUpFirst");
    outputGrid->addWidget(Keyed<QLabel>(output, nullptr, "Ui.TargetFormat"), 0, 0);
    outputGrid->addWidget(format_, 0, 1);
    outputGrid->addWidget(Keyed<QLabel>(output, nullptr, "Ui.EncryptionPassword"), 1, 0);
    outputGrid->addWidget(password_, 1, 1);
    outputGrid->addWidget(Keyed<QLabel>(output, nullptr, "Ui.JPEGQuality"), 2, 0);
    outputGrid->addWidget(jpegQuality_, 2, 1);
    outputGrid->addWidget(backupOriginals_, 3, 0, 1, 2);
    outputGrid->addWidget(overwrite_, 4, 0, 1, 2);
    panels->addWidget(output);
    panels->addStretch(1);
    scroll->setWidget(stack);
    settings->addWidget(scroll, 1);

    auto* folderRow = new QHBoxLayout;
    // Starts empty. The constructor ties it to the model's OutputDirectory in both directions once
    // the tabs exist.
    outputDir_ = new QLineEdit(editSettings_);
    outputDir_->setObjectName(QStringLiteral("OutputDirBox"));
    auto* browse = Keyed<QPushButton>(editSettings_, "BrowseOutputButton", "Ui.Browse");
    folderRow->addWidget(Keyed<QLabel>(editSettings_, nullptr, "Ui.OutputDirectory"));
    folderRow->addWidget(outputDir_, 1);
    folderRow->addWidget(browse);
    settings->addLayout(folderRow);
    column->addWidget(editSettings_, 1);

    editProgress_ = new QProgressBar(page);
    editProgress_->setObjectName(QStringLiteral("EditProgressBar"));
    editProgress_->setRange(0, 100);
    editProgress_->setValue(0);
    editProgress_->setFixedHeight(6);
    editProgress_->setTextVisible(false);
    editStatus_ = dialog::PlainLabel(page);
    editStatus_->setObjectName(QStringLiteral("EditStatusText"));
    panel::SetTextColor(editStatus_, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(editProgress_);
    column->addWidget(editStatus_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QPushButton* stop = StopButton(page, "CancelBatchEditButton");
    auto* apply = Keyed<QPushButton>(editSettings_, "ApplyBatchEditsButton", "Ui.ApplyBatchEdits");
    apply->setProperty("class", QStringLiteral("accent"));
    auto* close = Keyed<QPushButton>(editSettings_, "CloseEditButton", "Ui.Close");
    buttons->addWidget(stop);
    buttons->addWidget(apply);
    buttons->addWidget(close);
    // Apply and Close were created under `editSettings_`, but adding this row to the page's layout
    // makes the page their parent. Locking the settings therefore doesn't reach them, and each
    // needs its own FollowIdle.
    column->addLayout(buttons);
    FollowIdle(apply);
    FollowIdle(close);

    connect(list, &QPushButton::clicked, this, [this] { Run([&] { model_->ShowFileListAsync(); }, editStatus_); });
    connect(browse, &QPushButton::clicked, this, [this] {
        // open() returns at once instead of blocking in a nested event loop, so the picker must
        // outlive this handler: it is allocated with new, owned by the dialog and deleted when it
        // closes.
        auto* picker = new QFileDialog(this, panel::Tr("Viewer.SelectOutputDirectoryTitle"), outputDir_->text());
        picker->setObjectName(QStringLiteral("BatchOutputFolderDialog"));
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setFileMode(QFileDialog::Directory);
        picker->setOption(QFileDialog::ShowDirsOnly);
        // The chosen folder goes to the model, and the box picks it up through its binding. A
        // cancelled picker emits no fileSelected, so the folder stays as it was.
        connect(picker, &QFileDialog::fileSelected, this,
                [this](const QString& folder) { model_->SetOutputDirectory(folder.toStdString()); });
        picker->open();
    });
    connect(apply, &QPushButton::clicked, this, [this] {
        // The start has to come before the wipe, because EditInputs reads the password box inside
        // this action. A further encrypted run needs the password typed again.
        Run([&] { model_->StartBatchEditAsync(EditInputs()); }, editStatus_);
        // The password went into the job's settings; the box forgets it.
        dialog::WipeBox(password_);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return page;
}

// Makes the stop button of a page. It is lit only while a job runs that hasn't been asked to stop,
// so it depends on two properties and is bound to both. With IsBusy and IsCancelling both true it
// is dark, which keeps a second click from calling Cancel again. Its parent is the page, since a
// button inside the settings would be locked just when it is needed.
QPushButton* ViewerBatchDialog::StopButton(QWidget* page, const char* objectName) {
    auto* stop = Keyed<QPushButton>(page, objectName, "Ui.Cancel");
    const auto follow = [this, stop] { stop->setEnabled(model_->IsBusy() && !model_->IsCancelling()); };
    Binding::Follow(stop, *model_, "IsBusy", follow);
    Binding::Follow(stop, *model_, "IsCancelling", follow);
    connect(stop, &QPushButton::clicked, this, [this] { model_->Cancel(); });
    return stop;
}

// Creates the rename page on the same plan as the edit page: lockable settings above, progress,
// status and buttons outside them. The signals that refresh the preview are connected last, so
// setting the defaults doesn't trigger it half-built.
QWidget* ViewerBatchDialog::BuildRenameTab() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    renameSettings_ = new QWidget(page);
    auto* settings = new QVBoxLayout(renameSettings_);
    settings->setContentsMargins(0, 0, 0, 0);

    QFrame* pattern = Section(renameSettings_);
    auto* grid = new QGridLayout(pattern);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    prefix_ = new QLineEdit(pattern);
    prefix_->setObjectName(QStringLiteral("PrefixBox"));
    suffix_ = new QLineEdit(pattern);
    suffix_->setObjectName(QStringLiteral("SuffixBox"));
    find_ = new QLineEdit(pattern);
    find_->setObjectName(QStringLiteral("FindBox"));
    replace_ = new QLineEdit(pattern);
    replace_->setObjectName(QStringLiteral("ReplaceBox"));
    caseMode_ = Combo(pattern, "CaseModeCombo", {"Ui.KeepOriginal", "Ui.Lowercase", "Ui.UPPERCASE", "Ui.TitleCase"});
    numberingStart_ = NumberBox(pattern, "NumberingStartBox", 1, 0, 999999, 1);
    numberingStart_->setFixedWidth(78);
    numberingDigits_ = NumberBox(pattern, "NumberingDigitsBox", 3, 1, 9, 1);
    numberingDigits_->setFixedWidth(62);
    numbering_ = Keyed<QCheckBox>(pattern, "NumberingCheck", "Ui.NumericSequence");
    numbering_->setChecked(true);
    dateStamp_ = Keyed<QCheckBox>(pattern, "DateStampCheck", "Ui.AppendDateYYYYMMDD");
    grid->addWidget(Keyed<QLabel>(pattern, nullptr, "Ui.Prefix"), 0, 0);
    grid->addWidget(prefix_, 0, 1);
    grid->addWidget(Keyed<QLabel>(pattern, nullptr, "Ui.Suffix"), 0, 2);
    grid->addWidget(suffix_, 0, 3);
    grid->addWidget(Keyed<QLabel>(pattern, nullptr, "Ui.Find"), 1, 0);
    grid->addWidget(find_, 1, 1);
    grid->addWidget(Keyed<QLabel>(pattern, nullptr, "Ui.Replace"), 1, 2);
    grid->addWidget(replace_, 1, 3);
    grid->addWidget(Keyed<QLabel>(pattern, nullptr, "Ui.LetterCase"), 2, 0);
    grid->addWidget(caseMode_, 2, 1);
    grid->addWidget(Keyed<QLabel>(pattern, nullptr, "Viewer.StartDigits"), 2, 2);
    auto* startDigits = new QHBoxLayout;
    startDigits->setSpacing(6);
    startDigits->addWidget(numberingStart_);
    startDigits->addWidget(numberingDigits_);
    startDigits->addStretch(1);
    grid->addLayout(startDigits, 2, 3);
    grid->addWidget(numbering_, 3, 0, 1, 2);
    grid->addWidget(dateStamp_, 3, 2, 1, 2);
    settings->addWidget(pattern);

    settings->addWidget(Keyed<QLabel>(renameSettings_, nullptr, "Ui.PreviewOldNameNewName"));
    preview_ = new QListWidget(renameSettings_);
    preview_->setObjectName(QStringLiteral("RenamePreviewList"));
    // Lets the list measure one row instead of each one, which counts when many files are listed.
    // It holds because the rows are single lines of text in the same font.
    preview_->setUniformItemSizes(true);
    settings->addWidget(preview_, 1);
    auto* backupRow = new QHBoxLayout;
    renameBackup_ = Keyed<QCheckBox>(renameSettings_, "RenameBackupCheck", "Viewer.BackupBeforeRenaming");
    renameBackup_->setChecked(true);
    auto* refresh = Keyed<QPushButton>(renameSettings_, "RefreshPreviewButton", "Ui.RefreshPreview");
    backupRow->addWidget(renameBackup_, 1);
    backupRow->addWidget(refresh);
    settings->addLayout(backupRow);
    column->addWidget(renameSettings_, 1);

    renameProgress_ = new QProgressBar(page);
    renameProgress_->setObjectName(QStringLiteral("RenameProgressBar"));
    renameProgress_->setRange(0, 100);
    renameProgress_->setValue(0);
    renameProgress_->setFixedHeight(6);
    renameProgress_->setTextVisible(false);
    renameStatus_ = dialog::PlainLabel(page);
    renameStatus_->setObjectName(QStringLiteral("RenameStatusText"));
    panel::SetTextColor(renameStatus_, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(renameProgress_);
    column->addWidget(renameStatus_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // A rename of a large folder, with a backup copy of each file, takes a
    // while: it stops between two files like a conversion.
    QPushButton* stop = StopButton(page, "CancelBatchRenameButton");
    auto* apply = Keyed<QPushButton>(renameSettings_, "ApplyRenamesButton", "Ui.ApplyRenames");
    apply->setProperty("class", QStringLiteral("accent"));
    auto* close = Keyed<QPushButton>(renameSettings_, "CloseRenameButton", "Ui.Close");
    buttons->addWidget(stop);
    buttons->addWidget(apply);
    buttons->addWidget(close);
    column->addLayout(buttons);
    // As on the edit page, these two end up as children of the page, outside the locked settings.
    FollowIdle(apply);
    FollowIdle(close);

    // Each keystroke rebuilds the whole preview. A new control that affects the names has to be
    // connected here as well as read in RenameInputsNow, or the list would show outdated names.
    for (QLineEdit* box : {prefix_, suffix_, find_, replace_})
        connect(box, &QLineEdit::textChanged, this, [this] { UpdateRenamePreview(); });
    connect(caseMode_, &QComboBox::currentIndexChanged, this, [this] { UpdateRenamePreview(); });
    for (QDoubleSpinBox* box : {numberingStart_, numberingDigits_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { UpdateRenamePreview(); });
    for (QCheckBox* box : {numbering_, dateStamp_})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateRenamePreview(); });
    connect(refresh, &QPushButton::clicked, this, [this] { UpdateRenamePreview(); });
    connect(apply, &QPushButton::clicked, this, [this] {
        // The settings are read afresh from the same function the preview uses, not taken from the
        // rows in the list. The backup choice travels separately: it isn't part of RenameInputs,
        // and changing it doesn't refresh the preview.
        Run([&] { model_->StartBatchRenameAsync(RenameInputsNow(), renameBackup_->isChecked()); }, renameStatus_);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return page;
}

// Takes a snapshot of the edit tab, so changes made to the controls afterwards don't alter the
// returned struct. Nothing is checked here: number boxes the user emptied arrive as nullopt, lists
// as their index, and values of switched-off options are included.
BatchEditInputs ViewerBatchDialog::EditInputs() const {
    BatchEditInputs in;
    in.EnableResize = enableResize_->isChecked();
    in.ResizeWidth = Read(width_);
    in.ResizeHeight = Read(height_);
    in.KeepAspect = keepAspect_->isChecked();
    in.ResizeMode = resizeMode_->currentIndex();
    in.PreventUpscale = preventUpscale_->isChecked();
    in.RotateFlip = rotateFlip_->currentIndex();
    in.CropMode = cropMode_->currentIndex();
    in.AutoContrast = autoContrast_->isChecked();
    in.AutoTone = autoTone_->isChecked();
    in.AutoColor = autoColor_->isChecked();
    in.Grayscale = grayscale_->isChecked();
    in.Sepia = sepia_->isChecked();
    in.Denoise = denoise_->isChecked();
    in.Sharpen = sharpen_->isChecked();
    in.Brightness = Read(brightness_);
    in.Contrast = Read(contrast_);
    in.Saturation = Read(saturation_);
    in.Gamma = Read(gamma_);
    in.Temperature = Read(temperature_);
    in.OutputFormat = format_->currentIndex();
    in.JpegQuality = Read(jpegQuality_);
    in.EncryptionPassword = password_->text().toStdString();
    in.BackupOriginals = backupOriginals_->isChecked();
    in.OverwriteExisting = overwrite_->isChecked();
    return in;
}

// Collects the naming rules for both the preview and the actual rename, so the two work from the
// same inputs. An emptied start or digits box arrives as nullopt, not as its last number.
RenameInputs ViewerBatchDialog::RenameInputsNow() const {
    RenameInputs in;
    in.Prefix = prefix_->text().toStdString();
    in.Suffix = suffix_->text().toStdString();
    in.Find = find_->text().toStdString();
    in.Replace = replace_->text().toStdString();
    in.Numbering = numbering_->isChecked();
    in.DateStamp = dateStamp_->isChecked();
    in.CaseMode = caseMode_->currentIndex();
    in.NumberingStart = Read(numberingStart_);
    in.NumberingDigits = Read(numberingDigits_);
    return in;
}

// Asks the model for the old and new names under the present settings and lists them. It returns
// early while one of the tested controls is null, since RenameInputsNow and the list would
// dereference it.
void ViewerBatchDialog::UpdateRenamePreview() {
    if (!preview_ || !numberingDigits_ || !dateStamp_) return;
    // The list is rebuilt from nothing, so rows of earlier settings can't remain; a selection in
    // it is lost. A row with the names "a.png" and "b.png" reads "a.png  →  b.png".
    preview_->clear();
    for (const RenamePreviewItem& row : model_->Preview(RenameInputsNow()))
        preview_->addItem(Binding::ToQt(row.OldName + "  →  " + row.NewName));
}

void ViewerBatchDialog::closeEvent(QCloseEvent* event) {
    // A running job reports into this window: it stays until the job ends.
    if (model_->IsBusy()) {
        // Ignoring the event also prevents the deletion that WA_DeleteOnClose would bring. The
        // Close buttons, the window frame and the model's RequestClose all pass through here.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ViewerBatchDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog answers Escape with reject(), which ends the dialog without sending a close event,
    // so the busy check in closeEvent wouldn't catch it and is repeated here. Accepting the event
    // keeps the key from travelling on to a parent widget.
    if (event->key() == Qt::Key_Escape && model_->IsBusy()) return event->accept();
    QDialog::keyPressEvent(event);
}

}  // namespace zamo

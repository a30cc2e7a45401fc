/*
 * Builds the batch dialog and carries its paths from pickers to list to worker run. The file list,
 * not the list widget, holds the paths; after each change the widget is filled again from it and
 * the status line rewritten. Pickers and the run are coroutines that may outlast the dialog, so
 * each keeps a QPointer to it and checks that before touching members after a wait. A start reads
 * the fields, has the list validate them, copies them into a BatchRun and only then hands the work
 * to the background. Progress and the outcome come back to the interface thread, where the widgets
 * are updated.
 */
#include "app/documents/BatchEncryptionDialogView.h"

#include <filesystem>
#include <memory>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/SecureWipe.h"
#include "shell/documents/BatchFailureLine.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace fs = std::filesystem;
using panel::FollowKey;

namespace {

QString Text(const char* key) { return panel::Tr(key); }

// For keys whose text has places to fill, such as counts, names or reasons; Text serves the keys
// that stand alone.
template <typename... Args>
QString Format(const char* key, Args&&... arguments) {
    return Binding::ToQt(I18n::T(key, std::forward<Args>(arguments)...));
}

QLabel* Caption(QWidget* parent, const char* key) {
    QLabel* label = dialog::PlainLabel(parent);
    FollowKey(label, key);
    return label;
}

// The echo mode only hides the characters on screen. The box still holds the password as text,
// which is why WipePasswords has to clear it.
QLineEdit* PasswordField(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// What a run works on: copies taken before it starts, so the dialog may be
// edited, or closed, while it runs.
struct BatchRun {
    // The list's paths as they stood at the start. Files added or removed during the run change
    // the dialog's list but not this one.
    std::vector<fs::path> Files;
    fs::path Output;
    std::string Password;
    bool Encrypt = true;
    // Covers the ways out on which the worker never ran, such as a refused start. After a run the
    // worker has already wiped the password, and this wipe merely repeats it.
    ~BatchRun() { SecureWipe(Password); }
};

}  // namespace

// Builds the widgets from top to bottom and connects them last, so setting the first values here
// calls none of the handlers below.
BatchEncryptionDialogView::BatchEncryptionDialogView(IFileCommandHost* pickers, QWidget* parent)
    : EditorDialogView(parent), pickers_(pickers), ui_(this) {
    setObjectName(QStringLiteral("BatchEncryptionDialogView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // The group makes the two buttons exclusive: checking one unchecks the other. The state of
    // encrypt_ alone therefore tells the mode, and decrypt_ is never asked.
    auto* modes = new QButtonGroup(this);
    encrypt_ = new QRadioButton(this);
    encrypt_->setObjectName(QStringLiteral("EncryptRadio"));
    FollowKey(encrypt_, "Ui.BatchEncryptImagesDurvEnc");
    encrypt_->setChecked(true);
    decrypt_ = new QRadioButton(this);
    decrypt_->setObjectName(QStringLiteral("DecryptRadio"));
    FollowKey(decrypt_, "Ui.BatchDecryptDurvEncPNG");
    modes->addButton(encrypt_);
    modes->addButton(decrypt_);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(encrypt_);
    modeRow->addWidget(decrypt_);
    modeRow->addStretch(1);
    column->addLayout(modeRow);
    column->addWidget(Caption(this, "Ui.FilesToProcess"));
    filesBox_ = new QListWidget(this);
    filesBox_->setObjectName(QStringLiteral("FilesListBox"));
    filesBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(filesBox_, 1);
    auto* listButtons = new QHBoxLayout;
    QPushButton* addFiles = dialog::KeyedButton(this, "AddFilesButton", "Ui.AddFiles", 0);
    QPushButton* addFolder = dialog::KeyedButton(this, "AddFolderButton", "Ui.AddFolder", 0);
    QPushButton* remove = dialog::KeyedButton(this, "RemoveSelectedButton", "Ui.RemoveSelected", 0);
    QPushButton* clear = dialog::KeyedButton(this, "ClearAllButton", "Ui.ClearAll", 0);
    for (QPushButton* b : {addFiles, addFolder, remove, clear}) listButtons->addWidget(b);
    listButtons->addStretch(1);
    column->addLayout(listButtons);
    column->addWidget(Caption(this, "Ui.OutputFolder"));
    auto* outputRow = new QHBoxLayout;
    outputBox_ = new QLineEdit(this);
    outputBox_->setObjectName(QStringLiteral("OutputFolderBox"));
    QPushButton* browse = dialog::KeyedButton(this, "BrowseButton", "Ui.Browse", 0);
    outputRow->addWidget(outputBox_, 1);
    outputRow->addWidget(browse);
    column->addLayout(outputRow);
    auto* passwords = new QHBoxLayout;
    auto* passwordColumn = new QVBoxLayout;
    passwordColumn->addWidget(Caption(this, "Ui.Password"));
    passwordBox_ = PasswordField(this, "PasswordBox");
    passwordColumn->addWidget(passwordBox_);
    // Caption and box share one widget so that a single setVisible hides both. With it hidden, the
    // password column takes the full width of the row.
    confirmPanel_ = new QWidget(this);
    confirmPanel_->setObjectName(QStringLiteral("ConfirmPasswordPanel"));
    auto* confirmColumn = new QVBoxLayout(confirmPanel_);
    confirmColumn->setContentsMargins(0, 0, 0, 0);
    confirmColumn->addWidget(Caption(confirmPanel_, "Ui.ConfirmPassword"));
    confirmBox_ = PasswordField(confirmPanel_, "ConfirmPasswordBox");
    confirmColumn->addWidget(confirmBox_);
    passwords->addLayout(passwordColumn, 1);
    passwords->addWidget(confirmPanel_, 1);
    column->addLayout(passwords);
    QLabel* note = Caption(this, "Ui.NoteAES256GCMAuthenticatedEncryptionIsAppliedDec");
    note->setWordWrap(true);
    panel::SetTextColor(note, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(note);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("BatchProgressBar"));
    // The bar counts in percent, not files; StartClick converts the file counts before setting it.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setFixedHeight(6);
    progress_->setTextVisible(false);
    column->addWidget(progress_);
    status_ = dialog::PlainLabel(this, Text("Ui.Ready"));
    status_->setObjectName(QStringLiteral("StatusText"));
    status_->setWordWrap(true);
    column->addWidget(status_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    start_ = dialog::KeyedButton(this, "StartButton", "Ui.StartBatch", 95);
    close_ = dialog::KeyedButton(this, "CloseButton", "Ui.Close", 85);
    actions->addWidget(start_);
    actions->addWidget(close_);
    column->addLayout(actions);

    // Choosing decryption unchecks encrypt_, so this one connection sees the mode change in both
    // directions. The panel needs no first call, since it starts visible and encryption starts
    // checked.
    connect(encrypt_, &QRadioButton::toggled, this, [this](bool) { confirmPanel_->setVisible(Encrypting()); });
    connect(addFiles, &QPushButton::clicked, this, [this] { AddFilesClick(); });
    connect(addFolder, &QPushButton::clicked, this, [this] { AddFolderClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearAllClick(); });
    connect(browse, &QPushButton::clicked, this, [this] { BrowseOutputClick(); });
    connect(start_, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(close_, &QPushButton::clicked, this, [this] { CloseClick(); });
    // However the dialog goes, the typed passwords go with it.
    connect(this, &EditorDialogView::CloseRequested, this, [this] { WipePasswords(); });
}

// The body runs before the base class deletes the child widgets, so both boxes still exist here.
// It also covers a dialog destroyed without a CloseRequested.
BatchEncryptionDialogView::~BatchEncryptionDialogView() { WipePasswords(); }

bool BatchEncryptionDialogView::Encrypting() const { return encrypt_->isChecked(); }

void BatchEncryptionDialogView::WipePasswords() {
    dialog::WipeBox(passwordBox_);
    dialog::WipeBox(confirmBox_);
}

// Rebuilds every row from list_, in its order. The current row and the selection are lost with the
// old items.
void BatchEncryptionDialogView::RefreshList() {
    filesBox_->clear();
    for (const std::string& path : list_.Files()) filesBox_->addItem(Binding::ToQt(path));
}

// Only suggests a folder: a path already typed or chosen stays, while a box with nothing but
// spaces counts as blank. An empty suggestion is ignored.
void BatchEncryptionDialogView::FillOutputFolder(const std::string& folder) {
    if (outputBox_->text().trimmed().isEmpty() && !folder.empty()) outputBox_->setText(Binding::ToQt(folder));
}

// The suggested output is the folder of the first file in the whole list, not of the first one
// just added. With "/a/x.png" at the head, a blank box becomes "/a", and adding "/b/y.png" later
// leaves it so. An empty selection adds nothing but still shows the count.
void BatchEncryptionDialogView::AddPaths(const std::vector<std::string>& paths) {
    list_.Add(paths);
    RefreshList();
    if (!list_.Files().empty()) FillOutputFolder(fs::path(list_.Files().front()).parent_path().string());
    status_->setText(Format("BatchEncryption.FilesSelected", static_cast<int64_t>(list_.Files().size())));
}

// The scan is given the mode chosen at this moment; switching the mode afterwards does not scan
// again. The status shows both the number Add reports and the size of the whole list. The scanned
// folder itself is suggested as output, even if nothing was added.
void BatchEncryptionDialogView::AddFolder(const std::string& folder) {
    const int32_t added = list_.Add(BatchEncryptionList::ScanFolder(folder, Encrypting()));
    RefreshList();
    FillOutputFolder(folder);
    status_->setText(Format("BatchEncryption.AddedFromFolder", added, static_cast<int64_t>(list_.Files().size())));
}

Task<> BatchEncryptionDialogView::AddFilesClick() {
    if (!pickers_ || !pickers_->HasStorageProvider()) {
        co_await ShowNotice(Text("BatchEncryption.Notice"), Text("BatchEncryption.NoFilePicker"));
        co_return;
    }
    // Read once, so that the title and the file filter agree on the mode.
    const bool encrypt = Encrypting();
    OpenPickerRequest request;
    request.Title =
        I18n::Get(encrypt ? "BatchEncryption.SelectImagesToEncrypt" : "BatchEncryption.SelectImagesToDecrypt");
    request.FileTypes = {
        encrypt ? FileTypeFilter{I18n::Get("BatchEncryption.RasterImages"),
                                 {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.bmp", "*.tiff"}}
                : FileTypeFilter{I18n::Get("BatchEncryption.EncryptedImages"), {"*.zamo-enc", "*.durv-enc"}}};
    request.AllowMultiple = true;
    // The dialog can be destroyed while the picker is open. The pointer lives in the coroutine's
    // frame and turns null then, so it must be checked before any member is used again.
    const QPointer<BatchEncryptionDialogView> self(this);
    const std::vector<std::string> picked = co_await pickers_->PickOpenFiles(std::move(request));
    if (!self) co_return;
    AddPaths(picked);
}

Task<> BatchEncryptionDialogView::AddFolderClick() {
    if (!pickers_ || !pickers_->HasStorageProvider()) {
        co_await ShowNotice(Text("BatchEncryption.Notice"), Text("BatchEncryption.NoFolderPicker"));
        co_return;
    }
    const QPointer<BatchEncryptionDialogView> self(this);
    const std::optional<std::string> folder =
        co_await pickers_->PickFolder(I18n::Get("BatchEncryption.SelectSourceFolder"));
    // No folder means nothing was picked, and the list and status stay as they are.
    if (!self || !folder) co_return;
    AddFolder(*folder);
}

void BatchEncryptionDialogView::RemoveSelectedClick() {
    QListWidgetItem* item = filesBox_->currentItem();
    // In Qt the current item need not be selected, so both are checked. Without a selected row
    // nothing is removed.
    if (!item || !item->isSelected()) return;
    // The row's text is the key for the removal, so rows must show the path exactly as the list
    // stores it, without shortening or decoration.
    list_.Remove(item->text().toStdString());
    RefreshList();
    status_->setText(Format("BatchEncryption.FilesSelected", static_cast<int64_t>(list_.Files().size())));
}

void BatchEncryptionDialogView::ClearAllClick() {
    list_.Clear();
    RefreshList();
    progress_->setValue(0);
    status_->setText(Text("BatchEncryption.ClearedList"));
}

Task<> BatchEncryptionDialogView::BrowseOutputClick() {
    if (!pickers_ || !pickers_->HasStorageProvider()) {
        co_await ShowNotice(Text("BatchEncryption.Notice"), Text("BatchEncryption.NoFolderPicker"));
        co_return;
    }
    const QPointer<BatchEncryptionDialogView> self(this);
    const std::optional<std::string> folder =
        co_await pickers_->PickFolder(I18n::Get("BatchEncryption.SelectDestinationFolder"));
    // An explicit choice replaces whatever the box holds, unlike the suggestion in
    // FillOutputFolder.
    if (self && folder && !folder->empty()) outputBox_->setText(Binding::ToQt(*folder));
}

Task<> BatchEncryptionDialogView::StartClick() {
    // While a run is awaited the interface thread keeps handling events, so a second start can
    // arrive here. It is dropped without a notice.
    if (running_) co_return;
    const bool encrypt = Encrypting();
    auto run = std::make_shared<BatchRun>();
    run->Password = passwordBox_->text().toStdString();
    std::string confirmation = confirmBox_->text().toStdString();
    // Validate returns the key of a message when it refuses, and nothing when the run may start.
    // It is told the mode because the confirmation box is hidden for decryption, though its text
    // is still read.
    const std::optional<std::string> refusal =
        list_.Validate(outputBox_->text().trimmed().toStdString(), run->Password, confirmation, encrypt);
    // Wiped before the result is looked at, so that both the refusal and the run leave no
    // confirmation behind in this string.
    SecureWipe(confirmation);
    if (refusal) {
        co_await ShowNotice(Text("BatchEncryption.Notice"), Binding::ToQt(I18n::Get(*refusal)));
        co_return;
    }
    for (const std::string& path : list_.Files()) run->Files.emplace_back(path);
    // Trimmed exactly as for Validate, so the run uses the same path that was checked.
    run->Output = outputBox_->text().trimmed().toStdString();
    run->Encrypt = encrypt;
    // Set only after validation: a refused start never locks the dialog. From here to the reset
    // below, StartClick and CloseClick do nothing.
    running_ = true;
    SetControlsEnabled(false);
    progress_->setValue(0);

    // Exactly one side counts: an empty Result means the operation threw, and Error then holds its
    // text. Files that failed singly are counted inside Result.
    struct Outcome {
        std::optional<ImageEncryption::BatchEncryptionResult> Result;
        std::string Error;
    };
    const QPointer<BatchEncryptionDialogView> self(this);
    // Progress is posted back to the interface thread and not waited for.
    BatchProgress progress = [ui = &ui_, self, encrypt](int32_t done, int32_t total, const std::string& name) {
        // The values are copied because the posted function runs later, after the callback has
        // returned. The view is checked when it runs, not when it is posted.
        ui->Post([self, encrypt, done, total, name] {
            if (!self) return;
            // The division is done in double and cut to a whole percent: 3 of 8 gives 37.5 and
            // shows 37. A total of zero shows 0 instead of dividing by it.
            self->progress_->setValue(total > 0 ? static_cast<int>(done * 100.0 / total) : 0);
            self->status_->setText(
                Format(encrypt ? "BatchEncryption.Encrypting" : "BatchEncryption.Decrypting", done, total, name));
        });
    };
    // The work borrows the run and the progress report from this frame, which
    // waits for it: GCC 12 destroys non-trivial captures of a lambda built
    // inside a co_await expression twice.
    BatchRun* const job = run.get();
    const BatchProgress* const report = &progress;
    const Outcome outcome = co_await RunInBackground(ui_, [job, report] {
        Outcome outcome;
        // A standard exception is turned into an Outcome here, so the code after the wait handles
        // success and failure in one place.
        try {
            outcome.Result = job->Encrypt
                                 ? ImageEncryption::BatchEncrypt(job->Files, job->Output, job->Password, *report)
                                 : ImageEncryption::BatchDecrypt(job->Files, job->Output, job->Password, *report);
        } catch (const std::exception& error) {
            outcome.Error = error.what();
        }
        // Stands after the catch so that the password is wiped whether the operation returned or
        // threw a standard exception.
        SecureWipe(job->Password);
        return outcome;
    });
    // With the dialog gone there is nobody to tell, so the outcome is dropped and no member is
    // touched.
    if (!self) co_return;
    QString title, message;
    if (!outcome.Result) {
        const std::string reason = LocalizedBatchReason(outcome.Error);
        status_->setText(Format("BatchEncryption.Failed", reason));
        title = Text("BatchEncryption.Error");
        message = Format("BatchEncryption.OperationFailed", reason);
    } else if (outcome.Result->Failed > 0) {
        const auto& r = *outcome.Result;
        status_->setText(Format("BatchEncryption.CompletedWithErrors", r.Succeeded, r.Failed));
        title = Text("BatchEncryption.FinishedWithErrors");
        // The reasons for single files go into the notice alone; the status line above gets just
        // the two counts.
        message = Format("BatchEncryption.SucceededFailed", r.Succeeded, r.Failed) + "\n\n" +
                  Text("BatchEncryption.Errors") + "\n" + Binding::ToQt(BatchEncryptionList::FailureLines(r));
    } else {
        const auto& r = *outcome.Result;
        status_->setText(Format("BatchEncryption.CompletedAll", r.Succeeded));
        title = Text("BatchEncryption.Completed");
        message = Format("BatchEncryption.ProcessedOf", r.Succeeded, r.Total);
    }
    // The reset comes before the signal and the notice. A receiver of runFinished thus finds
    // IsRunning false and the controls enabled, and a modal notice left open does not keep the
    // dialog in its running state.
    running_ = false;
    SetControlsEnabled(true);
    emit runFinished();
    co_await ShowNotice(title, message);
}

void BatchEncryptionDialogView::CloseClick() {
    // The button is disabled during a run, but CloseClick is public and can be called without it.
    if (running_) return;
    RequestClose();
}

void BatchEncryptionDialogView::SetControlsEnabled(bool enabled) {
    // The add, remove, clear and browse buttons and the output box stay usable, which the run
    // tolerates because it works on its own copies. The list type is spelled out since the
    // pointers have different widget types.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{start_, close_, encrypt_, decrypt_, filesBox_, passwordBox_, confirmBox_})
        widget->setEnabled(enabled);
}

// Title and message are taken by value, so the coroutine's frame owns them while the message is
// open.
Task<> BatchEncryptionDialogView::ShowNotice(QString title, QString message) {
    // In a window of its own the notice is a modal message over it;
    // shown inside the editor it goes to the status line.
    if (QWidget* top = window(); top && top != this && top->isWindow()) {
        co_await ShowMessageAsync(top, title, message);
        co_return;
    }
    // Replaces the status set just before; after a run the summary therefore ends up here as
    // "title: message".
    status_->setText(title.isEmpty() ? message : title + ": " + message);
}

}  // namespace zamo

/*
 * Puts the questions of the file commands to the user and returns the answers as tasks. Editor
 * views are shown through ShowEditorDialog and awaited, while file pickers and the backup settings
 * are Qt dialogs whose finished signal completes a TaskSource. The host registers itself with
 * FilesViewModel when built and withdraws when destroyed. A recovery question is raised once the
 * event loop runs; import notices that arrive while recoveryUnsettled_ is set wait in heldNotices_
 * until ReleaseHeldNotices lets them go.
 */
#include "app/documents/QtFileCommandHost.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

#include "app/documents/BatchEncryptionDialogView.h"
#include "app/documents/DocumentSetupViews.h"
#include "app/documents/FilePrompts.h"
#include "app/documents/ImageInformationView.h"
#include "app/documents/ImportDegradationView.h"
#include "app/documents/SaveFormatOptionsView.h"
#include "app/edit/FadeView.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/EditorHosts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/svg/SvgDocumentPropertiesView.h"
#include "app/viewer/ViewerView.h"
#include "core/Unicode.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/platform/Trace.h"

namespace zamo {

namespace {

QString Text(const char* key, const std::vector<std::string>& arguments = {}) {
    return QString::fromStdString(I18nService::Instance().GetString(key, arguments));
}

// Sharing its name with the Qt namespace is harmless: a name in front of "::" is looked up among
// namespaces and types only, so Qt::WindowModal still finds the library's.
QString Qt(const std::string& text) { return QString::fromStdString(text); }

// Takes the task by value, so it lives in this coroutine's own frame while waiting and does not
// depend on heldNotices_, which is emptied on release.
Task<> WhenSet(Task<bool> set) { co_await set; }

// Each file type by its name in the interface's language.
QStringList NameFilters(const std::vector<FileTypeFilter>& types) {
    // Produces the form QFileDialog parses: a type shown as "PNG" with patterns "*.png" and
    // "*.apng" becomes "PNG (*.png *.apng)". There is one filter per type in the same order, which
    // SuffixOfType relies on.
    QStringList filters;
    for (const FileTypeFilter& type : types) {
        QStringList patterns;
        for (const std::string& p : type.Patterns) patterns << Qt(p);
        filters << Qt(I18n::Text(type.Name)) + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

// The extension a name typed without one gets under the file type shown in
// the picker: that type's first, or the request's default for "*".
QString SuffixOfType(const SavePickerRequest& request, const QStringList& filters, const QString& filter) {
    // The position of the filter text is also the position of its file type. For a first pattern
    // of "*.jpg" the result is "jpg"; for "*", an unknown filter or a type without patterns it is
    // the request's default.
    const qsizetype index = filters.indexOf(filter);
    if (index < 0 || request.FileTypes[static_cast<size_t>(index)].Patterns.empty())
        return Qt(request.DefaultExtension);
    const std::string& pattern = request.FileTypes[static_cast<size_t>(index)].Patterns.front();
    return pattern.starts_with("*.") ? Qt(pattern.substr(2)) : Qt(request.DefaultExtension);
}

// The answer of a prompt once it has closed, read through `member`; the
// default when the view is already gone.
template <typename View, typename Member, typename Value>
Value Answered(const QPointer<View>& view, Member member, Value dismissed) {
    if (!view) return dismissed;
    // The value is copied out before the view is scheduled for deletion. deleteLater waits for the
    // event loop, so a second call made straight after the first still finds the view.
    Value value = std::invoke(member, *view);
    view->deleteLater();
    return value;
}

// A window-modal dialog that deletes itself when closed.
QDialog* NewDialog(QWidget* parent, const QString& objectName, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    return dialog;
}

// Shows the dialog; its task completes with whether it was accepted.
Task<bool> Opened(QDialog* dialog, TaskSource<bool> source) {
    // Both accepting and rejecting end in finished, so the task completes either way. The handler
    // holds its own copy of the source, because this function returns as soon as the dialog is
    // open.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [source](int result) mutable { source.SetResult(result == QDialog::Accepted); });
    dialog->open();
    return source.GetTask();
}

}  // namespace

QtFileCommandHost::QtFileCommandHost(FilesViewModel& files, IBindingSource& names, PresetNamePrompt& presetNamePrompt,
                                     QWidget* window, IEditorDialogHost& dialogs)
    : QObject(window),
      files_(files),
      names_(names),
      presetNamePrompt_(presetNamePrompt),
      window_(window),
      dialogs_(&dialogs) {
    files_.SetFileCommandHost(this);
    // The workspace preset name is asked through the same dialog host.
    presetNamePrompt_ = [this](std::string suggested, std::vector<std::string> taken) {
        return AskWorkspacePresetName(std::move(suggested), std::move(taken));
    };
    // After the window is shown, so the prompt has its owner on screen.
    QTimer::singleShot(0, this, [this] { OfferRecoveryDraft(); });
}

QtFileCommandHost::~QtFileCommandHost() {
    // Withdraws only its own registration; a host that has since taken its place stays installed.
    if (files_.FileCommandHost() == this) files_.SetFileCommandHost(nullptr);
    // The stored function captures this object, so it must not outlive it.
    presetNamePrompt_ = nullptr;
}

Task<std::optional<std::string>> QtFileCommandHost::AskWorkspacePresetName(std::string suggested,
                                                                           std::vector<std::string> taken) {
    // The view is held by a QPointer because it may be destroyed while the coroutine is suspended.
    // The pointer then turns null, and Answered returns the dismissed value instead of reading a
    // dead view. The other editor prompts here work the same way.
    QPointer<WorkspacePresetNameView> view = new WorkspacePresetNameView(suggested, taken);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.SaveWorkspace"), 360, 190);
    co_return Answered(view, &WorkspacePresetNameView::Result, std::optional<std::string>());
}

// Returns at once with a task. Three signals do the work: filterSelected keeps the default suffix
// in step with the chosen type, fileSelected stores the path, and finished completes the task with
// that path or with nullopt on cancel.
Task<std::optional<std::string>> QtFileCommandHost::PickSaveFile(SavePickerRequest request) {
    TaskSource<std::optional<std::string>> source;
    auto* dialog = new QFileDialog(window_, Qt(request.Title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("SaveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = NameFilters(request.FileTypes);
    dialog->setNameFilters(filters);
    // Covers the time before the user changes the type, when filterSelected has not been emitted
    // yet.
    dialog->setDefaultSuffix(Qt(request.DefaultExtension));
    // A name typed without an extension is saved in the type the user chose,
    // not in the one the picker opened with.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, request, filters](const QString& filter) {
        dialog->setDefaultSuffix(SuffixOfType(request, filters, filter));
    });
    dialog->setDirectory(StartFolder(true));
    dialog->selectFile(Qt(request.SuggestedFileName));
    // The save flow asks about replacing what a format cannot keep itself.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The choice is taken from fileSelected, which comes before finished:
    // finished may also come while the dialog is being destroyed.
    auto chosen = std::make_shared<std::optional<std::string>>();
    connect(dialog, &QFileDialog::fileSelected, dialog, [this, chosen](const QString& file) {
        *chosen = file.toStdString();
        // Remembered for the start folder of later pickers; a cancelled dialog leaves the memory
        // as it was.
        files_.RememberPickedPath(**chosen);
    });
    connect(dialog, &QFileDialog::finished, dialog, [source, chosen](int result) mutable {
        source.SetResult(result == QDialog::Accepted ? *chosen : std::nullopt);
    });
    dialog->open();
    return source.GetTask();
}

// Tries three places in turn: the folder FilesViewModel gives for this direction, the Pictures
// folder if it exists, then the home folder.
QString QtFileCommandHost::StartFolder(bool saving) const {
    const std::string folder = files_.PickerStartFolder(saving);
    if (!folder.empty()) return Qt(folder);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

Task<std::vector<std::string>> QtFileCommandHost::PickOpenFiles(OpenPickerRequest request) {
    TaskSource<std::vector<std::string>> source;
    auto* dialog = new QFileDialog(window_, Qt(request.Title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("OpenFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.AllowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilters(NameFilters(request.FileTypes));
    dialog->setDirectory(StartFolder(false));
    // Shared between the two handlers, which run after this function has returned. An empty list
    // is the answer for a cancelled dialog.
    auto chosen = std::make_shared<std::vector<std::string>>();
    connect(dialog, &QFileDialog::filesSelected, dialog, [this, chosen](const QStringList& files) {
        chosen->clear();
        for (const QString& file : files) chosen->push_back(file.toStdString());
        // One path stands for the whole selection, as the files of one pick come from the folder
        // shown in the dialog.
        if (!chosen->empty()) files_.RememberPickedPath(chosen->front());
    });
    connect(dialog, &QFileDialog::finished, dialog, [source, chosen](int result) mutable {
        source.SetResult(result == QDialog::Accepted ? *chosen : std::vector<std::string>());
    });
    dialog->open();
    return source.GetTask();
}

Task<std::optional<std::string>> QtFileCommandHost::PickFolder(std::string title) {
    TaskSource<std::optional<std::string>> source;
    auto* dialog = new QFileDialog(window_, Qt(title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("FolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // A folder pick starts from the open side's folder, not the save side's.
    dialog->setDirectory(StartFolder(false));
    auto chosen = std::make_shared<std::optional<std::string>>();
    connect(dialog, &QFileDialog::fileSelected, dialog, [this, chosen](const QString& folder) {
        *chosen = folder.toStdString();
        files_.RememberPickedPath(**chosen);
    });
    connect(dialog, &QFileDialog::finished, dialog, [source, chosen](int result) mutable {
        source.SetResult(result == QDialog::Accepted ? *chosen : std::nullopt);
    });
    dialog->open();
    return source.GetTask();
}

Task<SaveChoice> QtFileCommandHost::ConfirmSave(std::string documentTitle) {
    QPointer<ConfirmSaveView> view = new ConfirmSaveView(documentTitle);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.UnsavedChanges"), ConfirmSaveView::PreferredWidth,
                              ConfirmSaveView::PreferredHeight);
    // Closing the prompt without an answer counts as Cancel, so a dismissed question is never
    // taken as permission to drop changes.
    co_return Answered(view, &ConfirmSaveView::Choice, SaveChoice::Cancel);
}

Task<FlatWarningAnswer> QtFileCommandHost::ShowFlatWarning(FlatWarningRequest request) {
    QPointer<FlatSaveWarningView> view = new FlatSaveWarningView(request.Label, request.Losses);
    if (request.IsCopy) view->HideDurvAndSuppress();
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.PossibleDataLoss"), FlatSaveWarningView::PreferredWidth,
                              FlatSaveWarningView::PreferredHeight);
    FlatWarningAnswer answer;
    answer.Choice = Answered(view, &FlatSaveWarningView::Choice, WarningChoice::Cancel);
    // The second read relies on the first having only scheduled the deletion. No co_await may come
    // between the two, or the view could be gone and the check box would read as false.
    answer.SuppressForFile = Answered(view, &FlatSaveWarningView::SuppressForSession, false);
    co_return answer;
}

Task<bool> QtFileCommandHost::ConfirmConversionLosses(std::string label, std::vector<std::string> losses) {
    QPointer<FlatSaveWarningView> view = new FlatSaveWarningView(label, losses);
    view->MakeConversion(label);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.PossibleDataLoss"), FlatSaveWarningView::PreferredWidth,
                              FlatSaveWarningView::PreferredHeight);
    // Only ProceedFlat counts as consent; another choice, or a view that has gone, gives false.
    co_return Answered(view, &FlatSaveWarningView::Choice, WarningChoice::Cancel) == WarningChoice::ProceedFlat;
}

Task<std::optional<ImageSaveOptions>> QtFileCommandHost::AskFormatOptions(std::string extension,
                                                                          SaveSummaryContext summary) {
    // The extension is lowered first, so "PNG" and "png" give the same model. The model is shared
    // with the view and kept here, because the options are built from it after the view has been
    // scheduled for deletion.
    auto model = std::make_shared<SaveFormatOptionsDialogViewModel>(ToLowerInvariant(extension), std::move(summary));
    QPointer<SaveFormatOptionsView> view = new SaveFormatOptionsView(model);
    co_await ShowEditorDialog(*dialogs_, view, Qt(model->Heading()), SaveFormatOptionsView::PreferredWidth,
                              SaveFormatOptionsView::PreferredHeight);
    if (!Answered(view, &SaveFormatOptionsView::Confirmed, false)) co_return std::nullopt;
    co_return model->BuildOptions();
}

Task<bool> QtFileCommandHost::AskNewDocument(std::shared_ptr<NewDocumentDialogViewModel> model) {
    QPointer<NewDocumentView> view = new NewDocumentView(std::move(model));
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.NewImage"), 440, 680);
    co_return Answered(view, &NewDocumentView::Confirmed, false);
}

Task<bool> QtFileCommandHost::AskSize(std::shared_ptr<SizeDialogModel> model) {
    // Read before the model is moved into the view; afterwards the local pointer is empty. The
    // kind selects both the title and the height, 420 for the canvas and 220 for the image.
    const bool canvas = model->DialogKind() == SizeDialogModel::Kind::CanvasSize;
    QPointer<SizeDialogView> view = new SizeDialogView(std::move(model));
    co_await ShowEditorDialog(*dialogs_, view, Text(canvas ? "Ui.CanvasSize" : "Ui.ImageSize"), 360,
                              canvas ? 420 : 220);
    co_return Answered(view, &SizeDialogView::Confirmed, false);
}

// Builds its form directly instead of using an editor view. The widgets start from the model's
// values and are written back only on OK, so Cancel leaves the model unchanged.
Task<bool> QtFileCommandHost::AskSaveBackupSettings(std::shared_ptr<SaveBackupSettingsDialogViewModel> model) {
    TaskSource<bool> source;
    auto* dialog = NewDialog(window_, QStringLiteral("SaveBackupSettingsDialog"), Text("Ui.SaveBackupSettings_2"));
    auto* form = new QFormLayout(dialog);
    auto* heading = new QLabel(Text("Ui.BackupBehaviourBeforeEveryOverwrite"), dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: 600"));
    form->addRow(heading);
    auto* enabled = new QCheckBox(Text("Ui.KeepBackupsBeforeOverwritingFiles"), dialog);
    enabled->setObjectName(QStringLiteral("BackupsEnabled"));
    enabled->setChecked(model->BackupsEnabled);
    auto* original = new QCheckBox(Text("Ui.KeepTheFirstOriginalVersionPermanentlyNameExtOri"), dialog);
    original->setObjectName(QStringLiteral("PermanentOriginal"));
    original->setChecked(model->PermanentOriginalEnabled);
    auto* ring = new QComboBox(dialog);
    ring->setObjectName(QStringLiteral("RingCount"));
    // Entries are added in counting order from 0 to 9, so the index of an entry equals its number
    // of slots. That is why RingCountIndex can be set and read back without conversion; inserting
    // or reordering entries would break this.
    for (int count = 0; count <= 9; ++count)
        ring->addItem(count == 0   ? Text("Ui.0NoRingOnlyThePermanentOriginal")
                      : count == 2 ? Text("Ui.2Default3BackupsTotalWithOriginal")
                                   : QString::number(count));
    ring->setCurrentIndex(model->RingCountIndex);
    auto* folder = new QLineEdit(Qt(model->BackupDirectory.value_or(std::string())), dialog);
    folder->setObjectName(QStringLiteral("BackupDirectory"));
    folder->setPlaceholderText(Text("Ui.SameFolderAsTheFile"));
    auto* ringLabel = new QLabel(Text("Ui.RotatingBackupSlotsTotalBackupsSlotsPermanentOri"), dialog);
    auto* folderLabel = new QLabel(Text("Ui.BackupFolderEmptySameFolderAsTheSavedFile"), dialog);
    form->addRow(enabled);
    form->addRow(original);
    form->addRow(ringLabel);
    form->addRow(ring);
    form->addRow(folderLabel);
    form->addRow(folder);
    // The details only matter while backups are kept at all.
    auto showDetails = [=](bool on) {
        for (QWidget* widget : std::initializer_list<QWidget*>{original, ringLabel, ring, folderLabel, folder})
            widget->setVisible(on);
    };
    // Called once by hand because toggled is emitted only on a change, and the handler is
    // connected after the box got its first state.
    showDetails(model->BackupsEnabled);
    connect(enabled, &QCheckBox::toggled, dialog, showDetails);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(Text("Ui.OkButton"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    buttons->addButton(Text("Ui.CancelButton"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // The model is filled before accept, as accept emits finished and completes the task; whoever
    // awaits it must find the new values in place.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        model->BackupsEnabled = enabled->isChecked();
        model->PermanentOriginalEnabled = original->isChecked();
        model->RingCountIndex = ring->currentIndex();
        model->BackupDirectory = folder->text().toStdString();
        dialog->accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->resize(440, 280);
    return Opened(dialog, source);
}

Task<bool> QtFileCommandHost::ShowMessage(std::string title, std::string text) {
    co_await ShowMessageAsync(*dialogs_, Qt(title), Qt(text));
    // Reports that the message was shown and closed, not a choice of the user.
    co_return true;
}

Task<std::optional<std::string>> QtFileCommandHost::AskPassword(PasswordDialogMode mode) {
    const bool encrypt = mode == PasswordDialogMode::Encrypt;
    QPointer<PasswordDialogView> view = new PasswordDialogView(mode);
    // The title is a local of its own: a temporary chosen by ?: inside the
    // co_await expression is not destroyed reliably by every compiler.
    const QString title = Text(encrypt ? "Ui.EncryptImageTitle" : "Ui.DecryptImageTitle");
    co_await ShowEditorDialog(*dialogs_, view, title, 460, encrypt ? 320 : 210);
    // A cancelled prompt, a missing password and an empty one all give nullopt, so the caller
    // never receives an empty password. The null check comes first because the view may have gone
    // during the wait.
    if (!view || !view->Confirmed() || !view->Password() || view->Password()->empty()) {
        if (view) view->deleteLater();
        co_return std::nullopt;
    }
    // Copied before Forget, which would otherwise take the password away before it could be
    // returned.
    std::optional<std::string> password = view->Password();
    // The view's copy goes now; the caller wipes its own after use.
    view->Forget();
    view->deleteLater();
    co_return password;
}

Task<bool> QtFileCommandHost::ConfirmSvgLosses(std::vector<std::string> lines) {
    QPointer<SvgExportLossView> view = new SvgExportLossView(lines);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.SaveSVGAnyway"), 560, 460);
    // A prompt that was dismissed or has gone is read as a refusal to save with losses.
    co_return Answered(view, &SvgExportLossView::Accepted, false);
}

Task<bool> QtFileCommandHost::ConfirmDiscardSvgEdit() {
    QPointer<ConfirmRemoveView> view =
        new ConfirmRemoveView(Qt(I18nService::Instance().GetString("Ui.DiscardTheUnsavedSVGEdits")));
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.DiscardSVGEditsTitle"), ConfirmRemoveView::PreferredWidth,
                              ConfirmRemoveView::PreferredHeight);
    co_return Answered(view, &ConfirmRemoveView::Confirmed, false);
}

Task<std::optional<SvgDocumentPropertiesApply>> QtFileCommandHost::AskSvgDocumentProperties(
    std::shared_ptr<SvgDocumentPropertiesDialogModel> model) {
    QPointer<SvgDocumentPropertiesView> view = new SvgDocumentPropertiesView(std::move(model));
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.DocumentProperties_2"),
                              SvgDocumentPropertiesView::PreferredWidth, SvgDocumentPropertiesView::PreferredHeight);
    // An empty result means there is nothing to apply, which covers a view that has gone during
    // the wait.
    co_return Answered(view, &SvgDocumentPropertiesView::Result, std::optional<SvgDocumentPropertiesApply>());
}

// Holds the notice back while the recovery question is open, so the two do not compete for the
// user. The result is true once the notice has been closed by whatever means, and false only when
// the host was destroyed during the hold.
Task<bool> QtFileCommandHost::ShowImportNotice(std::shared_ptr<ImportDegradationDialogViewModel> model) {
    if (recoveryUnsettled_) {
        const QPointer<QtFileCommandHost> self(this);
        // Adds one source per waiting notice. Its result carries no meaning; completing it is the
        // signal to go on.
        heldNotices_.emplace_back();
        co_await WhenSet(heldNotices_.back().GetTask());
        // The host may have been destroyed during the wait, and dialogs_ below is one of its
        // members, so this check has to come first.
        if (!self) co_return false;
    }
    QPointer<ImportDegradationView> view = new ImportDegradationView(model);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.SomeContentCouldNotBeImportedExactly"), 480, 460);
    if (view) view->deleteLater();
    co_return true;
}

Task<bool> QtFileCommandHost::ConfirmRemove(std::string message) {
    QPointer<ConfirmRemoveView> view = new ConfirmRemoveView(Qt(message));
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.ConfirmRemoval"), ConfirmRemoveView::PreferredWidth,
                              ConfirmRemoveView::PreferredHeight);
    co_return Answered(view, &ConfirmRemoveView::Confirmed, false);
}

Task<bool> QtFileCommandHost::ConfirmReplaceFile(std::string fileName) {
    const I18nService& i18n = I18nService::Instance();
    QPointer<ConfirmRemoveView> view = new ConfirmRemoveView(
        Qt(i18n.GetString("Code.Dialog.ReplaceFileQuestion0", std::vector<std::string>{std::move(fileName)})));
    co_await ShowEditorDialog(*dialogs_, view, Qt(i18n.GetString("Code.Dialog.ReplaceFile")),
                              ConfirmRemoveView::PreferredWidth, ConfirmRemoveView::PreferredHeight);
    co_return Answered(view, &ConfirmRemoveView::Confirmed, false);
}

Task<bool> QtFileCommandHost::ConfirmReadLinkedFiles(std::string documentName, std::vector<std::string> paths) {
    const I18nService& i18n = I18nService::Instance();
    std::string list;
    // The separator goes in front of a path unless the list is still empty, so there is no line
    // break at either end.
    for (const std::string& path : paths) list.append(list.empty() ? "" : "\n").append(path);
    QPointer<ConfirmRemoveView> view = new ConfirmRemoveView(QString::fromStdString(
        i18n.GetString("Code.Dialog.ReadLinkedFilesQuestion01", std::vector<std::string>{documentName, list})));
    // The dialog grows by 18 for each path, up to eight: 3 paths add 40 + 54 = 94 to the preferred
    // height, while 20 paths add 40 + 144 = 184, the same as 8.
    co_await ShowEditorDialog(
        *dialogs_, view, QString::fromStdString(i18n.GetString("Code.Dialog.ReadLinkedFiles")),
        ConfirmRemoveView::PreferredWidth + 120,
        ConfirmRemoveView::PreferredHeight + 40 + 18 * static_cast<int>(std::min<size_t>(paths.size(), 8)));
    co_return Answered(view, &ConfirmRemoveView::Confirmed, false);
}

Task<> QtFileCommandHost::ShowImageInformation(std::shared_ptr<ImageInformationFeed> feed) {
    // The feed is passed as a copy of the shared pointer, because it is still needed here after
    // the dialog to be closed.
    QPointer<ImageInformationView> view = new ImageInformationView(feed);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.ImageInformationTitle"), 900, 640, true);
    // Reports that arrive later are for nobody.
    feed->Close();
    if (view) view->deleteLater();
}

Task<> QtFileCommandHost::ShowBatchEncryption() {
    QPointer<BatchEncryptionDialogView> view = new BatchEncryptionDialogView(this);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.BatchImageEncryptionDecryption"), 580, 560);
    if (view) view->deleteLater();
}

Task<bool> QtFileCommandHost::ShowFade(std::shared_ptr<EngineService> engine) {
    QPointer<FadeView> view = new FadeView(std::move(engine));
    co_await ShowEditorDialog(*dialogs_, view, view->DialogTitle(), 396, 240);
    // If the view has gone, there is no preview left to reach through it, and the fade counts as
    // not committed.
    if (!view) co_return false;
    // The close box or a dismissed card: the edit's full result comes back.
    view->DropPreview();
    // Read into a local before the deletion is scheduled, so the answer does not depend on the
    // view any longer.
    const bool committed = view->Committed();
    view->deleteLater();
    co_return committed;
}

bool QtFileCommandHost::IsViewerOpen() const { return viewer_ && viewer_->isVisible(); }

// Opens the viewer as a window of its own and returns without waiting. The viewer's request to
// edit a picture comes back through the signal below and runs inside Binding::Guarded.
void QtFileCommandHost::ShowViewer(std::string initialPath) {
    auto* viewer = new ViewerWindow(Qt(initialPath), window_);
    viewer_ = viewer;
    connect(viewer->view(), &ViewerView::openImageInEditorRequested, this, [this](const QString& path) {
        const std::string file = path.toStdString();
        Binding::Guarded(names_, [&] { files_.OpenViewerImageInEditor(file); });
    });
    viewer->show();
}

void QtFileCommandHost::CloseViewer() {
    if (viewer_) viewer_->close();
}

// Clears the flag before waking anyone, so a notice that arrives during the release is shown
// directly and not added to the list.
void QtFileCommandHost::ReleaseHeldNotices() {
    recoveryUnsettled_ = false;
    // The list is swapped out first. Completing a source may resume a waiting coroutine right
    // away, and the loop then runs over a list that no longer belongs to the host.
    for (TaskSource<bool>& held : std::exchange(heldNotices_, {})) held.SetResult(true);
}

// Decides whether there is a recovery question at all. Without a window or a pending draft the
// held notices are released at once; otherwise AskAboutDraft does so after the answer. Both ways
// out must release them, or the notices would wait forever.
void QtFileCommandHost::OfferRecoveryDraft() {
    std::optional<RecoveryDraftMetadata> metadata;
    if (!window_ || !files_.Recovery().RecoveryService().HasPendingRecovery(metadata)) {
        ReleaseHeldNotices();
        return;
    }
    // The metadata is filled in by HasPendingRecovery, so it may be dereferenced only after that
    // call has returned true.
    const std::string name = RecoveryDrafts::DraftName(*metadata);
    // The age from the draft's own time, in the interface's language.
    const std::string details = metadata->PromptDetails(DateTimeOffset::FromUtc(std::chrono::system_clock::now()));
    Trace::Write("Recovery draft offered: " + name);
    AskAboutDraft(Qt(name), Qt(details));
}

Task<> QtFileCommandHost::AskAboutDraft(QString name, QString details) {
    QPointer<RecoveryPromptView> view = new RecoveryPromptView(name, details);
    // Guards the members used after the wait; the view has its own pointer because either can go
    // without the other.
    const QPointer<QtFileCommandHost> self(this);
    co_await ShowEditorDialog(*dialogs_, view, Text("Ui.UnsavedWorkDetected"), 460, 230);
    // Closing the prompt any other way keeps the draft for the next start.
    const auto answer = Answered(view, &RecoveryPromptView::Result, RecoveryPromptView::Answer::Keep);
    if (!self) co_return;
    // Comes before the draft is acted on, so an import notice raised by the recovery itself is not
    // held. Keep needs no branch below: the draft is simply left alone.
    ReleaseHeldNotices();
    if (answer == RecoveryPromptView::Answer::Recover) {
        files_.Recovery().RecoverDraft();
    } else if (answer == RecoveryPromptView::Answer::Discard) {
        files_.Recovery().DiscardRecoveryDraft();
    }
}

}  // namespace zamo

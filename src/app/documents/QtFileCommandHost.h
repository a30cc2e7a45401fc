#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/documents/FileCommandHost.h"
#include "shell/mvvm/TaskSource.h"

namespace zamo {

class FilesViewModel;
class IBindingSource;
class IEditorDialogHost;

// The desktop's answers to the file commands: the file pickers are
// QFileDialogs, the prompts editor dialogs shown through the window's dialog
// host, all window-modal to the main window and never run in a nested event
// loop (each completes the task it handed out). Created with the main window as
// its parent; it installs itself as the file commands' host and as the
// prompt for a workspace preset's name, and, once the window is up, offers a
// recovery draft left by an earlier session.
class QtFileCommandHost final : public QObject, public IFileCommandHost {
    Q_OBJECT
public:
    // Asks for a workspace preset's name (suggested, taken names).
    using PresetNamePrompt = std::function<Task<std::optional<std::string>>(std::string, std::vector<std::string>)>;

    // `names` takes a failure of a call from the viewer; `presetNamePrompt`
    // is the slot the dock asks a preset's name through.
    QtFileCommandHost(FilesViewModel& files, IBindingSource& names, PresetNamePrompt& presetNamePrompt, QWidget* window,
                      IEditorDialogHost& dialogs);
    ~QtFileCommandHost() override;

    bool HasStorageProvider() const override { return window_ != nullptr; }
    bool HasDialogHost() const override { return window_ != nullptr; }
    Task<std::optional<std::string>> PickSaveFile(SavePickerRequest request) override;
    Task<std::vector<std::string>> PickOpenFiles(OpenPickerRequest request) override;
    Task<std::optional<std::string>> PickFolder(std::string title) override;
    Task<SaveChoice> ConfirmSave(std::string documentTitle) override;
    Task<FlatWarningAnswer> ShowFlatWarning(FlatWarningRequest request) override;
    Task<bool> ConfirmConversionLosses(std::string label, std::vector<std::string> losses) override;
    Task<std::optional<ImageSaveOptions>> AskFormatOptions(std::string extension, SaveSummaryContext summary) override;
    Task<bool> AskNewDocument(std::shared_ptr<NewDocumentDialogViewModel> model) override;
    Task<bool> AskSize(std::shared_ptr<SizeDialogModel> model) override;
    Task<bool> AskSaveBackupSettings(std::shared_ptr<SaveBackupSettingsDialogViewModel> model) override;
    Task<bool> ShowMessage(std::string title, std::string text) override;
    Task<std::optional<std::string>> AskPassword(PasswordDialogMode mode) override;
    Task<bool> ConfirmSvgLosses(std::vector<std::string> lines) override;
    Task<bool> ConfirmDiscardSvgEdit() override;
    Task<std::optional<SvgDocumentPropertiesApply>> AskSvgDocumentProperties(
        std::shared_ptr<SvgDocumentPropertiesDialogModel> model) override;
    Task<bool> ShowImportNotice(std::shared_ptr<ImportDegradationDialogViewModel> model) override;
    Task<bool> ConfirmRemove(std::string message) override;
    Task<bool> ConfirmReplaceFile(std::string fileName) override;
    Task<bool> ConfirmReadLinkedFiles(std::string documentName, std::vector<std::string> paths) override;
    Task<> ShowImageInformation(std::shared_ptr<ImageInformationFeed> feed) override;
    Task<> ShowBatchEncryption() override;
    Task<bool> ShowFade(std::shared_ptr<EngineService> engine) override;
    bool IsViewerOpen() const override;
    void ShowViewer(std::string initialPath) override;
    void CloseViewer() override;

    // Shows the auto-recovery prompt when a usable draft is stored; Recover
    // opens it as a new unsaved tab, Discard (or the close button) removes it.
    void OfferRecoveryDraft();

private:
    Task<std::optional<std::string>> AskWorkspacePresetName(std::string suggested, std::vector<std::string> taken);
    Task<> AskAboutDraft(QString name, QString details);
    // The import notices that came while the recovery question was still to
    // be asked or answered go on, in their order.
    void ReleaseHeldNotices();
    // The folder a picker opens in (FilesViewModel::PickerStartFolder), else
    // the user's pictures folder, else home.
    QString StartFolder(bool saving) const;

    FilesViewModel& files_;
    IBindingSource& names_;
    PresetNamePrompt& presetNamePrompt_;
    QPointer<QWidget> window_;
    QPointer<QWidget> viewer_;
    IEditorDialogHost* dialogs_;
    // Until the recovery question is settled, an import notice waits: the
    // question comes first and on top, not hidden under the notes.
    bool recoveryUnsettled_ = true;
    std::vector<TaskSource<bool>> heldNotices_;
};

}  // namespace zamo

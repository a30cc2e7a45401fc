#pragma once

// The document file commands: new, open, save, save as and save a copy,
// close, the canvas and image size dialogs, backups, autosave and the
// recovery drafts, the exports, encrypted images and the image information.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/inspection/ImageInspectionReport.h"
#include "io/svg/SvgExportProfile.h"
#include "shell/documents/AutoSaveTimer.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/settings/SaveSettingsData.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

class EncryptedImagesViewModel;
class ExportsViewModel;
class IDocumentFileOptions;
class RecoveryDrafts;
class SvgExportLossCheck;

// The document file commands (File menu, Image > Canvas Size and Image Size).
#define ZAMO_FILES_COMMANDS(C)                                                             \
    C(AsyncRelayCommand<>, NewDocumentCommand, NewDocumentAsync, nullptr)                  \
    C(RelayCommand<>, New720pCommand, New720p, nullptr)                                    \
    C(RelayCommand<>, New4kCommand, New4k, nullptr)                                        \
    C(AsyncRelayCommand<>, OpenFileCommand, OpenFile, nullptr)                             \
    C(AsyncRelayCommand<>, OpenCanvasSizeDialogCommand, OpenCanvasSizeDialog, nullptr)     \
    C(AsyncRelayCommand<>, OpenImageSizeDialogCommand, OpenImageSizeDialog, nullptr)       \
    C(AsyncRelayCommand<>, SaveDocumentCommand, SaveDocument, nullptr)                     \
    C(AsyncRelayCommand<>, SaveAsExecuteCommand, SaveAsExecuteAsync, nullptr)              \
    C(AsyncRelayCommand<>, SaveCopyExecuteCommand, SaveCopyExecuteAsync, nullptr)          \
    C(AsyncRelayCommand<>, CloseDocumentCommand, CloseDocumentAsync, nullptr)              \
    C(AsyncRelayCommand<>, OpenSaveBackupSettingsCommand, OpenSaveBackupSettings, nullptr) \
    C(RelayCommand<>, OpenViewerCommand, OpenViewer, nullptr)                              \
    C(AsyncRelayCommand<>, OpenImageInformationCommand, OpenImageInformation, nullptr)

// The document files: new, open, save, close, autosave and recovery drafts,
// exports, encrypted images and the image information. They ask the editor
// for its busy flag and the preferences that shape saving and exporting
// (IDocumentFileOptions), the SVG edit mode for what its session forbids and
// its end before a save (ISvgEditing), the text edit to be kept first
// (ITextEditing), and hand dropped brush sets to the brush library and the
// files just opened or saved to the recent files.
class FilesViewModel final : public FeatureViewModel {
public:
    explicit FilesViewModel(EditorContext& context);
    ~FilesViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_FILES_COMMANDS, FilesViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Stops the autosave timer and the recovery drafts.
    void Detach() override;

    // The pickers and prompts of this platform, which install themselves;
    // none leaves the commands without them (they report it and take the
    // safe answer).
    void SetFileCommandHost(IFileCommandHost* host);
    IFileCommandHost* FileCommandHost() const { return Host(); }

    // Loads the backup settings and starts the autosave timer and the
    // recovery drafts (with a user-interface queue only).
    void StartServices();
    // The interval in minutes; 0 turns autosave off.
    void ApplyAutoSaveMinutes(int32_t minutes);
    // Opens dropped files one after the other, each after the previous one.
    void QueueOpen(const std::string& path);

    // The backup settings every guarded write uses (save_settings.json,
    // read when the services start).
    SaveSettingsData SaveSettings;

    // File > Save & Backup Settings: reloads the record, shows it and writes
    // it back after OK.
    Task<> OpenSaveBackupSettings();

    static std::vector<FileTypeFilter> OpenFileTypes();
    // The save picker's types; the current extension's type first, the
    // native one only when includeNative.
    static std::vector<FileTypeFilter> SaveAsFileTypes(std::string_view currentExtension, bool includeNative);
    static SaveSummaryContext BuildSaveSummaryContext(EngineService& service);

    // New: the new document dialog, then a tab of the chosen size, name,
    // resolution and background; without a dialog host a transparent
    // 1920 x 1080 document at once.
    Task<> NewDocumentAsync();
    // A transparent 1280 x 720 or 3840 x 2160 document at once, without the dialog.
    void New720p() { CreateNewDocumentTab(1280, 720, true, false); }
    void New4k() { CreateNewDocumentTab(3840, 2160, true, false); }
    std::shared_ptr<DocumentViewModel> CreateNewDocumentTab(int32_t width, int32_t height, bool transparentBackground,
                                                            bool useArtboard, std::string name = {},
                                                            int32_t dpi = NewDocumentDialogViewModel::DefaultDpi);
    // Image > Canvas Size and Image Size: the dialog, then the change with
    // history on the document that was active when it opened.
    Task<> OpenCanvasSizeDialog();
    Task<> OpenImageSizeDialog();
    Task<> OpenFile();
    // How an open that fails is reported: in a prompt naming the file and
    // in the status line, or in the status line alone, with the file's path
    // (for the files named on the command line, which the start goes on past).
    enum class FailureReport { Prompt, StatusLine };
    // Decodes on a worker, then adds the tab; a file that cannot be opened
    // is reported and opens nothing.
    Task<bool> OpenDocumentAsync(std::string path, FailureReport report = FailureReport::Prompt);
    // What saving as SVG drops, and who agrees to it.
    SvgExportLossCheck& SvgExportLosses() const { return *svgLosses_; }

    // Whether an opening document may read the files it links to outside
    // its folder (real paths, deduplicated); No without a dialog host.
    Task<bool> ConfirmReadLinkedFilesAsync(std::string path, std::vector<std::filesystem::path> outside);

    // After an open whose importer left notes: the notice listing them,
    // unless the user chose not to see it again this session.
    Task<> ShowImportDegradationNoticeAsync(std::string path, std::shared_ptr<EngineService> service);

    Task<> SaveDocument();
    Task<> SaveAsExecuteAsync();
    Task<> SaveCopyExecuteAsync();
    Task<bool> SaveDocumentWithPickerAsync(std::shared_ptr<DocumentViewModel> tab);
    // Writes a tab with a layered file back to it without asking anything;
    // false for a tab without a path or a format that would lose content.
    Task<bool> AutoSaveDocumentAsync(std::shared_ptr<DocumentViewModel> tab);
    Task<SaveOutcome> SaveViaUnifiedFlowAsync(std::shared_ptr<EngineService> service, std::string path, bool adoptPath,
                                              bool asCopy);
    Task<SaveOutcome> InPlaceSaveWithGuardsAsync(std::shared_ptr<EngineService> service, std::string path);
    // Backs up an existing file, then writes through the engine (which
    // replaces the file atomically). rotateBackups false keeps the ring as
    // it is (autosave) and only takes the first original.
    SaveOutcome WriteWithGuards(EngineService& service, const std::string& path, const ImageSaveOptions* options,
                                bool rotateBackups = true);
    // The flat-save warning; nothing to ask when nothing is lost and no
    // file is replaced (or its question was turned off for the session).
    Task<WarningChoice> ShowFlatWarningAsync(std::string path, std::string label, std::vector<std::string> losses,
                                             bool isCopy);
    Task<SaveOutcome> RedirectToDurvAsync(std::shared_ptr<EngineService> service, std::string path);
    void FinishSaveBookkeeping(EngineService& service, const std::string& path, bool adoptPath,
                               const std::string& label, bool asCopy);

    // Whether closing the tab now would lose work.
    bool HasBlockingUnsavedWork(const DocumentViewModel* document) const;
    bool HasUnsavedWorkInAnyDocument() const;
    Task<bool> CloseSpecificDocumentAsync(std::shared_ptr<DocumentViewModel> tab);
    Task<> CloseDocumentAsync();
    Task<SaveChoice> ShowConfirmSaveDialogAsync(std::shared_ptr<DocumentViewModel> tab);
    // Asks about every tab with unsaved work in tab order; true when the
    // window may close (its closing guard then lets the close through).
    Task<bool> NotifyAndCloseAllAsync();

    AutoSaveTimer* AutoSave() const { return autoSave_.get(); }
    // The recovery draft of the unsaved work; decrypted images never go
    // into one.
    RecoveryDrafts& Recovery() const { return *recoveryDrafts_; }

    // ---- Selection export, quick export and the generated assets ----
    ExportsViewModel& Exports() const { return *exports_; }

    // ---- Encrypted images ----
    EncryptedImagesViewModel& EncryptedImages() const { return *encryptedImages_; }

    // ---- The image viewer ----
    // Opens the image viewer at the active document's file (when it is on
    // disk), or closes the viewer when it is open.
    void OpenViewer();
    // The viewer asks to edit the image it shows.
    void OpenViewerImageInEditor(const std::string& path);

    // ---- Image information (FilesViewModel.Information.cpp) ----
    // Shows the report of the active document, then hands the dialog the
    // composite's statistics and, for a document with a file, the file's
    // metadata, as long as it stays open.
    Task<> OpenImageInformation();
    ApplicationFacts CurrentApplicationFacts(const EngineService& service) const;

    // Where a file picker opens. A save picker opens in the active
    // document's folder, else in the one a picker chose last; an open picker
    // the other way round. Else in the newest recent file's folder. Only a
    // folder that is still there counts; empty when none does (the host then
    // opens its own default).
    std::string PickerStartFolder(bool saving) const;
    // The folder of a file or folder just chosen in a picker, where the
    // next picker opens.
    void RememberPickedPath(const std::string& path);

private:
    IFileCommandHost* Host() const { return Context().FileHost(); }
    bool HasDialogHost() const { return Host() && Host()->HasDialogHost(); }
    Task<> OpenSizeDialog(SizeDialogModel::Kind kind);
    Task<> SaveAsOrCopy(bool asCopy);
    // Dropped files open one after the other, each after the previous one.
    Task<> OpenQueuedFiles();
    // None to go on with a layered save; otherwise how it ends (the losses
    // were declined, cannot be asked about, or cannot be known).
    Task<std::optional<SaveOutcome>> ConfirmConversionLossesAsync(EngineService& service, std::string path,
                                                                  std::string label);

    IDocumentFileOptions& Options() const;
    // A file just opened or saved goes first in the recent files.
    void RememberRecentFile(const std::string& path);
    // Ends the tab's SVG edit (and the text being typed, one entry) before a
    // save; false (reported) when it cannot.
    bool CommitSvgSession(DocumentViewModel* tab);
    std::vector<std::string> queuedOpens_;
    bool drainingOpens_ = false;
    std::set<std::string> overwritePromptSuppressed_;  // lower-case paths
    std::unique_ptr<ExportsViewModel> exports_;
    std::unique_ptr<EncryptedImagesViewModel> encryptedImages_;
    std::unique_ptr<SvgExportLossCheck> svgLosses_;
    std::unique_ptr<AutoSaveTimer> autoSave_;
    std::unique_ptr<RecoveryDrafts> recoveryDrafts_;
    bool importDegradationNoticeSuppressed_ = false;
    std::string lastPickedFolder_;
};

}  // namespace zamo

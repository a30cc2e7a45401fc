#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/ImageSaveOptions.h"
#include "shell/documents/ImageInformationSheet.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/documents/NewDocumentDialogViewModel.h"
#include "shell/documents/SaveBackupSettingsDialogViewModel.h"
#include "shell/documents/SizeDialogModel.h"
#include "shell/mvvm/Task.h"
#include "shell/svg/SvgDocumentPropertiesDialogModel.h"

namespace zamo {

class EngineService;

// How a guarded write ended.
enum class SaveOutcome : int32_t { Saved = 0, Cancelled = 1, Failed = 2 };

// The answer of the flat-save warning.
enum class WarningChoice : int32_t { Cancel = 0, ProceedFlat = 1, SwitchToDurv = 2 };

// The answer of the unsaved-changes prompt.
enum class SaveChoice : int32_t { Cancel = 0, Save = 1, Discard = 2 };

// What the password prompt asks for: a new password twice, or one to try.
enum class PasswordDialogMode : int32_t { Encrypt = 0, Decrypt = 1 };

// One entry of a file picker's type list.
struct FileTypeFilter {
    std::string Name;
    std::vector<std::string> Patterns;
    friend bool operator==(const FileTypeFilter&, const FileTypeFilter&) = default;
};

struct SavePickerRequest {
    std::string Title;
    std::string SuggestedFileName;
    std::string DefaultExtension;
    std::vector<FileTypeFilter> FileTypes;
};

struct OpenPickerRequest {
    std::string Title;
    std::vector<FileTypeFilter> FileTypes;
    bool AllowMultiple = true;
};

// What the flat-save warning is told.
struct FlatWarningRequest {
    std::string Path;
    std::string Label;  // "PNG"
    std::vector<std::string> Losses;
    bool IsCopy = false;
    bool TargetExists = false;  // the overwrite wording only for a file that is there
};

struct FlatWarningAnswer {
    WarningChoice Choice = WarningChoice::Cancel;
    // "Do not ask again for this file" (only offered when nothing is lost).
    bool SuppressForFile = false;
};

// A few numbers the format-options dialog shows beside its choices.
struct SaveSummaryContext {
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool HasAlpha = true;
    std::string ColorModeLabel;  // "RGB/8"

    bool HasSize() const { return Width != 0 && Height != 0; }
    friend bool operator==(const SaveSummaryContext&, const SaveSummaryContext&) = default;
};

// The pickers and prompts the file commands need from the platform: the
// desktop answers them with its dialogs, tests with scripted answers, and an
// embedding host may have none of them (the commands then say so in the
// status line and take their safe default).
class IFileCommandHost {
public:
    virtual ~IFileCommandHost() = default;
    // Whether file pickers / editor dialogs can be shown here.
    virtual bool HasStorageProvider() const = 0;
    virtual bool HasDialogHost() const = 0;

    // The chosen local path; none when the picker was cancelled.
    virtual Task<std::optional<std::string>> PickSaveFile(SavePickerRequest request) = 0;
    virtual Task<std::vector<std::string>> PickOpenFiles(OpenPickerRequest request) = 0;
    // One folder; none when the picker was cancelled.
    virtual Task<std::optional<std::string>> PickFolder(std::string title) = 0;

    // The unsaved-changes prompt for the tab titled `documentTitle`.
    virtual Task<SaveChoice> ConfirmSave(std::string documentTitle) = 0;
    virtual Task<FlatWarningAnswer> ShowFlatWarning(FlatWarningRequest request) = 0;
    // The conversion losses of a layered target; false cancels the save.
    virtual Task<bool> ConfirmConversionLosses(std::string label, std::vector<std::string> losses) = 0;
    // The encoder settings for `extension`; none when the dialog was not
    // confirmed.
    virtual Task<std::optional<ImageSaveOptions>> AskFormatOptions(std::string extension,
                                                                   SaveSummaryContext summary) = 0;
    // The new document dialog over `model`; true when the user chose Create.
    virtual Task<bool> AskNewDocument(std::shared_ptr<NewDocumentDialogViewModel> model) = 0;
    // The Canvas Size or Image Size dialog over `model`; true after OK.
    virtual Task<bool> AskSize(std::shared_ptr<SizeDialogModel> model) = 0;
    // The "Save & Backup Settings" dialog over `model`; true after OK.
    virtual Task<bool> AskSaveBackupSettings(std::shared_ptr<SaveBackupSettingsDialogViewModel> model) = 0;
    // A message the user acknowledges (a file that cannot be opened).
    virtual Task<bool> ShowMessage(std::string title, std::string text) = 0;
    // The image password; none when the prompt was cancelled. The caller
    // hands it to the encryption only and wipes it afterwards.
    virtual Task<std::optional<std::string>> AskPassword(PasswordDialogMode mode) = 0;
    // "Save SVG anyway?" over the loss lines; true to save.
    virtual Task<bool> ConfirmSvgLosses(std::vector<std::string> lines) = 0;
    // Whether the unsaved edits of the open SVG edit may be discarded.
    virtual Task<bool> ConfirmDiscardSvgEdit() = 0;
    // The SVG document properties dialog; true when applied (the model then
    // holds the record).
    virtual Task<std::optional<SvgDocumentPropertiesApply>> AskSvgDocumentProperties(
        std::shared_ptr<SvgDocumentPropertiesDialogModel> model) = 0;
    // The import-degradation notice over `model`; ends when it has closed,
    // with the model's SuppressForFile as the user left it.
    virtual Task<bool> ShowImportNotice(std::shared_ptr<ImportDegradationDialogViewModel> model) = 0;
    // A Yes/No question before an entry is dropped; true for Yes.
    virtual Task<bool> ConfirmRemove(std::string message) = 0;
    // Whether a save may replace the file `fileName` that is already there;
    // true for Yes, and No on any other close.
    virtual Task<bool> ConfirmReplaceFile(std::string fileName) = 0;
    // Whether the document may read the files it links to outside its own
    // folder (their real paths); true for Yes. The file names them, so the
    // safe answer, taken on any other close, is No.
    virtual Task<bool> ConfirmReadLinkedFiles(std::string documentName, std::vector<std::string> paths) = 0;
    // The image information dialog over `feed`; ends when it has closed,
    // after closing the feed.
    virtual Task<> ShowImageInformation(std::shared_ptr<ImageInformationFeed> feed) = 0;
    // The batch encryption dialog; ends when it has closed. Its passwords
    // stay inside the dialog and are wiped when a run ends and when it closes.
    virtual Task<> ShowBatchEncryption() = 0;
    // The Fade dialog over the document's last fadeable edit; true when OK
    // committed the fade. Any other way out puts the edit's full result back.
    virtual Task<bool> ShowFade(std::shared_ptr<EngineService> engine) = 0;
    // The image viewer, a window of its own beside the editor: shown at a
    // file or folder (none for an empty viewer) without waiting for it;
    // asking it to open its image in the editor calls
    // FilesViewModel::OpenViewerImageInEditor.
    virtual bool IsViewerOpen() const = 0;
    virtual void ShowViewer(std::string initialPath) = 0;
    virtual void CloseViewer() = 0;
};

}  // namespace zamo

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/Event.h"
#include "io/ViewerBatchOps.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/Task.h"

namespace zamo {

// What the edit tab's controls hold. A number box the user cleared is none.
struct BatchEditInputs {
    bool EnableResize = false;
    std::optional<double> ResizeWidth = 1920;
    std::optional<double> ResizeHeight = 1080;
    bool KeepAspect = true;
    int32_t ResizeMode = 0;
    bool PreventUpscale = true;
    int32_t RotateFlip = 0;
    int32_t CropMode = 0;
    bool AutoContrast = false;
    bool AutoTone = false;
    bool AutoColor = false;
    bool Grayscale = false;
    bool Sepia = false;
    bool Denoise = false;
    bool Sharpen = false;
    std::optional<double> Brightness = 0;
    std::optional<double> Contrast = 0;
    std::optional<double> Saturation = 0;
    std::optional<double> Gamma = 1.0;
    std::optional<double> Temperature = 0;
    int32_t OutputFormat = 0;
    std::optional<double> JpegQuality = 92;
    std::string EncryptionPassword;
    bool BackupOriginals = true;
    bool OverwriteExisting = false;
};

// What the rename tab's controls hold.
struct RenameInputs {
    std::string Prefix;
    std::string Suffix;
    std::string Find;
    std::string Replace;
    bool Numbering = true;
    bool DateStamp = false;
    int32_t CaseMode = 0;
    std::optional<double> NumberingStart = 1;
    std::optional<double> NumberingDigits = 3;
};

struct RenamePreviewItem {
    std::string OldName;
    std::string NewName;
    bool operator==(const RenamePreviewItem&) const = default;
};

#define ZAMO_BATCH_DIALOG_PROPERTIES(P)                    \
    P(bool, IsBusy, false, NoHook, NoAction)               \
    P(bool, IsCancelling, false, NoHook, NoAction)         \
    P(double, EditProgress, 0.0, NoHook, NoAction)         \
    P(std::string, EditStatusText, "", NoHook, NoAction)   \
    P(double, RenameProgress, 0.0, NoHook, NoAction)       \
    P(std::string, RenameStatusText, "", NoHook, NoAction) \
    P(std::string, OutputDirectory, "", NoHook, NoAction)

// The batch dialog without its window: one list of files, edited and
// converted into an output folder or renamed in place by the io jobs, on a
// worker, with progress, a result notice and a stop between two files. The
// file list is fixed at construction. Held by shared_ptr: a running job
// keeps it alive after its window is gone.
class BatchDialogViewModel : public ObservableObject, public std::enable_shared_from_this<BatchDialogViewModel> {
public:
    using ShowNotice = std::function<Task<>(std::string title, std::string message)>;

    BatchDialogViewModel(IUiDispatcher& ui, std::vector<std::string> files, std::string workingDirectory,
                         ShowNotice notice);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_BATCH_DIALOG_PROPERTIES)

public:
    static ViewerBatchOps::BatchTransformConfig ToConfig(const BatchEditInputs& inputs);
    static ViewerBatchOps::RenamePattern ToPattern(const RenameInputs& inputs);

    const std::vector<std::string>& Files() const { return files_; }
    // "N files selected for batch processing."
    std::string FilesCountText() const;
    // The first 15 file names, then "... and N more" in the current language.
    std::string FileListText() const;
    std::vector<RenamePreviewItem> Preview(const RenameInputs& inputs) const;

    Task<> ShowFileListAsync();
    Task<> StartBatchEditAsync(BatchEditInputs inputs);
    Task<> StartBatchRenameAsync(RenameInputs inputs, bool backup);
    // Ends the running job after the file it is working on.
    void Cancel();

    // After a run whose files changed (its result notice closed).
    Event<> BatchCompleted;
    // After a rename that fully succeeded.
    Event<> RequestClose;

private:
    BatchProgress PostedProgress(void (BatchDialogViewModel::*report)(int32_t, int32_t, const std::string&));
    void ReportEdit(int32_t done, int32_t total, const std::string& name);
    void ReportRename(int32_t done, int32_t total, const std::string& name);
    Task<> Notice(std::string title, std::string message);

    IUiDispatcher& ui_;
    std::vector<std::string> files_;
    // The viewer's folder: a relative output folder lies inside it.
    std::string workingDirectory_;
    ShowNotice notice_;
    std::stop_source stop_;
};

}  // namespace zamo

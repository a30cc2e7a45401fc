/*
 * Runs batch edits and batch renames over one fixed list of image files and turns their progress
 * and results into texts for a dialog. Each run checks its inputs, copies the dialog's values into
 * a config or pattern, and hands the work to a background task through pointers into its own
 * coroutine frame. Progress comes back as posts to the UI dispatcher, and the outcome is shown
 * through the notice callback before BatchCompleted is emitted. Both kinds of run share one busy
 * flag and one stop source, so only one can be under way and Cancel reaches whichever it is.
 */
#include "shell/viewer/BatchDialogViewModel.h"

#include <algorithm>
#include <filesystem>

#include "core/Numerics.h"
#include "shell/documents/BatchFailureLine.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

double Or(const std::optional<double>& box, double fallback) { return box.value_or(fallback); }
// The fallback stands in for an empty box only; a box holding 0 does not take it. The value goes
// through SaturateToInt32 because a plain cast of a double outside the int32_t range is undefined.
int32_t Whole(const std::optional<double>& box, int32_t fallback) { return box ? SaturateToInt32(*box) : fallback; }

std::string Trim(const std::string& text) {
    // Text of nothing but blanks comes back empty, which lets the caller treat it like an unfilled
    // box. For "  a b " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters
    // remain, the inner blank included.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string FirstFailures(const ViewerBatchOps::BatchOperationResult& result) {
    std::string lines;
    // At most five failures are listed, to keep the notice short; the caller's text gives the full
    // number beside them.
    const size_t count = std::min<size_t>(result.Failures.size(), 5);
    for (size_t i = 0; i < count; ++i) lines += (i ? "\n" : "") + LocalizedBatchFailureLine(result.Failures[i]);
    return lines;
}

// A stopped run says how far it came, and how many of those files failed.
std::string CancelledText(const ViewerBatchOps::BatchOperationResult& result) {
    const int32_t done = result.Succeeded + result.Failed;
    if (result.Failed == 0) return I18n::English("Viewer.CancelledAfter", done, result.Total);
    return I18n::English("Viewer.CancelledAfterWithFailures", done, result.Total, result.Failed);
}

}  // namespace

BatchDialogViewModel::BatchDialogViewModel(IUiDispatcher& ui, std::vector<std::string> files,
                                           std::string workingDirectory, ShowNotice notice)
    : ui_(ui), files_(std::move(files)), notice_(std::move(notice)) {
    // Without a given folder the first file's parent serves: for /pics/a.png that is /pics. With
    // no files either, it stays empty, and StartBatchEditAsync then leaves a relative output
    // folder as typed.
    if (workingDirectory.empty() && !files_.empty()) workingDirectory = fs::path(files_[0]).parent_path().string();
    workingDirectory_ = workingDirectory;
    SetOutputDirectory(workingDirectory);
}

ViewerBatchOps::BatchTransformConfig BatchDialogViewModel::ToConfig(const BatchEditInputs& in) {
    ViewerBatchOps::BatchTransformConfig c;
    c.EnableResize = in.EnableResize;
    c.ResizeWidth = in.ResizeWidth ? SaturateToUInt32(*in.ResizeWidth) : 1920;
    c.ResizeHeight = in.ResizeHeight ? SaturateToUInt32(*in.ResizeHeight) : 1080;
    c.KeepAspect = in.KeepAspect;
    c.ResizeMode = in.ResizeMode;
    c.PreventUpscale = in.PreventUpscale;
    c.RotateFlip = in.RotateFlip;
    c.CropMode = in.CropMode;
    c.AutoContrast = in.AutoContrast;
    c.AutoTone = in.AutoTone;
    c.AutoColor = in.AutoColor;
    c.Grayscale = in.Grayscale;
    c.Sepia = in.Sepia;
    c.Brightness = Whole(in.Brightness, 0);
    c.Contrast = Whole(in.Contrast, 0);
    c.Saturation = Whole(in.Saturation, 0);
    c.Gamma = Or(in.Gamma, 1.0);
    c.Temperature = Whole(in.Temperature, 0);
    c.Denoise = in.Denoise;
    c.Sharpen = in.Sharpen;
    c.OutputFormat = in.OutputFormat;
    c.JpegQuality = Whole(in.JpegQuality, 92);
    c.EncryptionPassword = in.EncryptionPassword;
    c.BackupOriginals = in.BackupOriginals;
    c.OverwriteExisting = in.OverwriteExisting;
    return c;
}

// Preview and StartBatchRenameAsync both build their pattern here, so an empty number box means
// the same in the preview as in the run.
ViewerBatchOps::RenamePattern BatchDialogViewModel::ToPattern(const RenameInputs& in) {
    ViewerBatchOps::RenamePattern p;
    p.Prefix = in.Prefix;
    p.Suffix = in.Suffix;
    p.Find = in.Find;
    p.Replace = in.Replace;
    p.Numbering = in.Numbering;
    p.DateStamp = in.DateStamp;
    p.CaseMode = in.CaseMode;
    p.NumberingStart = Whole(in.NumberingStart, 1);
    p.NumberingDigits = Whole(in.NumberingDigits, 3);
    return p;
}

std::string BatchDialogViewModel::FilesCountText() const {
    return I18n::English("Viewer.FilesSelectedForBatch", files_.size());
}

std::string BatchDialogViewModel::FileListText() const {
    std::string text;
    // Up to 15 names are shown, one per line. With 18 files, a sixteenth line gives the remaining
    // 3.
    const size_t shown = std::min<size_t>(files_.size(), 15);
    for (size_t i = 0; i < shown; ++i) text += (i ? "\n" : "") + fs::path(files_[i]).filename().string();
    // In the current language here: the notice shows the list as it is.
    if (files_.size() > 15) text += "\n" + I18n::T("Viewer.AndMore", files_.size() - 15);
    return text;
}

std::vector<RenamePreviewItem> BatchDialogViewModel::Preview(const RenameInputs& inputs) const {
    const ViewerBatchOps::RenamePattern pattern = ToPattern(inputs);
    std::vector<RenamePreviewItem> rows;
    rows.reserve(files_.size());
    // The zero-based position in the list goes along with each file, so the order of files_
    // matters to the generated names and the rows keep that order.
    for (size_t i = 0; i < files_.size(); ++i)
        rows.push_back({fs::path(files_[i]).filename().string(),
                        ViewerBatchOps::GenerateNewName(files_[i], pattern, static_cast<int32_t>(i))});
    return rows;
}

Task<> BatchDialogViewModel::Notice(std::string title, std::string message) {
    // Without a callback this completes at once, and the runs carry on as if the notice had been
    // closed.
    if (notice_) co_await notice_(std::move(title), std::move(message));
}

Task<> BatchDialogViewModel::ShowFileListAsync() {
    // The coroutine frame holds this reference, so the object outlives the wait even if the dialog
    // lets go of it. It requires the object to be owned by a shared_ptr; otherwise
    // shared_from_this throws.
    auto self = shared_from_this();
    std::string title = I18n::English("Viewer.SelectedFiles"), list = FileListText();
    co_await Notice(std::move(title), std::move(list));
}

BatchProgress BatchDialogViewModel::PostedProgress(void (BatchDialogViewModel::*report)(int32_t, int32_t,
                                                                                        const std::string&)) {
    // The callback reaches ui_ through a plain this, which holds because the run that awaits the
    // job keeps the object alive. The posted closure may run later than that, so it carries a weak
    // pointer and its own copy of the name, and does nothing once the object is gone.
    return [this, weak = weak_from_this(), report](int32_t done, int32_t total, const std::string& name) {
        ui_.Post([weak, report, done, total, name] {
            if (auto self = weak.lock()) ((*self).*report)(done, total, name);
        });
    };
}

void BatchDialogViewModel::ReportEdit(int32_t done, int32_t total, const std::string& name) {
    // The casts avoid integer division: 3 of 8 gives 37.5, not 0. The total must not be 0, and
    // both runs return early on an empty list.
    SetEditProgress(double(done) / double(total) * 100.0);
    SetEditStatusText(I18n::English("Viewer.Processing", done, total, name));
}

void BatchDialogViewModel::ReportRename(int32_t done, int32_t total, const std::string& name) {
    SetRenameProgress(double(done) / double(total) * 100.0);
    SetRenameStatusText(I18n::English("Viewer.Renaming", done, total, name));
}

void BatchDialogViewModel::Cancel() {
    if (!IsBusy()) return;
    // This only asks the job to stop. The busy and cancelling flags stay set until the run has
    // come back and reported its result.
    stop_.request_stop();
    SetIsCancelling(true);
}

Task<> BatchDialogViewModel::StartBatchEditAsync(BatchEditInputs inputs) {
    auto self = shared_from_this();
    // No await lies between this test and SetIsBusy(true) on the path that goes on to run, so a
    // second start on the same thread cannot slip in between.
    if (IsBusy()) co_return;
    // Texts are named before an await: GCC 12 destroys temporaries of an
    // awaited call twice.
    std::string title = I18n::English("Viewer.Notice"), message;
    if (files_.empty()) message = I18n::English("Viewer.NoFilesToProcess");
    std::string output = Trim(OutputDirectory());
    if (message.empty() && output.empty()) message = I18n::English("Viewer.SelectOutputDirectory");
    if (!message.empty()) {
        co_await Notice(std::move(title), std::move(message));
        co_return;
    }
    // A folder typed by name goes beside the images, not wherever the
    // program was started from; the box shows where the files go.
    if (fs::path(output).is_relative() && !workingDirectory_.empty()) {
        // With /pics as the working folder, "out" becomes /pics/out and "../out" becomes /out. The
        // normalizing works on the text alone and does not look at the disk.
        output = (fs::path(workingDirectory_) / output).lexically_normal().string();
        SetOutputDirectory(output);
    }
    // From here on an empty title means there is no notice to show, as after a cancelled run
    // without failures.
    title.clear();
    ViewerBatchOps::BatchTransformConfig config = ToConfig(inputs);
    // The password lives in the config only, for the job.
    std::fill(inputs.EncryptionPassword.begin(), inputs.EncryptionPassword.end(), '\0');
    SetIsBusy(true);
    SetEditProgress(0.0);
    // A stop source stays stopped once asked, so each run needs a new one; otherwise a run after a
    // cancelled one would begin already stopped. The token is taken after this for the same
    // reason.
    stop_ = std::stop_source();
    // The job reads these through pointers: GCC 12 destroys non-trivial
    // captures of a lambda built inside a co_await twice.
    const std::vector<fs::path> paths(files_.begin(), files_.end());
    const BatchProgress progress = PostedProgress(&BatchDialogViewModel::ReportEdit);
    const std::stop_token stop = stop_.get_token();
    const auto* job = &paths;
    const auto* settings = &config;
    const auto* folder = &output;
    const auto* report = &progress;
    const auto* token = &stop;
    std::string failure;
    try {
        auto running = RunInBackground(ui_, [job, settings, folder, report, token] {
            return ViewerBatchOps::BatchTransform(*job, *settings, *folder, *report, *token);
        });
        const ViewerBatchOps::BatchOperationResult result = co_await running;
        co_await Yielded(ui_);  // the last progress report lands first
        const int32_t done = result.Succeeded + result.Failed;
        // A stop that arrives after the last file changes nothing: with 10 of 10 done the run is
        // reported as finished. With 4 succeeded and 1 failed of 10, done is 5 and the run counts
        // as cancelled.
        if (stop.stop_requested() && done < result.Total) {
            SetEditStatusText(CancelledText(result));
            // Files that failed before the stop are as unwritten as those after it.
            if (result.Failed > 0) {
                title = I18n::English("Viewer.BatchStoppedWithErrors");
                message =
                    I18n::English("Viewer.SucceededFailedList", result.Succeeded, result.Failed, FirstFailures(result));
            }
        } else if (result.Failed == 0) {
            SetEditStatusText(I18n::English("Viewer.SuccessAllProcessed", result.Succeeded));
            title = I18n::English("Viewer.BatchComplete");
            message = I18n::English("Viewer.SuccessfullyProcessed", result.Succeeded);
        } else {
            SetEditStatusText(I18n::English("Viewer.FinishedWithErrors", result.Failed));
            title = I18n::English("Viewer.BatchFinishedWithErrors");
            message =
                I18n::English("Viewer.SucceededFailedList", result.Succeeded, result.Failed, FirstFailures(result));
        }
        if (!title.empty()) co_await Notice(std::move(title), std::move(message));
        // Also emitted after a cancelled run or one with failures, since some files may have been
        // written; an exception skips it.
        BatchCompleted.Emit();
    } catch (const std::exception& e) {
        // The text is kept for later because a catch handler may not contain co_await.
        failure = e.what();
    }
    if (!failure.empty()) {
        SetEditStatusText(I18n::English("Viewer.FailedBecause", failure));
        // An exception from the notice is swallowed here so that the flags below are still reset.
        // If IsBusy stayed true, every later start would return at once.
        try {
            std::string error = I18n::English("Viewer.Error");
            co_await Notice(std::move(error), std::move(failure));
        } catch (const std::exception&) {}
    }
    SetIsCancelling(false);
    SetIsBusy(false);
}

Task<> BatchDialogViewModel::StartBatchRenameAsync(RenameInputs inputs, bool backup) {
    auto self = shared_from_this();
    if (IsBusy()) co_return;
    if (files_.empty()) {
        std::string title = I18n::English("Viewer.Notice"), message = I18n::English("Viewer.NoFilesToRename");
        co_await Notice(std::move(title), std::move(message));
        co_return;
    }
    const ViewerBatchOps::RenamePattern pattern = ToPattern(inputs);
    SetIsBusy(true);
    SetRenameProgress(0.0);
    stop_ = std::stop_source();
    const std::vector<fs::path> paths(files_.begin(), files_.end());
    const BatchProgress progress = PostedProgress(&BatchDialogViewModel::ReportRename);
    const std::stop_token stop = stop_.get_token();
    const auto* job = &paths;
    const auto* rule = &pattern;
    const auto* report = &progress;
    const auto* token = &stop;
    std::string title, message, failure;
    // Set only when the run finished without a failure, so the dialog stays open after errors or a
    // cancel.
    bool close = false;
    try {
        auto running = RunInBackground(ui_, [job, rule, backup, report, token] {
            return ViewerBatchOps::BatchRename(*job, *rule, backup, *report, *token);
        });
        const ViewerBatchOps::BatchOperationResult result = co_await running;
        // Lets progress reports already posted run first; a late one would otherwise overwrite the
        // final status text.
        co_await Yielded(ui_);
        const int32_t done = result.Succeeded + result.Failed;
        if (stop.stop_requested() && done < result.Total) {
            SetRenameStatusText(CancelledText(result));
            if (result.Failed > 0) {
                title = I18n::English("Viewer.BatchStoppedWithErrors");
                message =
                    I18n::English("Viewer.RenamedFailedList", result.Succeeded, result.Failed, FirstFailures(result));
            }
        } else if (result.Failed == 0) {
            message = I18n::English("Viewer.SuccessfullyRenamed", result.Succeeded);
            // The status takes the text before the notice below moves it away.
            SetRenameStatusText(message);
            title = I18n::English("Viewer.RenameComplete");
            close = true;
        } else {
            SetRenameStatusText(I18n::English("Viewer.RenamedSomeFailed", result.Succeeded, result.Failed));
            title = I18n::English("Viewer.RenameErrors");
            message = I18n::English("Viewer.RenamedFailedList", result.Succeeded, result.Failed, FirstFailures(result));
        }
        if (!title.empty()) co_await Notice(std::move(title), std::move(message));
        BatchCompleted.Emit();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        SetRenameStatusText(I18n::English("Viewer.FailedBecause", failure));
        try {
            std::string error = I18n::English("Viewer.Error");
            co_await Notice(std::move(error), std::move(failure));
        } catch (const std::exception&) {}
    }
    SetIsCancelling(false);
    SetIsBusy(false);
    // Comes after the flags are reset, so a handler finds the view model idle. The local self
    // keeps the object alive if closing drops the last other owner.
    if (close) RequestClose.Emit();
}

}  // namespace zamo

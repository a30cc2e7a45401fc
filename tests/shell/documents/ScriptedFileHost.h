#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/documents/FileCommandHost.h"
#include "shell/mvvm/TaskSource.h"

namespace zamo::test {

// Answers the file commands' pickers and prompts from queues the test fills
// and records what was asked. An empty queue answers like a dismissed
// dialog (cancel, nothing picked).
class ScriptedFileHost final : public IFileCommandHost {
public:
    bool StorageProvider = true;
    bool DialogHost = true;

    std::deque<std::optional<std::string>> SavePaths;
    std::deque<std::vector<std::string>> OpenPaths;
    std::deque<SaveChoice> SaveChoices;
    std::deque<FlatWarningAnswer> FlatAnswers;
    std::deque<bool> ConversionAnswers;
    std::deque<std::optional<ImageSaveOptions>> FormatOptions;

    std::vector<SavePickerRequest> SaveRequests;
    std::vector<std::string> ConfirmedTitles;
    std::vector<FlatWarningRequest> FlatRequests;
    std::vector<std::vector<std::string>> ConversionLosses;
    std::vector<std::string> OptionExtensions;
    std::vector<std::string> Messages;

    bool HasStorageProvider() const override { return StorageProvider; }
    bool HasDialogHost() const override { return DialogHost; }

    Task<std::optional<std::string>> PickSaveFile(SavePickerRequest request) override {
        SaveRequests.push_back(std::move(request));
        return Answer(SavePaths, std::optional<std::string>());
    }
    std::vector<OpenPickerRequest> OpenRequests;
    // When set, the open picker answers only when the test completes it.
    TaskSource<std::vector<std::string>>* PendingOpenPaths = nullptr;
    Task<std::vector<std::string>> PickOpenFiles(OpenPickerRequest request) override {
        OpenRequests.push_back(std::move(request));
        if (PendingOpenPaths) return PendingOpenPaths->GetTask();
        return Answer(OpenPaths, std::vector<std::string>());
    }
    std::deque<std::optional<std::string>> Folders;
    std::vector<std::string> FolderTitles;
    Task<std::optional<std::string>> PickFolder(std::string title) override {
        FolderTitles.push_back(std::move(title));
        return Answer(Folders, std::optional<std::string>());
    }
    Task<SaveChoice> ConfirmSave(std::string documentTitle) override {
        ConfirmedTitles.push_back(std::move(documentTitle));
        return Answer(SaveChoices, SaveChoice::Cancel);
    }
    // When set, the flat warning answers only when the test completes it.
    TaskSource<FlatWarningAnswer>* PendingFlatAnswer = nullptr;
    Task<FlatWarningAnswer> ShowFlatWarning(FlatWarningRequest request) override {
        FlatRequests.push_back(std::move(request));
        if (PendingFlatAnswer) return PendingFlatAnswer->GetTask();
        return Answer(FlatAnswers, FlatWarningAnswer{});
    }
    Task<bool> ConfirmConversionLosses(std::string, std::vector<std::string> losses) override {
        ConversionLosses.push_back(std::move(losses));
        return Answer(ConversionAnswers, false);
    }
    Task<std::optional<ImageSaveOptions>> AskFormatOptions(std::string extension, SaveSummaryContext) override {
        OptionExtensions.push_back(std::move(extension));
        return Answer(FormatOptions, std::optional<ImageSaveOptions>());
    }
    // Edits the dialog's model, then answers Create (true) or Cancel.
    std::deque<std::function<bool(NewDocumentDialogViewModel&)>> NewDocumentAnswers;
    Task<bool> AskNewDocument(std::shared_ptr<NewDocumentDialogViewModel> model) override {
        return Fill(NewDocumentAnswers, *model);
    }
    // Fills the size dialog, then answers OK (true) or Cancel.
    std::deque<std::function<bool(SizeDialogModel&)>> SizeAnswers;
    Task<bool> AskSize(std::shared_ptr<SizeDialogModel> model) override { return Fill(SizeAnswers, *model); }
    std::deque<std::function<bool(SaveBackupSettingsDialogViewModel&)>> BackupSettingsAnswers;
    Task<bool> AskSaveBackupSettings(std::shared_ptr<SaveBackupSettingsDialogViewModel> model) override {
        return Fill(BackupSettingsAnswers, *model);
    }
    Task<bool> ShowMessage(std::string title, std::string text) override {
        Messages.push_back(title + ": " + text);
        return TaskSource<bool>::FromResult(true);
    }

    // Each answer is a password, or none for Cancel; an empty queue cancels.
    std::deque<std::optional<std::string>> Passwords;
    std::vector<PasswordDialogMode> PasswordModes;
    Task<std::optional<std::string>> AskPassword(PasswordDialogMode mode) override {
        PasswordModes.push_back(mode);
        return Answer(Passwords, std::optional<std::string>());
    }
    std::deque<bool> SvgAnswers;
    std::vector<std::vector<std::string>> SvgLossLines;
    Task<bool> ConfirmSvgLosses(std::vector<std::string> lines) override {
        SvgLossLines.push_back(std::move(lines));
        return Answer(SvgAnswers, false);
    }
    // Each discard question is answered from the front (no when empty).
    std::deque<bool> DiscardAnswers;
    int32_t DiscardQuestions = 0;
    Task<bool> ConfirmDiscardSvgEdit() override {
        ++DiscardQuestions;
        return Answer(DiscardAnswers, false);
    }
    // The properties dialog shown; the test edits the model here and Apply
    // runs unless PropertiesCancelled.
    std::shared_ptr<SvgDocumentPropertiesDialogModel> PropertiesModel;
    std::function<void(SvgDocumentPropertiesDialogModel&)> EditProperties;
    bool PropertiesCancelled = false;
    Task<std::optional<SvgDocumentPropertiesApply>> AskSvgDocumentProperties(
        std::shared_ptr<SvgDocumentPropertiesDialogModel> model) override {
        PropertiesModel = model;
        if (EditProperties) EditProperties(*model);
        co_return PropertiesCancelled ? std::nullopt : model->Apply();
    }
    // The notices shown; each is answered with SuppressNotices.
    std::vector<std::shared_ptr<ImportDegradationDialogViewModel>> ImportNotices;
    bool SuppressNotices = false;
    Task<bool> ShowImportNotice(std::shared_ptr<ImportDegradationDialogViewModel> model) override {
        model->SuppressForFile = SuppressNotices;
        ImportNotices.push_back(std::move(model));
        return TaskSource<bool>::FromResult(true);
    }
    std::deque<bool> LinkedFileAnswers;
    std::vector<std::pair<std::string, std::vector<std::string>>> LinkedFileQuestions;
    Task<bool> ConfirmReadLinkedFiles(std::string documentName, std::vector<std::string> paths) override {
        LinkedFileQuestions.emplace_back(std::move(documentName), std::move(paths));
        return Answer(LinkedFileAnswers, false);
    }
    // Each replace question is answered from the front (no when empty).
    std::deque<bool> ReplaceAnswers;
    std::vector<std::string> ReplaceQuestions;
    Task<bool> ConfirmReplaceFile(std::string fileName) override {
        ReplaceQuestions.push_back(std::move(fileName));
        return Answer(ReplaceAnswers, false);
    }
    std::deque<bool> RemoveAnswers;
    std::vector<std::string> RemoveQuestions;
    Task<bool> ConfirmRemove(std::string message) override {
        RemoveQuestions.push_back(std::move(message));
        return Answer(RemoveAnswers, false);
    }
    // The information dialog stays open until the test closes it.
    std::shared_ptr<ImageInformationFeed> InformationFeed;
    TaskSource<bool> InformationClosed;
    Task<> ShowImageInformation(std::shared_ptr<ImageInformationFeed> feed) override {
        InformationFeed = std::move(feed);
        co_await InformationClosed.GetTask();
        InformationFeed->Close();
    }
    void CloseInformation() { InformationClosed.SetResult(true); }
    std::optional<std::string> ViewerPath;  // the path of the open viewer
    bool IsViewerOpen() const override { return ViewerPath.has_value(); }
    void ShowViewer(std::string initialPath) override { ViewerPath = std::move(initialPath); }
    void CloseViewer() override { ViewerPath.reset(); }
    int BatchDialogs = 0;
    Task<> ShowBatchEncryption() override {
        ++BatchDialogs;
        co_return;
    }
    int FadeDialogs = 0;
    Task<bool> ShowFade(std::shared_ptr<EngineService>) override {
        ++FadeDialogs;
        co_return false;
    }

private:
    // Runs the next scripted edit of a dialog's model; none left is Cancel.
    template <typename Model>
    static Task<bool> Fill(std::deque<std::function<bool(Model&)>>& queue, Model& model) {
        if (queue.empty()) return TaskSource<bool>::FromResult(false);
        auto answer = std::move(queue.front());
        queue.pop_front();
        return TaskSource<bool>::FromResult(answer(model));
    }
    template <typename T>
    static Task<T> Answer(std::deque<T>& queue, T dismissed) {
        if (queue.empty()) return TaskSource<T>::FromResult(std::move(dismissed));
        T value = std::move(queue.front());
        queue.pop_front();
        return TaskSource<T>::FromResult(std::move(value));
    }
};

}  // namespace zamo::test

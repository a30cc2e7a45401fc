#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "shell/I18nService.h"
#include "shell/SettingsValues.h"
#include "shell/ViewModelBase.h"

namespace zamo {

// The observable properties of MainViewModel, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_MAIN_VIEW_MODEL_PROPERTIES(P)                                               \
    /* The status line: code writes English, the hook shows the translation. */          \
    P(std::string, StatusMessage, std::string(), OnStatusMessageChanged, NoAction)       \
    /* The busy state of one long AI operation at a time. */                             \
    P(bool, IsAiBusy, false, NoHook, NoAction)                                           \
    P(std::string, AiBusyLabel, std::string(), NoHook, NoAction)                         \
    P(bool, IsBusyOperationCancellable, false, NoHook, NoAction)                         \
    P(bool, IsBusyOperationCancelling, false, NoHook, NoAction)                          \
    P(std::string, BusyCancelText, std::string("Cancel"), NoHook, NoAction)              \
    P(NullableString, LastServerErrorMessage, std::nullopt, NoHook, NoAction)            \
    P(bool, IsStrokePreviewHelpOpen, false, NoHook, NoAction)

// The command properties of MainViewModel, one row each:
//     C(CommandType, Name, Method, Predicate)
#define ZAMO_MAIN_VIEW_MODEL_COMMANDS(C)                                        \
    C(RelayCommand<>, CancelBusyOperationCommand, CancelBusyOperation, nullptr) \
    C(RelayCommand<>, DismissServerErrorCommand, DismissServerError, nullptr)

// The hub of the user interface: the state and the commands that every view
// binds to by name.
class ICommand;

class MainViewModel : public ViewModelBase {
public:
    explicit MainViewModel(I18nService& i18n = I18nService::Instance());

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_MAIN_VIEW_MODEL_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_MAIN_VIEW_MODEL_COMMANDS, MainViewModel)

public:
    // Enters the busy state of a long AI operation labelled `label`: a
    // previous operation's cancellation is dropped, and a cancellable one
    // gets a new stop token (an empty token otherwise).
    std::stop_token BeginAiBusy(std::string_view label, bool cancellable);
    void EndAiBusy();
    // Only from a cancellable busy state not already cancelling: shows
    // "Cancelling…", reports the label followed by " cancelling…" in the
    // status line, then requests the stop.
    void CancelBusyOperation();
    void DismissServerError();
    void ToggleStrokePreviewHelp();

    // ---- Main window: what the window's frame, menus and keys use ----
    // The command property of that name, or nullptr when the view model has
    // none (menus then show the entry disabled).
    ICommand* FindCommand(std::string_view name);
    // Opens a drop of files: each in turn through DroppedFileOpener, which
    // the owner of document opening installs; the status names failures.
    void OpenDroppedFiles(const std::vector<std::string>& paths);
    std::function<bool(const std::string&)> DroppedFileOpener;
    // Installed by the document files front end: whether any open document
    // has unsaved work, and the prompt that saves or discards each in turn
    // (it reports true when everything was saved or discarded).
    std::function<bool()> HasAnyUnsavedWork;
    std::function<void(std::function<void(bool)>)> NotifyAndCloseAll;

protected:
    // A failure that escaped an asynchronous command becomes the status message.
    void ReportCommandFailure(const std::exception_ptr& error) override;

private:
    void OnStatusMessageChanged(const std::string& value);

    I18nService& i18n_;
    std::optional<std::stop_source> busyCancellation_;
};

}  // namespace zamo

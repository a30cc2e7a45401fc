#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "shell/main/FeatureViewModel.h"
#include "shell/main/IAiBusy.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

// The busy state of one long AI operation at a time, and the last server
// error the window shows, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_AI_BUSY_PROPERTIES(P)                                          \
    P(bool, IsAiBusy, false, NoHook, NoAction)                              \
    P(std::string, AiBusyLabel, std::string(), NoHook, NoAction)            \
    P(bool, IsBusyOperationCancellable, false, NoHook, NoAction)            \
    P(bool, IsBusyOperationCancelling, false, NoHook, NoAction)             \
    P(std::string, BusyCancelText, std::string("Cancel"), NoHook, NoAction) \
    P(NullableString, LastServerErrorMessage, std::nullopt, NoHook, NoAction)

#define ZAMO_AI_BUSY_COMMANDS(C)                                                \
    C(RelayCommand<>, CancelBusyOperationCommand, CancelBusyOperation, nullptr) \
    C(RelayCommand<>, DismissServerErrorCommand, DismissServerError, nullptr)

// The status bar's busy label and its cancel button, and the server error
// notice: what the AI, filter and removal runs share of the editor's status.
class AiBusyState final : public FeatureViewModel, public IAiBusy {
public:
    explicit AiBusyState(EditorContext& context);
    ~AiBusyState() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_AI_BUSY_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_AI_BUSY_COMMANDS, AiBusyState)

public:
    void Register(BindingRegistry& registry) override;

    // Enters the busy state of a long AI operation labelled `label`: a
    // previous operation's cancellation is dropped, and a cancellable one
    // gets a new stop token (an empty token otherwise).
    std::stop_token BeginAiBusy(std::string_view label, bool cancellable) override;
    void EndAiBusy() override;
    void SetServerError(std::optional<std::string> message) override { SetLastServerErrorMessage(message); }
    // Only from a cancellable busy state not already cancelling: shows
    // "Cancelling…", reports the label followed by " cancelling…" in the
    // status line, then requests the stop.
    void CancelBusyOperation();
    void DismissServerError() { SetLastServerErrorMessage(std::nullopt); }

private:
    std::optional<std::stop_source> busyCancellation_;
};

}  // namespace zamo

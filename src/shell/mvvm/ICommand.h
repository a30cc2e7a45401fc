#pragma once

#include "core/Event.h"
#include "shell/mvvm/CommandParameter.h"
#include "shell/mvvm/Task.h"

namespace zamo {

// A command of a view model, as menus, buttons, key handlers and the command
// search use it. Commands live on the user-interface thread.
class ICommand {
public:
    ICommand() = default;
    ICommand(const ICommand&) = delete;
    ICommand& operator=(const ICommand&) = delete;
    virtual ~ICommand() = default;

    virtual bool CanExecute(const CommandParameter& parameter) const = 0;
    virtual void Execute(const CommandParameter& parameter) = 0;

    // Raised when CanExecute may answer differently; bound controls re-ask.
    Event<> CanExecuteChanged;
    void NotifyCanExecuteChanged() { CanExecuteChanged.Emit(); }
};

// A command whose method runs as an asynchronous flow.
class IAsyncRelayCommand : public ICommand {
public:
    // Starts the method and returns its flow; while a flow runs, the running
    // one is returned and nothing new starts.
    virtual Task<> ExecuteAsync(const CommandParameter& parameter) = 0;
    virtual bool IsRunning() const = 0;
    // Requests cancellation of the current execution's stop token (only
    // commands whose method takes one have such a token).
    virtual void Cancel() = 0;
};

}  // namespace zamo

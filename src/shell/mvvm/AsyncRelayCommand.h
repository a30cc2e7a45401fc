#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "shell/mvvm/ICommand.h"

namespace zamo {

// What a command does with a failure that escaped its method (the owning
// view model shows it, normally as the status message).
using CommandFailureHandler = std::function<void(const std::exception_ptr&)>;

// The common part of the asynchronous commands: one execution at a time.
// - CanExecute is false while an execution runs, and CanExecuteChanged is
//   raised when one starts and when it ends (however it ends).
// - Execute while an execution runs starts nothing.
// - A failure escaping the method is caught here, written to the trace
//   output and handed to the failure handler; it never reaches the event
//   loop. A cancellation (OperationCanceledError) is an ordinary end.
// - When the method takes a stop token, each execution gets a new one, and
//   starting an execution first requests stop on the previous token.
class AsyncRelayCommandBase : public IAsyncRelayCommand {
public:
    bool IsRunning() const override { return running_; }
    void Cancel() override;

protected:
    AsyncRelayCommandBase(bool cancellable, std::function<bool()> canExecute, CommandFailureHandler onFailure);

    bool CanStart() const { return !running_ && (!canExecute_ || canExecute_()); }
    Task<> Start(const std::function<Task<>(std::stop_token)>& run);

private:
    void Finished();

    bool cancellable_;
    std::function<bool()> canExecute_;
    CommandFailureHandler onFailure_;
    bool running_ = false;
    Task<> current_;
    std::optional<std::stop_source> stopSource_;
    // Lets a flow that outlives the command find that out when it completes.
    std::shared_ptr<AsyncRelayCommandBase*> self_ = std::make_shared<AsyncRelayCommandBase*>(this);
};

// An asynchronous command whose method takes a parameter of type T (see
// CommandArgument), or none for AsyncRelayCommand<>; the method may take a
// stop token as its last parameter, which makes the command cancellable.
// The method is a coroutine, so it takes its parameter by value: a reference
// parameter would dangle once the flow first suspends.
template <typename T = void>
class AsyncRelayCommand final : public AsyncRelayCommandBase {
public:
    using Method = std::function<Task<>(T, std::stop_token)>;

    AsyncRelayCommand(std::function<Task<>(T)> execute, std::function<bool()> canExecute = {},
                      CommandFailureHandler onFailure = {})
        : AsyncRelayCommandBase(false, std::move(canExecute), std::move(onFailure)),
          execute_(
              [execute = std::move(execute)](T argument, std::stop_token) { return execute(std::move(argument)); }) {}
    AsyncRelayCommand(Method execute, std::function<bool()> canExecute, CommandFailureHandler onFailure)
        : AsyncRelayCommandBase(true, std::move(canExecute), std::move(onFailure)), execute_(std::move(execute)) {}

    bool CanExecute(const CommandParameter& parameter) const override {
        return CommandArgument<T>::Convert(parameter) && CanStart();
    }
    void Execute(const CommandParameter& parameter) override { ExecuteAsync(parameter); }
    Task<> ExecuteAsync(const CommandParameter& parameter) override {
        auto argument = CommandArgument<T>::Convert(parameter);
        if (!argument) CommandArgument<T>::Refuse();
        return Start([this, &argument](std::stop_token token) { return execute_(*argument, std::move(token)); });
    }

private:
    Method execute_;
};

template <>
class AsyncRelayCommand<void> final : public AsyncRelayCommandBase {
public:
    using Method = std::function<Task<>(std::stop_token)>;

    explicit AsyncRelayCommand(std::function<Task<>()> execute, std::function<bool()> canExecute = {},
                               CommandFailureHandler onFailure = {})
        : AsyncRelayCommandBase(false, std::move(canExecute), std::move(onFailure)),
          execute_([execute = std::move(execute)](std::stop_token) { return execute(); }) {}
    AsyncRelayCommand(Method execute, std::function<bool()> canExecute, CommandFailureHandler onFailure)
        : AsyncRelayCommandBase(true, std::move(canExecute), std::move(onFailure)), execute_(std::move(execute)) {}

    bool CanExecute(const CommandParameter&) const override { return CanStart(); }
    void Execute(const CommandParameter& parameter) override { ExecuteAsync(parameter); }
    Task<> ExecuteAsync(const CommandParameter&) override { return Start(execute_); }

private:
    Method execute_;
};

}  // namespace zamo

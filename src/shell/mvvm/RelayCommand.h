#pragma once

#include <functional>
#include <utility>

#include "shell/mvvm/ICommand.h"

namespace zamo {

// A command that calls a method with a parameter of type T (see
// CommandArgument for how parameters convert), or without one for
// RelayCommand<>. CanExecute is the predicate's answer, true without one.
template <typename T = void>
class RelayCommand final : public ICommand {
public:
    explicit RelayCommand(std::function<void(const T&)> execute, std::function<bool()> canExecute = {})
        : execute_(std::move(execute)), canExecute_(std::move(canExecute)) {}

    bool CanExecute(const CommandParameter& parameter) const override {
        if (!CommandArgument<T>::Convert(parameter)) return false;
        return !canExecute_ || canExecute_();
    }

    void Execute(const CommandParameter& parameter) override {
        auto argument = CommandArgument<T>::Convert(parameter);
        if (!argument) CommandArgument<T>::Refuse();
        execute_(*argument);
    }

private:
    std::function<void(const T&)> execute_;
    std::function<bool()> canExecute_;
};

template <>
class RelayCommand<void> final : public ICommand {
public:
    explicit RelayCommand(std::function<void()> execute, std::function<bool()> canExecute = {})
        : execute_(std::move(execute)), canExecute_(std::move(canExecute)) {}

    bool CanExecute(const CommandParameter&) const override { return !canExecute_ || canExecute_(); }
    void Execute(const CommandParameter&) override { execute_(); }

private:
    std::function<void()> execute_;
    std::function<bool()> canExecute_;
};

}  // namespace zamo

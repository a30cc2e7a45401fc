#pragma once

#include <exception>
#include <memory>
#include <span>
#include <stop_token>
#include <string_view>
#include <type_traits>
#include <utility>

#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/CommandNaming.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// One command property as its declaration table gives it.
template <typename Owner>
struct CommandDescriptor {
    std::string_view Name;
    std::string_view Method;
    ICommand& (*Get)(Owner&);
};

// The base of the view models: observable properties, and command properties
// created on first read from a method (and optionally a can-execute
// predicate) of the view model.
class ViewModelBase : public ObservableObject {
protected:
    // What an asynchronous command does with a failure its method let escape
    // (after writing it to the trace output). View models show it to the
    // user; the base only has the trace.
    virtual void ReportCommandFailure(const std::exception_ptr&) {}

    // Returns the command in `slot`, first creating it from the method when
    // the slot is empty. The command kind follows from the method:
    //   void M()                      RelayCommand<>
    //   void M(const T&)              RelayCommand<T>
    //   Task<> M()                    AsyncRelayCommand<>
    //   Task<> M(std::stop_token)     AsyncRelayCommand<> (cancellable)
    //   Task<> M(T)                   AsyncRelayCommand<T>
    // `canExecute` is a const member returning bool, or nullptr.
    template <typename Command, typename Self, typename Method, typename Predicate>
    Command& LazyCommand(std::unique_ptr<Command>& slot, Self* self, Method method, Predicate canExecute) {
        if (!slot) slot = MakeCommand(self, method, BindPredicate(self, canExecute));
        return *slot;
    }

private:
    template <typename Self>
    static std::function<bool()> BindPredicate(Self*, std::nullptr_t) {
        return {};
    }
    template <typename Self>
    static std::function<bool()> BindPredicate(Self* self, bool (Self::*predicate)() const) {
        return [self, predicate] { return (self->*predicate)(); };
    }

    CommandFailureHandler FailureHandler() {
        return [this](const std::exception_ptr& error) { ReportCommandFailure(error); };
    }

    template <typename Self>
    std::unique_ptr<RelayCommand<>> MakeCommand(Self* self, void (Self::*method)(), std::function<bool()> canExecute) {
        return std::make_unique<RelayCommand<>>([self, method] { (self->*method)(); }, std::move(canExecute));
    }
    template <typename Self, typename T>
    std::unique_ptr<RelayCommand<T>> MakeCommand(Self* self, void (Self::*method)(const T&),
                                                 std::function<bool()> canExecute) {
        return std::make_unique<RelayCommand<T>>([self, method](const T& argument) { (self->*method)(argument); },
                                                 std::move(canExecute));
    }
    // A method that takes a small value (an enumeration) by value.
    template <typename Self, typename T>
    requires(!std::is_reference_v<T>) std::unique_ptr<RelayCommand<T>> MakeCommand(Self* self, void (Self::*method)(T),
                                                                                   std::function<bool()> canExecute) {
        return std::make_unique<RelayCommand<T>>([self, method](const T& argument) { (self->*method)(argument); },
                                                 std::move(canExecute));
    }
    template <typename Self>
    std::unique_ptr<AsyncRelayCommand<>> MakeCommand(Self* self, Task<> (Self::*method)(),
                                                     std::function<bool()> canExecute) {
        return std::make_unique<AsyncRelayCommand<>>([self, method] { return (self->*method)(); },
                                                     std::move(canExecute), FailureHandler());
    }
    template <typename Self>
    std::unique_ptr<AsyncRelayCommand<>> MakeCommand(Self* self, Task<> (Self::*method)(std::stop_token),
                                                     std::function<bool()> canExecute) {
        return std::make_unique<AsyncRelayCommand<>>(
            [self, method](std::stop_token token) { return (self->*method)(std::move(token)); }, std::move(canExecute),
            FailureHandler());
    }
    template <typename Self, typename T>
    requires(!std::is_same_v<T, std::stop_token>) std::unique_ptr<AsyncRelayCommand<T>> MakeCommand(
        Self* self, Task<> (Self::*method)(T), std::function<bool()> canExecute) {
        return std::make_unique<AsyncRelayCommand<T>>(
            [self, method](T argument) { return (self->*method)(std::move(argument)); }, std::move(canExecute),
            FailureHandler());
    }
};

// Declares command properties from a table, so each is written once. The
// table is a macro taking a macro C, with one row per command:
//     C(CommandType, Name, Method, Predicate)
// Predicate is &Owner::Member or nullptr. In the class body,
// ZAMO_COMMAND_PROPERTIES(TABLE, Owner) declares the getter Name() and its
// cache field, and the static CommandList(); in one source file,
// ZAMO_DEFINE_COMMANDS(TABLE, Owner) defines them, checking the naming rule.
#define ZAMO_COMMAND_MEMBERS(CommandType, Name, Method, Predicate) \
public:                                                            \
    CommandType& Name();                                           \
                                                                   \
private:                                                           \
    std::unique_ptr<CommandType> Name##_;

#define ZAMO_COMMAND_PROPERTIES(TABLE, Owner) \
    TABLE(ZAMO_COMMAND_MEMBERS)               \
public:                                       \
    static std::span<const ::zamo::CommandDescriptor<Owner>> CommandList();

#define ZAMO_COMMAND_DEFINITION(CommandType, Name, Method, Predicate)                                              \
    CommandType& ZAMO_COMMAND_OWNER::Name() {                                                                      \
        static_assert(::zamo::FollowsCommandNamingRule(#Name, #Method), #Name " does not follow the naming rule"); \
        return LazyCommand(Name##_, this, &ZAMO_COMMAND_OWNER::Method, Predicate);                                 \
    }

#define ZAMO_COMMAND_DESCRIPTOR(CommandType, Name, Method, Predicate) \
    {#Name, #Method, [](ZAMO_COMMAND_OWNER& owner) -> ::zamo::ICommand& { return owner.Name(); }},

// ZAMO_COMMAND_OWNER must name the owning class while this expands.
#define ZAMO_DEFINE_COMMANDS(TABLE)                                                                           \
    TABLE(ZAMO_COMMAND_DEFINITION)                                                                            \
    std::span<const ::zamo::CommandDescriptor<ZAMO_COMMAND_OWNER>> ZAMO_COMMAND_OWNER::CommandList() {        \
        static const ::zamo::CommandDescriptor<ZAMO_COMMAND_OWNER> list[] = {TABLE(ZAMO_COMMAND_DESCRIPTOR)}; \
        return list;                                                                                          \
    }

}  // namespace zamo

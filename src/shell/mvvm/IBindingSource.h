#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Event.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/NoticeBatch.h"

namespace zamo {

// What a view binds to by name: the names of a root view model, their change
// notices, and where a failure from a bound action is shown. Binders take
// this rather than the whole view model.
class IBindingSource {
public:
    IBindingSource() = default;
    IBindingSource(const IBindingSource&) = delete;
    IBindingSource& operator=(const IBindingSource&) = delete;
    virtual ~IBindingSource() = default;

    virtual BindingRegistry& Bindings() = 0;
    virtual const BindingRegistry& Bindings() const = 0;
    // Raised with a name after its value changed (derived names included).
    virtual Event<std::string_view>& BindingChanged() = 0;
    // Shows the failure of an action a view ran (the status line).
    virtual void ReportBindingFailure(const std::string& message) = 0;
    // The batch the notices of one change of the document are raised in.
    NoticeBatch& Notices() { return notices_; }

    // The stored property of that name and type; nullptr when there is none.
    template <typename T>
    const T* FindProperty(std::string_view name) const {
        return Bindings().template FindStored<T>(name);
    }
    // Runs the setter of that property; false when there is no such property.
    template <typename T>
    bool SetPropertyByName(std::string_view name, const T& value) {
        return Bindings().Store(name, value);
    }
    std::optional<BindingValue> ReadComputedProperty(std::string_view name) const { return Bindings().Read(name); }
    // The command of that name, or nullptr (menus then show the entry disabled).
    ICommand* FindCommand(std::string_view name) const { return Bindings().FindCommand(name); }

private:
    NoticeBatch notices_;
};

}  // namespace zamo

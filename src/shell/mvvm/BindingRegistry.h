#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "core/Event.h"

namespace zamo {

class ICommand;

// The value of a computed name as views read it.
using BindingValue = std::variant<bool, double, std::string, std::vector<std::string>>;

enum class BindingKind { Stored, Computed, Command };

// One name that views may bind: a stored value (an observable property's
// field and setter, or a collection its owner holds), a value computed from
// other state (a reader, optionally a writer), or a command.
struct BoundName {
    std::string Name;
    // The declared type of a stored property; "bool", "double" or "string"
    // for a computed one (as its first reading gives it, "" before); "ICommand".
    std::string Type;
    BindingKind Kind = BindingKind::Stored;
    const std::type_info* StoredType = nullptr;
    std::function<const void*()> Locate;
    std::function<void(const void*)> Store;
    std::function<BindingValue()> Read;
    std::function<void(const BindingValue&)> Write;
    std::function<ICommand&()> Command;
    // The names whose change notice changes this one too.
    std::vector<std::string> DependsOn;
};

// The one table of the names a root view model offers by name: every
// observable property of its own and of the feature view models it owns,
// the computed values and the commands. Lookups go through here, and so do
// the derived change notices: when a name's PropertyChanged is raised, the
// registry raises it for every name that depends on it.
class BindingRegistry {
public:
    // `changed` is the owner's PropertyChanged; `raise` announces a name on it.
    BindingRegistry(Event<std::string_view>& changed, std::function<void(std::string_view)> raise);
    BindingRegistry(const BindingRegistry&) = delete;
    BindingRegistry& operator=(const BindingRegistry&) = delete;

    template <typename T>
    void AddStored(std::string_view name, std::string_view type, const T& field, std::function<void(const T&)> set) {
        BoundName& entry = Add(name, BindingKind::Stored);
        entry.Type = type;
        entry.StoredType = &typeid(T);
        entry.Locate = [&field] { return static_cast<const void*>(&field); };
        entry.Store = [set = std::move(set)](const void* value) { set(*static_cast<const T*>(value)); };
    }
    // A value its owner holds and views only read (a list a menu shows),
    // announced under `name` by the owner or through `dependsOn`.
    template <typename T>
    void AddView(std::string_view name, std::string_view type, std::function<const T&()> get,
                 const std::vector<std::string>& dependsOn = {}) {
        BoundName& entry = Add(name, BindingKind::Stored);
        entry.Type = type;
        entry.StoredType = &typeid(T);
        entry.Locate = [get = std::move(get)] { return static_cast<const void*>(&get()); };
        AddDependencies(name, dependsOn);
    }
    // Registering a computed name again replaces its reader and writer and
    // adds the dependencies.
    void AddComputed(std::string_view name, std::function<BindingValue()> read, std::vector<std::string> dependsOn = {},
                     std::function<void(const BindingValue&)> write = {});
    void AddCommand(std::string_view name, std::function<ICommand&()> get);
    // The command table of a view model (its static CommandList()).
    template <typename Owner>
    void AddCommands(Owner& owner) {
        for (const auto& descriptor : Owner::CommandList())
            AddCommand(descriptor.Name, [&owner, get = descriptor.Get]() -> ICommand& { return get(owner); });
    }
    // `name` changes whenever one of `dependsOn` does.
    void AddDependencies(std::string_view name, const std::vector<std::string>& dependsOn);

    const BoundName* Find(std::string_view name) const;
    bool Resolves(std::string_view name) const { return Find(name) != nullptr; }
    // Every name in the order it was registered.
    const std::deque<BoundName>& Names() const { return names_; }

    // The stored property of that name and type; nullptr when there is none.
    template <typename T>
    const T* FindStored(std::string_view name) const {
        const BoundName* entry = Find(name);
        if (!entry || entry->Kind != BindingKind::Stored || *entry->StoredType != typeid(T)) return nullptr;
        return static_cast<const T*>(entry->Locate());
    }
    // Runs the setter of the stored property of that name and type; false
    // when there is none.
    template <typename T>
    bool Store(std::string_view name, const T& value) {
        const BoundName* entry = Find(name);
        if (!entry || !entry->Store || *entry->StoredType != typeid(T)) return false;
        entry->Store(&value);
        return true;
    }
    // The value of a computed name; none when there is no such name.
    std::optional<BindingValue> Read(std::string_view name) const;
    // Writes a computed name that takes writes; false when it does not.
    bool Write(std::string_view name, const BindingValue& value);
    ICommand* FindCommand(std::string_view name) const;

    // What binders call when they bind a name: the name is recorded, and an
    // unknown one is reported on the error output in builds with assertions
    // (release builds stay quiet and the binder falls back). True when the
    // name resolves.
    bool Ask(std::string_view name) const;
    // Every name asked so far, in the order first asked.
    const std::vector<std::string>& AskedNames() const { return askedOrder_; }

private:
    BoundName& Add(std::string_view name, BindingKind kind);
    void RaiseDependents(std::string_view name);

    std::deque<BoundName> names_;
    std::map<std::string, BoundName*, std::less<>> byName_;
    std::map<std::string, std::vector<std::string>, std::less<>> dependents_;
    std::vector<std::string> raising_;
    std::function<void(std::string_view)> raise_;
    mutable std::set<std::string, std::less<>> asked_;
    mutable std::vector<std::string> askedOrder_;
    ScopedSubscription changedSubscription_;
};

}  // namespace zamo

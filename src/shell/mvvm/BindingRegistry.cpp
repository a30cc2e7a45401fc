/*
 * Keeps the table of bound names and passes change notices on to the names derived from them.
 * Registration fills names_, indexed by byName_, and records each dependency in dependents_ from
 * source to derived names. A notice on the owner's event reaches RaiseDependents, which announces
 * each dependent through raise_; those announcements come back the same way, so chains of
 * dependencies are followed to their end.
 */
#include "shell/mvvm/BindingRegistry.h"

#include <algorithm>
#include <iostream>

#include "core/Assert.h"

namespace zamo {

BindingRegistry::BindingRegistry(Event<std::string_view>& changed, std::function<void(std::string_view)> raise)
    : raise_(std::move(raise)),
      changedSubscription_(changed, [this](std::string_view name) { RaiseDependents(name); }) {}

BoundName& BindingRegistry::Add(std::string_view name, BindingKind kind) {
    // A name is declared once; the computed ones may be registered again by
    // their owner, which replaces their reader.
    auto found = byName_.find(name);
    if (found != byName_.end()) {
        ZAMO_ASSERT(found->second->Kind == BindingKind::Computed && kind == BindingKind::Computed);
        return *found->second;
    }
    // A deque leaves its elements in place when it grows at the end, so the pointers in byName_
    // and the references handed out stay valid.
    BoundName& entry = names_.emplace_back();
    entry.Name = name;
    entry.Kind = kind;
    byName_.emplace(entry.Name, &entry);
    return entry;
}

void BindingRegistry::AddComputed(std::string_view name, std::function<BindingValue()> read,
                                  std::vector<std::string> dependsOn, std::function<void(const BindingValue&)> write) {
    BoundName& entry = Add(name, BindingKind::Computed);
    if (entry.Kind != BindingKind::Computed) return;
    entry.Read = std::move(read);
    entry.Write = std::move(write);
    AddDependencies(name, dependsOn);
}

void BindingRegistry::AddCommand(std::string_view name, std::function<ICommand&()> get) {
    BoundName& entry = Add(name, BindingKind::Command);
    entry.Type = "ICommand";
    entry.Command = std::move(get);
}

// Neither the name nor its sources need to be registered yet: dependents_ works on plain strings,
// and only the entry's own DependsOn list is skipped for an unknown name. With
// HasPluginsMenuContent depending on PluginFilters, the former is listed under
// dependents_["PluginFilters"]. Repeated pairs are entered once.
void BindingRegistry::AddDependencies(std::string_view name, const std::vector<std::string>& dependsOn) {
    auto found = byName_.find(name);
    BoundName* entry = found == byName_.end() ? nullptr : found->second;
    for (const std::string& source : dependsOn) {
        if (entry && std::find(entry->DependsOn.begin(), entry->DependsOn.end(), source) == entry->DependsOn.end())
            entry->DependsOn.push_back(source);
        std::vector<std::string>& targets = dependents_[source];
        if (std::find(targets.begin(), targets.end(), name) == targets.end()) targets.emplace_back(name);
    }
}

const BoundName* BindingRegistry::Find(std::string_view name) const {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

std::optional<BindingValue> BindingRegistry::Read(std::string_view name) const {
    const BoundName* entry = Find(name);
    // Stored names and commands give no value here either, only computed ones with a reader.
    if (!entry || entry->Kind != BindingKind::Computed || !entry->Read) return std::nullopt;
    return entry->Read();
}

bool BindingRegistry::Write(std::string_view name, const BindingValue& value) {
    const BoundName* entry = Find(name);
    if (!entry || entry->Kind != BindingKind::Computed || !entry->Write) return false;
    entry->Write(value);
    return true;
}

ICommand* BindingRegistry::FindCommand(std::string_view name) const {
    const BoundName* entry = Find(name);
    return entry && entry->Kind == BindingKind::Command ? &entry->Command() : nullptr;
}

bool BindingRegistry::Ask(std::string_view name) const {
    const bool resolves = Resolves(name);
    // The name is looked up at each call, but recorded and reported only at the first.
    if (asked_.find(name) != asked_.end()) return resolves;
    asked_.emplace(name);
    askedOrder_.emplace_back(name);
#ifndef NDEBUG
    if (!resolves) std::cerr << "binding: nothing answers to the bound name \"" << name << "\"\n";
#endif
    return resolves;
}

void BindingRegistry::RaiseDependents(std::string_view name) {
    auto found = dependents_.find(name);
    if (found == dependents_.end()) return;
    // Raised from inside the source's notice, so listeners subscribed after
    // the registry hear the derived names first, as they did from the
    // hand-written re-raises this replaces. A name already being raised
    // further up is not raised again, so a cycle of dependencies ends.
    raising_.emplace_back(name);
    // Pops the name even when a listener throws; a name left on the stack would be skipped in
    // later notices.
    struct PopOnExit {
        std::vector<std::string>& stack;
        ~PopOnExit() { stack.pop_back(); }
    } pop{raising_};
    // Copied because a listener may register further dependencies while the loop runs, which could
    // reallocate the list.
    const std::vector<std::string> targets = found->second;
    // If A and B depend on each other, a notice for A raises B, and B's own pass finds A on the
    // stack and stops.
    for (const std::string& target : targets)
        if (std::find(raising_.begin(), raising_.end(), target) == raising_.end()) raise_(target);
}

}  // namespace zamo

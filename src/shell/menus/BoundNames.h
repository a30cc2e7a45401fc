#pragma once

#include <string>
#include <vector>

#include "shell/menus/MenuModel.h"

namespace zamo {

class BindingRegistry;

// The names that the menus, the key dispatch and the command search reach by
// name, gathered so that a test (and a dev build's check) can ask the root
// view model's registry whether each resolves.
namespace BoundNames {

// Every name the entries bind, nested ones included, each once in the order
// first used: commands, conditions, checked flags, bound headers and the
// collections generated submenus list.
std::vector<std::string> OfMenu(const std::vector<MenuEntry>& entries);
// Every command the key dispatch runs, found by pressing each key with each
// set of modifiers against a target that records what it is asked for.
std::vector<std::string> OfKeyDispatch();
// The commands of the command search's entries that no menu holds.
std::vector<std::string> OfCommandSearch();
// The names of `names` that `registry` does not resolve, in their order.
std::vector<std::string> Unresolved(const BindingRegistry& registry, const std::vector<std::string>& names);

}  // namespace BoundNames

}  // namespace zamo

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The process-wide table of plugin keyboard shortcuts: one command per
// gesture and one gesture per command, the first binding winning; guarded by
// one lock.
namespace PluginShortcutTable {

// False for a blank gesture or command, a bound gesture or a command that
// has a gesture already.
bool Bind(const std::string& gesture, const std::string& commandId);
std::optional<std::string> Resolve(std::string_view gesture);
void Clear();
// The gesture text a key press resolves to: the modifiers (Ctrl, Control;
// Cmd, Meta; Alt; Shift; ignoring case) in the order Ctrl, Meta, Alt, Shift,
// each followed by "+", then the key as written, except that a single
// lower-case letter is raised to the upper-case name a key press gives.
// None for a blank text, an unknown modifier, no key or a key with a space.
std::optional<std::string> Normalize(std::string_view text);

}  // namespace PluginShortcutTable

}  // namespace zamo

#pragma once

#include <string_view>

namespace zamo {

// The command property of a view-model method is named after the method with
// a trailing "Async" and a leading "On" (before an upper-case letter) dropped
// and "Command" appended: Undo gives UndoCommand, NewDocumentAsync gives
// NewDocumentCommand, OnCanvasColorPicked gives CanvasColorPickedCommand.
constexpr std::string_view CommandStem(std::string_view method) {
    if (method.ends_with("Async")) method.remove_suffix(5);
    if (method.size() > 2 && method.starts_with("On") && method[2] >= 'A' && method[2] <= 'Z') method.remove_prefix(2);
    return method;
}

constexpr bool FollowsCommandNamingRule(std::string_view property, std::string_view method) {
    std::string_view stem = CommandStem(method);
    return property.size() == stem.size() + 7 && property.starts_with(stem) && property.ends_with("Command");
}

}  // namespace zamo

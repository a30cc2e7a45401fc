#pragma once

#include <string_view>

#include "shell/mvvm/CommandParameter.h"
#include "shell/mvvm/Task.h"

namespace zamo {

// The subsystems that run some of the main view model's commands. Each is
// installed into the view model by the editor window; without one (a headless
// run) its commands keep their can-execute rules and say in the status line
// that they need the window.
enum class CommandFeature {
    SvgEditing,
    ColorDialogs,
};

// The status text of a command whose feature is not installed.
std::string_view FeatureUnavailableText(CommandFeature feature);

// A subsystem's side of the commands it runs, named as on the view model
// ("EnterSvgEditCommand") and given the command's parameter unchanged.
class IFeatureCommands {
public:
    virtual ~IFeatureCommands() = default;
    // The feature's own state behind a command's can-execute rule (whether
    // the active document is in SVG edit mode, say); asked only for commands
    // declared with such a rule.
    virtual bool CanExecute(std::string_view command) const = 0;
    virtual Task<> Execute(std::string_view command, CommandParameter parameter) = 0;
};

}  // namespace zamo

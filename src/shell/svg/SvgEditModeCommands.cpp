/*
 * Runs the key commands of SVG edit mode by looking up their names in a table of functions on the
 * view model. The Escape command stands apart because it has to be awaited. A name found in
 * neither place ends in a status message.
 */
#include "shell/svg/SvgEditModeCommands.h"

#include <memory>
#include <string>
#include <utility>

#include "shell/main/EditorContext.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgSceneStructureViewModel.h"

namespace zamo {
namespace {

// Run is a plain function pointer, so the lambdas in the table must not capture anything.
struct Row {
    std::string_view Command;
    void (*Run)(SvgEditViewModel&, const std::string&);
};

constexpr Row Rows[] = {
    {"NudgeSvgKeyCommand", [](SvgEditViewModel& svg, const std::string& gesture) { svg.NudgeSvgKey(gesture); }},
    {"SvgZOrderKeyCommand", [](SvgEditViewModel& svg, const std::string& move) { svg.SvgZOrderKey(move); }},
    {"SvgGroupKeyCommand", [](SvgEditViewModel& svg, const std::string&) { svg.SceneStructure().GroupSvgSelection(); }},
    {"SvgUngroupKeyCommand",
     [](SvgEditViewModel& svg, const std::string&) { svg.SceneStructure().UngroupSvgSelection(); }},
};

}  // namespace

bool SvgEditModeCommands::CanExecute(std::string_view rule) const {
    const SvgEditViewModel& svg = svg_;
    if (rule == "CanSvgModeKey") return svg.CanSvgModeKey();
    if (rule == "CanSvgNudge") return svg.CanSvgNudge();
    return false;
}

Task<> SvgEditModeCommands::Execute(std::string_view command, CommandParameter parameter) {
    // The last Escape may ask before it discards the edit.
    if (command == "SvgEscapeLadderCommand") {
        co_await svg_.SvgEscapeLadder();
        co_return;
    }
    // The pointer form of any_cast gives null instead of throwing when the parameter holds no
    // std::string, and the row then runs with an empty text.
    const auto* text = std::any_cast<std::string>(&parameter.Value());
    for (const Row& row : Rows)
        if (row.Command == command) {
            row.Run(svg_, text ? *text : std::string());
            co_return;
        }
    editor_.SetStatus(std::string(FeatureUnavailableText(CommandFeature::SvgEditing)));
}

}  // namespace zamo

#include "shell/svg/SvgEditModeCommands.h"

#include <memory>
#include <string>
#include <utility>

#include "shell/main/MainViewModel.h"
#include "shell/svg/SvgEditViewModel.h"

namespace zamo {
namespace {

struct Row {
    std::string_view Command;
    void (*Run)(SvgEditViewModel&, const std::string&);
};

constexpr Row Rows[] = {
    {"EnterSvgEditCommand", [](SvgEditViewModel& svg, const std::string&) { svg.EnterSvgEditMode(-1); }},
    {"AcceptSvgEditCommand", [](SvgEditViewModel& svg, const std::string&) { svg.ExitSvgEditMode(); }},
    {"CancelSvgEditCommand", [](SvgEditViewModel& svg, const std::string&) { svg.CancelSvgEditMode(); }},
    {"PasteSvgStyleCommand", [](SvgEditViewModel& svg, const std::string&) { svg.PasteSvgStyleOntoSelection(); }},
    {"PasteSvgSizeCommand", [](SvgEditViewModel& svg, const std::string&) { svg.PasteSvgSizeOntoSelection(); }},
    {"SvgEscapeLadderCommand", [](SvgEditViewModel& svg, const std::string&) { svg.SvgEscapeLadder(); }},
    {"NudgeSvgKeyCommand", [](SvgEditViewModel& svg, const std::string& gesture) { svg.NudgeSvgKey(gesture); }},
    {"SvgZOrderKeyCommand", [](SvgEditViewModel& svg, const std::string& move) { svg.SvgZOrderKey(move); }},
    {"MoveSvgSubPathZOrderCommand",
     [](SvgEditViewModel& svg, const std::string& move) { svg.MoveSvgSubPathZOrder(move); }},
    {"SvgGroupKeyCommand", [](SvgEditViewModel& svg, const std::string&) { svg.GroupSvgSelection(); }},
    {"GroupSvgSelectionCommand", [](SvgEditViewModel& svg, const std::string&) { svg.GroupSvgSelection(); }},
    {"SvgUngroupKeyCommand", [](SvgEditViewModel& svg, const std::string&) { svg.UngroupSvgSelection(); }},
    {"UngroupSvgSelectionCommand", [](SvgEditViewModel& svg, const std::string&) { svg.UngroupSvgSelection(); }},
};

}  // namespace

bool SvgEditModeCommands::CanExecute(std::string_view rule) const {
    const SvgEditViewModel& svg = viewModel_.SvgEditFeature();
    if (rule == "CanSvgModeKey") return svg.CanSvgModeKey();
    if (rule == "CanSvgNudge") return svg.CanSvgNudge();
    return false;
}

Task<> SvgEditModeCommands::Execute(std::string_view command, CommandParameter parameter) {
    const auto* text = std::any_cast<std::string>(&parameter.Value());
    for (const Row& row : Rows)
        if (row.Command == command) {
            row.Run(viewModel_.SvgEditFeature(), text ? *text : std::string());
            co_return;
        }
    viewModel_.SetStatusMessage(std::string(FeatureUnavailableText(CommandFeature::SvgEditing)));
}

void SvgEditModeCommands::Install(MainViewModel& viewModel) {
    viewModel.InstallFeature(CommandFeature::SvgEditing, std::make_shared<SvgEditModeCommands>(viewModel));
}

}  // namespace zamo

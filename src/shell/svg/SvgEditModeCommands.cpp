#include "shell/svg/SvgEditModeCommands.h"

#include <memory>
#include <utility>

#include "shell/main/MainViewModel.h"
#include "shell/svg/SvgEditViewModel.h"

namespace zamo {
namespace {

struct Row {
    std::string_view Command;
    void (*Run)(MainViewModel&);
};

constexpr Row Rows[] = {
    {"EnterSvgEditCommand", [](MainViewModel& vm) { vm.SvgEditFeature().EnterSvgEditMode(-1); }},
    {"AcceptSvgEditCommand", [](MainViewModel& vm) { vm.SvgEditFeature().ExitSvgEditMode(); }},
    {"CancelSvgEditCommand", [](MainViewModel& vm) { vm.SvgEditFeature().CancelSvgEditMode(); }},
    {"PasteSvgStyleCommand", [](MainViewModel& vm) { vm.SvgEditFeature().PasteSvgStyleOntoSelection(); }},
    {"PasteSvgSizeCommand", [](MainViewModel& vm) { vm.SvgEditFeature().PasteSvgSizeOntoSelection(); }},
};

}  // namespace

// The nudge, group, draw-order and Escape keys run commands that are not
// built yet, so they do not take their keys away from the window.
bool SvgEditModeCommands::CanExecute(std::string_view) const { return false; }

Task<> SvgEditModeCommands::Execute(std::string_view command, CommandParameter) {
    for (const Row& row : Rows)
        if (row.Command == command) {
            row.Run(viewModel_);
            co_return;
        }
    viewModel_.SetStatusMessage(std::string(FeatureUnavailableText(CommandFeature::SvgEditing)));
}

void SvgEditModeCommands::Install(MainViewModel& viewModel) {
    viewModel.InstallFeature(CommandFeature::SvgEditing, std::make_shared<SvgEditModeCommands>(viewModel));
}

}  // namespace zamo

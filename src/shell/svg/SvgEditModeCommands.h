#pragma once

#include "shell/menus/CommandFeature.h"

namespace zamo {

class MainViewModel;

// The SVG edit mode's side of the view model's SVG editing commands: its
// keys (nudge, group and ungroup, draw order, the Escape ladder) and
// grouping; the path commands are their own feature's.
// Every other SVG editing command still reports that it is not available
// yet.
class SvgEditModeCommands final : public IFeatureCommands {
public:
    explicit SvgEditModeCommands(MainViewModel& viewModel) : viewModel_(viewModel) {}

    bool CanExecute(std::string_view rule) const override;
    Task<> Execute(std::string_view command, CommandParameter parameter) override;

    // Installs the commands into the view model they act on.
    static void Install(MainViewModel& viewModel);

private:
    MainViewModel& viewModel_;
};

}  // namespace zamo

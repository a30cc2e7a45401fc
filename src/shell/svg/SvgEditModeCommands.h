#pragma once

#include "shell/menus/CommandFeature.h"

namespace zamo {

class EditorContext;
class SvgEditViewModel;

// The SVG edit mode's side of the view model's SVG editing commands: its
// keys (nudge, group and ungroup, draw order, the Escape ladder) and
// grouping; the path commands are their own feature's.
// Every other SVG editing command still reports that it is not available
// yet.
class SvgEditModeCommands final : public IFeatureCommands {
public:
    // Installed into the editor as its SvgEditing feature.
    SvgEditModeCommands(SvgEditViewModel& svg, EditorContext& editor) : svg_(svg), editor_(editor) {}

    bool CanExecute(std::string_view rule) const override;
    Task<> Execute(std::string_view command, CommandParameter parameter) override;

private:
    SvgEditViewModel& svg_;
    EditorContext& editor_;
};

}  // namespace zamo

#pragma once

#include <functional>
#include <string_view>

#include "shell/menus/CommandFeature.h"

class QWidget;

namespace zamo {

class ColorsViewModel;
class IBindingSource;

// The colour dialogs behind the view model's commands (the palette, the hex
// entry and the two swatch-set name prompts), so the colour panel's buttons,
// the menus and command search open them through one code path. Each opens
// over the window `owner` gives at the time.
class ColorDialogCommands final : public IFeatureCommands {
public:
    ColorDialogCommands(ColorsViewModel& colors, IBindingSource& names, std::function<QWidget*()> owner);

    bool CanExecute(std::string_view command) const override;
    Task<> Execute(std::string_view command, CommandParameter parameter) override;

    // The window the focus is in, else the given one.
    static std::function<QWidget*()> ActiveWindowOr(QWidget& fallback);

private:
    ColorsViewModel& colors_;
    IBindingSource& names_;
    std::function<QWidget*()> owner_;
};

}  // namespace zamo

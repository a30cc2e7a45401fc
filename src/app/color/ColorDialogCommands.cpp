/*
 * Maps command names to the colour dialogs, passing each the shared view model, the binding source
 * and an owner window. The owner is looked up afresh on every Execute, so it can differ between
 * calls.
 */
#include "app/color/ColorDialogCommands.h"

#include <utility>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "app/color/ColorHexEntryDialogView.h"
#include "app/color/ColorPaletteView.h"
#include "shell/mvvm/IBindingSource.h"

namespace zamo {

ColorDialogCommands::ColorDialogCommands(ColorsViewModel& colors, IBindingSource& names,
                                         std::function<QWidget*()> owner)
    : colors_(colors), names_(names), owner_(std::move(owner)) {}

bool ColorDialogCommands::CanExecute(std::string_view) const { return true; }

// A name that matches none of the four does nothing. Without an owner function the dialogs receive
// null.
Task<> ColorDialogCommands::Execute(std::string_view command, CommandParameter) {
    QWidget* owner = owner_ ? owner_() : nullptr;
    if (command == "OpenColorPaletteCommand")
        OpenColorPalette(colors_, names_, owner);
    else if (command == "OpenColorHexEntryCommand")
        OpenColorHexEntry(colors_, names_, owner);
    else if (command == "PromptNewSwatchSetCommand")
        PromptNewSwatchSet(colors_, names_, owner);
    else if (command == "PromptRenameSwatchSetCommand")
        PromptRenameSwatchSet(colors_, names_, owner);
    co_return;
}

// The guarded pointer turns null once the fallback is destroyed, so the returned function can
// outlive it and may then give null.
std::function<QWidget*()> ColorDialogCommands::ActiveWindowOr(QWidget& fallback) {
    QPointer<QWidget> window(&fallback);
    return [window]() -> QWidget* {
        if (QWidget* active = QApplication::activeWindow()) return active;
        return window.data();
    };
}

}  // namespace zamo

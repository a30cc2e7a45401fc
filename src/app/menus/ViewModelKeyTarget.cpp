/*
 * Answers the key dispatch's questions by looking up properties and commands by name on one view
 * model, and passes the remaining requests to callbacks. Reads supply a fallback when a property
 * is absent, and writes go straight back to the same names. The callbacks are tested at each call,
 * so they can be installed or replaced after construction.
 */
#include "app/menus/ViewModelKeyTarget.h"

#include "app/mvvm/ViewModelBinding.h"
#include "core/Errors.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/ICommand.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

// Only a reference is kept, so the view model must outlive this object.
ViewModelKeyTarget::ViewModelKeyTarget(IBindingSource& viewModel) : viewModel_(viewModel) {
    // The names the dispatch reads whatever the key, checked once.
    for (std::string_view name :
         {"IsFullScreenActive", "IsSvgEditMode", "CurrentTool", "QuickToolSize", "IsQuickToolSizeVisible",
          "QuickToolOpacity", "IsQuickToolOpacityVisible", "BrushHardness", "StatusMessage"})
        viewModel_.Bindings().Ask(name);
}

// Command names arrive only with the call, so each is passed to Ask here and not in the
// constructor.
ICommand* ViewModelKeyTarget::FindCommand(std::string_view name) {
    viewModel_.Bindings().Ask(name);
    return viewModel_.FindCommand(name);
}

bool ViewModelKeyTarget::IsFullScreenActive() const {
    return Binding::ReadFlag(viewModel_, "IsFullScreenActive", false);
}

bool ViewModelKeyTarget::HasActiveSvgSession() const { return Binding::ReadFlag(viewModel_, "IsSvgEditMode", false); }

// A view model without a tool gives an empty name, and IsShapeTool then answers false.
std::string ViewModelKeyTarget::CurrentTool() const {
    const ToolKind* tool = viewModel_.FindProperty<ToolKind>("CurrentTool");
    return tool ? ToolKinds::MemberName(*tool) : std::string();
}

bool ViewModelKeyTarget::IsShapeTool() const {
    const ToolKind* tool = viewModel_.FindProperty<ToolKind>("CurrentTool");
    return tool && ToolKinds::IsShape(*tool);
}

// ReadNumber yields an optional, so the first test asks whether a size exists, not whether it is
// nonzero: size 0 still counts. A set flag without a size answers false.
bool ViewModelKeyTarget::IsQuickToolSizeVisible() const {
    return Binding::ReadNumber(viewModel_, "QuickToolSize") &&
           Binding::ReadFlag(viewModel_, "IsQuickToolSizeVisible", false);
}

float ViewModelKeyTarget::QuickToolSize() const { return static_cast<float>(Number("QuickToolSize", 1)); }

void ViewModelKeyTarget::SetQuickToolSize(float size) { Binding::WriteNumber(viewModel_, "QuickToolSize", size); }

bool ViewModelKeyTarget::IsQuickToolOpacityVisible() const {
    return Binding::ReadNumber(viewModel_, "QuickToolOpacity") &&
           Binding::ReadFlag(viewModel_, "IsQuickToolOpacityVisible", false);
}

void ViewModelKeyTarget::SetQuickToolOpacity(double opacity) {
    Binding::WriteNumber(viewModel_, "QuickToolOpacity", opacity);
}

double ViewModelKeyTarget::BrushHardness() const { return Number("BrushHardness", 0); }

void ViewModelKeyTarget::SetBrushHardness(double hardness) {
    Binding::WriteNumber(viewModel_, "BrushHardness", hardness);
}

// Only Ctrl+Shift+F12 gets past the first line; Alt and Meta are not looked at. An installed
// callback decides whether the chord was taken. Without one the chord is still taken, and the
// status message tells the user why nothing happened.
bool ViewModelKeyTarget::TryHandlePresentationCapture(const KeyChord& chord) {
    if (chord.Key != "F12" || !chord.Ctrl || !chord.Shift) return false;
    if (PresentationCapture) return PresentationCapture(chord);
    SetStatusMessage("Presentation capture: no visible canvas.");
    return true;
}

// Calling an empty std::function throws, so it is tested first; no callback means nothing was
// deleted.
bool ViewModelKeyTarget::TryDeleteSelectedGuide() { return DeleteSelectedGuide && DeleteSelectedGuide(); }

bool ViewModelKeyTarget::TryDispatchCustomShortcut(const KeyChord& chord) {
    return CustomShortcuts && CustomShortcuts(chord);
}

std::optional<std::string> ViewModelKeyTarget::ResolvePluginShortcut(std::string_view gesture) {
    return PluginShortcuts ? PluginShortcuts(gesture) : std::nullopt;
}

// This method returns nothing and so cannot decline as the others do: without a callback it
// throws, naming the id.
void ViewModelKeyTarget::InvokePluginAction(std::string_view id) {
    if (!PluginActions) throw InvalidOperationError("Unknown plugin action: " + std::string(id));
    PluginActions(id);
}

void ViewModelKeyTarget::SetStatusMessage(const std::string& message) {
    viewModel_.SetPropertyByName<std::string>("StatusMessage", message);
}

double ViewModelKeyTarget::Number(std::string_view name, double fallback) const {
    return Binding::ReadNumber(viewModel_, name).value_or(fallback);
}

}  // namespace zamo

#pragma once

namespace zamo {

class BindingRegistry;
class EditorContext;
class HostCapabilities;

// Enters into the main view model's registry the names its views bind that
// no property table declares: the menu conditions without a reader of their
// own, the lists that generated submenus show and the quick options' fixed
// choices.
void RegisterViewBindings(BindingRegistry& names, const EditorContext& editor, const HostCapabilities& host);

}  // namespace zamo

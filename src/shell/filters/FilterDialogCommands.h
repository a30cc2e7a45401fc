#pragma once

namespace zamo {

class EditorContext;

// The filter dialogs the view model's features open through hooks of the
// editor rather than their own commands.
struct FilterDialogCommands {
    // Installs the lens correction dialog into the tools' opener.
    static void Install(EditorContext& editor);
};

}  // namespace zamo

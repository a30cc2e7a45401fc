#pragma once

namespace zamo {

// What the host of the editor allows: the desktop application allows
// everything, an embedding (browser-like) host may not.
struct EditorCapabilities {
    bool ModalDialogs = true;
    bool NativeDocumentSave = true;
    bool Encryption = true;
    bool LinkedResources = true;
    bool FolderOutput = true;
    bool LocalNeuralModels = true;
    bool DefaultExportDirectory = true;
    bool ApplicationExit = true;
    bool PersistentSettings = true;

    static EditorCapabilities Desktop() { return {}; }
    static EditorCapabilities Browser() { return {false, true, false, false, false, false, false, false, true}; }

    friend bool operator==(const EditorCapabilities&, const EditorCapabilities&) = default;
};

}  // namespace zamo

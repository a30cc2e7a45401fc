#pragma once

#include <string>

#include "shell/tools/EditorCapabilities.h"
#include "shell/tools/SmartSelectWording.h"

namespace zamo {

class I18nService;

// What this host allows (modal dialogs, native saves, encryption, linked
// resources, folder output, local neural models, leaving the application),
// and the smart-selection tools' wording, which follows whether the bundled
// neural model can run here.
class HostCapabilities final : public ISmartSelectWording {
public:
    explicit HostCapabilities(I18nService& i18n) : i18n_(i18n) {}

    // The accessors below read one flag each.
    EditorCapabilities Allowed = EditorCapabilities::Desktop();
    bool CanShowModalDialogs() const { return Allowed.ModalDialogs; }
    bool CanSaveNativeDocument() const { return Allowed.NativeDocumentSave; }
    bool CanEncryptDocuments() const { return Allowed.Encryption; }
    bool CanPlaceLinkedResources() const { return Allowed.LinkedResources; }
    bool CanWriteFolders() const { return Allowed.FolderOutput; }
    bool CanUseLocalNeuralModels() const { return Allowed.LocalNeuralModels; }
    bool CanExitApplication() const { return Allowed.ApplicationExit; }

    std::string SmartSelectToolTitle() const override;
    std::string SmartSelectToolDescription() const override;
    // In the current language.
    std::string SmartSelectUsageNote() const;
    std::string AiSelectionToolTip() const override;
    std::string VisionSelectToolTitle() const override;

private:
    I18nService& i18n_;
};

}  // namespace zamo

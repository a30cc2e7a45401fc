#pragma once

#include <string>

namespace zamo {

// How the smart-selection tools are worded on this host: their titles, the
// family's description and the tooltip follow whether the bundled neural
// model can run here. The toolbox reads them without the rest of the editor.
class ISmartSelectWording {
public:
    ISmartSelectWording() = default;
    ISmartSelectWording(const ISmartSelectWording&) = delete;
    ISmartSelectWording& operator=(const ISmartSelectWording&) = delete;
    virtual ~ISmartSelectWording() = default;

    virtual std::string SmartSelectToolTitle() const = 0;
    virtual std::string SmartSelectToolDescription() const = 0;
    virtual std::string AiSelectionToolTip() const = 0;
    virtual std::string VisionSelectToolTitle() const = 0;
};

}  // namespace zamo

#pragma once

namespace zamo {

// The layer style editor's floating window, as the layer style feature
// brings it forward and closes it (offered by the dock's floating panels).
class IFloatingPanels {
public:
    virtual void FloatLayerStyle() = 0;
    virtual void CloseLayerStyleFloatingWindow() = 0;

protected:
    ~IFloatingPanels() = default;
};

}  // namespace zamo

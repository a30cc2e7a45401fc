#pragma once

#include <string>

#include "shell/canvas/CanvasBackdrop.h"
#include "shell/canvas/CanvasCameraMode.h"

namespace zamo {

// How the canvas and the interface are viewed, as the features around them
// read and set it (offered by the view feature).
class ICanvasView {
public:
    virtual const double& CanvasZoom() const = 0;
    virtual const CanvasCameraMode& CanvasZoomMode() const = 0;
    virtual const ::zamo::CanvasBackdrop& CanvasBackdrop() const = 0;
    virtual void SetCanvasBackdrop(const ::zamo::CanvasBackdrop& backdrop) = 0;
    virtual const double& GridSpacing() const = 0;
    virtual void SetGridSpacing(const double& spacing) = 0;
    virtual const bool& GridEnabled() const = 0;
    virtual void SetGridEnabled(const bool& enabled) = 0;
    // The interface's compact density (smaller toolbox colour squares).
    virtual bool IsUiDensityCompact() const = 0;
    virtual void SetTheme(const std::string& presetKey) = 0;

protected:
    ~ICanvasView() = default;
};

}  // namespace zamo

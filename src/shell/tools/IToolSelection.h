#pragma once

#include <cstdint>

#include "shell/tools/ToolKind.h"

namespace zamo {

// The current tool, as the features around the toolbox read and choose it
// (offered by the tools feature).
class IToolSelection {
public:
    virtual const ToolKind& CurrentTool() const = 0;
    virtual void SetCurrentTool(const ToolKind& tool) = 0;
    // A text box has the keyboard focus: the canvas's keys are its own then.
    virtual bool TextInputFocused() const = 0;
    // The shape tools' stroke width, and the custom-shape tool's template.
    virtual const double& ShapeStrokeSize() const = 0;
    virtual void SetShapeStrokeSize(const double& size) = 0;
    virtual void SetSelectedCustomShapeIndex(const int32_t& index) = 0;

protected:
    ~IToolSelection() = default;
};

}  // namespace zamo

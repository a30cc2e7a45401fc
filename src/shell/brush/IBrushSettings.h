#pragma once

#include "shell/tools/ToolSnapshot.h"

namespace zamo {

// The brush, as the tools and colours around it use it (offered by the brush
// feature).
class IBrushSettings {
public:
    virtual const float& StrokeSize() const = 0;
    virtual void SetStrokeSize(const float& size) = 0;
    virtual const float& BrushOpacity() const = 0;
    virtual void SetBrushOpacity(const float& opacity) = 0;
    // A tool's own size or opacity shown in the brush's, written past the
    // setters so that nothing is written back or pushed.
    virtual void ShowStrokeSize(float size) = 0;
    virtual void ShowBrushOpacity(float opacity) = 0;
    // Sends the brush to the active document.
    virtual void PushBrush() = 0;
    // The brush settings a recent tool records, and putting them back.
    virtual BrushPayload CaptureBrushPayload() const = 0;
    virtual void RestoreBrushPayload(const BrushPayload& payload) = 0;

protected:
    ~IBrushSettings() = default;
};

}  // namespace zamo

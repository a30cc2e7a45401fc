#pragma once

#include "composite/PreviewFrame.h"

namespace zamo {

// A renderer of preview frames: the CPU renderer, or a GPU renderer given to
// the preview host. Used on the user-interface thread. Its resources live as
// long as the object: the destructor releases them.
class IPreviewRenderer {
public:
    virtual ~IPreviewRenderer() = default;

    virtual bool IsAvailable() const = 0;
    virtual PreviewRendererCapabilities Capabilities() const = 0;
    virtual bool Resize(uint32_t width, uint32_t height) = 0;
    // Renders one frame; a missing compose fails with an argument-null error.
    virtual PreviewFrameResult Render(const PreviewFrameRequest& request,
                                      const PreviewCompositionCallback& compose) = 0;
};

}  // namespace zamo

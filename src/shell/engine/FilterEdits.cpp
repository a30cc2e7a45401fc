#include "shell/engine/FilterEdits.h"

#include "shell/engine/EngineEditing.h"

namespace zamo {

bool FilterEdits::ApplyFilterPreview(const std::string& filterId, const JsonValue* parameters) {
    const bool changed = Core().ApplyFilterPreview(filterId, parameters);
    if (changed) RefreshAndNotify();
    return changed;
}

bool FilterEdits::RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                                       int32_t activeIndex) {
    const bool restored = Core().RestorePreviewPixels(layerId, pixels, width, height, activeIndex);
    if (restored) RefreshAndNotify();
    return restored;
}

}  // namespace zamo

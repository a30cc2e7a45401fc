#pragma once

#include <cstdint>
#include <string>

#include "core/Json.h"
#include "document/PixelBuffer.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's filters and their live previews (FilterEdits.cpp).
class FilterEdits : public EngineEditFamily<FilterEdits> {
public:
    // A filter dialog's live preview on the active layer; no history.
    bool ApplyFilterPreview(const std::string& filterId, const JsonValue* parameters);
    // Puts the pixels a preview saved back into its layer (no history) and
    // shows them.
    bool RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                              int32_t activeIndex);

protected:
    FilterEdits() = default;
};

}  // namespace zamo

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Point2.h"
#include "document/RectF.h"
#include "document/TextData.h"
#include "engine/TextLayerTypes.h"
#include "shell/engine/EngineEditFamily.h"
#include "text/TextRenderer.h"

namespace zamo {

// EngineService's text layers (TextEdits.cpp). The layout queries fill the
// engine's layout caches, so they are not const; they change nothing a view
// shows.
class TextEdits : public EngineEditFamily<TextEdits> {
public:
    uint64_t HitTestTextLayer(float x, float y);
    std::optional<uint64_t> FindTextLayerAtPoint(float x, float y);
    std::optional<int32_t> HitTestTextCaret(uint64_t layerId, float x, float y);
    std::optional<TextCaretLine> GetTextCaretLine(uint64_t layerId, int32_t index);
    std::optional<RectF> GetTextCaretBounds(uint64_t layerId, int32_t index);
    std::vector<TextSelectionQuad> GetTextSelectionQuads(uint64_t layerId, int32_t anchor, int32_t caret);
    std::optional<text::VisualCaretMove> MoveTextCaretVisual(uint64_t layerId, int32_t index, int32_t direction,
                                                             std::optional<float> preferredAxis);
    std::optional<text::VisualLineRange> GetTextVisualLineRange(uint64_t layerId, int32_t index);
    std::optional<RectF> GetTextLayerPixelBounds(uint64_t layerId);
    std::optional<RectF> GetTextLayerLayoutBounds(uint64_t layerId);
    std::optional<PointF> GetTextRotationCenter(uint64_t layerId);
    // None for a layer that is not a text layer.
    std::optional<TextData> GetTextLayerData(uint64_t layerId) const;
    // The families this document's text renderer can set text in.
    std::vector<std::string> TextFonts() const;

protected:
    TextEdits() = default;
};

}  // namespace zamo

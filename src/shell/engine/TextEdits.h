#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Layer.h"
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
    const text::TextRenderer& GetTextRenderer() const;
    // A copy of the text layer as it is now; null for a layer that is not one.
    std::shared_ptr<Layer> GetTextLayerSnapshot(uint64_t layerId) const;

    // ---- The text tool's edit ----
    // The engine's text edit (written as the user types, recorded once when
    // accepted). A write recomposites and raises Changed once when it wrote;
    // the accept and the cancel always do.
    uint64_t WriteTextEdit(uint64_t layerId, const TextData& data);
    TextEditOutcome AcceptTextEdit(uint64_t layerId, bool emptied, const TextEditOrigin& origin);
    void CancelTextEdit(uint64_t layerId, const TextEditOrigin& origin);

protected:
    TextEdits() = default;
};

}  // namespace zamo

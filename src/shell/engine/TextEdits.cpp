#include "shell/engine/TextEdits.h"

#include "shell/engine/EngineEditing.h"

namespace zamo {

uint64_t TextEdits::HitTestTextLayer(float x, float y) { return Core().HitTestTextLayer(x, y); }

std::optional<uint64_t> TextEdits::FindTextLayerAtPoint(float x, float y) { return Core().FindTextLayerAtPoint(x, y); }

std::optional<int32_t> TextEdits::HitTestTextCaret(uint64_t layerId, float x, float y) {
    return Core().HitTestTextCaret(layerId, x, y);
}

std::optional<TextCaretLine> TextEdits::GetTextCaretLine(uint64_t layerId, int32_t index) {
    return Core().GetTextCaretLine(layerId, index);
}

std::optional<RectF> TextEdits::GetTextCaretBounds(uint64_t layerId, int32_t index) {
    return Core().GetTextCaretBounds(layerId, index);
}

std::vector<TextSelectionQuad> TextEdits::GetTextSelectionQuads(uint64_t layerId, int32_t anchor, int32_t caret) {
    return Core().GetTextSelectionQuads(layerId, anchor, caret);
}

std::optional<text::VisualCaretMove> TextEdits::MoveTextCaretVisual(uint64_t layerId, int32_t index, int32_t direction,
                                                                    std::optional<float> preferredAxis) {
    return Core().MoveTextCaretVisual(layerId, index, direction, preferredAxis);
}

std::optional<text::VisualLineRange> TextEdits::GetTextVisualLineRange(uint64_t layerId, int32_t index) {
    return Core().GetTextVisualLineRange(layerId, index);
}

std::optional<RectF> TextEdits::GetTextLayerPixelBounds(uint64_t layerId) {
    return Core().GetTextLayerPixelBounds(layerId);
}

std::optional<RectF> TextEdits::GetTextLayerLayoutBounds(uint64_t layerId) {
    return Core().GetTextLayerLayoutBounds(layerId);
}

std::optional<PointF> TextEdits::GetTextRotationCenter(uint64_t layerId) {
    return Core().GetTextRotationCenter(layerId);
}

std::optional<TextData> TextEdits::GetTextLayerData(uint64_t layerId) const { return Core().GetTextLayerData(layerId); }

std::vector<std::string> TextEdits::TextFonts() const { return Core().GetTextRenderer().Fonts().GetFonts(); }

const text::TextRenderer& TextEdits::GetTextRenderer() const { return Core().GetTextRenderer(); }

std::shared_ptr<Layer> TextEdits::GetTextLayerSnapshot(uint64_t layerId) const {
    return Core().GetTextLayerSnapshot(layerId);
}

uint64_t TextEdits::WriteTextEdit(uint64_t layerId, const TextData& data) {
    const uint64_t written = Core().WriteTextEdit(layerId, data);
    if (written != 0) RefreshAndNotifyOnce();
    return written;
}

TextEditOutcome TextEdits::AcceptTextEdit(uint64_t layerId, bool emptied, const TextEditOrigin& origin) {
    const TextEditOutcome outcome = Core().AcceptTextEdit(layerId, emptied, origin);
    RefreshAndNotifyOnce();
    return outcome;
}

void TextEdits::CancelTextEdit(uint64_t layerId, const TextEditOrigin& origin) {
    Core().CancelTextEdit(layerId, origin);
    RefreshAndNotifyOnce();
}

}  // namespace zamo

/*
 * Answers the text tool's layout questions and carries its edit to the engine's text part. The
 * queries return the engine's answer unchanged, empty results included, and never refresh. An edit
 * is a run of writes closed by an accept or a cancel, both of which take the origin the caller
 * kept for that edit, since nothing about it is stored here.
 */
#include "shell/engine/TextEdits.h"

#include "shell/engine/EngineEditing.h"
#include "shell/engine/NewDocumentNames.h"

namespace zamo {

uint64_t TextEdits::HitTestTextLayer(float x, float y) { return Core().Text().HitTestTextLayer(x, y); }

std::optional<uint64_t> TextEdits::FindTextLayerAtPoint(float x, float y) {
    return Core().Text().FindTextLayerAtPoint(x, y);
}

std::optional<int32_t> TextEdits::HitTestTextCaret(uint64_t layerId, float x, float y) {
    return Core().Text().HitTestTextCaret(layerId, x, y);
}

std::optional<TextCaretLine> TextEdits::GetTextCaretLine(uint64_t layerId, int32_t index) {
    return Core().Text().GetTextCaretLine(layerId, index);
}

std::optional<RectF> TextEdits::GetTextCaretBounds(uint64_t layerId, int32_t index) {
    return Core().Text().GetTextCaretBounds(layerId, index);
}

std::vector<TextSelectionQuad> TextEdits::GetTextSelectionQuads(uint64_t layerId, int32_t anchor, int32_t caret) {
    return Core().Text().GetTextSelectionQuads(layerId, anchor, caret);
}

std::optional<text::VisualCaretMove> TextEdits::MoveTextCaretVisual(uint64_t layerId, int32_t index, int32_t direction,
                                                                    std::optional<float> preferredAxis) {
    return Core().Text().MoveTextCaretVisual(layerId, index, direction, preferredAxis);
}

std::optional<text::VisualLineRange> TextEdits::GetTextVisualLineRange(uint64_t layerId, int32_t index) {
    return Core().Text().GetTextVisualLineRange(layerId, index);
}

std::optional<RectF> TextEdits::GetTextLayerPixelBounds(uint64_t layerId) {
    return Core().Text().GetTextLayerPixelBounds(layerId);
}

std::optional<RectF> TextEdits::GetTextLayerLayoutBounds(uint64_t layerId) {
    return Core().Text().GetTextLayerLayoutBounds(layerId);
}

std::optional<PointF> TextEdits::GetTextRotationCenter(uint64_t layerId) {
    return Core().Text().GetTextRotationCenter(layerId);
}

std::optional<TextData> TextEdits::GetTextLayerData(uint64_t layerId) const {
    return Core().Text().GetTextLayerData(layerId);
}

// Asks the same renderer that GetTextRenderer hands out, so the list matches what the document can
// set.
std::vector<std::string> TextEdits::TextFonts() const { return Core().Text().GetTextRenderer().Fonts().GetFonts(); }

// A reference to the engine's renderer, not a copy: don't keep it beyond the life of the engine.
const text::TextRenderer& TextEdits::GetTextRenderer() const { return Core().Text().GetTextRenderer(); }

std::shared_ptr<Layer> TextEdits::GetTextLayerSnapshot(uint64_t layerId) const {
    return Core().Text().GetTextLayerSnapshot(layerId);
}

uint64_t TextEdits::WriteTextEdit(uint64_t layerId, const TextData& data) {
    const uint64_t written = Core().Text().WriteTextEdit(layerId, data, NewDocumentNames::TypedTextLayer());
    // An id of 0 means nothing was written, so there is nothing to redraw; any other id brings one
    // refresh and one Changed.
    if (written != 0) RefreshAndNotifyOnce();
    return written;
}

TextEditOutcome TextEdits::AcceptTextEdit(uint64_t layerId, bool emptied, const TextEditOrigin& origin) {
    const TextEditOutcome outcome = Core().Text().AcceptTextEdit(layerId, emptied, origin);
    // Not tied to the outcome: the views hear of the end of the edit whichever way the engine
    // settled it.
    RefreshAndNotifyOnce();
    return outcome;
}

void TextEdits::CancelTextEdit(uint64_t layerId, const TextEditOrigin& origin) {
    Core().Text().CancelTextEdit(layerId, origin);
    RefreshAndNotifyOnce();
}

}  // namespace zamo

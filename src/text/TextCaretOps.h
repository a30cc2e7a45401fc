#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/TextData.h"
#include "text/TextLayoutRecords.h"

// Caret and selection geometry over a finished layout: where a point hits,
// what a selection covers, where the caret goes a line up or down.
namespace zamo::text::TextCaretOps {

int32_t HitTestCaret(const TextLayoutResult& layout, float x, float y);
std::vector<TextSelectionRect> GetSelectionRects(const TextData& data, const TextLayoutResult& layout, int32_t anchor,
                                                 int32_t caret);
VisualCaretMove MoveCaretVisual(const TextData& data, const TextLayoutResult& layout, int32_t index, int32_t direction,
                                std::optional<float> preferredAxis);
VisualLineRange GetVisualLineRange(const TextLayoutResult& layout, int32_t index);
// In raster space (layout space shifted by the raster inset).
CaretBox MeasureCaret(const TextData& data, const TextLayoutResult& layout, int32_t index);

}  // namespace zamo::text::TextCaretOps

#pragma once

#include <cmath>

#include "document/Document.h"
#include "document/Point2.h"

namespace zamo {

// A text raster that covers the whole canvas at no offset, as imports make
// them: its text sits at the data's anchor, not at the raster's corner.
inline bool IsCanvasSizedTextLayer(const Layer& layer, const TextData& data, const Document& doc) {
    return static_cast<int64_t>(layer.Width) == doc.Width && static_cast<int64_t>(layer.Height) == doc.Height &&
           std::fabs(layer.OffsetX) < 0.001f && std::fabs(layer.OffsetY) < 0.001f && std::fabs(data.OffsetX) < 0.001f &&
           std::fabs(data.OffsetY) < 0.001f;
}

// The canvas point of the text raster's top-left corner.
inline PointF TextCanvasOrigin(const Layer& layer, const TextData& data, const Document& doc) {
    if (IsCanvasSizedTextLayer(layer, data, doc)) return {data.X, data.Y};
    return {layer.OffsetX + data.OffsetX, layer.OffsetY + data.OffsetY};
}

}  // namespace zamo

#include <algorithm>
#include <cstring>

#include "composite/CompositeOps.h"
#include "core/Errors.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

// Every region operation works on canvas-sized buffers; a shorter one is
// refused before anything is read or written.
void RequireCanvasBuffer(size_t size, int32_t width, int32_t height, const char* name) {
    const uint64_t needed = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0)) * 4;
    if (size < needed) throw ArgumentError("The output buffer is smaller than the canvas.", name);
}

struct Span {
    size_t Offset = 0;
    size_t RowBytes = 0;
    size_t Stride = 0;
    int32_t Rows = 0;
};

// The rows of the region clamped to the canvas; no rows when it is empty.
Span RegionRows(int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = std::clamp(x0, 0, std::max(width, 0));
    x1 = std::clamp(x1, 0, std::max(width, 0));
    y0 = std::clamp(y0, 0, std::max(height, 0));
    y1 = std::clamp(y1, 0, std::max(height, 0));
    if (x0 >= x1 || y0 >= y1) return {};
    const size_t stride = static_cast<size_t>(width) * 4;
    return {static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * 4, static_cast<size_t>(x1 - x0) * 4, stride,
            y1 - y0};
}

}  // namespace

void Engine::CopyRegion(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width,
                        int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    RequireCanvasBuffer(source.size(), width, height, "source");
    RequireCanvasBuffer(destination.size(), width, height, "destination");
    const Span rows = RegionRows(width, height, x0, y0, x1, y1);
    for (int32_t r = 0; r < rows.Rows; ++r) {
        const size_t at = rows.Offset + static_cast<size_t>(r) * rows.Stride;
        std::memcpy(destination.data() + at, source.data() + at, rows.RowBytes);
    }
}

void Engine::ClearRegion(std::span<uint8_t> buffer, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1) {
    RequireCanvasBuffer(buffer.size(), width, height, "buffer");
    const Span rows = RegionRows(width, height, x0, y0, x1, y1);
    for (int32_t r = 0; r < rows.Rows; ++r)
        std::memset(buffer.data() + rows.Offset + static_cast<size_t>(r) * rows.Stride, 0, rows.RowBytes);
}

std::vector<uint8_t> Engine::GetCompositePixels() {
    SyncTileLayers();
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    return CompositeOps::CompositeTiled(document_->Layers, mirrors, document_->Width, document_->Height);
}

void Engine::CompositeInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           const LayerIdSet* excludedIds) {
    const int32_t w = document_->Width, h = document_->Height;
    RequireCanvasBuffer(output.size(), w, h, "output");
    SyncTileLayers();
    ClearRegion(output, w, h, x0, y0, x1, y1);
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledIntoRangeCore(document_->Layers, mirrors, w, h, x0, y0, x1, y1, output, 0,
                                              static_cast<int32_t>(document_->Layers.size()), excludedIds);
}

void Engine::CompositeRegionInto(std::span<uint8_t> output, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 const LayerIdSet* excludedIds) {
    const int32_t w = document_->Width, h = document_->Height;
    RequireCanvasBuffer(output.size(), w, h, "output");
    const int32_t count = static_cast<int32_t>(document_->Layers.size());
    const bool excludes = excludedIds && !excludedIds->empty();
    const bool reuseBelow =
        !excludes && stroke_.BelowUsable(count, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!reuseBelow) {
        CompositeInto(output, x0, y0, x1, y1, excludedIds);
        return;
    }
    SyncTileLayers();
    CopyRegion(stroke_.Below.Pixels, output, w, h, x0, y0, x1, y1);
    const std::vector<const TiledLayer*> mirrors = MirrorPointers();
    CompositeOps::CompositeTiledIntoRangeCore(document_->Layers, mirrors, w, h, x0, y0, x1, y1, output,
                                              stroke_.Below.LayerIndex, count, nullptr);
}

}  // namespace zamo

/*
 * Keeps text layouts per layer within a byte budget, dropping the least recently used. A lookup or
 * a store stamps the entry from one rising counter, and a store then evicts by the oldest stamp.
 * LayoutBytes has to follow each insertion and removal, or the budget test drifts.
 */
#include "engine/TextLayerTypes.h"

#include <limits>
#include <string>

namespace zamo {

const text::TextLayoutResult* TextLayerCaches::FindLayout(uint64_t layerId, uint64_t generation, size_t dataHash) {
    const auto it = LayoutByLayer.find(layerId);
    if (it == LayoutByLayer.end() || it->second.Generation != generation || it->second.DataHash != dataHash)
        return nullptr;
    it->second.LastUse = ++UseCounter;
    return &it->second.Result;
}

const text::TextLayoutResult& TextLayerCaches::KeepLayout(uint64_t layerId, uint64_t generation, size_t dataHash,
                                                          text::TextLayoutResult result) {
    Layout& entry = LayoutByLayer[layerId];
    // The replaced layout leaves the total first; a new entry has 0 bytes, so nothing is
    // subtracted.
    LayoutBytes -= entry.Bytes;
    const int64_t bytes = LayoutBytesOf(result);
    entry = {generation, dataHash, std::move(result), bytes, ++UseCounter};
    LayoutBytes += bytes;
    while (LayoutBytes > LayoutBudget) {
        auto oldest = LayoutByLayer.end();
        uint64_t oldestUse = std::numeric_limits<uint64_t>::max();
        for (auto it = LayoutByLayer.begin(); it != LayoutByLayer.end(); ++it)
            if (it->first != layerId && it->first != EditedLayerId && it->second.LastUse < oldestUse) {
                oldest = it;
                oldestUse = it->second.LastUse;
            }
        // Just the new and the edited layouts are left, so the loop stops over budget instead of
        // spinning.
        if (oldest == LayoutByLayer.end()) break;
        LayoutBytes -= oldest->second.Bytes;
        LayoutByLayer.erase(oldest);
    }
    // Erasing other entries of a std::map leaves this reference valid.
    return entry.Result;
}

int64_t TextLayerCaches::LayoutBytesOf(const text::TextLayoutResult& layout) {
    auto bytes = static_cast<int64_t>(sizeof(text::TextLayoutResult));
    if (!layout.Lines) return bytes;
    bytes += static_cast<int64_t>(layout.Lines->capacity() * sizeof(text::TextLayoutLine));
    for (const text::TextLayoutLine& line : *layout.Lines) {
        if (line.Clusters) {
            bytes += static_cast<int64_t>(line.Clusters->capacity() * sizeof(text::TextLayoutCluster));
            // Text beyond what fits inside the string itself.
            const size_t inside = std::string().capacity();
            // Short text lives inside the cluster record, already counted above; longer text adds
            // its heap block with one byte for the terminator.
            for (const text::TextLayoutCluster& cluster : *line.Clusters)
                if (cluster.Text.capacity() > inside) bytes += static_cast<int64_t>(cluster.Text.capacity() + 1);
        }
        if (line.CaretStops) bytes += static_cast<int64_t>(line.CaretStops->capacity() * sizeof(text::TextCaretStop));
        if (line.Glyphs) bytes += static_cast<int64_t>(line.Glyphs->capacity() * sizeof(text::TextPlacedGlyph));
    }
    return bytes;
}

void TextLayerCaches::DropGeometry(uint64_t layerId) {
    PixelBoundsByLayer.erase(layerId);
    if (const auto it = LayoutByLayer.find(layerId); it != LayoutByLayer.end()) {
        // The size has to be read before the entry that holds it is erased.
        LayoutBytes -= it->second.Bytes;
        LayoutByLayer.erase(it);
    }
}

}  // namespace zamo

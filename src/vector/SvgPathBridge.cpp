/*
 * Hands path markup to a flattener installed at run time and returns its result, or an empty path
 * when the markup is blank or none is installed; a second pointer is kept for callers that outline
 * dashed strokes.
 */
#include "vector/SvgPathBridge.h"

#include <atomic>

namespace zamo::vector::SvgPathBridge {

namespace {

std::atomic<Flattener> installed{nullptr};
std::atomic<StrokeOutliner> outliner{nullptr};

bool IsBlank(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
    return true;
}

}  // namespace

void SetFlattener(Flattener flattener) { installed.store(flattener, std::memory_order_release); }

void SetStrokeOutliner(StrokeOutliner value) { outliner.store(value, std::memory_order_release); }

StrokeOutliner InstalledStrokeOutliner() { return outliner.load(std::memory_order_acquire); }

FlatPath Flatten(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2) {
    if (IsBlank(markup)) return {};
    // Loaded once into a local, so that a concurrent removal cannot null it between the check and
    // the call.
    const Flattener flattener = installed.load(std::memory_order_acquire);
    if (flattener == nullptr) return {};
    return flattener(markup, closing, x1, y1, x2, y2);
}

Outline ToPoints(std::string_view markup, int32_t closing, float x1, float y1, float x2, float y2) {
    return Flatten(markup, closing, x1, y1, x2, y2).Contours;
}

}  // namespace zamo::vector::SvgPathBridge

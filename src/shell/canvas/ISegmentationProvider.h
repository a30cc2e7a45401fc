#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zamo {

// What the Smart Select and Vision Select tools ask the object segmenter:
// a private copy of the composite (straight RGBA, canvas-sized) and either
// a point or a box, in canvas pixels.
struct SegmentationPrompt {
    struct Box {
        uint32_t X = 0, Y = 0, Width = 1, Height = 1;
        friend bool operator==(const Box&, const Box&) = default;
    };
    uint32_t CanvasWidth = 0;
    uint32_t CanvasHeight = 0;
    std::shared_ptr<const std::vector<uint8_t>> Pixels;
    std::optional<std::pair<uint32_t, uint32_t>> Point;
    std::optional<Box> BoxPrompt;
};

// The object segmenter the AI subsystem provides. It finds its own model
// under the program's data folder; the canvas never names a model path.
class ISegmentationProvider {
public:
    virtual ~ISegmentationProvider() = default;
    // A canvas-sized mask (non-zero: selected) of the object the prompt
    // points at. Called on a worker thread; a failure is thrown.
    virtual std::vector<uint8_t> Segment(const SegmentationPrompt& prompt) = 0;
};

}  // namespace zamo

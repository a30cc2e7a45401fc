#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zamo {

class Engine;

enum class MoveErrorKind : int32_t {
    NoSelection = 0,
    PointOutsideSelection = 1,
    LayerNotEditable = 2,
    AlreadyInProgress = 3,
    NotInProgress = 4,
};

// Where the floating pixels stand while a move runs: the selection's
// bounding box on the canvas and the offset of the drag so far.
struct FloatingSelectionBounds {
    int32_t X = 0;
    int32_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    float Dx = 0;
    float Dy = 0;

    friend bool operator==(const FloatingSelectionBounds&, const FloatingSelectionBounds&) = default;
};

// Moves the selected pixels of the active raster layer. The press lifts them
// into a floating buffer (a partly selected pixel leaves the rest of its
// alpha behind), the drag only changes the offset the canvas draws the
// buffer at, and the release drops the buffer at the rounded offset (the
// layer grows within the canvas to take it), moves the selection with it and
// records one "Move Selection" entry that also brings the selection back on
// undo. Cancel puts layer and selection back. The move runs as a live stroke
// of the engine, which reports a stroke active meanwhile.
class MoveSelectionTool {
public:
    explicit MoveSelectionTool(Engine& engine) : engine_(engine) {}
    MoveSelectionTool(const MoveSelectionTool&) = delete;
    MoveSelectionTool& operator=(const MoveSelectionTool&) = delete;

    // Canvas pixels. A refused begin changes nothing.
    std::optional<MoveErrorKind> BeginMove(float x, float y);
    void MoveTo(float x, float y);
    std::optional<MoveErrorKind> EndMove();
    void CancelMove();

    bool Moving() const { return moving_; }
    std::optional<FloatingSelectionBounds> FloatingBounds() const;
    // RGBA, Width x Height of the bounds; empty while no move runs.
    std::span<const uint8_t> FloatingPixels() const { return floatingPixels_; }

private:
    void Clear();

    Engine& engine_;
    bool moving_ = false;
    std::optional<uint64_t> layerId_;
    bool wasModified_ = false;
    std::optional<std::vector<uint8_t>> selectionBefore_;
    std::vector<uint8_t> floatingPixels_;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    float startX_ = 0;
    float startY_ = 0;
    float dx_ = 0;
    float dy_ = 0;
};

}  // namespace zamo

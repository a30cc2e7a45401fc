#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "composite/PreviewFrame.h"
#include "shell/engine/PresentationRecords.h"

namespace zamo {

// The presentation halved again and again for drawing it below 100 %:
// level k holds the mean of each 2^k x 2^k block of the picture (the blocks
// at the right and bottom edges over the pixels they hold), so a hairline
// the screen cannot resolve still shows, faintly, where sampling the whole
// picture would step over it. Levels are premultiplied RGBA rows, Width x 4
// bytes each. They are made on first use and then kept up to date where the
// presentation changed, a level only when it is drawn next.
class PresentationLevels {
public:
    struct Level {
        std::span<const uint8_t> Pixels;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };
    // Where the presentation changed since a generation (see
    // PresentationChangeLog::Since).
    using ChangedSince = std::function<std::optional<PreviewDirtyRegion>(int64_t generation)>;

    // The level drawn at a zoom (device pixels per document pixel): the one
    // whose own scale is nearest in ratio, so the last step to the screen
    // shrinks by at most 1/sqrt 2 or enlarges by at most sqrt 2. 0, the
    // presentation itself, from 71 % up and for a zoom that is not positive
    // and finite.
    static int LevelFor(double zoom);

    // Level `level` (1 or more) of `bitmap`, the picture of published
    // generation `generation`, brought up to date first.
    Level Get(const PresentationBitmap& bitmap, int64_t generation, int level, const ChangedSince& changedSince);
    // Forgets every level (another document, the canvas hidden).
    void Clear();

    // The levels made so far.
    size_t LevelCount() const { return levels_.size(); }

private:
    struct Stored {
        std::vector<uint8_t> Pixels;
        uint32_t Width = 0;
        uint32_t Height = 0;
        // Where the level lags behind the picture, in picture pixels.
        PreviewDirtyRegion Stale;
    };
    void Follow(const PresentationBitmap& bitmap, int64_t generation, const ChangedSince& changedSince);

    uint32_t width_ = 0, height_ = 0;
    int64_t generation_ = -1;
    // Level 1 first.
    std::vector<Stored> levels_;
};

}  // namespace zamo

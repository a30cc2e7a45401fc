#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "composite/PreviewFrame.h"

namespace zamo {

// Where each of the last publishes of a presentation changed its pixels, so
// a reader that last looked at an older generation (the canvas's averaged
// copies of the picture, the whole-document composite the panels read)
// redraws only what changed since.
class PresentationChangeLog {
public:
    // The publish of `generation`, which changed the pixels within `changed`
    // (none: anywhere); generations only grow.
    void Note(int64_t generation, std::optional<PreviewDirtyRegion> changed);
    // Where the pixels differ from those published as `generation`: an empty
    // region when nowhere, none when that is not known (a generation from
    // before the publishes kept, or a publish since that changed anything).
    std::optional<PreviewDirtyRegion> Since(int64_t generation) const;

private:
    struct Change {
        int64_t From = 0;
        int64_t To = 0;
        std::optional<PreviewDirtyRegion> Region;
    };
    // Oldest first.
    std::deque<Change> changes_;
};

}  // namespace zamo

#include "shell/engine/PresentationChangeLog.h"

namespace zamo {

void PresentationChangeLog::Note(int64_t generation, std::optional<PreviewDirtyRegion> changed) {
    // Enough for the frames of a stroke that a slow paint falls behind by.
    constexpr size_t Kept = 64;
    const int64_t previous = changes_.empty() ? 0 : changes_.back().To;
    changes_.push_back({previous, generation, changed});
    if (changes_.size() > Kept) changes_.pop_front();
}

std::optional<PreviewDirtyRegion> PresentationChangeLog::Since(int64_t generation) const {
    PreviewDirtyRegion changed;
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        if (it->To == generation) return changed;
        if (!it->Region) return std::nullopt;
        changed = changed.Joined(*it->Region);
        if (it->From == generation) return changed;
    }
    return std::nullopt;
}

}  // namespace zamo

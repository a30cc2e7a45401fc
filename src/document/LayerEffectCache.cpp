#include "document/LayerEffectCache.h"

#include <utility>

namespace zamo {

int64_t LayerEffectCache::ByteCount() const {
    int64_t bytes = static_cast<int64_t>(Pixels.size());
    for (const BehindStyleSurface& surface : BehindSurfaces) bytes += static_cast<int64_t>(surface.Pixels.size());
    return bytes;
}

std::shared_ptr<const LayerEffectCache> EffectCacheSlot::Load() const {
    std::shared_ptr<const State> state = state_.load();
    return state ? state->Record : nullptr;
}

uint64_t EffectCacheSlot::Generation() const {
    std::shared_ptr<const State> state = state_.load();
    return state ? state->Generation : 0;
}

void EffectCacheSlot::Invalidate() {
    std::shared_ptr<const State> current = state_.load();
    for (;;) {
        auto next = std::make_shared<const State>(State{nullptr, (current ? current->Generation : 0) + 1});
        if (state_.compare_exchange_weak(current, std::move(next))) return;
    }
}

bool EffectCacheSlot::Store(std::shared_ptr<const LayerEffectCache> record, uint64_t generation) {
    std::shared_ptr<const State> current = state_.load();
    auto next = std::make_shared<const State>(State{std::move(record), generation});
    for (;;) {
        if ((current ? current->Generation : 0) != generation) return false;
        if (state_.compare_exchange_weak(current, next)) return true;
    }
}

}  // namespace zamo

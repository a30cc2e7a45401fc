/*
 * Picks, from a few recent layouts, the best starting point for laying out an edited text, and
 * stores the result for the next edit. Closest hands out shared pointers, so a layout stays alive
 * for its reader even after Keep has dropped it. One mutex guards the list, which Keep holds
 * newest first.
 */
#include "text/TextLayoutCache.h"

#include <algorithm>

namespace zamo::text {

namespace {

// The suffix may use only what the prefix left, so no unit counts twice: "aa" against "aaa" gives
// 2 + 0, not 4.
size_t SharedEnds(std::u16string_view a, std::u16string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    size_t prefix = 0;
    while (prefix < limit && a[prefix] == b[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < limit - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    return prefix + suffix;
}

}  // namespace

std::shared_ptr<const CachedLayout> TextLayoutCache::Closest(const TextData& style, const FontFace* face,
                                                             std::u16string_view text) const {
    std::vector<std::shared_ptr<const CachedLayout>> candidates;
    {
        std::lock_guard lock(mutex_);
        for (const auto& layout : layouts_)
            if (layout->Face.get() == face && layout->Style == style) candidates.push_back(layout);
    }
    std::shared_ptr<const CachedLayout> best;
    size_t bestShared = 0;
    for (auto& layout : candidates) {
        const size_t shared = SharedEnds(layout->Text, text);
        // A tie goes to the newer layout. The first candidate is taken even when it shares
        // nothing.
        if (!best || shared > bestShared) {
            best = std::move(layout);
            bestShared = shared;
        }
    }
    return best;
}

void TextLayoutCache::Keep(std::shared_ptr<const CachedLayout> layout, const CachedLayout* edited) {
    // Layouts that leave are freed outside the lock.
    std::vector<std::shared_ptr<const CachedLayout>> dropped;
    // Declared after `dropped`, so the mutex is released before the dropped layouts are destroyed.
    std::lock_guard lock(mutex_);
    // The newest first; a layout of the same settings and text replaces the
    // one kept.
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        const CachedLayout& kept = **it;
        // `edited` is compared by address only; if it has already left the list, nothing matches
        // it.
        if (&kept == edited ||
            (kept.Face == layout->Face && kept.Text == layout->Text && kept.Style == layout->Style)) {
            dropped.push_back(std::move(*it));
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
    layouts_.insert(layouts_.begin(), std::move(layout));
    while (layouts_.size() > MaxLayouts) {
        dropped.push_back(std::move(layouts_.back()));
        layouts_.pop_back();
    }
}

}  // namespace zamo::text

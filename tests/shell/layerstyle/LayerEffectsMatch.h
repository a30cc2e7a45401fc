/*
 * Compares two effect lists by value, position by position, over the properties
 * LayerEffect::VisitProperties reports, so the same effects in another order do not match.
 */
#pragma once

#include <memory>
#include <type_traits>

#include "document/LayerEffect.h"
#include "engine/Engine.h"

namespace zamo::test {

// Two effect lists hold the same values, property for property; contours
// and gradients (which the engine copies) by content.
inline bool SameEffects(const EffectStack& a, const EffectStack& b) {
    // Has to come first: the loop below indexes b by the size of a.
    if (a.size() != b.size()) return false;
    auto same = [](const auto& x, const auto& y) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, ContourPtr>) {
            // Two nulls match through x == y; a single null fails x && y before it is
            // dereferenced.
            return x == y || (x && y && x->Name == y->Name && x->Points == y->Points);
        } else if constexpr (std::is_same_v<T, GradientPtr>) {
            return x == y ||
                   (x && y && x->ColorStops == y->ColorStops && x->TransparencyStops == y->TransparencyStops &&
                    x->GradientType == y->GradientType && x->Angle == y->Angle && x->Scale == y->Scale);
        } else {
            return x == y;
        }
    };
    for (size_t i = 0; i < a.size(); ++i) {
        bool equal = true;
        // The callback returns nothing, so a mismatch is kept in the flag until the visit ends.
        LayerEffect::VisitProperties([&](std::string_view, auto getter, auto) {
            if (!same(((*a[i]).*getter)(), ((*b[i]).*getter)())) equal = false;
        });
        if (!equal) return false;
    }
    return true;
}

}  // namespace zamo::test

#pragma once

#include <cstdint>

namespace zamo {

// What the dab kernels ask of a stroke's prepared texture and dual-brush
// sections: one texture depth per dab, and per pixel the dab coverage
// modulated by the texture and the second tip. Implementations are read-only
// after preparation and may serve concurrent readers; random draws use the
// calling thread's brush generator.
class ITipSections {
public:
    virtual ~ITipSections() = default;

    virtual float NextTextureDepth() const = 0;
    // coverage 0..1 of the pixel (column, row), (dx, dy) its offset from the
    // dab centre; returns the new coverage 0..1.
    virtual float Modulate(int32_t column, int32_t row, float coverage, float dx, float dy, float depth) const = 0;

protected:
    ITipSections() = default;
    ITipSections(const ITipSections&) = default;
    ITipSections& operator=(const ITipSections&) = default;
};

}  // namespace zamo

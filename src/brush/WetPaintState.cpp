/*
 * Sets up and updates the paint a wet brush carries: the constructor derives the lanes from the
 * starting colour, MixReservoir changes the reservoir but not the lanes, and Deplete lowers the
 * load.
 */
#include "brush/WetPaintState.h"

#include <algorithm>

#include "brush/DabOps.h"
#include "core/Numerics.h"

namespace zamo {

namespace {

uint8_t Shifted(uint8_t channel, int32_t by) { return ClampToByte(channel + by); }

}  // namespace

WetPaintState::WetPaintState(const Rgba& colour, int32_t laneCount, float wetness)
    : Reservoir{colour[0], colour[1], colour[2]}, Wetness(wetness) {
    const int32_t n = std::clamp(laneCount, 1, 8);
    const auto count = static_cast<float>(n);
    Lanes.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Offsets are centred on zero. Four lanes run from -0.05625 to 0.05625, which VaryColor
        // turns into red shifts of -2, 0, 0 and 2; a single lane keeps the colour unchanged.
        Lanes.push_back({VaryColor(Reservoir, ((static_cast<float>(i) + 0.5f) / count - 0.5f) * 0.15f)});
    }
}

DabOps::Rgb WetPaintState::VaryColor(const DabOps::Rgb& colour, float offset) {
    const auto k = static_cast<int32_t>(offset * 40.0f);
    const int32_t half = k / 2;
    return {Shifted(colour[0], k), Shifted(colour[1], -half), Shifted(colour[2], -half)};
}

void WetPaintState::MixReservoir(uint8_t r, uint8_t g, uint8_t b, float mix, float amount) {
    // Negated tests, so NaN leaves the reservoir alone too.
    if (!(amount > 0.0f) || !(mix > 0.0f)) return;
    const float t = Clamp01(mix * amount);
    const uint32_t mixed = DabOps::MixPigmentsValues(Reservoir[0], Reservoir[1], Reservoir[2], r, g, b, t);
    Reservoir = {static_cast<uint8_t>(mixed), static_cast<uint8_t>(mixed >> 8), static_cast<uint8_t>(mixed >> 16)};
}

void WetPaintState::Deplete(float distance, float depletionRate) {
    Load = std::max(0.0f, Load - distance * depletionRate * 0.001f);
}

}  // namespace zamo

/*
 * Detects the processor's level once and seeds a process-wide atomic with it, which scoped
 * overrides replace and restore.
 */
#include "core/Simd.h"

#include <atomic>

namespace zamo {

namespace {

SimdLevel Detect() {
#if ZAMO_HAS_AVX2_BUILD
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SimdLevel::Avx2;
#endif
    return SimdLevel::Baseline;
}

std::atomic<SimdLevel>& Active() {
    static std::atomic<SimdLevel> level{DetectedSimdLevel()};
    return level;
}

}  // namespace

SimdLevel DetectedSimdLevel() {
    static const SimdLevel detected = Detect();
    return detected;
}

SimdLevel ActiveSimdLevel() { return Active().load(std::memory_order_relaxed); }

ScopedSimdLevel::ScopedSimdLevel(SimdLevel level) : previous_(ActiveSimdLevel()) {
    // Relies on the enumerators rising in width: Avx2 requested on a Baseline processor stores
    // Baseline.
    Active().store(level < DetectedSimdLevel() ? level : DetectedSimdLevel(), std::memory_order_relaxed);
}

// Overlapping scopes must end in reverse order, or a stale level stays.
ScopedSimdLevel::~ScopedSimdLevel() { Active().store(previous_, std::memory_order_relaxed); }

}  // namespace zamo

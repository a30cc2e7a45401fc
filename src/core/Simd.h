#pragma once

// Hot pixel kernels are built twice, for baseline x86-64 (SSE2) and for AVX2,
// and each call picks the widest the processor runs, so one portable binary
// still uses AVX2 where it exists. Both builds of a kernel run the same
// operations in the same order per value (no contraction into FMA), so they
// give the same bytes; tests pin the level to compare them.
//
// A kernel's body is a ZAMO_SIMD_INLINE function (written with GCC vector
// types, which each build lowers to its own registers); a ZAMO_TARGET_AVX2
// wrapper and a plain one inline it, and ActiveSimdLevel() picks between them.

namespace zamo {

enum class SimdLevel { Baseline, Avx2 };

// The widest level the processor supports. Avx2 stands for AVX2 with FMA,
// which every AVX2 processor has; kernels may use either.
SimdLevel DetectedSimdLevel();
// The level kernels run at: the detected one unless a ScopedSimdLevel lowers it.
SimdLevel ActiveSimdLevel();

// Lowers the active level for the lifetime of the object (never above the
// detected one), so tests can run the baseline kernels on an AVX2 machine.
class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(SimdLevel level);
    ~ScopedSimdLevel();
    ScopedSimdLevel(const ScopedSimdLevel&) = delete;
    ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;

private:
    SimdLevel previous_;
};

}  // namespace zamo

// A function kept out of interprocedural analysis, so that a call whose only
// effect the optimiser cannot see (asking for cache lines) is not dropped.
// Clang has no such analysis across calls and keeps it when not inlined.
#if defined(__clang__)
#define ZAMO_NO_IPA __attribute__((noinline))
#elif defined(__GNUC__)
#define ZAMO_NO_IPA __attribute__((noipa))
#else
#define ZAMO_NO_IPA
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZAMO_SIMD_INLINE inline __attribute__((always_inline))
#define ZAMO_TARGET_AVX2 __attribute__((target("avx2")))
#define ZAMO_HAS_AVX2_BUILD 1
// Kernels pass vector types only between always-inlined functions, so the
// note that their calling convention differs between the builds is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
#else
#define ZAMO_SIMD_INLINE inline
#define ZAMO_TARGET_AVX2
#define ZAMO_HAS_AVX2_BUILD 0
#endif

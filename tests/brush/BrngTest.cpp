/*
 * Checks the xoshiro256** generator against fixed sequences, then the way Brng makes a generator
 * current for a scope. Many tests run two generators from the same seed side by side: if they stay
 * equal, both the values and the number of words consumed are right. The Brng tests compare
 * addresses to see which generator is current inside, between and after scopes.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <thread>

#include "brush/Brng.h"
#include "brush/Xoshiro256StarStar.h"
#include "core/Errors.h"

namespace zamo {
namespace {

// The state holds the four words expected right after seeding, before any draw; the outputs are
// the first four NextU64() results.
struct ReferenceCase {
    uint64_t seed;
    std::array<uint64_t, 4> state;
    std::array<uint64_t, 4> outputs;
};

// Computed with an independent transcription of the published SplitMix64
// and xoshiro256** algorithms.
const ReferenceCase ReferenceCases[] = {
    {0,
     {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full, 0xF88BB8A8724C81ECull},
     {0x99EC5F36CB75F2B4ull, 0xBF6E1F784956452Aull, 0x1A5F849D4933E6E0ull, 0x6AA594F1262D2D2Cull}},
    {12345,
     {0x22118258A9D111A0ull, 0x346EDCE5F713F8EDull, 0x1E9A57BC80E6721Dull, 0x2D160E7E5C3F42CAull},
     {0xBE6A36374160D49Bull, 0x214AAA0637A688C6ull, 0xF69D16DE9954D388ull, 0x0C60048C4E96E033ull}},
    {0xFFFFFFFFFFFFFFFFull,
     {0xE4D971771B652C20ull, 0xE99FF867DBF682C9ull, 0x382FF84CB27281E9ull, 0x6D1DB36CCBA982D2ull},
     {0x8F5520D52A7EAD08ull, 0xC476A018CAA1802Dull, 0x81DE31C0D260469Eull, 0xBF658D7E065F3C2Full}},
};

TEST(Xoshiro256StarStar, MatchesTheReferenceSequences) {
    for (const ReferenceCase& c : ReferenceCases) {
        Xoshiro256StarStar rng(c.seed);
        EXPECT_EQ(rng.State(), c.state) << c.seed;
        for (uint64_t expected : c.outputs) EXPECT_EQ(rng.NextU64(), expected) << c.seed;
    }
}

TEST(Xoshiro256StarStar, SplitMix64AdvancesItsState) {
    uint64_t state = 0;
    EXPECT_EQ(Xoshiro256StarStar::SplitMix64(state), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(state, 0x9E3779B97F4A7C15ull);
    // The second result depends on the state written back by the first call. Both match the first
    // two state words listed for seed 0 above.
    EXPECT_EQ(Xoshiro256StarStar::SplitMix64(state), 0x6E789E6AA1B965F4ull);
}

// Each kind of draw must use up exactly one word. If one took two, the generators would fall out
// of step and the later comparisons would fail.
TEST(Xoshiro256StarStar, DerivedDrawsComeFromOneU64Each) {
    Xoshiro256StarStar words(7);
    Xoshiro256StarStar derived(7);
    for (int i = 0; i < 200; ++i) {
        const uint64_t w = words.NextU64();
        switch (i % 3) {
            // The top 24 bits divided by 2^24. A float holds 24 significant bits, so the
            // conversion is exact and the largest result, (2^24 - 1) / 2^24, cannot round up to 1.
            case 0: EXPECT_EQ(derived.NextFloat(), static_cast<float>(w >> 40) / 16777216.0f); break;
            case 1: EXPECT_EQ(derived.NextU32(), static_cast<uint32_t>(w >> 32)); break;
            default: EXPECT_EQ(derived.NextInt(1000), static_cast<int32_t>(w % 1000)); break;
        }
    }
}

TEST(Xoshiro256StarStar, NextFloatStaysBelowOne) {
    EXPECT_LT(UnitFloatFromBits(~0ull), 1.0f);
    EXPECT_EQ(UnitFloatFromBits(0), 0.0f);
    Xoshiro256StarStar rng(99);
    for (int i = 0; i < 100000; ++i) {
        const float f = rng.NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST(Xoshiro256StarStar, NextIntRefusesAnEmptyRange) {
    Xoshiro256StarStar rng(1);
    EXPECT_THROW(rng.NextInt(0), ArgumentOutOfRangeError);
    EXPECT_EQ(rng.NextInt(1), 0);
    EXPECT_THROW(Brng::Current().NextInt(-3), ArgumentOutOfRangeError);
}

TEST(Brng, ScopedInstallsAndRestoresTheGenerator) {
    IRng& outside = Brng::Current();
    Xoshiro256StarStar outer(1);
    Xoshiro256StarStar inner(2);
    const int result = Brng::Scoped(outer, [&](IRng& g) {
        EXPECT_EQ(&g, &outer);
        EXPECT_EQ(&Brng::Current(), &outer);
        // Scopes nest: leaving the inner one brings back outer, not the generator that was current
        // before both.
        Brng::Scoped(inner, [&](IRng&) { EXPECT_EQ(&Brng::Current(), &inner); });
        EXPECT_EQ(&Brng::Current(), &outer);
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(&Brng::Current(), &outside);
}

TEST(Brng, ScopedRestoresTheGeneratorWhenTheActionThrows) {
    IRng& outside = Brng::Current();
    Xoshiro256StarStar seeded(3);
    EXPECT_THROW(Brng::Scoped(seeded, [](IRng&) { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_EQ(&Brng::Current(), &outside);
}

TEST(Brng, EachThreadHasItsOwnGenerators) {
    Xoshiro256StarStar seeded(4);
    IRng* mainDefault = &Brng::Current();
    Brng::Scoped(seeded, [&](IRng&) {
        IRng* seen = nullptr;
        // join() makes seen ready to read. It is compared as an address and never dereferenced,
        // because the thread that supplied it has ended.
        std::thread([&] { seen = &Brng::Current(); }).join();
        EXPECT_NE(seen, &seeded);
        EXPECT_NE(seen, mainDefault);
    });
}

TEST(Brng, ASeededScopeReproducesItsDraws) {
    const auto draw = [] {
        // Built anew on every call, so both runs start from the same state.
        Xoshiro256StarStar rng(2024);
        return Brng::Scoped(rng, [](IRng&) {
            std::array<float, 8> values{};
            for (float& v : values) v = Brng::Current().NextFloat();
            return values;
        });
    };
    EXPECT_EQ(draw(), draw());
}

}  // namespace
}  // namespace zamo

/*
 * Checks the shear and melt filters on layers whose pixels carry their own coordinates, so that
 * after a run each pixel tells which source pixel it came from. Exact shifts are tested by calling
 * DistortOps directly, while settings that must change nothing go through FilterOps for its return
 * value, and bad parameters go through ExpectFilterFails for the exception type.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/DistortOps.h"
#include "filter/FilterOps.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

// Pixel (x, y) of a w-wide image labelled by its own column and row.
std::shared_ptr<Layer> Labelled(uint32_t w, uint32_t h) {
    // Red holds the column and green the row, each cast to a byte, so labels stay distinct only up
    // to 256 columns or rows; the tests use at most 64.
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), 7, 255});
    return MakeLayer(w, h, px);
}

TEST(DistortOps, ShearShiftsRowsOrColumnsWithWrap) {
    struct Case {
        const char* Params;
        // In these cases the shift is amount * direction * index / size: amount 8 over 4 rows
        // gives 2 per row, and direction 3 makes that 0, 6, 12, 18. An empty list skips the pixel
        // check.
        std::vector<int> Shifts;  // per row (horizontal) or column
        bool Horizontal;
    };
    for (const Case& c :
         std::initializer_list<Case>{{R"({"amount": 8})", {0, 2, 4, 6}, true},
                                     {R"({"amount": 8, "direction": -1})", {0, -2, -4, -6}, true},
                                     {R"({"amount": 8, "horizontal": false})", {0, 1, 2, 3, 4, 5, 6, 7}, false},
                                     {R"({"amount": 8, "direction": 3})", {0, 6, 12, 18}, true},
                                     {R"({"amount": 2147483647, "direction": 2147483647})", {}, true}}) {
        SCOPED_TRACE(c.Params);
        const uint32_t w = 8, h = 4;
        auto layer = Labelled(w, h);
        JsonValue p = Params(c.Params);
        DistortOps::ApplyShear(*layer, &p);
        if (c.Shifts.empty()) continue;  // saturates without undefined behaviour
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* px = layer->Pixels.data() + 4 * (y * w + x);
                if (c.Horizontal) {
                    // C++'s % keeps the sign of the dividend, so w is added and the remainder
                    // taken again. With shift 18 and x = 0, -18 % 8 is -2, and adding 8 gives
                    // source column 6.
                    const int from = ((int(x) - c.Shifts[y]) % int(w) + int(w)) % int(w);
                    ASSERT_EQ(px[0], from) << x << "," << y;
                    ASSERT_EQ(px[1], y);
                } else {
                    const int from = ((int(y) - c.Shifts[x]) % int(h) + int(h)) % int(h);
                    ASSERT_EQ(px[0], x);
                    ASSERT_EQ(px[1], from) << x << "," << y;
                }
            }
    }
    for (const char* same : {R"({"amount": 0})", R"({"direction": 0})"}) {
        auto layer = NoiseLayer(9, 5);
        const auto before = layer->Pixels;
        JsonValue p = Params(same);
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, "shear", {}, &p)) << same;
        EXPECT_EQ(layer->Pixels, before);
    }
}

TEST(DistortOps, MeltDropsColumnsAndRepeatsForASeed) {
    for (const char* same : {R"({"amount": 1})", R"({"amount": 0})", R"({"amount": -5})"}) {
        auto layer = NoiseLayer(9, 5);
        const auto before = layer->Pixels;
        JsonValue p = Params(same);
        EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, "melt", {}, &p)) << same;
        EXPECT_EQ(layer->Pixels, before);
    }
    auto a = Labelled(64, 20), b = Labelled(64, 20), c = Labelled(64, 20);
    JsonValue seeded = Params(R"({"amount": 15, "seed": 9})");
    DistortOps::ApplyMelt(*a, &seeded);
    DistortOps::ApplyMelt(*b, &seeded);
    EXPECT_EQ(a->Pixels, b->Pixels);
    JsonValue other = Params(R"({"amount": 15, "seed": 10})");
    DistortOps::ApplyMelt(*c, &other);
    EXPECT_NE(a->Pixels, c->Pixels);
    // Each column is its source column rolled down by one amount below 15.
    size_t moved = 0;
    for (uint32_t x = 0; x < 64; ++x) {
        // The top pixel's green label gives the drop: a column rolled down by 3 shows source row
        // 17 at the top, and 20 - 17 = 3. Label 0 means no roll, which would otherwise come out as
        // 20.
        const int t = a->Pixels[4 * x + 1] == 0 ? 0 : 20 - a->Pixels[4 * x + 1];
        EXPECT_LT(t, 15);
        moved += t != 0;
        for (uint32_t y = 0; y < 20; ++y) {
            const uint8_t* px = a->Pixels.data() + 4 * (y * 64 + x);
            ASSERT_EQ(px[0], x);
            ASSERT_EQ(px[1], (y + 20 - t) % 20);
        }
    }
    // A column that stayed put passes every check in the loop with t = 0, so this count is what
    // proves that the melt moves columns.
    EXPECT_GT(moved, 40u);
    auto empty = MakeLayer(0, 4, {});
    DistortOps::ApplyMelt(*empty, nullptr);
    EXPECT_TRUE(empty->Pixels.empty());
}

TEST(DistortOps, StrictKeysFailBeforeAnyPixelChanges) {
    using test::Fails;
    test::ExpectFilterFails("shear", R"({"horizontal": "yes"})", Fails::WrongKind);
    test::ExpectFilterFails("shear", R"({"amount": 12.5})", Fails::Format);
    test::ExpectFilterFails("melt", R"({"amount": "30"})", Fails::WrongKind);
    test::ExpectFilterFails("melt", R"({"amount": 3e9})", Fails::Format);
}

}  // namespace
}  // namespace zamo

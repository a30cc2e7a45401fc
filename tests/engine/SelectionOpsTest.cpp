/*
 * Checks the operations on selection masks, which hold one byte per pixel in row order, from 0 for
 * unselected to 255 for fully selected. Slow reference versions written straight from the
 * definitions come first, followed by helpers that build masks. A table of small named cases then
 * fixes the edge rules of shapes, combinations and transforms. The distance-based operations are
 * compared byte for byte with the references on random masks, at more than one SIMD level. The
 * last test feeds in radii, counts and mask sizes outside the normal range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "core/Numerics.h"
#include "core/Simd.h"
#include "document/Layer.h"
#include "engine/SelectionOps.h"

namespace zamo {
namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// Counts exact matches, so partly selected pixels are left out unless their value is asked for.
size_t Count(const SelectionMask& m, uint8_t value = 255) { return std::count(m.begin(), m.end(), value); }

SelectionMask Single(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t v) {
    SelectionMask m(static_cast<size_t>(w) * h, 0);
    m[y * w + x] = v;
    return m;
}

// The operations exactly as defined, pass by pass and probe by probe; the
// fast forms must agree with them byte for byte.
SelectionMask ReferenceGrow(SelectionMask m, int w, int h, int n) {
    for (int p = 0; p < n; ++p) {
        // Each pass reads from a snapshot. Reading from m itself would let a pixel set in this
        // pass spread on at once, and one pass could fill the rest of a row.
        const SelectionMask old = m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels that are already selected keep their value, even a partial one; new ones
                // get 255.
                if (old[y * w + x]) continue;
                // The bounds test comes first in each pair, so a neighbour outside the mask is
                // never read.
                const bool any = (x > 0 && old[y * w + x - 1]) || (x + 1 < w && old[y * w + x + 1]) ||
                                 (y > 0 && old[(y - 1) * w + x]) || (y + 1 < h && old[(y + 1) * w + x]);
                if (any) m[y * w + x] = 255;
            }
    }
    return m;
}

SelectionMask ReferenceShrink(SelectionMask m, int w, int h, int n) {
    for (int p = 0; p < n; ++p) {
        const SelectionMask old = m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!old[y * w + x]) continue;
                // The canvas border counts as unselected, so a selection touching it shrinks there
                // too. Testing the four borders first also keeps the neighbour reads in range.
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || !old[y * w + x - 1] ||
                                  !old[y * w + x + 1] || !old[(y - 1) * w + x] || !old[(y + 1) * w + x];
                if (edge) m[y * w + x] = 0;
            }
    }
    return m;
}

SelectionMask ReferenceFeather(const SelectionMask& m, int w, int h, float radius) {
    // Rounding up makes the window wide enough for a fractional radius; probes too far out are
    // dropped by the distance test below.
    const int R = static_cast<int>(std::ceil(radius));
    SelectionMask out(m.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (m[y * w + x]) {
                // Feathering works outwards only: any selected pixel, however faint, becomes 255.
                out[y * w + x] = 255;
                continue;
            }
            int best = -1;
            for (int dy = -R; dy <= R; ++dy)
                for (int dx = -R; dx <= R; ++dx) {
                    // The position is clamped but the distance still uses the unclamped offsets. A
                    // probe past the border thus reads an edge pixel at more than its real
                    // distance, which cannot beat the direct probe of that pixel.
                    const int px = std::clamp(x + dx, 0, w - 1), py = std::clamp(y + dy, 0, h - 1);
                    if (!m[py * w + px]) continue;
                    const int d2 = dx * dx + dy * dy;
                    if (best < 0 || d2 < best) best = d2;
                }
            // Compares squared distances and cuts off the corners of the square window. No
            // selected pixel in the window also gives 0.
            if (best < 0 || double(best) > double(radius) * radius) {
                out[y * w + x] = 0;
                continue;
            }
            // t runs from 1 next to the selection to 0 at the radius and is then eased at both
            // ends. With radius 2.5 and distance 1, t is 0.6, and 0.36 * 1.8 * 255 = 165.24 gives
            // 165.
            const double t = 1.0 - std::min(1.0, std::sqrt(double(best)) / radius);
            out[y * w + x] = RoundToByte(t * t * (3.0 - 2.0 * t) * 255.0);
        }
    return out;
}

SelectionMask ReferenceSmooth(const SelectionMask& m, int w, int h, int r) {
    SelectionMask out(m.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long sum = 0, count = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx, ++count)
                    sum += m[std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1)];
            // The division drops the fraction: a lone 255 in a 3 x 3 window gives 255 / 9 = 28.
            out[y * w + x] = static_cast<uint8_t>(sum / count);
        }
    return out;
}

SelectionMask RandomBlobs(int w, int h, unsigned seed) {
    // The generator's raw output is fixed by the standard, so a seed gives the same mask on each
    // platform; the library's distributions would not promise that.
    std::mt19937 rng(seed);
    SelectionMask m(static_cast<size_t>(w) * h, 0);
    for (int i = 0; i < 5; ++i) {
        const int cx = rng() % w, cy = rng() % h, r = 1 + rng() % 5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m[y * w + x] = 255;
    }
    // Scattered single bytes add partial values and holes, which solid discs would never test.
    for (int i = 0; i < 12; ++i) m[rng() % m.size()] = static_cast<uint8_t>(rng() % 256);
    return m;
}

TEST(SelectionOps, ShapesAndCombinations) {
    // Each case is a named check that builds its own masks, so a failure prints the rule that was
    // broken and the others still run.
    struct Case {
        std::string Name;
        std::function<bool()> Holds;
    };
    const std::vector<Case> cases = {
        {"a drag from (10,10) to (20,20) selects 11 x 11",
         [] { return Count(SelectionOps::CreateRectMask(40, 40, 10, 10, 20, 20)) == 121; }},
        {"swapped corners give the same mask",
         [] {
             return SelectionOps::CreateRectMask(40, 40, 20, 3, 10, 30) ==
                    SelectionOps::CreateRectMask(40, 40, 10, 30, 20, 3);
         }},
        {"a rectangle past the canvas is cut at the last column and row",
         [] {
             // Columns 5..7 and rows 4..5 remain, hence 3 * 2.
             const SelectionMask m = SelectionOps::CreateRectMask(8, 6, 5, 4, 100, 100);
             return Count(m) == 3 * 2 && m[5 * 8 + 7] == 255;
         }},
        {"a rectangle starting outside selects nothing",
         [] { return Count(SelectionOps::CreateRectMask(8, 6, 9, 0, 20, 5)) == 0; }},
        {"an ellipse of radius 0 is raised to 1 (a plus of five pixels)",
         [] {
             const SelectionMask m = SelectionOps::CreateEllipseMask(9, 9, 4, 4, 0, 0);
             // The four direct neighbours lie at distance 1 and are in; the diagonal ones at about
             // 1.41 are out.
             return Count(m) == 5 && m[4 * 9 + 3] && m[3 * 9 + 4] && !m[3 * 9 + 3];
         }},
        {"combining with a mask of another length replaces whatever the mode",
         [] {
             // The masks have 10 and 12 entries and cannot be paired up, so the result is the new
             // mask, even for Subtract.
             const SelectionMask existing(10, 255);
             return SelectionOps::CombineMasks(&existing, SelectionMask(12, 7), SelectionMode::Subtract) ==
                    SelectionMask(12, 7);
         }},
        {"add saturates, subtract floors at 0, intersect takes the smaller",
         [] {
             // The columns cover both limits: 100 + 200 is capped at 255 and 100 - 200 stops at 0.
             // Without an existing mask, even Intersect returns the new one.
             const SelectionMask e = {0, 100, 200, 50};
             const SelectionMask n = {30, 200, 100, 0};
             return SelectionOps::CombineMasks(&e, n, SelectionMode::Add) == SelectionMask{30, 255, 255, 50} &&
                    SelectionOps::CombineMasks(&e, n, SelectionMode::Subtract) == SelectionMask{0, 0, 100, 50} &&
                    SelectionOps::CombineMasks(&e, n, SelectionMode::Intersect) == SelectionMask{0, 100, 100, 0} &&
                    SelectionOps::CombineMasks(nullptr, n, SelectionMode::Intersect) == n;
         }},
        {"a two-point lasso leaves the mask unchanged",
         [] {
             // The mask starts at 9 rather than 0, so clearing it would be noticed as well as
             // filling it.
             SelectionMask m(100, 9);
             const Points pts = {{1, 1}, {8, 8}};
             SelectionOps::LassoFillMask(m, 10, 10, pts);
             return m == SelectionMask(100, 9);
         }},
        {"a self-intersecting lasso fills by even-odd (a bow tie leaves its crossing row open)",
         [] {
             SelectionMask m(20 * 20, 0);
             const Points bowTie = {{0, 0}, {19, 19}, {19, 0}, {0, 19}};
             SelectionOps::LassoFillMask(m, 20, 20, bowTie);
             // Row 5: left lobe 0..5 and right lobe 14..19, the middle empty.
             return m[5 * 20 + 2] == 255 && m[5 * 20 + 17] == 255 && m[5 * 20 + 10] == 0 && m[0] == 0;
         }},
        {"a lasso square samples rows at the pixel's top edge",
         [] {
             SelectionMask m(10 * 10, 0);
             const Points square = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
             SelectionOps::LassoFillMask(m, 10, 10, square);
             // Rows 3..6, columns 2..6.
             return Count(m) == 4 * 5 && m[3 * 10 + 2] == 255 && m[2 * 10 + 3] == 0 && m[6 * 10 + 6] == 255;
         }},
        {"growing a lone 100 pixel by 1 keeps it and sets its four neighbours",
         [] {
             SelectionMask m = Single(5, 5, 2, 2, 100);
             SelectionOps::GrowMask(m, 5, 5, 1);
             // Index 12 is the centre (2, 2), 11 and 13 lie beside it, 7 and 17 above and below.
             // Index 6 is a diagonal neighbour, which one pass cannot reach.
             return m[12] == 100 && m[11] == 255 && m[13] == 255 && m[7] == 255 && m[17] == 255 && Count(m) == 4 &&
                    m[6] == 0;
         }},
        {"shrinking an all-255 mask clears its outer ring",
         [] {
             SelectionMask m(6 * 5, 255);
             SelectionOps::ShrinkMask(m, 6, 5, 1);
             return Count(m) == 4 * 3 && m[0] == 0 && m[1 * 6 + 1] == 255;
         }},
        {"feathering raises partial values to 255",
         [] {
             SelectionMask m = Single(9, 9, 4, 4, 40);
             SelectionOps::FeatherMask(m, 9, 9, 2.0f);
             // Index 40 is the centre. 41 lies at distance 1 and gets a partial value; 42 lies
             // exactly at the radius of 2, where the falloff has reached 0.
             return m[40] == 255 && m[41] > 0 && m[41] < 255 && m[42] == 0;
         }},
        {"a border of 1 is the selection's inner outline with its values",
         [] {
             SelectionMask m = SelectionOps::CreateRectMask(8, 8, 2, 2, 5, 5);
             m[2 * 8 + 2] = 77;
             SelectionOps::BorderMask(m, 8, 8, 1);
             // The 4 x 4 square has 12 outline pixels. One of them holds 77, so 11 are counted at
             // 255.
             return Count(m) == 11 && m[2 * 8 + 2] == 77 && m[3 * 8 + 3] == 0;
         }},
        {"invert twice is the identity",
         [] {
             SelectionMask m = {0, 1, 128, 255};
             SelectionOps::InvertMask(m);
             const bool once = m == SelectionMask{255, 254, 127, 0};
             SelectionOps::InvertMask(m);
             return once && m == SelectionMask{0, 1, 128, 255};
         }},
        {"translation (3.0004, -2) is an exact integer move",
         [] {
             const SelectionMask m = Single(10, 10, 4, 5, 200);
             // The leftover 0.0004 is treated as no fraction at all, so 200 moves from (4, 5) to
             // (7, 3) undiluted. Blending would smear it over its neighbours.
             const SelectionMask moved =
                 SelectionOps::TransformMask(m, 10, 10, true, 3.0004f, -2.0f, 1.0f, 1.0f, 0.0f, 5.0f, 5.0f);
             return moved == SelectionOps::TranslateMask(m, 10, 10, 3, -2) && moved[3 * 10 + 7] == 200 &&
                    Count(moved, 0) == 99;
         }},
        {"a half-pixel move samples both neighbours bilinearly",
         [] {
             const SelectionMask m = Single(10, 10, 4, 4, 200);
             const SelectionMask moved =
                 SelectionOps::TransformMask(m, 10, 10, true, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
             // Half of 200 goes to each of columns 4 and 5.
             return moved[4 * 10 + 4] == 100 && moved[4 * 10 + 5] == 100 && moved[4 * 10 + 3] == 0;
         }},
        {"a quarter turn about the centre maps nearest pixels exactly",
         [] {
             const SelectionMask m = Single(5, 5, 4, 2, 255);
             // The angle is a float and so not exactly a quarter turn; picking the nearest pixel
             // absorbs the tiny error.
             const float quarter = static_cast<float>(std::acos(-1.0) / 2);
             const SelectionMask turned = SelectionOps::TransformMask(m, 5, 5, false, 0, 0, 1, 1, quarter, 2.0f, 2.0f);
             // Clockwise on the y-down canvas: right of the centre goes below it.
             return turned[4 * 5 + 2] == 255 && Count(turned) == 1;
         }},
        {"bounds are inclusive and absent for an empty mask",
         [] {
             const auto b = SelectionOps::GetMaskBoundingBox(SelectionOps::CreateRectMask(20, 20, 3, 4, 9, 12), 20, 20);
             // An empty mask has no bounds, so callers must check the result before using it.
             return b && b->MinX == 3 && b->MinY == 4 && b->MaxX == 9 && b->MaxY == 12 &&
                    !SelectionOps::GetMaskBoundingBox(SelectionMask(400, 0), 20, 20);
         }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.Holds()) << c.Name;
}

TEST(SelectionOps, MagicWandComparesEveryChannelWithTheSeed) {
    // A 4 x 1 strip: seed, same colour with alpha off by 20, a gradient step.
    std::vector<uint8_t> rgba = {10, 10, 10, 255, 10, 10, 10, 235, 12, 10, 10, 255, 14, 10, 10, 255};
    // The alpha difference of 20 shuts out the second pixel, and it also cuts off the two behind
    // it, although those differ from the seed by no more than 4. At 20 the limit is inclusive and
    // the whole strip is reached.
    EXPECT_EQ(SelectionOps::MagicWandMask(rgba, 4, 1, 0, 0, 19), (SelectionMask{255, 0, 0, 0}));
    EXPECT_EQ(SelectionOps::MagicWandMask(rgba, 4, 1, 0, 0, 20), SelectionMask(4, 255));
    // Reached through pixels within the tolerance, compared with the seed and
    // not with the neighbour: the last pixel (4 from the seed) stays out at 3.
    rgba[7] = 255;
    EXPECT_EQ(SelectionOps::MagicWandMask(rgba, 4, 1, 0, 0, 3), (SelectionMask{255, 255, 255, 0}));
    // A seed outside, or beyond a short buffer, gives an empty region.
    EXPECT_EQ(Count(SelectionOps::MagicWandMask(rgba, 4, 1, 4, 0, 255)), 0u);
    // The width of 8 makes x = 5 look valid, but the buffer holds just 4 pixels, so the seed must
    // be checked against its length too.
    EXPECT_EQ(Count(SelectionOps::MagicWandMask(rgba, 8, 1, 5, 0, 255)), 0u);
    // Only 4-connected: a diagonal neighbour is not reached.
    const std::vector<uint8_t> diagonal = {0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0};
    EXPECT_EQ(SelectionOps::MagicWandMask(diagonal, 2, 2, 0, 0, 0), (SelectionMask{255, 0, 0, 0}));
    // Not contiguous: every pixel within the tolerance, wherever it lies; a
    // seed outside still gives nothing.
    EXPECT_EQ(SelectionOps::MagicWandMask(diagonal, 2, 2, 0, 0, 0, false), (SelectionMask{255, 0, 0, 255}));
    EXPECT_EQ(SelectionOps::MagicWandMask(rgba, 4, 1, 0, 0, 3, false), (SelectionMask{255, 255, 255, 0}));
    EXPECT_EQ(Count(SelectionOps::MagicWandMask(rgba, 4, 1, 4, 0, 255, false)), 0u);
}

TEST(SelectionOps, FromLayerAlphaPlacesTheLayerAtItsTruncatedOrigin) {
    Layer layer;
    layer.Width = 2;
    layer.Height = 2;
    layer.Pixels = {0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40};
    // Rounding down would give -2 and push both columns off the canvas.
    layer.OffsetX = -1.7f;  // truncates to -1: the left column falls off the canvas
    layer.OffsetY = 1.9f;   // truncates to 1
    // Alpha 20 and 40 form the layer's right column; they land in canvas column 0 on rows 1 and 2,
    // at indices 3 and 6.
    EXPECT_EQ(SelectionOps::FromLayerAlpha(layer, 3, 3), (SelectionMask{0, 0, 0, 20, 0, 0, 40, 0, 0}));
    // A 2 x 2 layer needs 16 bytes, so 12 are too few and the result is an empty mask of the
    // canvas size.
    layer.Pixels.resize(12);  // shorter than the layer: nothing
    EXPECT_EQ(SelectionOps::FromLayerAlpha(layer, 3, 3), SelectionMask(9, 0));
}

TEST(SelectionOps, DistanceFormsAgreeWithThePassByPassDefinitions) {
    // The larger mask spans several blocks of columns and runs of rows of
    // the parallel passes, so their seams are checked too.
    struct Size {
        int w, h;
        unsigned seeds;
    };
    // Counts up to 254 take byte distances, found by doubling at each SIMD
    // level.
    for (const Size size : {Size{23, 17, 6}, Size{150, 70, 2}})
        for (unsigned seed = 1; seed <= size.seeds; ++seed) {
            const int w = size.w, h = size.h;
            const SelectionMask m = RandomBlobs(w, h, seed);
            // 254 is the largest count in the byte-distance group; larger ones follow in their own
            // loop.
            for (uint32_t n : {1u, 2u, 5u, 40u, 130u, 254u}) {
                // The references do not depend on the SIMD level, so they are computed once and
                // shared by both levels.
                const SelectionMask refGrown = ReferenceGrow(m, w, h, n), refShrunk = ReferenceShrink(m, w, h, n);
                for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                    // The level is pinned for this pass of the loop and released when pin goes out
                    // of scope.
                    const ScopedSimdLevel pin(level);
                    SelectionMask grown = m, shrunk = m, border = m;
                    SelectionOps::GrowMask(grown, w, h, n);
                    EXPECT_EQ(grown, refGrown) << "grow " << n << " seed " << seed;
                    SelectionOps::ShrinkMask(shrunk, w, h, n);
                    EXPECT_EQ(shrunk, refShrunk) << "shrink " << n << " seed " << seed;
                    SelectionOps::BorderMask(border, w, h, n);
                    for (size_t i = 0; i < m.size(); ++i)
                        ASSERT_EQ(border[i], (m[i] && !refShrunk[i]) ? m[i] : 0) << "border " << n << " at " << i;
                }
                // The smoothing reference probes (2n + 1) squared pixels for each output: 6,561 at
                // 40, but already 68,121 at 130.
                if (n > 40) continue;
                SelectionMask smooth = m;
                SelectionOps::SmoothMask(smooth, w, h, n);
                EXPECT_EQ(smooth, ReferenceSmooth(m, w, h, n)) << "smooth " << n << " seed " << seed;
            }
            // Counts past what eight and sixteen bits hold take the wider
            // distances; on these sizes they reach every pixel.
            for (uint32_t n : {300u, 70000u}) {
                SelectionMask grown = m, shrunk = m, border = m;
                SelectionOps::GrowMask(grown, w, h, n);
                // No two pixels are more than (w - 1) + (h - 1) steps apart, so passes beyond w +
                // h change nothing and the reference can stop there.
                EXPECT_EQ(grown, ReferenceGrow(m, w, h, std::min<uint32_t>(n, w + h))) << "grow " << n;
                SelectionOps::ShrinkMask(shrunk, w, h, n);
                // Each pixel is closer to the canvas border than these counts, so nothing
                // survives. For the same reason the border below is the whole mask.
                EXPECT_EQ(shrunk, SelectionMask(m.size(), 0)) << "shrink " << n;
                SelectionOps::BorderMask(border, w, h, n);
                EXPECT_EQ(border, m) << "border " << n;
            }
            // 0.7 is shorter than the step to the next pixel, so there just the selected pixels
            // end up above 0. 30 is larger than the smaller mask in both directions.
            for (float r : {0.7f, 1.0f, 2.5f, 6.0f, 30.0f}) {
                SelectionMask feathered = m;
                SelectionOps::FeatherMask(feathered, w, h, r);
                EXPECT_EQ(feathered, ReferenceFeather(m, w, h, r)) << "feather " << r << " seed " << seed;
            }
        }
}

TEST(SelectionOps, RadiiOutsideTheirRangeLeaveTheMaskOrSaturate) {
    const SelectionMask m = Single(6, 6, 2, 3, 255);
    // Such radii skip the operation altogether. NaN needs care, since a plain test for r <= 0 is
    // false for it.
    for (float r : {0.0f, -4.0f, std::nanf("")}) {
        SelectionMask copy = m;
        SelectionOps::FeatherMask(copy, 6, 6, r);
        EXPECT_EQ(copy, m) << r;
    }
    // A huge radius or count costs no more than a small one.
    SelectionMask grown = m, feathered = m, shrunk(36, 255), smooth = m;
    SelectionOps::GrowMask(grown, 6, 6, 0xFFFFFFFFu);
    EXPECT_EQ(grown, SelectionMask(36, 255));
    SelectionOps::ShrinkMask(shrunk, 6, 6, 0xFFFFFFFFu);
    EXPECT_EQ(shrunk, SelectionMask(36, 0));
    // Converting 1e30 to int is undefined in C++, so the radius has to be bounded before it
    // becomes a window size. The reference does not do that and cannot be used here.
    SelectionOps::FeatherMask(feathered, 6, 6, 1e30f);
    // Against such a radius all distances on the canvas are tiny, so no pixel may drop to 0.
    EXPECT_EQ(Count(feathered, 0), 0u);
    SelectionOps::SmoothMask(smooth, 6, 6, 0xFFFFFFFFu);
    EXPECT_EQ(Count(smooth, 0), 36u);  // one pixel's share of an enormous window rounds down to 0
    // A mask that does not match its dimensions is left alone.
    SelectionMask wrong(10, 255);
    SelectionOps::ShrinkMask(wrong, 6, 6, 1);
    EXPECT_EQ(wrong, SelectionMask(10, 255));
}

}  // namespace
}  // namespace zamo

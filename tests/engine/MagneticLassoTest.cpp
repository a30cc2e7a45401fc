/*
 * Checks the ring traced from seed points along an image's edges: the arguments it refuses, how
 * its options are limited, and its course on a flat image and around a sharp square. Flat and
 * Square make the images, and DistanceToRing measures how far a traced point lies from the
 * expected outline. The course is checked by tolerance, so the exact points between seeds may
 * vary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/Errors.h"
#include "engine/MagneticLasso.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
using Points = std::vector<MagneticLassoPoint>;

// Every byte is 200, alpha included, so there is no edge to attract the ring.
Bytes Flat(int32_t w, int32_t h) { return Bytes(static_cast<size_t>(w) * h * 4, 200); }

// Opaque black on transparent: [x0, x1) x [y0, y1).
Bytes Square(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Colour stays 0 everywhere, so the square differs from its surroundings in alpha alone.
    Bytes pixels(static_cast<size_t>(w) * h * 4, 0);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
    return pixels;
}

// Projects p onto the line and clamps to the segment's ends: for p (5, 3) and a segment from (0,
// 0) to (4, 0), t = 20 / 16 becomes 1, and the distance is taken to (4, 0). The ends must differ,
// or the division is 0 / 0.
double DistanceToSegment(const MagneticLassoPoint& p, const MagneticLassoPoint& a, const MagneticLassoPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double t = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y);
}

// The modulo joins the last point to the first, so the outline is measured as closed.
double DistanceToRing(const MagneticLassoPoint& p, const Points& ring) {
    double best = INFINITY;
    for (size_t i = 0; i < ring.size(); ++i)
        best = std::min(best, DistanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

TEST(MagneticLassoTest, BadArgumentsAreRefusedWithTheirMessages) {
    const Points three{{1, 1}, {5, 1}, {3, 4}};
    const Bytes image = Flat(8, 6);
    struct Case {
        const char* Name;
        std::function<void()> Run;
        // Null means that an ArgumentNullError is expected, for which only the parameter name is
        // compared.
        const char* Message;
        const char* Param;
    };
    const Points two{{1, 1}, {5, 1}};
    // One point over the limit of 100000.
    const Points many(100001, MagneticLassoPoint{1, 1});
    Points zigzag;
    // Each leg crosses the image corner to corner, so 300 seeds give a border far beyond 200000 px
    // while staying well within the limit on points.
    for (int i = 0; i < 300; ++i) zigzag.push_back(i % 2 ? MagneticLassoPoint{0, 0} : MagneticLassoPoint{1000, 1000});
    const Bytes big = Flat(1000, 1000);
    const std::vector<Case> cases = {
        {"no seeds", [&] { MagneticLasso::TraceRing(image, 8, 6, nullptr, false); }, nullptr, "seeds"},
        {"two seeds", [&] { MagneticLasso::TraceRing(image, 8, 6, &two, false); }, "needs at least 3 points", "seeds"},
        {"too many seeds", [&] { MagneticLasso::TraceRing(image, 8, 6, &many, false); }, "at most 100000 points",
         "seeds"},
        {"short buffer", [&] { MagneticLasso::TraceRing(std::span(image).first(100), 8, 6, &three, false); },
         "The buffer must hold width \u00b7 height \u00b7 4 = 192 bytes for a 8\u00d76 image, not 100.", "pixels"},
        {"empty image with bytes", [&] { MagneticLasso::TraceRing(image, 0, 6, &three, false); },
         "An empty image takes an empty buffer, not 192 bytes.", "pixels"},
        {"negative size", [&] { MagneticLasso::TraceRing(image, -8, -6, &three, false); },
         "Image dimensions must fit 32 bits (-8\u00d7-6).", "width"},
        {"border too long", [&] { MagneticLasso::TraceRing(big, 1000, 1000, &zigzag, false); },
         "the border is longer than 200000 px", "seeds"},
        {"no usable seed",
         [&] {
             // Three points satisfy the minimum count, so the refusal comes from their not being
             // finite.
             const Points nan(3, MagneticLassoPoint{NAN, 2});
             MagneticLasso::TraceRing(image, 8, 6, &nan, false);
         },
         "the image has no pixels or every seed point is non-finite", "seeds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Run();
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentNullError& e) {
            EXPECT_EQ(c.Message, nullptr);
            EXPECT_EQ(e.ParamName(), c.Param);
        } catch (const ArgumentError& e) {
            // Stops the test if the null case arrives here as an ordinary ArgumentError, before
            // its null message is compared as text.
            ASSERT_NE(c.Message, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.Message);
            EXPECT_EQ(e.ParamName(), c.Param);
        }
    }
    // No pixels, or a single one, have no edge to follow.
    EXPECT_TRUE(MagneticLasso::TraceRing({}, 0, 0, &three, false).empty());
    // One pixel is a valid image with valid seeds, so the answer is an empty ring and not an
    // error.
    EXPECT_TRUE(MagneticLasso::TraceRing(Flat(1, 1), 1, 1, &three, false).empty());
}

TEST(MagneticLassoTest, OptionsAreSanitised) {
    struct Case {
        double Width, Contrast, ExpectedWidth, ExpectedContrast;
    };
    // Finite values are clamped, width to 1 to 256 and contrast to 1 to 100: 300 becomes 256 and
    // -3 becomes 1. Values that are not finite fall back to 10, so an infinite width does not
    // become the largest one.
    for (const Case& c : {Case{0, 1000, 1, 100}, Case{NAN, 5, 10, 5}, Case{300, INFINITY, 256, 10},
                          Case{-INFINITY, -3, 10, 1}, Case{12.5, 50, 12.5, 50}}) {
        const MagneticLassoOptions o(c.Width, c.Contrast);
        EXPECT_EQ(o.Width(), c.ExpectedWidth) << c.Width;
        EXPECT_EQ(o.Contrast(), c.ExpectedContrast) << c.Contrast;
        EXPECT_EQ(o.Effective().Width(), o.Width());
    }
    EXPECT_EQ(MagneticLassoOptions::Default().Width(), 10);
    EXPECT_EQ(MagneticLassoOptions::Default().Contrast(), 10);
}

TEST(MagneticLassoTest, OnAFlatImageTheRingRunsAlongTheClampedSeeds) {
    const Bytes image = Flat(60, 40);
    // The first seed lies off the image and is pulled to (0, 0); the others are inside and must
    // appear in the ring unchanged, the fraction in 35.5 included.
    const Points seeds{{-20, -5}, {50, 3}, {30, 35.5}};
    const Points ring = MagneticLasso::TraceRing(image, 60, 40, &seeds, false);
    ASSERT_GE(ring.size(), 3u);
    EXPECT_EQ(ring.front(), (MagneticLassoPoint{0, 0})) << "clamped onto the image, nothing to snap to";
    const Points guide{{0, 0}, {50, 3}, {30, 35.5}};
    for (const MagneticLassoPoint& p : ring) EXPECT_LE(DistanceToRing(p, guide), 1.0) << p.X << ", " << p.Y;
    for (const MagneticLassoPoint& seed : guide)
        EXPECT_NE(std::find(ring.begin(), ring.end(), seed), ring.end()) << seed.X << ", " << seed.Y;
    // A closed ring leaves its last leg implied and does not repeat the first point.
    EXPECT_NE(ring.back(), ring.front());

    const Points open = MagneticLasso::TraceRing(image, 60, 40, &seeds, true);
    EXPECT_EQ(open.back(), (MagneticLassoPoint{30, 35.5})) << "an open ring ends on its last seed";
}

TEST(MagneticLassoTest, AClosedRingAroundASharpSquareFollowsItsBoundary) {
    const Bytes image = Square(64, 64, 16, 16, 48, 48);
    // The seeds sit two to four pixels outside the square on each axis, so a ring that merely
    // joined them would fail the half-pixel check below.
    const Points seeds{{12, 13}, {51, 12}, {52, 50}, {13, 51}};
    const Points ring = MagneticLasso::TraceRing(image, 64, 64, &seeds, false);
    ASSERT_GE(ring.size(), 4u);
    // The corners lie on pixel borders: the last filled column and row are 47, so the far sides
    // run at 48.
    const Points boundary{{16, 16}, {48, 16}, {48, 48}, {16, 48}};
    for (const MagneticLassoPoint& p : ring) EXPECT_LE(DistanceToRing(p, boundary), 0.5) << p.X << ", " << p.Y;
    EXPECT_NE(ring.back(), ring.front()) << "the first point is not repeated";
    // The ring goes all the way round: every side is visited.
    for (const MagneticLassoPoint& corner : boundary) {
        // Closeness to the outline alone would also pass for a ring that hugs one side, so each
        // corner needs a ring point nearby. The 3 px allowance lets the ring cut a corner
        // slightly.
        double nearest = INFINITY;
        for (const MagneticLassoPoint& p : ring)
            nearest = std::min(nearest, std::hypot(p.X - corner.X, p.Y - corner.Y));
        EXPECT_LE(nearest, 3.0) << corner.X << ", " << corner.Y;
    }
}

}  // namespace
}  // namespace zamo

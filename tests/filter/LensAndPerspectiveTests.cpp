/*
 * Checks a lens profile type and the plane geometry behind perspective cropping. The profile tests
 * compare distortion coefficients and labels with fixed numbers, then the exact text of the errors
 * for non-finite input. The perspective test passes four corners through size, homography and
 * point mapping in turn, so each step uses the previous one's result. It ends by comparing the
 * matrix with OpenCV's, and that part is skipped when Python cannot supply one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/LensProfile.h"
#include "filter/PerspectiveCropOps.h"

namespace zamo {
namespace {

namespace PC = PerspectiveCropOps;

TEST(LensProfile, GenericInterpolatesInTheLogOfTheFocalLength) {
    struct Case {
        double Focal, K1, K2;
        const char* Name;
    };
    // Below 12 and above 200 the coefficients hold their end values while the name keeps the
    // requested focal length. The -3 row needs that clamp before the logarithm, which has no
    // finite value there. The 27.5 row shows that the name rounds to a whole number.
    for (const Case& c :
         std::initializer_list<Case>{{12, -0.16, 0.04, "Generic Lens (12 mm equivalent)"},
                                     {16, -0.11, 0.025, "Generic Lens (16 mm equivalent)"},
                                     {50, 0, 0, "Generic Lens (50 mm equivalent)"},
                                     {200, 0.02, 0, "Generic Lens (200 mm equivalent)"},
                                     {20, -0.082483, 0.0178456, "Generic Lens (20 mm equivalent)"},
                                     {100, 0.0135195, 0, "Generic Lens (100 mm equivalent)"},
                                     {5, -0.16, 0.04, "Generic Lens (5 mm equivalent)"},
                                     {-3, -0.16, 0.04, "Generic Lens (-3 mm equivalent)"},
                                     {300, 0.02, 0, "Generic Lens (300 mm equivalent)"},
                                     {27.5, -0.0473716, 0.0091135, "Generic Lens (28 mm equivalent)"}}) {
        SCOPED_TRACE(c.Focal);
        const LensProfile p = LensProfile::Generic(c.Focal);
        EXPECT_NEAR(p.K1(), c.K1, 1e-6);
        EXPECT_NEAR(p.K2(), c.K2, 1e-6);
        EXPECT_EQ(p.P1(), 0);
        EXPECT_EQ(p.P2(), 0);
        EXPECT_EQ(p.Name(), c.Name);
    }
    EXPECT_EQ(LensProfile::Generic(35), LensProfile::Generic(35));
    EXPECT_FALSE(LensProfile::Generic(35) == LensProfile::Generic(36));
    EXPECT_EQ(LensProfile("Kit", -0.5, 0.25, 0, 1).ToString(),
              "LensProfile { Name = Kit, K1 = -0.5, K2 = 0.25, P1 = 0, P2 = 1 }");
}

TEST(LensProfile, TheFirstNonFiniteValueIsReported) {
    auto message = [](auto make) {
        try {
            make();
        } catch (const ArgumentError& e) {
            return std::string(e.what()) + " / " + e.ParamName();
        }
        return std::string("no error");
    };
    // Both k2 and p1 are non-finite here; k2 is named because it comes first in parameter order.
    EXPECT_EQ(message([] { LensProfile("", 0.1, NAN, INFINITY, 0); }),
              "Profile k2 must be a finite number (was NaN). / k2");
    EXPECT_EQ(message([] { LensProfile("x", 0, 0, 0, -INFINITY); }),
              "Profile p2 must be a finite number (was -Infinity). / p2");
    EXPECT_EQ(message([] { LensProfile::Generic(NAN); }),
              "The focal length must be a finite number (was NaN). / focalLength35mm");
    EXPECT_EQ(LensProfile("", 0, 0, 0, 0).Name(), "");
}

TEST(PerspectiveCropOpsTest, TheHomographySendsTheCornersOntoTheRectangle) {
    const std::vector<PointD> corners = {{31.5, 12.25}, {402, 40}, {380.75, 300}, {12, 270.5}};
    // The homography needs this size, since its target rectangle runs from (0, 0) to (w, h).
    const auto size = PC::TryGetOutputSize(corners, 1000, 1000);
    ASSERT_TRUE(size);
    const auto [w, h] = *size;
    const auto m = PC::RectifyingHomography(corners, w, h);
    ASSERT_TRUE(m);
    const std::array<PointD, 4> target = {{{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}}};
    for (size_t i = 0; i < 4; ++i) {
        const PointD p = PC::Apply(*m, corners[i]);
        EXPECT_NEAR(p.X, target[i].X, 1e-9) << i;
        EXPECT_NEAR(p.Y, target[i].Y, 1e-9) << i;
    }
    // These corners go top left, top right, bottom left, bottom right, so the outline crosses
    // itself and no matrix is returned.
    EXPECT_FALSE(PC::RectifyingHomography(std::vector<PointD>{{0, 0}, {50, 0}, {0, 50}, {50, 50}}, 10, 10));

    // OpenCV's own solver for the same four correspondences, as doubles.
    std::string script = "src_pts = np.float64([";
    for (const auto& c : corners) script += "[" + std::to_string(c.X) + "," + std::to_string(c.Y) + "],";
    script += "])\ndst_pts = np.float64([";
    for (const auto& t : target) script += "[" + std::to_string(t.X) + "," + std::to_string(t.Y) + "],";
    script +=
        "])\nm = cv2.getPerspectiveTransform(src_pts.astype(np.float32), dst_pts.astype(np.float32), "
        "cv2.DECOMP_SVD)\ndst = np.frombuffer((m / m[2, 2]).astype('<f8').tobytes(), dtype=np.uint8)";
    // The one-pixel image is only a carrier: the script ignores it and returns the matrix bytes as
    // its result, 9 doubles of 8 bytes, so 72. Dividing by m[2, 2] fixes the scale, which a
    // homography leaves free.
    const auto bytes = test::RunOpenCv(std::vector<uint8_t>(4, 0), 1, 1, script);
    if (bytes.size() != 72) GTEST_SKIP() << "python3 with OpenCV is not available";
    std::array<double, 9> cv{};
    std::memcpy(cv.data(), bytes.data(), 72);
    // The tolerance is relative for entries above 1 and absolute below, so entries near zero do
    // not demand impossible precision.
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR((*m)[i], cv[i], 1e-6 * std::max(1.0, std::fabs(cv[i]))) << i;
}

}  // namespace
}  // namespace zamo

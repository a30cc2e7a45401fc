// The free and perspective transforms against OpenCV's warps of the same
// mapping: both sample the integer destination points without a half-pixel
// shift, and OpenCV interpolates in 1/32-pixel fixed point, so interior
// pixels agree within one level.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/Engine.h"

namespace zamo {
namespace {

constexpr int N = 200;

std::vector<uint8_t> OpaquePattern() {
    std::vector<uint8_t> px(static_cast<size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * N + x) * 4];
            // Smooth: OpenCV's 1/32-pixel positions then cost at most a
            // fraction of a level.
            p[0] = static_cast<uint8_t>((x + y) * 255 / (2 * N));
            p[1] = static_cast<uint8_t>(127 + 120 * std::sin(x * 0.11 + y * 0.07));
            p[2] = static_cast<uint8_t>(127 + 100 * std::cos(x * 0.05 - y * 0.09));
            p[3] = 255;
        }
    return px;
}

// Worst channel difference over the pixels whose whole OpenCV result is
// opaque (both warps agree where the source is fully inside).
int WorstInterior(const Layer& out, const cv::Mat& expected, int& compared) {
    int worst = 0;
    compared = 0;
    for (int y = 0; y < expected.rows; ++y)
        for (int x = 0; x < expected.cols; ++x) {
            const cv::Vec4b e = expected.at<cv::Vec4b>(y, x);
            if (e[3] != 255) continue;
            // Stay off the layer's edge, where the two treat outside pixels
            // differently.
            bool inner = true;
            for (int dy = -2; dy <= 2 && inner; ++dy)
                for (int dx = -2; dx <= 2 && inner; ++dx) {
                    const int yy = std::clamp(y + dy, 0, expected.rows - 1),
                              xx = std::clamp(x + dx, 0, expected.cols - 1);
                    inner = expected.at<cv::Vec4b>(yy, xx)[3] == 255;
                }
            if (!inner) continue;
            const uint8_t* got = &out.Pixels[(static_cast<size_t>(y) * out.Width + x) * 4];
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int{got[k]} - e[k]));
            ++compared;
        }
    return worst;
}

TEST(EngineTransformOpenCv, FreeTransformMatchesWarpAffine) {
    Engine engine("Untitled", N, N, true);
    Layer& layer = *engine.MutableDocument().Layers[0];
    layer.Pixels = OpaquePattern();
    cv::Mat src(N, N, CV_8UC4, layer.Pixels.data());
    const cv::Mat source = src.clone();
    const float angle = 0.5f, sx = 0.75f, sy = 1.3f, tx = 12, ty = -7, pivot = 100;
    ASSERT_EQ(engine.Transforms().TransformLayer(layer.Id, "Transform Layer", std::nullopt, tx, ty, sx, sy, angle,
                                                 pivot, pivot),
              TransformOutcome::Applied);
    const Layer& out = *engine.GetDocument().Layers[0];
    const double c = std::cos(angle), s = std::sin(angle);
    // p' = pivot + R S (p - pivot) + t, shifted to the output's corner.
    const double a = c * sx, b = -s * sy, d = s * sx, e = c * sy;
    cv::Mat m = (cv::Mat_<double>(2, 3) << a, b, pivot - a * pivot - b * pivot + tx - out.OffsetX, d, e,
                 pivot - d * pivot - e * pivot + ty - out.OffsetY);
    cv::Mat expected;
    cv::warpAffine(source, expected, m, cv::Size(static_cast<int>(out.Width), static_cast<int>(out.Height)),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    int compared = 0;
    EXPECT_LE(WorstInterior(out, expected, compared), 1);
    EXPECT_GT(compared, N * N / 2);
}

TEST(EngineTransformOpenCv, PerspectiveMatchesWarpPerspective) {
    Engine engine("Untitled", N, N, true);
    Layer& layer = *engine.MutableDocument().Layers[0];
    layer.Pixels = OpaquePattern();
    const cv::Mat source = cv::Mat(N, N, CV_8UC4, layer.Pixels.data()).clone();
    const std::array<PointF, 4> srcCorners{PointF{0, 0}, {N, 0}, {N, N}, {0, N}};
    const std::array<PointF, 4> dstCorners{PointF{30, 10}, {180, 25}, {210, 190}, {5, 160}};
    ASSERT_EQ(engine.Transforms().TransformLayerPerspective(layer.Id, srcCorners, dstCorners, "Transform Perspective",
                                                            std::nullopt),
              TransformOutcome::Applied);
    const Layer& out = *engine.GetDocument().Layers[0];
    std::vector<cv::Point2f> from, to;
    for (int i = 0; i < 4; ++i) {
        from.emplace_back(srcCorners[static_cast<size_t>(i)].X, srcCorners[static_cast<size_t>(i)].Y);
        to.emplace_back(dstCorners[static_cast<size_t>(i)].X - out.OffsetX,
                        dstCorners[static_cast<size_t>(i)].Y - out.OffsetY);
    }
    cv::Mat expected;
    cv::warpPerspective(source, expected, cv::getPerspectiveTransform(from, to),
                        cv::Size(static_cast<int>(out.Width), static_cast<int>(out.Height)), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    int compared = 0;
    EXPECT_LE(WorstInterior(out, expected, compared), 1);
    EXPECT_GT(compared, N * N / 2);
}

}  // namespace
}  // namespace zamo

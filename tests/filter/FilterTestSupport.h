#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/Json.h"
#include "document/Layer.h"

namespace zamo::test {

inline std::shared_ptr<Layer> MakeLayer(uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    auto layer = Layer::WithPixels("test", w, h, std::move(rgba), LayerType::Raster);
    layer->Dirty = false;
    return layer;
}

// Random RGBA with a spread of alpha values, transparent pixels included.
inline std::vector<uint8_t> NoisePixels(uint32_t w, uint32_t h, uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(random() & 0xFF);
    for (size_t i = 3; i < px.size(); i += 16) px[i] = 0;
    return px;
}

inline std::shared_ptr<Layer> NoiseLayer(uint32_t w, uint32_t h, uint32_t seed = 7) {
    return MakeLayer(w, h, NoisePixels(w, h, seed));
}

inline JsonValue Params(const std::string& text) { return ParseJson(text); }

// Runs an OpenCV script over an RGBA buffer: the script reads `src` (an
// H x W x 4 uint8 array) and must assign `dst`. Empty when OpenCV is missing.
inline std::vector<uint8_t> RunOpenCv(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h,
                                      const std::string& script) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zamo-filter-cv-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.raw", out = dir / "out.raw", py = dir / "run.py";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
    std::ofstream(py) << "import sys, numpy as np, cv2\n"
                      << "src = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(" << h << ", " << w << ", 4)\n"
                      << script << "\n"
                      << "np.ascontiguousarray(dst, dtype=np.uint8).tofile(sys.argv[2])\n";
    const std::string command =
        "/usr/bin/python3 " + py.string() + " " + in.string() + " " + out.string() + " 2>/dev/null";
    std::vector<uint8_t> result;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out, std::ios::binary);
        result.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove_all(dir);
    return result;
}

// The kind of error a bad parameter raises through the dispatcher.
enum class Fails { Format, WrongKind };

// Applies the filter through the dispatcher and checks that it throws the
// expected error and leaves the layer's pixels as they were.
void ExpectFilterFails(const char* id, const char* params, Fails kind);

inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// The gaussian's normalised float taps for sigma, 2k + 1 of them.
inline std::vector<float> GaussianTaps(float sigma) {
    const int k = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
    std::vector<float> taps(2 * k + 1);
    float total = 0;
    for (int i = 0; i <= 2 * k; ++i) total += taps[i] = std::exp(-0.5f * ((i - k) / sigma) * ((i - k) / sigma));
    for (float& t : taps) t /= total;
    return taps;
}

// Two one-dimensional passes, clamped edges, bytes between the passes; `pass`
// weights the 2k + 1 values of one output in tap order into its byte.
template <typename Weigh>
std::vector<uint8_t> TwoPasses(const std::vector<uint8_t>& src, int w, int h, int k, const Weigh& weigh) {
    auto pass = [&](const std::vector<uint8_t>& in, bool horizontal) {
        std::vector<uint8_t> out(in.size());
        std::vector<int> values(2 * k + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    for (int i = 0; i <= 2 * k; ++i) {
                        const int sx = horizontal ? std::clamp(x + i - k, 0, w - 1) : x;
                        const int sy = horizontal ? y : std::clamp(y + i - k, 0, h - 1);
                        values[i] = in[4 * (sy * w + sx) + c];
                    }
                    out[4 * (y * w + x) + c] = weigh(values);
                }
        return out;
    };
    return pass(pass(src, true), false);
}

// The gaussian with its float taps summed in tap order and rounded.
inline std::vector<uint8_t> NaiveGaussian(const std::vector<uint8_t>& src, int w, int h, float sigma) {
    const std::vector<float> taps = GaussianTaps(sigma);
    return TwoPasses(src, w, h, static_cast<int>(taps.size()) / 2, [&](const std::vector<int>& values) {
        float acc = 0;
        for (size_t i = 0; i < taps.size(); ++i) acc += values[i] * taps[i];
        return static_cast<uint8_t>(std::clamp(std::nearbyint(acc), 0.0f, 255.0f));
    });
}

// The gaussian in fixed point, as kernels run whose weights are exact enough
// in it: every tap but the centre is its float weight rounded to a multiple
// of 2^-15, the centre the rest of 1 (at most 1 - 2^-14), and the exact
// integer sum rounds half up.
inline std::vector<uint8_t> FixedPointGaussian(const std::vector<uint8_t>& src, int w, int h, float sigma) {
    const std::vector<float> taps = GaussianTaps(sigma);
    const int k = static_cast<int>(taps.size()) / 2;
    std::vector<int64_t> q(taps.size());
    int64_t sides = 0;
    for (int i = 0; i < k; ++i) sides += 2 * (q[i] = q[2 * k - i] = std::lround(taps[i] * 32768.0f));
    q[k] = std::min<int64_t>(32766, 32768 - sides);
    return TwoPasses(src, w, h, k, [&](const std::vector<int>& values) {
        int64_t sum = 0;
        for (size_t i = 0; i < q.size(); ++i) sum += values[i] * q[i];
        return static_cast<uint8_t>((sum + 16384) >> 15);
    });
}

// The real-valued weighted sum of the float taps, rounded, per pass.
inline std::vector<uint8_t> ExactGaussian(const std::vector<uint8_t>& src, int w, int h, float sigma) {
    const std::vector<float> taps = GaussianTaps(sigma);
    return TwoPasses(src, w, h, static_cast<int>(taps.size()) / 2, [&](const std::vector<int>& values) {
        double acc = 0;
        for (size_t i = 0; i < taps.size(); ++i) acc += values[i] * static_cast<double>(taps[i]);
        return static_cast<uint8_t>(std::clamp(std::nearbyint(acc), 0.0, 255.0));
    });
}

// The unsharp rule on the original and its blur: each colour byte plus its
// detail times the amount, the detail rounded, the sum clamped; alpha stays.
inline std::vector<uint8_t> NaiveUnsharp(const std::vector<uint8_t>& src, const std::vector<uint8_t>& blurred,
                                         float amount) {
    std::vector<uint8_t> out(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        const float detail = std::nearbyint((static_cast<float>(src[i]) - blurred[i]) * amount);
        out[i] = i % 4 == 3 ? src[i] : static_cast<uint8_t>(std::clamp(src[i] + detail, 0.0f, 255.0f));
    }
    return out;
}

// The median by its definition: the smallest value whose cumulative count
// exceeds half the cut window.
inline std::vector<uint8_t> NaiveMedian(const std::vector<uint8_t>& src, int w, int h, int r) {
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int hist[256] = {};
                int n = 0;
                for (int yy = std::max(0, y - r); yy < std::min(h, y + r + 1); ++yy)
                    for (int xx = std::max(0, x - r); xx < std::min(w, x + r + 1); ++xx, ++n)
                        ++hist[src[4 * (yy * w + xx) + c]];
                int v = 0, cumulative = 0;
                for (; v < 255; ++v)
                    if ((cumulative += hist[v]) > n / 2) break;
                out[4 * (y * w + x) + c] = static_cast<uint8_t>(v);
            }
    return out;
}

// The motion streak by its definition: 2 (distance / 2) + 1 samples at
// (x + j dx / half, y + j dy / half), divisions truncating, clamped into the
// image, summed as integers and divided truncating.
inline std::vector<uint8_t> NaiveMotionBlur(const std::vector<uint8_t>& src, int w, int h, int distance, float angle) {
    if (distance <= 1) return src;
    const int half = std::max(1, distance / 2);
    const float theta = angle * 0.017453292f;
    const auto dx = static_cast<int64_t>(std::nearbyint(std::cos(theta) * distance));
    const auto dy = static_cast<int64_t>(std::nearbyint(std::sin(theta) * distance));
    const int64_t span = distance / 2;
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int64_t sum = 0;
                for (int64_t j = -span; j <= span; ++j) {
                    const int64_t sx = std::clamp<int64_t>(x + j * dx / half, 0, w - 1);
                    const int64_t sy = std::clamp<int64_t>(y + j * dy / half, 0, h - 1);
                    sum += src[4 * (sy * w + sx) + c];
                }
                out[4 * (static_cast<int64_t>(y) * w + x) + c] = static_cast<uint8_t>(sum / (2 * span + 1));
            }
    return out;
}

// The premultiplied float blurs by their definition: two one-dimensional
// passes over the premultiplied values (value / 255 times alpha / 255), each
// output the sum over its window in order of value times weight, then
// divided by alpha and rounded. weights(at, size) gives the window of one
// output as (first index, weights), indices clamped into 0..size - 1.
template <typename Window>
std::vector<uint8_t> NaiveGammaBlur(const std::vector<uint8_t>& src, int w, int h, bool horizontalFirst,
                                    const Window& window) {
    std::vector<float> grid(src.size());
    for (size_t i = 0; i < src.size(); i += 4) {
        const float a = src[i + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) grid[i + c] = src[i + c] / 255.0f * a;
        grid[i + 3] = a;
    }
    auto pass = [&](const std::vector<float>& in, bool horizontal) {
        std::vector<float> out(in.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    float acc = 0;
                    for (const auto& [at, weight] : window(horizontal ? x : y, horizontal ? w : h)) {
                        const int sx = horizontal ? at : x, sy = horizontal ? y : at;
                        acc += in[4 * (static_cast<size_t>(sy) * w + sx) + c] * weight;
                    }
                    out[4 * (static_cast<size_t>(y) * w + x) + c] = acc;
                }
        return out;
    };
    grid = pass(pass(grid, horizontalFirst), !horizontalFirst);
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); };
    std::vector<uint8_t> out(src.size());
    for (size_t i = 0; i < src.size(); i += 4) {
        const float a = grid[i + 3];
        for (int c = 0; c < 3; ++c) out[i + c] = a > 0 ? byte(grid[i + c] / a * 255.0f) : 0;
        out[i + 3] = byte(a * 255.0f);
    }
    return out;
}

// The premultiplied gaussian: horizontal then vertical, edges repeated.
inline std::vector<uint8_t> NaiveGammaGaussian(const std::vector<uint8_t>& src, int w, int h, float sigma) {
    const std::vector<float> taps = GaussianTaps(sigma);
    const int k = static_cast<int>(taps.size()) / 2;
    return NaiveGammaBlur(src, w, h, true, [&](int at, int size) {
        std::vector<std::pair<int, float>> window;
        for (int i = 0; i <= 2 * k; ++i) window.emplace_back(std::clamp(at + i - k, 0, size - 1), taps[i]);
        return window;
    });
}

// The premultiplied box: vertical then horizontal, the window cut at the
// edges and its mean taken over what is inside.
inline std::vector<uint8_t> NaiveGammaBox(const std::vector<uint8_t>& src, int w, int h, int r) {
    return NaiveGammaBlur(src, w, h, false, [&](int at, int size) {
        const int lo = std::max(0, at - r), hi = std::min(size, at + r + 1);
        std::vector<std::pair<int, float>> window;
        for (int i = lo; i < hi; ++i) window.emplace_back(i, 1.0f / static_cast<float>(hi - lo));
        return window;
    });
}

// The premultiplied box in exact rationals: over each cut window, colour =
// sum of colour x alpha / sum of alpha (0 without alpha) and alpha = sum of
// alpha / pixels, each rounded once, half to even.
inline std::vector<uint8_t> ExactGammaBox(const std::vector<uint8_t>& src, int w, int h, int r) {
    auto rounded = [](int64_t num, int64_t den) {
        int64_t q = num / den;
        const int64_t twice = 2 * (num - q * den);
        if (twice > den || (twice == den && q % 2 == 1)) ++q;
        return static_cast<uint8_t>(std::min<int64_t>(q, 255));
    };
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int64_t sums[4] = {}, pixels = 0;
            for (int yy = std::max(0, y - r); yy < std::min(h, y + r + 1); ++yy)
                for (int xx = std::max(0, x - r); xx < std::min(w, x + r + 1); ++xx, ++pixels) {
                    const uint8_t* p = &src[4 * (static_cast<size_t>(yy) * w + xx)];
                    for (int c = 0; c < 3; ++c) sums[c] += int64_t{p[c]} * p[3];
                    sums[3] += p[3];
                }
            uint8_t* o = &out[4 * (static_cast<size_t>(y) * w + x)];
            for (int c = 0; c < 3; ++c) o[c] = sums[3] > 0 ? rounded(sums[c], sums[3]) : 0;
            o[3] = rounded(sums[3], pixels);
        }
    return out;
}

}  // namespace zamo::test

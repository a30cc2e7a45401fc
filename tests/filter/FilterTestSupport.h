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

// The gaussian by its definition: normalised taps, clamped edges, bytes
// between the two passes.
inline std::vector<uint8_t> NaiveGaussian(const std::vector<uint8_t>& src, int w, int h, float sigma) {
    const int k = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
    std::vector<float> taps(2 * k + 1);
    float total = 0;
    for (int i = 0; i <= 2 * k; ++i) total += taps[i] = std::exp(-0.5f * ((i - k) / sigma) * ((i - k) / sigma));
    for (float& t : taps) t /= total;
    auto pass = [&](const std::vector<uint8_t>& in, bool horizontal) {
        std::vector<uint8_t> out(in.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    float acc = 0;
                    for (int i = 0; i <= 2 * k; ++i) {
                        const int sx = horizontal ? std::clamp(x + i - k, 0, w - 1) : x;
                        const int sy = horizontal ? y : std::clamp(y + i - k, 0, h - 1);
                        acc += in[4 * (sy * w + sx) + c] * taps[i];
                    }
                    out[4 * (y * w + x) + c] = static_cast<uint8_t>(std::clamp(std::nearbyint(acc), 0.0f, 255.0f));
                }
        return out;
    };
    return pass(pass(src, true), false);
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

}  // namespace zamo::test

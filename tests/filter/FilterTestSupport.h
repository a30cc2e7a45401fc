#pragma once

#include <algorithm>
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

}  // namespace zamo::test

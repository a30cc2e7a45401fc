#pragma once

// Small fixtures shared by the brush tests.

#include <cstdint>
#include <vector>

#include "brush/DabOps.h"
#include "brush/IRng.h"
#include "brush/StrokeOps.h"
#include "brush/Xoshiro256StarStar.h"
#include "document/Rgba.h"

namespace zamo::testing {

// An RGBA canvas filled with one colour.
struct Canvas {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;

    Canvas(int32_t w, int32_t h, Rgba fill = {0, 0, 0, 0}) : width(w), height(h) {
        for (int32_t i = 0; i < w * h; ++i) pixels.insert(pixels.end(), fill.begin(), fill.end());
    }

    DabOps::DabTarget Target() { return {pixels, width, height, std::nullopt}; }
    DabOps::DabTarget Target(const std::vector<uint8_t>& mask) { return {pixels, width, height, std::span(mask)}; }
    const uint8_t* At(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    Rgba Pixel(int x, int y) const {
        const uint8_t* p = At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
    bool Blank() const {
        for (size_t i = 3; i < pixels.size(); i += 4) {
            if (pixels[i] != 0) return false;
        }
        return true;
    }
};

// A stroke of the tip's settings over the canvas in the given colour. The
// points must outlive the context.
inline StrokeOps::StrokeSettings StrokeOver(Canvas& canvas, const BrushTip& tip, std::span<const Point3> points,
                                            const Rgba& colour) {
    StrokeOps::StrokeSettings c = StrokeOps::StrokeSettings::ForTip(tip);
    c.Target = canvas.Target();
    c.Points = points;
    c.Colour = colour;
    return c;
}

// A seeded generator that counts its draws.
class CountingRng final : public IRng {
public:
    explicit CountingRng(uint64_t seed = 7) : inner_(seed) {}

    float NextFloat() override {
        ++Draws;
        return inner_.NextFloat();
    }
    uint32_t NextU32() override {
        ++Draws;
        return inner_.NextU32();
    }
    int32_t NextInt(int32_t n) override {
        ++Draws;
        return inner_.NextInt(n);
    }

    int Draws = 0;

private:
    Xoshiro256StarStar inner_;
};

}  // namespace zamo::testing

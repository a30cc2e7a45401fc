#include "vector/MeshWarpKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Parallel.h"
#include "vector/MeshDelaunay.h"

namespace zamo::vector {
namespace {

using Bytes = std::vector<uint8_t>;
using Coords = std::vector<float>;
using Indices = std::vector<int32_t>;

Bytes RandomImage(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes image(static_cast<size_t>(w) * h * 4);
    for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
    return image;
}

const uint8_t* Pixel(const Bytes& image, int32_t w, int32_t x, int32_t y) {
    return image.data() + (static_cast<size_t>(y) * w + x) * 4;
}

// A square region split into two triangles along its diagonal, with every
// vertex moved by (dx, dy).
struct Mesh {
    Coords sx{2, 17, 17, 2}, sy{2, 2, 17, 17};
    Coords tx, ty;
    Indices tris{0, 1, 2, 0, 2, 3};
    Mesh(float dx, float dy) {
        for (float v : sx) tx.push_back(v + dx);
        for (float v : sy) ty.push_back(v + dy);
    }
};

struct Point {
    float x, y;
};

// n pins, each dropped where place() says and moved by move(), over their
// Delaunay mesh.
Mesh RandomMesh(int n, const std::function<Point()>& place, const std::function<Point()>& move) {
    Mesh m(0, 0);
    m.sx.clear();
    m.sy.clear();
    m.tx.clear();
    m.ty.clear();
    for (int i = 0; i < n; ++i) {
        const Point at = place(), by = move();
        m.sx.push_back(at.x);
        m.sy.push_back(at.y);
        m.tx.push_back(at.x + by.x);
        m.ty.push_back(at.y + by.y);
    }
    m.tris.clear();
    for (const MeshTriangle& t : MeshDelaunay::Triangulate(m.sx, m.sy)) m.tris.insert(m.tris.end(), {t.A, t.B, t.C});
    return m;
}

int32_t Warp(Bytes& out, const Bytes& src, int32_t w, int32_t h, const Mesh& m, bool vectorised) {
    return MeshWarpKernel::WarpCore(out, src, w, h, m.sx, m.sy, m.tx, m.ty, m.tris, vectorised);
}

TEST(MeshWarpKernelTest, UnmovedPinsReproduceTheSourceByteForByte) {
    const int32_t w = 23, h = 21;
    const Bytes src = RandomImage(w, h, 1);
    for (bool vectorised : {false, true}) {
        Bytes out(src.size(), 0);
        EXPECT_EQ(Warp(out, src, w, h, Mesh(0, 0), vectorised), 2);
        EXPECT_EQ(out, src);
    }
}

TEST(MeshWarpKernelTest, TranslatedTrianglesSampleTheirPreimageAndLeaveTheRest) {
    const int32_t w = 30, h = 24;
    const Bytes src = RandomImage(w, h, 2);
    Bytes out(src.size(), 0);
    ASSERT_EQ(Warp(out, src, w, h, Mesh(3, 1), true), 2);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool inside = x >= 5 && x <= 20 && y >= 3 && y <= 18;
            const uint8_t* expected = inside ? Pixel(src, w, x - 3, y - 1) : Pixel(src, w, x, y);
            ASSERT_EQ(std::memcmp(Pixel(out, w, x, y), expected, 4), 0) << x << "," << y;
        }
    }
}

// Half a pixel to the right: every inside pixel is the mean of two source
// neighbours, rounded half away from zero.
TEST(MeshWarpKernelTest, FractionalShiftBlendsChannelsApart) {
    const int32_t w = 20, h = 20;
    Bytes src(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = src.data() + (static_cast<size_t>(y) * w + x) * 4;
            const uint8_t v = x % 2 ? 255 : 0;
            p[0] = v;
            p[1] = static_cast<uint8_t>(255 - v);
            p[2] = 10;
            p[3] = v;  // straight alpha: colour is not weighted by it
        }
    Bytes out(src.size());
    Warp(out, src, w, h, Mesh(0.5f, 0), false);
    const uint8_t* p = Pixel(out, w, 10, 10);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 128);
}

TEST(MeshWarpKernelTest, TrianglesLeavingTheRegionAreClippedAndSampleItsEdge) {
    const int32_t w = 12, h = 10;
    const Bytes src = RandomImage(w, h, 3);
    // Target far beyond the right and bottom edges; source beyond the left.
    Mesh m(0, 0);
    m.sx = {-40, 2, 2, -40};
    m.sy = {0, 0, 9, 9};
    m.tx = {0, 60, 60, 0};
    m.ty = {0, 0, 50, 50};
    Bytes out(src.size());
    EXPECT_EQ(Warp(out, src, w, h, m, true), 2);
    // Pixel (0, 0) maps to source (-40, 0), clamped to the left edge.
    EXPECT_EQ(std::memcmp(Pixel(out, w, 0, 0), Pixel(src, w, 0, 0), 4), 0);

    // A triangle wholly outside changes nothing.
    m.tx = {100, 120, 120, 100};
    Warp(out, src, w, h, m, true);
    EXPECT_EQ(out, src);
}

TEST(MeshWarpKernelTest, DegenerateTargetTrianglesAreSkipped) {
    const int32_t w = 16, h = 16;
    const Bytes src = RandomImage(w, h, 4);
    Mesh m(0, 0);
    m.tx = {3, 3, 3, 3};  // every target collapsed onto a vertical line
    Bytes out(src.size());
    EXPECT_EQ(Warp(out, src, w, h, m, true), 0);
    EXPECT_EQ(out, src);
}

TEST(MeshWarpKernelTest, VectorisedAndScalarPathsGiveIdenticalBytes) {
    std::mt19937 rng(11);
    const int32_t w = 97, h = 61;
    const Bytes src = RandomImage(w, h, 5);
    std::uniform_real_distribution<float> px(-10, w + 10), py(-10, h + 10), jitter(-15, 15);
    for (int run = 0; run < 40; ++run) {
        const Mesh m = RandomMesh(
            3 + run % 12,
            [&] {
                return Point{px(rng), py(rng)};
            },
            [&] {
                return Point{jitter(rng), jitter(rng)};
            });
        Bytes scalar(src.size()), vectorised(src.size());
        const int32_t a = Warp(scalar, src, w, h, m, false);
        const int32_t b = Warp(vectorised, src, w, h, m, true);
        EXPECT_EQ(a, b);
        ASSERT_EQ(scalar, vectorised) << "run " << run;
    }
}

// The warp as plainly as it can be written: triangle after triangle, every
// pixel of its box through the inside test and the bilinear mix, one channel
// at a time.
Bytes PlainWarp(const Bytes& src, int32_t w, int32_t h, const Mesh& m) {
    Bytes out = src;
    for (size_t t = 0; t < m.tris.size(); t += 3) {
        float x[3], y[3], dx[3], dy[3];
        for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<size_t>(m.tris[t + static_cast<size_t>(k)]);
            x[k] = m.tx[v];
            y[k] = m.ty[v];
            dx[k] = m.tx[v] - m.sx[v];
            dy[k] = m.ty[v] - m.sy[v];
        }
        const float det = (y[1] - y[2]) * (x[0] - x[2]) + (x[2] - x[1]) * (y[0] - y[2]);
        if (!(std::abs(det) >= 1e-6f)) continue;
        float a[3], b[3], c[3];
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            a[i] = (y[j] - y[k]) / det;
            b[i] = (x[k] - x[j]) / det;
            c[i] = -x[k] * a[i] - y[k] * b[i];
        }
        const auto clampTo = [](float v, int32_t last) { return std::clamp(static_cast<int32_t>(v), 0, last); };
        const int32_t x0 = clampTo(std::floor(std::min({x[0], x[1], x[2]})), w - 1);
        const int32_t x1 = clampTo(std::ceil(std::max({x[0], x[1], x[2]})), w - 1);
        const int32_t y0 = clampTo(std::floor(std::min({y[0], y[1], y[2]})), h - 1);
        const int32_t y1 = clampTo(std::ceil(std::max({y[0], y[1], y[2]})), h - 1);
        for (int32_t py = y0; py <= y1; ++py)
            for (int32_t px = x0; px <= x1; ++px) {
                const auto fx = static_cast<float>(px), fy = static_cast<float>(py);
                float l[3];
                for (int i = 0; i < 3; ++i) l[i] = (a[i] * fx + c[i]) + b[i] * fy;
                if (!(l[0] >= -0.0001f && l[1] >= -0.0001f && l[2] >= -0.0001f)) continue;
                float sx = fx - (l[0] * dx[0] + l[1] * dx[1] + l[2] * dx[2]);
                float sy = fy - (l[0] * dy[0] + l[1] * dy[1] + l[2] * dy[2]);
                sx = std::clamp(sx, 0.0f, static_cast<float>(w - 1));
                sy = std::clamp(sy, 0.0f, static_cast<float>(h - 1));
                const auto ix = static_cast<int32_t>(std::floor(sx)), iy = static_cast<int32_t>(std::floor(sy));
                const float wx = sx - static_cast<float>(ix), wy = sy - static_cast<float>(iy);
                const int32_t jx = std::min(ix + 1, w - 1), jy = std::min(iy + 1, h - 1);
                for (int ch = 0; ch < 4; ++ch) {
                    const auto s = [&](int32_t qx, int32_t qy) {
                        return static_cast<float>(Pixel(src, w, qx, qy)[ch]);
                    };
                    const float top = s(ix, iy) + (s(jx, iy) - s(ix, iy)) * wx;
                    const float bottom = s(ix, jy) + (s(jx, jy) - s(ix, jy)) * wx;
                    out[(static_cast<size_t>(py) * w + px) * 4 + static_cast<size_t>(ch)] =
                        MeshWarpKernel::ClampToByte(top + (bottom - top) * wy);
                }
            }
    }
    return out;
}

// Drags as the tool makes them, most pins at rest and a few pulled, some far
// enough to fold the mesh, over a region drawn in several bands: both paths
// give the plain warp's bytes.
TEST(MeshWarpKernelTest, BothPathsGiveThePlainWarp) {
    std::mt19937 rng(13);
    const int32_t w = 300, h = 200;
    const Bytes src = RandomImage(w, h, 14);
    std::uniform_real_distribution<float> px(-20, w + 20), py(-20, h + 20), pull(-90, 90);
    for (int run = 0; run < 24; ++run) {
        const Mesh m = RandomMesh(
            4 + run % 17,
            [&] {
                return Point{px(rng), py(rng)};
            },
            [&] {
                return rng() % 4 == 0 ? Point{pull(rng), pull(rng)} : Point{0, 0};
            });
        const Bytes plain = PlainWarp(src, w, h, m);
        for (bool vectorised : {false, true}) {
            Bytes out(src.size());
            Warp(out, src, w, h, m, vectorised);
            ASSERT_EQ(out, plain) << "run " << run << (vectorised ? " vectorised" : " scalar");
        }
    }
}

// Each band handed to the caller already holds its final bytes, and the
// bands cover every row once, on the pool and on one thread.
TEST(MeshWarpKernelTest, EachBandIsHandedOnWithItsFinalRows) {
    const int32_t w = 400, h = 300;
    const Bytes src = RandomImage(w, h, 15);
    Mesh m(0, 0);
    m.sx = {10, 390, 390, 10, 200};
    m.sy = {10, 10, 290, 290, 150};
    m.tx = {10, 390, 390, 10, 260};
    m.ty = {10, 10, 290, 290, 100};
    m.tris = {1, 0, 4, 2, 1, 4, 0, 3, 4, 3, 2, 4};
    for (bool serial : {false, true}) {
        ScopedForceSerial one(serial);
        Bytes out(src.size()), taken(src.size());
        std::vector<int> seen(h, 0);
        std::mutex lock;
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        MeshWarpKernel::WarpCore(out, src, w, h, m.sx, m.sy, m.tx, m.ty, m.tris, true, [&](int32_t first, int32_t end) {
            std::lock_guard<std::mutex> hold(lock);
            for (int32_t y = first; y < end; ++y) ++seen[static_cast<size_t>(y)];
            std::memcpy(taken.data() + static_cast<size_t>(first) * rowBytes,
                        out.data() + static_cast<size_t>(first) * rowBytes,
                        static_cast<size_t>(end - first) * rowBytes);
        });
        EXPECT_EQ(seen, std::vector<int>(h, 1)) << serial;
        EXPECT_EQ(taken, out) << serial;
        EXPECT_EQ(out, PlainWarp(src, w, h, m)) << serial;
    }
}

TEST(MeshWarpKernelTest, BadArgumentsAreRefusedInOrder) {
    const int32_t w = 8, h = 8;
    Bytes src = RandomImage(w, h, 6), out(src.size());
    const Coords four{0, 7, 7, 0}, three{0, 7, 7};
    const Indices one{0, 1, 2}, five{0, 1, 2, 3, 0};
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
        std::string param;
    };
    const Case cases[] = {
        {"zero width", [&] { MeshWarpKernel::WarpCore(out, src, 0, h, four, four, four, four, five, true); },
         "Region dimensions must be positive.", "width"},
        {"negative height", [&] { MeshWarpKernel::WarpCore(out, src, w, -1, four, three, four, four, one, true); },
         "Region dimensions must be positive.", "width"},
        {"vertex arrays", [&] { MeshWarpKernel::WarpCore(out, src, w, h, four, four, three, four, five, true); },
         "Every vertex array must have the same length.", ""},
        {"short source",
         [&] {
             MeshWarpKernel::WarpCore(out, std::span<const uint8_t>(src).first(src.size() - 1), w, h, four, four, four,
                                      four, five, true);
         },
         "Buffer is smaller than the region.", ""},
        {"region beyond 2^31 bytes",
         [&] { MeshWarpKernel::WarpCore(out, src, 32768, 16384, four, four, four, four, one, true); },
         "Buffer is smaller than the region.", ""},
        {"overlap",
         [&] {
             MeshWarpKernel::WarpCore(std::span<uint8_t>(src).subspan(2), std::span<const uint8_t>(src), 1, 1, four,
                                      four, four, four, one, true);
         },
         "Source and destination buffers must not overlap.", ""},
        {"five indices", [&] { MeshWarpKernel::WarpCore(out, src, w, h, four, four, four, four, five, true); },
         "Triangle index count must be a multiple of three.", ""},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
            EXPECT_EQ(e.ParamName(), c.param) << c.name;
        }
    }
}

// A source vertex at infinity sends every pixel of the triangle to the
// region's left edge; on the edge where that vertex has no weight the
// preimage is 0 times infinity, which samples the same edge instead of
// reading outside the source.
TEST(MeshWarpKernelTest, ASourceVertexAtInfinitySamplesTheRegionEdge) {
    const int32_t w = 12, h = 12;
    const Bytes src = RandomImage(w, h, 10);
    Mesh m(0, 0);
    m.sx = {0, -INFINITY, 0};
    m.sy = {0, 0, 10};
    m.tx = {0, 10, 0};
    m.ty = {0, 0, 10};
    m.tris = {0, 1, 2};
    for (bool vectorised : {false, true}) {
        Bytes out(src.size());
        ASSERT_EQ(Warp(out, src, w, h, m, vectorised), 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* expected = x + y <= 10 ? Pixel(src, w, 0, y) : Pixel(src, w, x, y);
                ASSERT_EQ(std::memcmp(Pixel(out, w, x, y), expected, 4), 0) << x << "," << y << " " << vectorised;
            }
    }
}

// The first triangle is drawn before the bad index of the second is met.
TEST(MeshWarpKernelTest, AnIndexOutOfRangeStopsAfterTheEarlierTriangles) {
    const int32_t w = 20, h = 20;
    const Bytes src = RandomImage(w, h, 8);
    for (int32_t bad : {4, -1}) {
        Mesh m(2, 0);
        m.tris = {0, 1, 2, 0, bad, 3};
        Bytes out(src.size(), 0);
        try {
            Warp(out, src, w, h, m, true);
            ADD_FAILURE() << bad;
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Triangle index out of range.");
            EXPECT_EQ(e.ParamName(), "triangles");
        }
        // Inside the first (upper right) triangle: moved by two columns.
        EXPECT_EQ(std::memcmp(Pixel(out, w, 16, 4), Pixel(src, w, 14, 4), 4), 0);
        // Outside it: the copied source.
        EXPECT_EQ(std::memcmp(Pixel(out, w, 0, 19), Pixel(src, w, 0, 19), 4), 0);
    }
}

TEST(MeshWarpKernelTest, ClampToByteRoundsHalvesAwayFromZero) {
    const std::pair<float, int> cases[] = {{254.5f, 255}, {-0.4f, 0}, {2.5f, 3}, {2.49f, 2},
                                           {300.f, 255},  {-7.f, 0},  {0.5f, 1}, {127.5f, 128}};
    for (auto [v, expected] : cases) EXPECT_EQ(MeshWarpKernel::ClampToByte(v), expected) << v;
    // Against the rounding as written: the truncation of v plus 0.49999997
    // carrying v's sign, then clamped.
    for (float v = -3.0f; v < 259.0f; v = std::nextafter(v, 300.0f) + 0.0009765625f) {
        const float t = std::trunc(v + std::copysign(0.49999997f, v));
        const int expected = t <= 0 ? 0 : (t >= 255 ? 255 : static_cast<int>(t));
        ASSERT_EQ(MeshWarpKernel::ClampToByte(v), expected) << v;
    }
    EXPECT_EQ(MeshWarpKernel::ClampToByte(NAN), 0);
}

// Three triangles on the same target, one sampling two columns to the
// right, one two rows down and one that did not move: wherever they overlap
// the later one's pixels stay, in every band of a region drawn on several
// threads; an unmoved triangle drawn last puts the source back.
TEST(MeshWarpKernelTest, TheLaterOfOverlappingTrianglesWins) {
    const int32_t w = 600, h = 120;
    const Bytes src = RandomImage(w, h, 12);
    Mesh m(0, 0);
    m.tx = {5, 590, 5, 5, 590, 5, 5, 590, 5};
    m.ty = {5, 5, 115, 5, 5, 115, 5, 5, 115};
    m.sx = {7, 592, 7, 5, 590, 5, 5, 590, 5};
    m.sy = {5, 5, 115, 7, 7, 117, 5, 5, 115};
    const struct {
        Indices tris;
        int32_t dx, dy;
    } orders[] = {
        {{0, 1, 2, 3, 4, 5}, 0, 2}, {{3, 4, 5, 0, 1, 2}, 2, 0}, {{6, 7, 8, 0, 1, 2}, 2, 0}, {{0, 1, 2, 6, 7, 8}, 0, 0}};
    for (const auto& order : orders) {
        m.tris = order.tris;
        Bytes out(src.size());
        ASSERT_EQ(Warp(out, src, w, h, m, true), 2);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Pixels clear of the triangle's edges.
                const float edge = (x - 5) / 585.0f + (y - 5) / 110.0f;
                if (x < 6 || y < 6 || edge > 0.99f) continue;
                ASSERT_EQ(std::memcmp(Pixel(out, w, x, y), Pixel(src, w, x + order.dx, y + order.dy), 4), 0)
                    << x << "," << y << " later shift " << order.dx << "," << order.dy;
            }
        EXPECT_EQ(std::memcmp(Pixel(out, w, w - 1, h - 1), Pixel(src, w, w - 1, h - 1), 4), 0);
    }
}

// Large regions spread bands of rows over threads; the bytes are those of
// one thread, also where a folded mesh makes later triangles overlap earlier
// ones across many bands.
TEST(MeshWarpKernelTest, ThreadedRowsGiveTheSerialBytes) {
    const int32_t w = 520, h = 400;
    const Bytes src = RandomImage(w, h, 9);
    Mesh m(0, 0);
    m.sx = {10, 500, 500, 10, 250};
    m.sy = {10, 10, 390, 390, 200};
    m.tris = {1, 0, 4, 2, 1, 4, 0, 3, 4, 3, 2, 4};
    const struct { float x, y; } centres[] = {{263.5f, 181.25f}, {480.25f, 30.5f}};
    for (const auto& centre : centres) {
        m.tx = {10, 500, 500, 10, centre.x};
        m.ty = {10, 10, 390, 390, centre.y};
        Bytes threaded(src.size()), serial(src.size());
        Warp(threaded, src, w, h, m, true);
        {
            ScopedForceSerial one;
            Warp(serial, src, w, h, m, true);
        }
        EXPECT_EQ(threaded, serial) << centre.x;
        EXPECT_NE(threaded, src) << centre.x;
    }
}

}  // namespace
}  // namespace zamo::vector

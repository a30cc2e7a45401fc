/*
 * Checks layer transforms from the call down to pixels, offsets, history entries and undo: free,
 * perspective, warp and liquify transforms, flips, moves, Step and Repeat, and the live preview.
 * Most tests shape a layer through Fixture, run one call on Transforms(), then compare the result
 * with numbers worked out by hand or by an independent resampler. A transform gives the layer a
 * new size and offsets, so results are read at canvas positions or together with the offsets. A
 * preview runs from begin through restored steps to a commit or cancel, and just the commit adds
 * to the history.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
using Interp = LayerResample::Interpolation;
using Outcome = TransformOutcome;

// Owns an engine with one transparent layer of the canvas's size. L() looks the layer up at each
// call, so checks after an undo read whatever layer then stands in the list.
struct Fixture {
    Engine E;
    explicit Fixture(int32_t w = 40, int32_t h = 30) : E("Untitled", w, h, true) {}

    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L(size_t index = 0) { return *Doc().Layers[index]; }
    uint64_t Id(size_t index = 0) { return L(index).Id; }
    int32_t Entries() { return Doc().History.EntryCount(); }
    // A missing description reads as an empty string, so a wrong entry index shows up as a failed
    // label check rather than an exception.
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
    // Gives the layer a size, place and pixels of its own.
    void Shape(size_t index, uint32_t w, uint32_t h, float ox, float oy, const Bytes& pixels) {
        // The caller must pass w * h * 4 bytes; nothing here checks it. The fields are written
        // without a history entry, so tests still start from zero entries.
        Layer& l = L(index);
        l.Width = w;
        l.Height = h;
        l.OffsetX = ox;
        l.OffsetY = oy;
        l.Pixels = pixels;
        // The tile mirror still holds the layer's former size and pixels, so it is rebuilt from
        // the document before a transform runs.
        E.Rendering().ResetTileLayersFromDocument();
    }
};

// A deterministic, textured image with smooth and sharp detail and varied
// alpha.
Bytes Pattern(uint32_t w, uint32_t h, bool opaque = false) {
    Bytes px(static_cast<size_t>(w) * h * 4);
    // A fixed seed gives the same bytes on every run, so two calls with equal arguments can stand
    // for source and expectation.
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The unsigned product wraps modulo 2^32, which is defined. The code below takes the
            // top bits, as the low bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
            p[1] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
            p[2] = static_cast<uint8_t>(seed >> 24);
            // Alpha alternates in squares of 16 pixels between 255 and 90 to 105, since seed >> 28
            // is at most 15. An opaque pattern leaves colour as the one thing that varies.
            p[3] = opaque ? 255 : static_cast<uint8_t>(((x / 16 + y / 16) % 2) ? 255 : 90 + (seed >> 28));
        }
    return px;
}

// ---- Free transform against an independent resample ----

// Keys' cubic kernel (a = -0.75) in double precision.
double Keys(double t) {
    // The two pieces meet at zero for t = 1, and the curve ends at zero for t = 2. Halfway between
    // pixels the weights are 0.59375 for the near two and -0.09375 for the far two, which sum to
    // 1.
    const double a = -0.75;
    t = std::fabs(t);
    if (t < 1) return (a + 2) * t * t * t - (a + 3) * t * t + 1;
    if (t < 2) return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
    return 0;
}

// The straight RGBA of the layer at a local position, neighbours outside the
// layer transparent with the edge's colour, in double precision.
bool ReferenceSample(const Bytes& px, int w, int h, double lx, double ly, bool cubic, double out[4]) {
    // Written as a negated test so that a NaN position is refused too. The range starts at -1
    // because a position just before the first pixel still blends with it. On refusal out is left
    // as the caller set it.
    if (!(lx >= -1 && lx < w && ly >= -1 && ly < h)) return false;
    const int x0 = static_cast<int>(std::floor(lx)), y0 = static_cast<int>(std::floor(ly));
    const double fx = lx - x0, fy = ly - y0;
    for (int k = 0; k < 4; ++k) out[k] = 0;
    // Cubic reads 4 x 4 neighbours, from one before the base pixel to two after it; bilinear reads
    // 2 x 2.
    const int lo = cubic ? -1 : 0, hi = cubic ? 2 : 1;
    for (int i = lo; i <= hi; ++i)
        for (int j = lo; j <= hi; ++j) {
            // j runs along x and i along y, so the weight is the product of one factor for each
            // axis.
            const double wgt = cubic ? Keys(fx - j) * Keys(fy - i) : (j == 0 ? 1 - fx : fx) * (i == 0 ? 1 - fy : fy);
            const int x = x0 + j, y = y0 + i;
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            // Colour comes from the nearest pixel inside, while alpha counts as zero outside. At
            // 9.5 in a row of ten pixels of value 200, colour stays 200 and alpha falls to 100, so
            // the edge fades without darkening.
            const int cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
            const uint8_t* p = &px[(static_cast<size_t>(cy) * w + cx) * 4];
            for (int k = 0; k < 3; ++k) out[k] += wgt * p[k];
            out[3] += wgt * (inside ? p[3] : 0);
        }
    return true;
}

class FreeTransformReference : public ::testing::TestWithParam<Interp> {};

TEST_P(FreeTransformReference, RotationAndScaleMatchAnIndependentAffineResample) {
    constexpr int N = 1000;
    Fixture f(N, N);
    const Bytes source = Pattern(N, N);
    f.Shape(0, N, N, 0, 0, source);
    // Uneven translations and a scale other than 1 make swapped axes or a wrong order of steps
    // visible.
    const double angle = 30 * std::acos(-1.0) / 180, scale = 0.5, tx = 17, ty = -9, pivot = 500;
    ASSERT_EQ(f.E.Transforms().TransformLayer(f.Id(), "Transform Layer", std::nullopt, tx, ty, scale, scale,
                                              static_cast<float>(angle), pivot, pivot, GetParam()),
              Outcome::Applied);

    // The forward matrix and its inverse, built here from scratch.
    const double c = std::cos(angle), s = std::sin(angle);
    // Rotation times scale, applied to the point after the pivot is subtracted; pivot and
    // translation are added afterwards.
    const double m[2][2] = {{c * scale, -s * scale}, {s * scale, c * scale}};
    // Both scales are 0.5, so the determinant is 0.25 and the division is well conditioned.
    const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const double inv[2][2] = {{m[1][1] / det, -m[0][1] / det}, {-m[1][0] / det, m[0][0] / det}};
    // The box comes from the corners at 0 and N, the outer edges, not from the last pixel N - 1.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {double{N}, 0.0}, {double{N}, double{N}}, {0.0, double{N}}}) {
        const double fx = m[0][0] * (x - pivot) + m[0][1] * (y - pivot) + pivot + tx;
        const double fy = m[1][0] * (x - pivot) + m[1][1] * (y - pivot) + pivot + ty;
        minX = std::min(minX, fx), maxX = std::max(maxX, fx), minY = std::min(minY, fy), maxY = std::max(maxY, fy);
    }
    const Layer& out = f.L();
    // The turned corners lie 250 * (cos 30 + sin 30) = 341.5 from the centre at (517, 491). So x
    // runs from 175.49 to 858.51, which gives left = 175 and a width of 859 - 175 + 1 = 685.
    const int left = static_cast<int>(std::floor(minX)), top = static_cast<int>(std::floor(minY));
    ASSERT_EQ(out.OffsetX, left);
    ASSERT_EQ(out.OffsetY, top);
    ASSERT_EQ(out.Width, static_cast<uint32_t>(std::ceil(maxX) - left + 1));
    ASSERT_EQ(out.Height, static_cast<uint32_t>(std::ceil(maxY) - top + 1));

    int worst = 0, written = 0;
    for (uint32_t i = 0; i < out.Height; ++i)
        for (uint32_t j = 0; j < out.Width; ++j) {
            // Goes backwards from an output pixel: add the box corner to get the canvas position,
            // take off translation and pivot, apply the inverse, then put the pivot back.
            const double u = left + static_cast<double>(j) - tx - pivot, v = top + static_cast<double>(i) - ty - pivot;
            const double lx = inv[0][0] * u + inv[0][1] * v + pivot, ly = inv[1][0] * u + inv[1][1] * v + pivot;
            // Starts at zero because ReferenceSample leaves it alone for positions outside the
            // source, where the output must be transparent.
            double ref[4] = {0, 0, 0, 0};
            ReferenceSample(source, N, N, lx, ly, GetParam() == Interp::Bicubic, ref);
            const uint8_t* p = &out.Pixels[(static_cast<size_t>(i) * out.Width + j) * 4];
            // Counts the pixels really drawn, so that an empty output can't pass merely by being
            // compared with little.
            if (p[3] != 0) ++written;
            for (int k = 0; k < 4; ++k) {
                // The clamp is needed because the cubic kernel has negative weights and can go
                // below 0 or above 255 near sharp edges.
                const int expected = static_cast<int>(std::clamp(std::nearbyint(ref[k]), 0.0, 255.0));
                worst = std::max(worst, std::abs(expected - p[k]));
            }
        }
    // One level of difference is allowed for the engine's arithmetic against the doubles used
    // here.
    EXPECT_LE(worst, 1);
    // The rotated square covers about half of its bounding box.
    EXPECT_GT(written, static_cast<int>(out.Width * out.Height / 2));
}

// The same test body runs once for each interpolation and reads its choice through GetParam().
INSTANTIATE_TEST_SUITE_P(Interpolations, FreeTransformReference, ::testing::Values(Interp::Bilinear, Interp::Bicubic));

TEST(EngineTransform, EnlargingKeepsTheLastRowAndColumnAndFadesPastThem) {
    Fixture f;
    // Colour and alpha are all 200, so a colour blended towards transparent black would show as a
    // value below 200.
    f.Shape(0, 10, 10, 0, 0, Bytes(10 * 10 * 4, 200));
    // With scale 2 about the origin, output column x samples source x / 2: 18 reads 9, 19 reads
    // 9.5, and 20 reads 10, one whole pixel past the last.
    ASSERT_EQ(f.E.Transforms().TransformLayer(f.Id(), "Transform Layer", std::nullopt, 0, 0, 2, 2, 0, 0, 0),
              Outcome::Applied);
    const Layer& l = f.L();
    // ceil(20) - 0 + 1 on each axis.
    ASSERT_EQ(l.Width, 21u);
    ASSERT_EQ(l.Height, 21u);
    EXPECT_EQ(l.GetPixel(18, 18), (Rgba{200, 200, 200, 200}));  // source (9, 9): the last pixel, whole
    EXPECT_EQ(l.GetPixel(19, 5)[3], 100);                       // halfway past the edge
    EXPECT_EQ(l.GetPixel(19, 5)[0], 200);                       // no dark fringe
    EXPECT_EQ(l.GetPixel(20, 5)[3], 0);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Transform Layer");
    EXPECT_TRUE(f.Doc().Modified);

    f.E.History().Undo();
    EXPECT_EQ(f.L().Width, 10u);
    // Undo must bring back the size together with the 10 * 10 * 4 bytes, since pixels are
    // meaningless without their width.
    EXPECT_EQ(f.L().Pixels, Bytes(400, 200));
}

// Step and Repeat is one entry: undo takes the copy away and leaves a saved
// document clean, redo brings the copy back where the transform put it. It
// stays one entry when the history is full and lets its oldest go.
TEST(EngineTransform, StepAndRepeatUndoesAndRedoesAsOneEntry) {
    for (const int32_t filled : {0, Document::HistoryMaxEntries}) {
        SCOPED_TRACE(filled);
        Fixture f;
        const Bytes pixels = Pattern(10, 10);
        f.Shape(0, 10, 10, 0, 0, pixels);
        // The filling entries do nothing when undone or redone; they are there just to bring the
        // history to its limit.
        for (int32_t k = 0; k < filled; ++k) f.Doc().PushAction([](LayerList&) {}, [](LayerList&) {}, "Edit", 0);
        // Marked after the filling, so the saved state is the one just before Step and Repeat and
        // a single undo has to land on it.
        MarkSaved(f.Doc());
        const int32_t entries = f.Entries();
        FreeTransformParams shift;
        shift.TranslateX = 3;

        ASSERT_EQ(f.E.Transforms().StepAndRepeat(f.Id(), shift, std::nullopt), Outcome::Applied);
        ASSERT_EQ(f.Doc().Layers.size(), 2u);
        EXPECT_EQ(f.L(1).Name, f.L(0).Name + " copy");
        EXPECT_EQ(f.E.LayerList().ActiveLayerId(), f.Id(1));
        EXPECT_EQ(f.L(1).OffsetX, 3);
        EXPECT_EQ(f.L(0).OffsetX, 0);
        // A full history let its two oldest go for the two steps.
        EXPECT_EQ(f.Entries(), filled == 0 ? entries + 1 : entries - 1);
        EXPECT_EQ(f.Label(f.Entries() - 1), "Step and Repeat");
        EXPECT_TRUE(f.Doc().Modified);

        f.E.History().Undo();
        ASSERT_EQ(f.Doc().Layers.size(), 1u);
        EXPECT_EQ(f.L(0).OffsetX, 0);
        EXPECT_EQ(f.L(0).Pixels, pixels);
        EXPECT_FALSE(f.Doc().Modified) << "the saved state is back";

        f.E.History().Redo();
        ASSERT_EQ(f.Doc().Layers.size(), 2u);
        EXPECT_EQ(f.L(1).OffsetX, 3);
        // A shift by whole pixels must not resample, so the copy's bytes stay equal to the source
        // after redo.
        EXPECT_EQ(f.L(1).Pixels, pixels);
        EXPECT_EQ(f.L(0).OffsetX, 0);
        EXPECT_TRUE(f.Doc().Modified);
    }
}

// A copy the transform refuses stays, recorded as the duplicate it is; an
// unknown layer is not copied.
TEST(EngineTransform, StepAndRepeatThatCannotTransformKeepsAnUndoableCopy) {
    Fixture f;
    f.Shape(0, 10, 10, 0, 0, Pattern(10, 10));
    FreeTransformParams huge;
    // 10 pixels times 5000 is 50000, beyond the 16384 pixels a transform accepts.
    huge.ScaleX = huge.ScaleY = 5000;
    // The unknown id has to be found out before anything is duplicated, hence Unchanged and no
    // entry.
    EXPECT_EQ(f.E.Transforms().StepAndRepeat(999999, huge, std::nullopt), Outcome::Unchanged);
    EXPECT_EQ(f.Entries(), 0);
    // TooLarge speaks of the transform, not of the whole call: the layer list has grown by the
    // copy even so.
    ASSERT_EQ(f.E.Transforms().StepAndRepeat(f.Id(), huge, std::nullopt), Outcome::TooLarge);
    ASSERT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.L(1).Width, 10u);
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Duplicate Layer: " + f.L(1).Name);
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().Layers.size(), 1u);
}

TEST(EngineTransform, RefusalsChangeNothingAndRecordNothing) {
    // Run gets a fresh fixture for each case and returns the outcome; the checks that nothing
    // changed are shared by all cases in the loop below.
    struct Case {
        const char* Name;
        std::function<Outcome(Fixture&)> Run;
        Outcome Expected;
    };
    const std::vector<Case> cases = {
        {"translation below a thousandth",
         [](Fixture& f) {
             return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0.0005f, 0, 1, 1, 0, 0, 0);
         },
         Outcome::Unchanged},
        {"unknown layer",
         [](Fixture& f) { return f.E.Transforms().TransformLayer(999999, "T", std::nullopt, 0, 0, 2, 2, 0, 0, 0); },
         Outcome::Unchanged},
        {"position lock",
         [](Fixture& f) {
             f.E.Masks().SetLayerLockFlags(f.Id(), LayerLockFlags::Position);
             // Setting the lock may itself record an entry and mark the document, so both are
             // wiped before the transform is tried.
             f.Doc().ClearHistory();
             f.Doc().Modified = false;
             return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0, 0, 2, 2, 0, 0, 0);
         },
         Outcome::Unchanged},
        {"a NaN angle",
         [](Fixture& f) { return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0, 0, 1, 1, NAN, 0, 0); },
         Outcome::Unchanged},
        {"beyond 16384 pixels",
         [](Fixture& f) {
             // The 40-pixel width would become 40000.
             return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0, 0, 1000, 1000, 0, 0, 0);
         },
         Outcome::TooLarge},
        {"collinear perspective",
         [](Fixture& f) {
             const std::array<PointF, 4> src{PointF{0, 0}, {40, 0}, {40, 30}, {0, 30}};
             // The four targets lie on one line, so no invertible mapping leads back from the
             // canvas to the layer.
             const std::array<PointF, 4> dst{PointF{0, 0}, {10, 10}, {20, 20}, {30, 30}};
             return f.E.Transforms().TransformLayerPerspective(f.Id(), src, dst, "T", std::nullopt);
         },
         Outcome::Unchanged},
        {"three perspective corners",
         [](Fixture& f) {
             const std::array<PointF, 3> three{PointF{0, 0}, {40, 0}, {40, 30}};
             return f.E.Transforms().TransformLayerPerspective(f.Id(), three, three, "T", std::nullopt);
         },
         Outcome::Unchanged},
        {"warp lists of different lengths",
         [](Fixture& f) {
             // Warp points are used in pairs, so a source without a destination has no meaning and
             // the call is refused.
             const std::array<PointF, 2> two{PointF{0, 0}, {1, 1}};
             const std::array<PointF, 1> one{PointF{0, 0}};
             return f.E.Transforms().TransformLayerWarp(f.Id(), two, one, "T", std::nullopt);
         },
         Outcome::Unchanged},
        {"liquify without stamps",
         [](Fixture& f) { return f.E.Transforms().TransformLayerDisplacement(f.Id(), {}, "T", std::nullopt); },
         Outcome::Unchanged},
        {"liquify stamp of radius 0.001",
         [](Fixture& f) {
             const LiquifyStamp stamp{20, 15, 5, 5, 0.001f, 1};
             return f.E.Transforms().TransformLayerDisplacement(f.Id(), std::span(&stamp, 1), "T", std::nullopt);
         },
         Outcome::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        const Bytes pixels = Pattern(40, 30);
        f.Shape(0, 40, 30, 0, 0, pixels);
        // Cleared after the setup, so a set flag at the end can come from the tried call alone.
        f.Doc().Modified = false;
        // A refusal must leave pixels, size, offsets, history and the modified flag alone;
        // checking the outcome by itself would miss a half-done change.
        EXPECT_EQ(c.Run(f), c.Expected);
        EXPECT_EQ(f.L().Pixels, pixels);
        EXPECT_EQ(f.L().Width, 40u);
        EXPECT_EQ(f.L().OffsetX, 0);
        EXPECT_EQ(f.Entries(), 0);
        EXPECT_FALSE(f.Doc().Modified);
    }
}

TEST(EngineTransform, PerspectiveOntoItsOwnRectangleReproducesThePixels) {
    Fixture f;
    const Bytes pixels = Pattern(8, 8);
    f.Shape(0, 8, 8, 0, 0, pixels);
    // Corners run clockwise from the top left and lie on the outer edges, at 8 rather than 7.
    const std::array<PointF, 4> box{PointF{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    ASSERT_EQ(f.E.Transforms().TransformLayerPerspective(f.Id(), box, box, "Transform Perspective", std::nullopt),
              Outcome::Applied);
    // ceil(8) - 0 + 1 = 9, one column more than the source, as with the free transform.
    ASSERT_EQ(f.L().Width, 9u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(f.L().GetPixel(x, y), (Rgba{pixels[(y * 8 + x) * 4], pixels[(y * 8 + x) * 4 + 1],
                                                  pixels[(y * 8 + x) * 4 + 2], pixels[(y * 8 + x) * 4 + 3]}));
    EXPECT_EQ(f.L().GetPixel(8, 3)[3], 0);  // u = 1 samples the layer's far edge
}

TEST(EngineTransform, PerspectiveMapsTheSourceCornersOntoATrapezoid) {
    Fixture f;
    // Quadrants: red top-left, blue bottom-right, black elsewhere.
    Bytes pixels(16 * 16 * 4, 0);
    // Flat quadrants make the check independent of interpolation: a sample well inside one has a
    // single exact colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &pixels[(y * 16 + x) * 4];
            p[0] = x < 8 && y < 8 ? 255 : 0;
            p[2] = x >= 8 && y >= 8 ? 255 : 0;
            p[3] = 255;
        }
    f.Shape(0, 16, 16, 0, 0, pixels);
    const std::array<PointF, 4> src{PointF{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    // The top edge runs from 10 to 26 at row 2, the bottom from 2 to 34 at row 30. The box is
    // therefore 34 - 2 + 1 = 33 wide and 30 - 2 + 1 = 29 high.
    const std::array<PointF, 4> dst{PointF{10, 2}, {26, 2}, {34, 30}, {2, 30}};
    ASSERT_EQ(f.E.Transforms().TransformLayerPerspective(f.Id(), src, dst, "T", std::nullopt), Outcome::Applied);
    EXPECT_EQ(f.L().OffsetX, 2);
    EXPECT_EQ(f.L().OffsetY, 2);
    EXPECT_EQ(f.L().Width, 33u);
    EXPECT_EQ(f.L().Height, 29u);
    const auto at = [&](int cx, int cy) { return f.L().GetPixel(cx, cy); };  // canvas pixels
    // At row 4 the slanted sides stand at about 9.4 and 26.6, so column 12 is some 15 percent
    // across, in the red quadrant, and column 24 about 85 percent across, in the black one.
    EXPECT_EQ(at(12, 4), (Rgba{255, 0, 0, 255}));                            // near d0
    EXPECT_EQ(at(26, 24), (Rgba{0, 0, 255, 255}));                           // towards d2
    EXPECT_EQ(at(24, 4), (Rgba{0, 0, 0, 255}));                              // near d1
    // Outside the trapezoid nothing is drawn.
    EXPECT_EQ(at(3, 4)[3], 0);
    // Columns 3 and 33 are inside the bounding box but beyond the slanted sides at this row.
    EXPECT_EQ(at(33, 4)[3], 0);
}

TEST(EngineTransform, WarpWithOneControlPointMovesEverythingByItsDisplacement) {
    Fixture f;
    const Bytes pixels = Pattern(20, 10, true);
    f.Shape(0, 20, 10, 0, 0, pixels);
    // A single pair can only express a shift, here (3, 0), so output column x reads source column
    // x - 3.
    const std::array<PointF, 1> src{PointF{5, 5}};
    const std::array<PointF, 1> dst{PointF{8, 5}};
    ASSERT_EQ(f.E.Transforms().TransformLayerWarp(f.Id(), src, dst, "Transform Warp", std::nullopt), Outcome::Applied);
    // The output spans the layer and the destination points only.
    ASSERT_EQ(f.L().Width, 21u);
    // Starts at 3 because columns 0 to 2 read from before the layer; the last, 20, reads source
    // column 17.
    for (int x = 3; x < 21; ++x) ASSERT_EQ(f.L().GetPixel(x, 4)[0], pixels[(4 * 20 + x - 3) * 4]) << x;
}

TEST(EngineTransform, LiquifyClampsStrengthToOne) {
    const auto run = [](float strength) {
        Fixture f;
        f.Shape(0, 40, 30, 0, 0, Pattern(40, 30, true));
        // The stamp gives the centre (20, 15), the push (4, -3), the radius 10 and the strength.
        const LiquifyStamp stamp{20, 15, 4, -3, 10, strength};
        EXPECT_EQ(f.E.Transforms().TransformLayerDisplacement(f.Id(), std::span(&stamp, 1), "Transform Liquify",
                                                              std::nullopt),
                  Outcome::Applied);
        EXPECT_EQ(f.L().Width, 40u);
        return f.L().Pixels;
    };
    EXPECT_EQ(run(2), run(1));
    // Half strength must differ, otherwise the equality above would also hold for a strength that
    // is ignored.
    EXPECT_NE(run(0.5f), run(1));
}

// A text layer's pixels show further off by its text's offsets, and every
// transform takes its points where the layer shows on the canvas: it was
// resampled about points read as if the text lay at the layer's own offsets,
// so a text scaled about its centre flew off towards the canvas corner.
TEST(EngineTransform, TransformsOfATextLayerTakeThePointsWhereItShows) {
    // Ten by ten pixels shown at (20, 10) through the text's offsets alone.
    const auto textFixture = [](Fixture& f) {
        // The layer's own offsets stay 0, so code that forgets the text's offsets would place the
        // pixels at the canvas corner.
        f.Shape(0, 10, 10, 0, 0, Pattern(10, 10, true));
        TextData text;
        text.OffsetX = 20;
        text.OffsetY = 10;
        f.L().Type = LayerType::Text;
        f.L().Data = text;
    };
    const auto shown = [](Fixture& f) {
        // CanvasOrigin gives the place where the pixels show, whichever of the two offsets holds
        // it after the transform.
        const auto [x, y] = f.L().CanvasOrigin();
        return std::array<int64_t, 4>{x, y, f.L().Width, f.L().Height};
    };
    const std::array<PointF, 4> box{PointF{20, 10}, {30, 10}, {30, 20}, {20, 20}};
    // The target is the shown box moved right by 5, with its shape unchanged.
    const std::array<PointF, 4> moved{PointF{25, 10}, {35, 10}, {35, 20}, {25, 20}};
    const std::array<PointF, 1> from{PointF{25, 15}}, to{PointF{28, 15}};
    const struct {
        const char* Name;
        std::function<Outcome(Fixture&)> Run;
        std::array<int64_t, 4> Shown;
    } cases[] = {
        {"doubled about its centre",
         [](Fixture& f) {
             return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0, 0, 2, 2, 0, 25, 15, Interp::Bilinear);
         },
         {15, 5, 21, 21}},
        {"perspective onto its own box moved right",
         [&](Fixture& f) { return f.E.Transforms().TransformLayerPerspective(f.Id(), box, moved, "T", std::nullopt); },
         {25, 10, 11, 11}},
        {"warp by one point",
         [&](Fixture& f) { return f.E.Transforms().TransformLayerWarp(f.Id(), from, to, "T", std::nullopt); },
         {20, 10, 11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f(60, 40);
        textFixture(f);
        ASSERT_EQ(c.Run(f), Outcome::Applied);
        EXPECT_EQ(shown(f), c.Shown);
    }

    // The warp carries the pixel under its point by its displacement, and a
    // liquify dab over the text pushes the pixels under it.
    Fixture warped(60, 40);
    textFixture(warped);
    // Read before the warp. The displacement is (3, 0), so the pixel at column 22 must turn up at
    // 25.
    const Rgba under = warped.L().GetPixel(22, 14);
    warped.E.Transforms().TransformLayerWarp(warped.Id(), from, to, "T", std::nullopt);
    EXPECT_EQ(warped.L().GetPixel(25, 14), under);
    Fixture liquified(60, 40);
    textFixture(liquified);
    const LiquifyStamp stamp{25, 15, 2, 0, 4, 1};
    // The outcome alone tells here: a stamp read in the wrong place would touch no pixel of this
    // small layer, as it lies at (25, 15) while the layer's own offsets are 0.
    EXPECT_EQ(
        liquified.E.Transforms().TransformLayerDisplacement(liquified.Id(), std::span(&stamp, 1), "T", std::nullopt),
        Outcome::Applied);
}

// A text scaled, turned or bent shows as its pixels: it was still laid out
// from its data at the display's scale, unscaled and unturned over the
// transformed pixels (and past the canvas), and an edit laid it out so,
// dropping the transform. Undo and redo give the editability back and take it
// again with the pixels; a plain move keeps the text editable.
TEST(EngineTransform, ATransformedTextIsKeptAsItsPixelsUntilUndone) {
    const auto textFixture = [](Fixture& f) {
        f.Shape(0, 10, 10, 0, 0, Pattern(10, 10, true));
        TextData text;
        text.Text = "Hi";
        text.Size = 8;
        f.L().Type = LayerType::Text;
        f.L().Data = text;
    };
    // Works on text layers only, since std::get throws when the layer's data is of another kind.
    const auto editable = [](Fixture& f) { return std::get<TextData>(f.L().Data).IsEditable; };
    const std::array<PointF, 4> box{PointF{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Moving a single corner is enough to make this a real distortion rather than a move.
    const std::array<PointF, 4> skewed{PointF{0, 0}, {12, 1}, {10, 10}, {0, 10}};
    const std::array<PointF, 1> from{PointF{5, 5}}, to{PointF{7, 5}};
    const LiquifyStamp stamp{5, 5, 2, 0, 4, 1};
    const struct {
        const char* Name;
        std::function<Outcome(Fixture&)> Run;
    } cases[] = {
        {"scaled",
         [](Fixture& f) {
             return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0, 0, 2, 2, 0, 5, 5, Interp::Bilinear);
         }},
        {"turned",
         [](Fixture& f) {
             return f.E.Transforms().TransformLayer(f.Id(), "T", std::nullopt, 0, 0, 1, 1, 0.5f, 5, 5,
                                                    Interp::Bilinear);
         }},
        {"perspective",
         [&](Fixture& f) {
             return f.E.Transforms().TransformLayerPerspective(f.Id(), box, skewed, "T", std::nullopt);
         }},
        {"warp", [&](Fixture& f) { return f.E.Transforms().TransformLayerWarp(f.Id(), from, to, "T", std::nullopt); }},
        {"liquify",
         [&](Fixture& f) {
             return f.E.Transforms().TransformLayerDisplacement(f.Id(), std::span(&stamp, 1), "T", std::nullopt);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f(60, 40);
        textFixture(f);
        // The layer must count as displayed text to begin with, or the check after the transform
        // would prove nothing.
        ASSERT_TRUE(EngineText::IsDisplayTextLayer(f.L()));
        ASSERT_EQ(c.Run(f), Outcome::Applied);
        EXPECT_FALSE(editable(f));
        EXPECT_FALSE(EngineText::IsDisplayTextLayer(f.L())) << "the canvas shows the transformed pixels";
        // The same undo step has to restore the pixels and the editable flag; were the flag left
        // out, the old text would come back as a mere picture.
        f.E.History().Undo();
        EXPECT_TRUE(editable(f));
        EXPECT_TRUE(EngineText::IsDisplayTextLayer(f.L()));
        f.E.History().Redo();
        EXPECT_FALSE(editable(f));
    }
    Fixture moved(60, 40);
    textFixture(moved);
    // Scale 1 and angle 0 leave a pure move by (5, 3), which the text data can express without
    // becoming pixels.
    ASSERT_EQ(moved.E.Transforms().TransformLayer(moved.Id(), "T", std::nullopt, 5, 3, 1, 1, 0, 5, 5, Interp::Bilinear),
              Outcome::Applied);
    EXPECT_TRUE(editable(moved));
}

TEST(EngineTransform, SelectionScopeMovesTheSelectedBlockOverTheRest) {
    Fixture f(20, 20);
    Bytes pixels(20 * 20 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = 10, pixels[i + 1] = 20, pixels[i + 2] = 30, pixels[i + 3] = 255;
    // The block differs from the rest in red alone, 250 against 10, so a checked pixel tells
    // whether it travelled or stayed.
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x) pixels[(y * 20 + x) * 4] = 250;
    f.Shape(0, 20, 20, 0, 0, pixels);
    // The selection has one byte for each canvas pixel, not four for each layer pixel; 255 selects
    // fully.
    Bytes mask(20 * 20, 0);
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x) mask[y * 20 + x] = 255;
    ASSERT_EQ(
        f.E.Transforms().TransformLayer(f.Id(), "Transform Layer", std::span<const uint8_t>(mask), 8, 0, 1, 1, 0, 0, 0),
        Outcome::Applied);
    const Layer& l = f.L();
    // The union of the layer and the whole layer's transformed rectangle.
    EXPECT_EQ(l.Width, 29u);
    EXPECT_EQ(l.OffsetX, 0);
    EXPECT_EQ(l.GetPixel(13, 7), (Rgba{250, 20, 30, 255}));  // the block at its new place
    // Block columns 5 to 9 land on 13 to 17, so this is the last one; 13 above is the first.
    EXPECT_EQ(l.GetPixel(17, 7), (Rgba{250, 20, 30, 255}));
    EXPECT_EQ(l.GetPixel(7, 7)[3], 0);                     // its old place is empty
    EXPECT_EQ(l.GetPixel(2, 7), (Rgba{10, 20, 30, 255}));  // the unselected rest stays
    EXPECT_EQ(l.GetPixel(19, 7), (Rgba{10, 20, 30, 255}));
    // Column 25 would be filled from source column 17, which the mask doesn't select.
    EXPECT_EQ(l.GetPixel(25, 7)[3], 0);  // unselected pixels do not travel
}

TEST(EngineTransform, TheUnselectedRestStaysWhereANegativeFractionalOffsetShowsIt) {
    Fixture f(20, 4);
    Bytes pixels(10 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* p = &pixels[(y * 10 + x) * 4];
            // Red names the source column, 0, 20, 40 and so on, so a shift by a single column is
            // seen at once.
            p[0] = static_cast<uint8_t>(x * 20), p[3] = 255;
        }
    // Drawn from canvas column 0: offsets are truncated, not floored.
    f.Shape(0, 10, 4, -0.5f, 0, pixels);
    Bytes mask(20 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 6; x < 10; ++x) mask[y * 20 + x] = 255;
    ASSERT_EQ(
        f.E.Transforms().TransformLayer(f.Id(), "Transform Layer", std::span<const uint8_t>(mask), 5, 0, 1, 1, 0, 0, 0),
        Outcome::Applied);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(f.L().GetPixel(x, 1), (Rgba{static_cast<uint8_t>(x * 20), 0, 0, 255})) << x;
}

TEST(EngineTransform, FlipsMirrorInPlaceAndUndo) {
    Fixture f;
    const Bytes pixels = Pattern(5, 3);
    f.Shape(0, 5, 3, 7, 2, pixels);
    ASSERT_TRUE(f.E.Transforms().FlipLayerHorizontal(f.Id(), "Flip Layer Horizontal"));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(f.L().Pixels[(y * 5 + x) * 4], pixels[(y * 5 + 4 - x) * 4]);
    ASSERT_TRUE(f.E.Transforms().FlipLayerVertical(f.Id(), "Flip Layer Vertical"));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(f.L().Pixels[(y * 5 + x) * 4 + 2], pixels[((2 - y) * 5 + 4 - x) * 4 + 2]);
    // Flipping happens within the layer's rectangle, so its place on the canvas doesn't move.
    EXPECT_EQ(f.L().OffsetX, 7);
    EXPECT_EQ(f.Entries(), 2);
    f.E.History().Undo();
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels, pixels);
}

TEST(EngineTransform, MovingALayerEndsItsFade) {
    Fixture f;
    f.Shape(0, 40, 30, 0, 0, Pattern(40, 30));
    f.E.Filters().ApplyFilter("invert", nullptr);
    // The fade must be available first, or its absence after the flip would say nothing.
    ASSERT_TRUE(f.E.Filters().CanFade());
    // Same size afterwards: only the geometry step itself can end the fade.
    ASSERT_TRUE(f.E.Transforms().FlipLayerHorizontal(f.Id(), "Flip Layer Horizontal"));
    EXPECT_FALSE(f.E.Filters().CanFade());
}

// ---- Moves ----

TEST(EngineLayerMoves, TranslateRecordsOneEntryAndUndoes) {
    Fixture f;
    f.E.Transforms().TranslateLayer(f.Id(), "Move Layer", 1, -10);
    EXPECT_EQ(f.L().OffsetX, 1);
    EXPECT_EQ(f.L().OffsetY, -10);
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Move Layer");
    f.E.History().Undo();
    EXPECT_EQ(f.L().OffsetY, 0);
}

TEST(EngineLayerMoves, CommitWithoutMovementRecordsNothing) {
    Fixture f;
    // A difference of 0.0005 counts as no movement; the 2 pixels of the second call do.
    f.E.Transforms().CommitLayerMove(f.Id(), "Move Layer", 3, 4, 3.0005f, 4);
    EXPECT_EQ(f.Entries(), 0);
    f.E.Transforms().CommitLayerMove(f.Id(), "Move Layer", 3, 4, 5, 4);
    EXPECT_EQ(f.Entries(), 1);
}

// A drag's commit, and a nudge, record where the layer was and is, not its
// pixels: a 1000 x 800 layer's move costs its history bytes, not megabytes,
// and undo and redo put it back and forth as it was.
TEST(EngineLayerMoves, ACommittedMoveRecordsThePlaceNotThePixels) {
    Fixture f(1000, 800);
    f.Shape(0, 1000, 800, 0, 0, Pattern(1000, 800));
    // A separate copy, as the layer's own array is what undo and redo could disturb.
    const Bytes pixels(f.L().Pixels.begin(), f.L().Pixels.end());
    const int64_t before = f.Doc().History.TotalBytes();
    f.L().OffsetX = 12;  // where the drag showed it
    f.L().OffsetY = -3;
    f.E.Transforms().CommitLayerMove(f.Id(), "Move Layer", 0, 0, 12, -3);
    ASSERT_EQ(f.Entries(), 1);
    // The pixels take 1000 * 800 * 4 = 3200000 bytes, so a limit of 4096 can't be met by an entry
    // that holds them.
    EXPECT_LT(f.Doc().History.TotalBytes() - before, 4096);
    f.E.History().Undo();
    EXPECT_EQ(std::pair(f.L().OffsetX, f.L().OffsetY), std::pair(0.0f, 0.0f));
    // Redo must work from the stored end position, since the drag that first placed the layer
    // isn't repeated.
    f.E.History().Redo();
    EXPECT_EQ(std::pair(f.L().OffsetX, f.L().OffsetY), std::pair(12.0f, -3.0f));
    EXPECT_EQ(Bytes(f.L().Pixels.begin(), f.L().Pixels.end()), pixels);
    // A move the caller did not show places the layer where it ends.
    f.E.Transforms().CommitLayerMove(f.Id(), "Move Layer", 12, -3, 20, 1);
    EXPECT_EQ(std::pair(f.L().OffsetX, f.L().OffsetY), std::pair(20.0f, 1.0f));
    f.E.History().Undo();
    EXPECT_EQ(std::pair(f.L().OffsetX, f.L().OffsetY), std::pair(12.0f, -3.0f));
    // So does a nudge of the arrow keys.
    const int64_t nudged = f.Doc().History.TotalBytes();
    f.E.Transforms().TranslateLayer(f.Id(), "Nudge", 1, 0);
    EXPECT_LT(f.Doc().History.TotalBytes() - nudged, 4096);
    f.E.History().Undo();
    EXPECT_EQ(f.L().OffsetX, 12.0f);
}

TEST(EngineLayerMoves, LinkedMoveIsOneEntryForEveryLinkedLayer) {
    Fixture f;
    const uint64_t a = f.Id(0);
    const uint64_t b = f.E.LayerList().AddLayer("B");
    const uint64_t c = f.E.LayerList().AddLayer("C");
    const std::array<uint64_t, 3> ids{a, b, c};
    ASSERT_TRUE(f.E.LayerList().LinkLayers(ids));
    // Adding and linking layers may leave entries of their own, so the move is counted from here.
    const int32_t before = f.Entries();
    // The canvas already moved the dragged layer.
    f.Doc().GetLayerByIdMut(a)->OffsetX = 6;
    // The linked layers get the difference between the start and the end, (6, 2), although none of
    // them has been moved by the caller.
    f.E.Transforms().CommitLayerMove(a, "Move Layer", 0, 0, 6, 2);
    EXPECT_EQ(f.Entries(), before + 1);
    for (uint64_t id : {b, c}) {
        EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetX, 6);
        EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetY, 2);
    }
    // One undo has to bring all three back, the dragged layer included, whose offset was set
    // outside the history.
    f.E.History().Undo();
    for (uint64_t id : ids) EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetX, 0) << id;
    f.E.History().Redo();
    for (uint64_t id : ids) EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetX, 6) << id;
}

// Between the move and its undo the list changes without the history
// knowing (a reorder, a layer taken away): the undo still puts back the
// layers that moved, and only those.
TEST(EngineLayerMoves, LinkedMoveUndoFindsItsLayersById) {
    const std::function<void(Fixture&, uint64_t)> changes[] = {
        [](Fixture& f, uint64_t plain) { ASSERT_TRUE(f.E.LayerList().MoveLayer(plain, 3)); },
        [](Fixture& f, uint64_t plain) { std::erase_if(f.Doc().Layers, [&](auto& l) { return l->Id == plain; }); },
    };
    for (size_t k = 0; k < std::size(changes); ++k) {
        Fixture f;
        const uint64_t plain = f.Id(0);
        const uint64_t a = f.E.LayerList().AddLayer("A");
        const uint64_t b = f.E.LayerList().AddLayer("B");
        const uint64_t c = f.E.LayerList().AddLayer("C");
        const std::array<uint64_t, 2> linked{a, b};
        ASSERT_TRUE(f.E.LayerList().LinkLayers(linked));
        f.Doc().GetLayerByIdMut(a)->OffsetX = 6;
        f.E.Transforms().CommitLayerMove(a, "Move Layer", 0, 0, 6, 2);
        changes[k](f, plain);
        f.E.History().Undo();
        for (uint64_t id : linked) {
            EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetX, 0) << k << " " << id;
            EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetY, 0) << k << " " << id;
        }
        EXPECT_EQ(f.Doc().GetLayerById(c)->OffsetX, 0) << k;
        // In the second run this layer is gone, and the lookup gives null.
        if (const Layer* left = f.Doc().GetLayerById(plain)) {
            EXPECT_EQ(left->OffsetX, 0) << k;
        }
        // Redo is held to the same rule as undo: it moves the linked pair and leaves the unlinked
        // layer where it is.
        f.E.History().Redo();
        for (uint64_t id : linked) EXPECT_EQ(f.Doc().GetLayerById(id)->OffsetX, 6) << k << " " << id;
        EXPECT_EQ(f.Doc().GetLayerById(c)->OffsetX, 0) << k;
    }
}

// A shape renderer that stamps each shape's top-left corner, enough to see
// that a vector layer is redrawn from its shapes.
struct CornerRasterizer : IVectorRasterizer {
    // Single shapes aren't drawn; these tests need just the redraw of a whole layer.
    void RasterizeShape(Layer&, const VectorShape&, DrawOps::SelectionMask) const override {}
    void RasterizeVectorLayer(Layer& layer) const override {
        for (const VectorShape& shape : std::get<VectorData>(layer.Data).Shapes) {
            const VectorShapeBase& b = ShapeBase(shape);
            // The corner is truncated to whole pixels, so the stamp tells where a shape begins but
            // nothing of its size.
            layer.SetPixel(static_cast<int32_t>(b.X1), static_cast<int32_t>(b.Y1), Rgba{1, 2, 3, 255});
        }
    }
};

struct VectorFixture : Fixture {
    // The id of the vector layer, which lies above the background; the inherited L() and Id()
    // still default to the background at index 0.
    uint64_t V = 0;
    VectorFixture() {
        // The rasterizer has to be in place before a transform redraws the layer.
        E.SetVectorRasterizer(std::make_shared<CornerRasterizer>());
        V = E.LayerList().AddVectorLayer("V");
        RectShape rect;
        rect.X1 = 4, rect.Y1 = 6, rect.X2 = 14, rect.Y2 = 10;
        // The shape is written straight into the data, without a history entry and without drawing
        // it.
        std::get<VectorData>(Doc().GetLayerByIdMut(V)->Data).Shapes = {rect};
        // Drops what adding the layer recorded, so tests can count entries from zero.
        Doc().ClearHistory();
    }
    // Looks the shape up afresh each time, as an edit or an undo may replace the shape list.
    const VectorShapeBase& Rect() { return ShapeBase(std::get<VectorData>(Doc().GetLayerById(V)->Data).Shapes[0]); }
};

TEST(EngineLayerMoves, TranslatingAVectorLayerMovesItsShapesNotTheLayer) {
    VectorFixture f;
    f.E.Transforms().TranslateLayer(f.V, "Move Layer", 3, 1);
    // The rectangle starts at (4, 6) and ends at (14, 10); moved by (3, 1), X1 is 7 and Y2 is 11,
    // and the stamp appears at (7, 7).
    EXPECT_EQ(f.Rect().X1, 7);
    EXPECT_EQ(f.Rect().Y2, 11);
    // The layer's offset must stay 0, or the shapes would show moved twice.
    EXPECT_EQ(f.Doc().GetLayerById(f.V)->OffsetX, 0);
    EXPECT_EQ(f.Doc().GetLayerById(f.V)->GetPixel(7, 7), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(f.Doc().GetLayerById(f.V)->GetPixel(4, 6)[3], 0);
    EXPECT_EQ(f.Entries(), 1);
}

TEST(EngineTransform, VectorLayersIgnoreTheSelectionScope) {
    VectorFixture f;
    // Selects nothing at all, so on a layer that honoured the scope no pixel would move.
    const Bytes none(40 * 30, 0);
    ASSERT_EQ(
        f.E.Transforms().TransformLayer(f.V, "Transform Layer", std::span<const uint8_t>(none), 0, 0, 2, 2, 0, 9, 8),
        Outcome::Applied);
    // Centre (9, 8) stays; half-extents (5, 2) double.
    EXPECT_EQ(f.Rect().X1, -1);
    EXPECT_EQ(f.Rect().X2, 19);
    EXPECT_EQ(f.Rect().Y1, 4);
    EXPECT_EQ(f.Rect().Y2, 12);
}

// ---- Transform preview ----

TEST(EngineTransformPreview, StepsRecordNothingAndTheCommitRecordsOne) {
    Fixture f;
    const Bytes pixels = Pattern(40, 30);
    f.Shape(0, 40, 30, 0, 0, pixels);
    ASSERT_TRUE(f.E.Transforms().BeginTransformPreview(f.Id()));
    for (float angle : {0.1f, 0.2f, 0.3f}) {
        // Each angle is meant from the original layer, so the baseline goes back first. Without it
        // the angles would add up to 0.6 and the pixels would be resampled three times.
        ASSERT_TRUE(f.E.Transforms().RestoreTransformPreviewBaseline());
        f.E.Transforms().TransformLayer(f.Id(), "Transform Free", std::nullopt, 0, 0, 1, 1, angle, 20, 15);
    }
    // Transforms record nothing while the preview runs, so dragging a handle doesn't fill the
    // history.
    EXPECT_EQ(f.Entries(), 0);
    const Bytes previewed = f.L().Pixels;

    // The last step alone, without a preview, gives the same pixels: the
    // steps did not compound.
    Fixture g;
    g.Shape(0, 40, 30, 0, 0, pixels);
    g.E.Transforms().TransformLayer(g.Id(), "Transform Free", std::nullopt, 0, 0, 1, 1, 0.3f, 20, 15);
    EXPECT_EQ(previewed, g.L().Pixels);

    // The one entry spans from the baseline to the last step, so a single undo returns to the
    // pixels from before the preview.
    f.E.Transforms().CommitTransformPreview("Transform Free");
    EXPECT_FALSE(f.E.Transforms().TransformPreviewActive());
    ASSERT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Label(0), "Transform Free");
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels, pixels);
}

TEST(EngineTransformPreview, CancelRestoresTheExactBytesAndTheModifiedFlag) {
    Fixture f;
    const Bytes pixels = Pattern(40, 30);
    // The fractional offset shows that cancelling restores the stored value itself rather than a
    // rounded one.
    f.Shape(0, 40, 30, 3.5f, -2, pixels);
    f.Doc().Modified = false;
    ASSERT_TRUE(f.E.Transforms().BeginTransformPreview(f.Id()));
    f.E.Transforms().TransformLayer(f.Id(), "Transform Free", std::nullopt, 4, 4, 0.7f, 1.3f, 0.5f, 0, 0);
    // Two steps follow each other here without a restore between them; cancelling must undo both,
    // the move as well as the resample.
    f.E.Transforms().TranslateLayer(f.Id(), "Move Layer", 2, 2);
    f.E.Transforms().CancelTransformPreview();
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(f.L().Width, 40u);
    EXPECT_EQ(f.L().OffsetX, 3.5f);
    EXPECT_EQ(f.L().OffsetY, -2);
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_FALSE(f.Doc().Modified);
    // False because the cancel ended the preview and there is no baseline left to restore.
    EXPECT_FALSE(f.E.Transforms().RestoreTransformPreviewBaseline());
}

TEST(EngineTransformPreview, VectorPreviewDoesNotCompoundAndCommitsOnce) {
    VectorFixture f;
    ASSERT_TRUE(f.E.Transforms().BeginTransformPreview(f.V));
    for (int step = 0; step < 3; ++step) {
        f.E.Transforms().RestoreTransformPreviewBaseline();
        // Every step starts from X1 = 4 again, so the result is 9; steps that added up would give
        // 19.
        f.E.Transforms().TranslateLayer(f.V, "Move Layer", 5, 0);
    }
    EXPECT_EQ(f.Rect().X1, 9);
    EXPECT_EQ(f.Entries(), 0);
    f.E.Transforms().CommitTransformPreview("Transform Free");
    ASSERT_EQ(f.Entries(), 1);
    // For a vector layer the baseline includes the shapes, so the undo must put the rectangle back
    // as well as the pixels.
    f.E.History().Undo();
    EXPECT_EQ(f.Rect().X1, 4);
}

TEST(EngineTransformPreview, BeginningOnAnotherLayerPutsTheFirstBack) {
    Fixture f;
    const Bytes pixels = Pattern(40, 30);
    f.Shape(0, 40, 30, 0, 0, pixels);
    const uint64_t other = f.E.LayerList().AddLayer("Other");
    // Removes the entry for the added layer, so the zero expected at the end speaks of the
    // previews alone.
    f.Doc().ClearHistory();
    ASSERT_TRUE(f.E.Transforms().BeginTransformPreview(f.Id(0)));
    f.E.Transforms().TransformLayer(f.Id(0), "Transform Free", std::nullopt, 0, 0, 0.5f, 0.5f, 0, 0, 0);
    // There is one preview at a time: starting the second cancels the first, whose half-sized
    // layer gets back its pixels and its width.
    ASSERT_TRUE(f.E.Transforms().BeginTransformPreview(other));
    EXPECT_EQ(f.L(0).Pixels, pixels);
    EXPECT_EQ(f.L(0).Width, 40u);
    EXPECT_EQ(f.Entries(), 0);
}

TEST(EngineTransformPreview, CommitAfterTheLayerWasDeletedRecordsNothing) {
    Fixture f;
    const uint64_t top = f.E.LayerList().AddLayer("Top");
    ASSERT_TRUE(f.E.Transforms().BeginTransformPreview(top));
    f.E.Transforms().TranslateLayer(top, "Move Layer", 2, 2);
    f.E.LayerList().DeleteLayer(top);
    // Counted after the deletion, which may have recorded an entry of its own.
    const int32_t entries = f.Entries();
    // The layer of the preview is no longer in the document, so the commit has no end state to
    // record; it still has to end the preview.
    f.E.Transforms().CommitTransformPreview("Transform Free");
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_FALSE(f.E.Transforms().TransformPreviewActive());
}

TEST(EngineTransformPreview, RefusedForPositionLockedLayers) {
    Fixture f;
    f.E.Masks().SetLayerLockFlags(f.Id(), LayerLockFlags::Position);
    EXPECT_FALSE(f.E.Transforms().BeginTransformPreview(f.Id()));
    // An id without a layer is refused as the lock is, and neither attempt may leave a preview
    // open.
    EXPECT_FALSE(f.E.Transforms().BeginTransformPreview(424242));
    EXPECT_FALSE(f.E.Transforms().TransformPreviewActive());
}

}  // namespace
}  // namespace zamo

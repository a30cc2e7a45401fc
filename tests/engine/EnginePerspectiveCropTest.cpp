// The perspective crop straightens every layer through one map and records
// one entry, so the layers stay aligned and one undo brings all back; the
// straighten turns every layer through the same kind of map onto a canvas
// grown to hold the turned image.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "filter/PerspectiveCropOps.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t W = 40, H = 30;

// Two raster layers of the same diagonal stripes (the upper one half
// transparent), so a misaligned layer or a lost row shows in the bytes.
struct TwoLayers {
    Engine E{"Untitled", W, H, true};

    TwoLayers() {
        E.LayerList().AddLayer("Upper");
        Document& doc = EngineTestAccess::Doc(E);
        for (size_t l = 0; l < 2; ++l) {
            Layer& layer = *doc.Layers[l];
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    layer.SetPixel(x, y,
                                   Rgba{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8),
                                        static_cast<uint8_t>((x + y) % 5 * 50), static_cast<uint8_t>(l ? 128 : 255)});
        }
        doc.ClearHistory();
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    std::vector<Bytes> Pixels() {
        std::vector<Bytes> out;
        for (const auto& layer : Doc().Layers) out.emplace_back(layer->Pixels.begin(), layer->Pixels.end());
        return out;
    }
};

// Pixel (x, y) of a canvas-sized layer, alpha replaced so that two layers
// of different opacity compare by colour.
Bytes Colours(const Layer& layer) {
    Bytes out;
    for (size_t i = 0; i < layer.Pixels.size(); i += 4)
        out.insert(out.end(), {layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 2]});
    return out;
}

TEST(EnginePerspectiveCropTest, AnUprightQuadCropsExactlyLikeTheRectangleCrop) {
    TwoLayers straightened, cropped;
    const std::array<PointD, 4> quad{PointD{10, 5}, PointD{30, 5}, PointD{30, 25}, PointD{10, 25}};
    ASSERT_TRUE(straightened.E.Geometry().PerspectiveCrop(quad, 20, 20));
    cropped.E.Geometry().Crop(10, 5, 20, 20);
    EXPECT_EQ(straightened.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{20, 20}));
    for (size_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        const Layer& a = *straightened.Doc().Layers[l];
        const Layer& b = *cropped.Doc().Layers[l];
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
        EXPECT_EQ(a.OffsetX, 0);
        EXPECT_EQ(a.OffsetY, 0);
        EXPECT_EQ(Bytes(a.Pixels.begin(), a.Pixels.end()), Bytes(b.Pixels.begin(), b.Pixels.end()));
    }
}

TEST(EnginePerspectiveCropTest, ASkewedQuadStraightensEveryLayerAsOneEntryThatUndoTakesBack) {
    TwoLayers f;
    const std::vector<Bytes> before = f.Pixels();
    const std::array<PointD, 4> quad{PointD{4, 3}, PointD{36, 6}, PointD{33, 27}, PointD{6, 24}};
    const auto size = PerspectiveCropOps::TryGetOutputSize(quad, W, H);
    ASSERT_TRUE(size);
    ASSERT_TRUE(f.E.Geometry().PerspectiveCrop(quad, size->first, size->second));

    EXPECT_EQ(f.E.GetCanvasSize(), *size);
    EXPECT_EQ(f.Doc().History.EntryCount(), 1);
    const Layer& lower = *f.Doc().Layers[0];
    const Layer& upper = *f.Doc().Layers[1];
    EXPECT_EQ(upper.Width, static_cast<uint32_t>(size->first));
    EXPECT_EQ(Colours(upper), Colours(lower)) << "both layers straightened by the same map";
    // The corners of the quad land on the corners of the new canvas.
    const Rgba topLeft = lower.GetPixel(0, 0);
    EXPECT_EQ(topLeft[0], 4 * 6);
    EXPECT_EQ(topLeft[1], 3 * 8);
    EXPECT_EQ(upper.GetPixel(0, 0)[3], 128);

    f.E.History().Undo();
    EXPECT_EQ(f.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
    EXPECT_EQ(f.Pixels(), before);
    f.E.History().Redo();
    EXPECT_EQ(f.E.GetCanvasSize(), *size);
    EXPECT_EQ(Colours(*f.Doc().Layers[1]), Colours(*f.Doc().Layers[0]));
}

// A text is laid out again, and drawn at the display's scale, from its data.
// Its anchor went with the crop but its size did not, and a skew was not in it
// at all, so the canvas drew the text level and at its old size over its
// straightened pixels. An upright crop moves and scales the text with its
// pixels; one that skews it keeps it as its pixels until undone.
TEST(EnginePerspectiveCropTest, ATextFollowsAnUprightCropAndIsKeptAsPixelsWhenSkewed) {
    struct Case {
        const char* Name;
        std::array<PointD, 4> Quad;
        int32_t Width, Height;
        float X, Y, Size;
        bool Editable;
    };
    const Case cases[] = {
        {"moved", {PointD{10, 5}, PointD{30, 5}, PointD{30, 25}, PointD{10, 25}}, 20, 20, 2, 5, 12, true},
        {"doubled", {PointD{10, 5}, PointD{30, 5}, PointD{30, 25}, PointD{10, 25}}, 40, 40, 4, 10, 24, true},
        {"skewed", {PointD{4, 3}, PointD{36, 6}, PointD{33, 27}, PointD{6, 24}}, 32, 24, -1, -1, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TwoLayers f;
        auto text = Layer::NewText("Text", 16, 12);
        text->OffsetX = 12;
        text->OffsetY = 10;
        TextData& data = std::get<TextData>(text->Data);
        data.Text = "Hi";
        data.X = 12;
        data.Y = 10;
        data.Size = 12;
        f.Doc().Layers.push_back(text);
        ASSERT_TRUE(f.E.Geometry().PerspectiveCrop(c.Quad, c.Width, c.Height));
        const TextData& after = std::get<TextData>(f.Doc().Layers.back()->Data);
        if (c.Editable) {
            EXPECT_FLOAT_EQ(after.X, c.X);
            EXPECT_FLOAT_EQ(after.Y, c.Y);
        }
        EXPECT_FLOAT_EQ(after.Size, c.Size);
        EXPECT_EQ(after.IsEditable, c.Editable);
        f.E.History().Undo();
        const TextData& back = std::get<TextData>(f.Doc().Layers.back()->Data);
        EXPECT_EQ((std::tuple{back.X, back.Y, back.Size, back.IsEditable}), (std::tuple{12.0f, 10.0f, 12.0f, true}));
    }
}

// The paths and a PSD layer's vector mask outline the content, and the
// guides mark places on it: the crop takes their points where it takes the
// pixels, and keeps a guide that stays upright or level on the new canvas.
// They were left as fractions of the old canvas and where they were, off the
// straightened content; one undo gives all of them back.
TEST(EnginePerspectiveCropTest, PathsVectorMasksAndGuidesFollowTheStraightenedContent) {
    using Point = std::pair<double, double>;
    TwoLayers f;
    // A trapezoid narrower at the top, upright about x = 20: its level lines
    // stay level, its middle stays upright, and the other upright lines lean.
    const std::array<PointD, 4> quad{PointD{10, 5}, PointD{30, 5}, PointD{36, 25}, PointD{4, 25}};
    const auto size = PerspectiveCropOps::TryGetOutputSize(quad, W, H);
    ASSERT_TRUE(size);
    const double w = size->first, h = size->second;
    // A knot at a corner of the quad, its handles at another corner and in
    // the middle of the bottom edge, as fractions of the canvas.
    const auto knot = [](Point anchor, Point preceding, Point leaving, double cw, double ch) {
        return PathKnot{anchor.first / cw,     anchor.second / ch, preceding.first / cw,
                        preceding.second / ch, leaving.first / cw, leaving.second / ch};
    };
    const auto pathsOf = [](const PathKnot& k) {
        DocumentPath path;
        path.Name = "Outline";
        path.Contours.push_back(PathContour{true, 0, 0, {k}});
        return DocumentPaths{{path}, "", std::nullopt};
    };
    const DocumentPaths paths = pathsOf(knot({10, 5}, {36, 25}, {20, 25}, W, H));
    const DocumentPaths straightened = pathsOf(knot({0, 0}, {w, h}, {w / 2, h}, w, h));
    // A vector mask of one knot: its points y then x in 8.24.
    const auto maskOf = [](const PathKnot& k) {
        Bytes block(8 + 3 * 26);
        block[3] = 3;
        block[9] = 6;
        block[8 + 26 + 3] = 1;
        block[8 + 52 + 1] = 1;
        const double values[] = {k.PrecedingY, k.PrecedingX, k.AnchorY, k.AnchorX, k.LeavingY, k.LeavingX};
        for (size_t i = 0; i < 6; ++i) {
            const auto v = static_cast<uint32_t>(static_cast<int32_t>(std::lround(values[i] * 16777216.0)));
            for (size_t b = 0; b < 4; ++b) block[62 + i * 4 + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
        }
        return block;
    };
    const Bytes mask = maskOf(knot({30, 5}, {4, 25}, {20, 25}, W, H));
    const Bytes straightMask = maskOf(knot({w, 0}, {0, h}, {w / 2, h}, w, h));
    constexpr auto V = GuideDirection::Vertical, Hz = GuideDirection::Horizontal;
    const std::vector<DocumentGuide> guides = {{20, V}, {12, V}, {5, Hz}, {25, Hz}};
    f.Doc().Paths = paths;
    f.Doc().Layers[0]->PsdRoundTrip.emplace().VectorMask = mask;
    f.Doc().Guides = DocumentGuides{DefaultGuidesVersion, DefaultGridCycle, DefaultGridCycle, guides};

    ASSERT_TRUE(f.E.Geometry().PerspectiveCrop(quad, size->first, size->second));
    const auto expectAfter = [&] {
        ASSERT_TRUE(f.Doc().Paths);
        const PathKnot& k = f.Doc().Paths->Paths.at(0).Contours.at(0).Knots.at(0);
        const PathKnot& e = straightened.Paths[0].Contours[0].Knots[0];
        for (auto [a, b] : {std::pair{k.AnchorX, e.AnchorX},
                            {k.AnchorY, e.AnchorY},
                            {k.PrecedingX, e.PrecedingX},
                            {k.PrecedingY, e.PrecedingY},
                            {k.LeavingX, e.LeavingX},
                            {k.LeavingY, e.LeavingY}})
            EXPECT_NEAR(a, b, 1e-9);
        const Bytes& now = *f.Doc().Layers[0]->PsdRoundTrip->VectorMask;
        ASSERT_EQ(now.size(), straightMask.size());
        for (size_t i = 62; i < now.size(); i += 4) {
            const auto value = [&](const Bytes& b) {
                return static_cast<int32_t>(uint32_t{b[i]} << 24 | uint32_t{b[i + 1]} << 16 | uint32_t{b[i + 2]} << 8 |
                                            b[i + 3]);
            };
            EXPECT_NEAR(value(now), value(straightMask), 2) << "mask value at " << i;
        }
        ASSERT_TRUE(f.Doc().Guides);
        const std::vector<DocumentGuide>& g = f.Doc().Guides->Guides;
        ASSERT_EQ(g.size(), 3u) << "the upright guide at 12 leans on the new canvas";
        EXPECT_EQ(g[0].Direction, V);
        EXPECT_NEAR(g[0].Position, w / 2, 1e-6);
        EXPECT_EQ(g[1].Direction, Hz);
        EXPECT_NEAR(g[1].Position, 0, 1e-6);
        EXPECT_EQ(g[2].Direction, Hz);
        EXPECT_NEAR(g[2].Position, h, 1e-6);
    };
    expectAfter();
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().Paths, paths);
    EXPECT_EQ(f.Doc().Layers[0]->PsdRoundTrip->VectorMask, mask);
    EXPECT_EQ(f.Doc().Guides->Guides, guides);
    f.E.History().Redo();
    expectAfter();
}

TEST(EnginePerspectiveCropTest, AnUnusableQuadChangesNothing) {
    TwoLayers f;
    const std::vector<Bytes> before = f.Pixels();
    // A bow tie: the right corners swapped.
    const std::array<PointD, 4> bowTie{PointD{4, 3}, PointD{33, 27}, PointD{36, 6}, PointD{6, 24}};
    EXPECT_FALSE(f.E.Geometry().PerspectiveCrop(bowTie, 20, 20));
    EXPECT_EQ(f.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
    EXPECT_EQ(f.Pixels(), before);
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
}

// ---- The straighten: the whole canvas turned through the same map ----

// A quarter or half turn samples every pixel at another pixel's centre, so it
// gives the exact turns' bytes: pixels turned about a corner instead of the
// centre would come out shifted by one.
TEST(EngineStraightenTest, QuarterAndHalfTurnsGiveTheExactRotationsBytes) {
    const struct {
        double Degrees;
        std::function<void(EngineGeometry&)> Exact;
    } cases[] = {
        {90, [](EngineGeometry& g) { g.RotateDocument90Cw(); }},
        {-90, [](EngineGeometry& g) { g.RotateDocument90Ccw(); }},
        {180, [](EngineGeometry& g) { g.RotateDocument180(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Degrees);
        TwoLayers straightened, rotated;
        const std::vector<Bytes> before = straightened.Pixels();
        ASSERT_TRUE(straightened.E.Geometry().Straighten(c.Degrees));
        c.Exact(rotated.E.Geometry());
        EXPECT_EQ(straightened.E.GetCanvasSize(), rotated.E.GetCanvasSize());
        EXPECT_EQ(straightened.Pixels(), rotated.Pixels());
        EXPECT_EQ(straightened.Doc().History.EntryCount(), 1);
        straightened.E.History().Undo();
        EXPECT_EQ(straightened.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
        EXPECT_EQ(straightened.Pixels(), before);
    }
}

// A slight turn grows the canvas to the box around the turned image, keeps
// the centre where it was and leaves the new corners transparent.
TEST(EngineStraightenTest, ASlightTurnGrowsTheCanvasAroundTheTurnedImage) {
    Engine e{"Untitled", 100, 60, true};
    Document& doc = EngineTestAccess::Doc(e);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 100; ++x) doc.Layers[0]->SetPixel(x, y, Rgba{200, 100, 50, 255});
    doc.Layers[0]->SetPixel(49, 29, Rgba{0, 0, 255, 255});
    doc.Layers[0]->SetPixel(50, 30, Rgba{0, 0, 255, 255});
    doc.ClearHistory();
    ASSERT_TRUE(e.Geometry().Straighten(10));
    const double r = 10 * std::numbers::pi / 180;
    EXPECT_EQ(e.GetCanvasSize(),
              (std::pair<int32_t, int32_t>{int32_t(std::ceil(100 * std::cos(r) + 60 * std::sin(r))),
                                           int32_t(std::ceil(100 * std::sin(r) + 60 * std::cos(r)))}));
    const Layer& layer = *doc.Layers[0];
    const auto [w, h] = e.GetCanvasSize();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
        EXPECT_EQ(layer.GetPixel(x, y)[3], 0) << x << "," << y;
    EXPECT_GT(layer.GetPixel(w / 2, h / 2)[2], 100) << "the blue centre stays in the middle";
    EXPECT_EQ(layer.GetPixel(w / 2, 12), (Rgba{200, 100, 50, 255}));
}

TEST(EngineStraightenTest, NoTurnOrAnAngleThatIsNoNumberChangesNothing) {
    for (const double degrees :
         {0.0, 360.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TwoLayers f;
        const std::vector<Bytes> before = f.Pixels();
        EXPECT_FALSE(f.E.Geometry().Straighten(degrees)) << degrees;
        EXPECT_EQ(f.Pixels(), before);
        EXPECT_EQ(f.Doc().History.EntryCount(), 0);
    }
}

}  // namespace
}  // namespace zamo

/*
 * Renders short texts and checks the size, origin and pixels of the rasters against fixed numbers.
 * Most tests take a TextData from BlocksText, change a few fields, pass it to a const renderer and
 * read the result through InkBox and PixelAt. Rotation is also tested on raw RGBA buffers through
 * TextRasterOps::RotateRgba, without any text. The expected numbers rest on a transparent margin,
 * 4 px a side before a stroke or warp enlarges it, and on which of two raster paths the data
 * selects. Other tests cover text layers made and refreshed from such data, input that must be
 * refused, and use from several threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "core/Errors.h"
#include "text/TextRasterOps.h"
#include "text/TextTestFonts.h"

// Rasters of the blocks font at 20 px: "A" is a 10 x 14 box whose top lies
// 2 px below the line top (ascender 16), so its pixels are exactly the fill
// colour or transparent.

namespace zamo::text {
namespace {

using test::BlocksText;

// With exclusive ends the width is X1 - X0, so {4, 4, 14, 18} is 10 x 14 px. The defaulted
// equality lets EXPECT_EQ compare whole boxes.
struct Box {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // exclusive ends
    friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest picks this up to print both boxes when a comparison fails, instead of dumping their
// bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.X0 << "," << b.Y0 << ")-(" << b.X1 << "," << b.Y1 << ")";
}

// Smallest box around the pixels with a non-zero alpha byte; colour is ignored, so even the
// faintest edge pixel counts as ink.
Box InkBox(const std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
    // Starts inside out, so the first ink pixel sets all four sides through min and max. Without
    // any ink it stays {w, h, 0, 0}, which equals no real ink box.
    Box box{w, h, 0, 0};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0) {
                box.X0 = std::min(box.X0, x);
                box.Y0 = std::min(box.Y0, y);
                // The + 1 turns the last inked column into an exclusive end: ink in columns 4 to
                // 13 gives X1 = 14.
                box.X1 = std::max(box.X1, x + 1);
                box.Y1 = std::max(box.Y1, y + 1);
            }
    return box;
}

// There is no range check: x and y must lie inside the raster, so an empty raster has no valid
// argument.
Rgba PixelAt(const TextRasterResult& r, int32_t x, int32_t y) {
    const size_t i = (static_cast<size_t>(y) * r.Width + x) * 4;
    return {r.Pixels[i], r.Pixels[i + 1], r.Pixels[i + 2], r.Pixels[i + 3]};
}

TEST(TextRasterTest, EmptyTextGivesNoPixelsAndATransparentLayer) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("");
    data.X = 30;
    data.Y = 40;
    const TextRasterResult r = renderer.RasterizeTextData(data, true);
    EXPECT_EQ(r.Width, 0);
    EXPECT_TRUE(r.Pixels.empty());
    // A layer differs from a bare raster here: for empty text it holds one transparent pixel, 1 x
    // 1 with four zero bytes, while the raster has width 0 and no bytes. The text's position still
    // reaches the layer's copy as its offset.
    const auto layer = renderer.CreateTextLayer(data);
    EXPECT_EQ(layer->Width, 1u);
    EXPECT_EQ(layer->Pixels, std::vector<uint8_t>(4, 0));
    const TextData& copy = std::get<TextData>(layer->Data);
    EXPECT_EQ(copy.OffsetX, 30);
    EXPECT_EQ(copy.OffsetY, 40);
    EXPECT_EQ(copy.UnrotatedW, 0);
}

TEST(TextRasterTest, TheTwoPathsSizeAndPlaceTheirRasters) {
    const TextRenderer renderer = test::BlocksRenderer();
    struct Case {
        const char* name;
        TextData data;
        bool simple;
        int32_t w, h;
        Box ink;
        PointF origin;
    };
    TextData plain = BlocksText("A");
    TextData tracked = plain;
    // Any tracking, however small, leaves the simple path, and 0.001 px is too little to move a
    // pixel. Other tests use the same value to get the layout path with unchanged glyph positions.
    tracked.Tracking = 0.001f;
    TextData twoLines = BlocksText("A\nAB");
    TextData warpNone = plain;
    warpNone.Warp.Kind = "none";
    TextData stroked = plain;
    stroked.StrokeWidth = 2;
    stroked.StrokeColor = {200, 0, 0, 255};
    // The simple path wraps the margin around the ink: 10 + 8 by 14 + 8. The layout path wraps it
    // around the lines: 24 + 8 = 32 high for one line, 48 + 8 = 56 for two. "AB" is 19 wide after
    // kerning, hence 27. The stroke widens the margin to 6 a side, giving 10 + 12 by 24 + 12, and
    // the origin moves by the extra 2 px.
    const Case cases[] = {
        // Ink 4 px in from the raster's edges; the anchor is the corner.
        {"simple", plain, true, 18, 22, {4, 4, 14, 18}, {0, 0}},
        // The line box 4 px in; the ink 2 px below the line top.
        {"tracking", tracked, false, 18, 32, {4, 6, 14, 20}, {0, 0}},
        {"two lines", twoLines, false, 27, 56, {4, 6, 21, 44}, {0, 0}},
        {"warp none", warpNone, false, 18, 32, {4, 6, 14, 20}, {0, 0}},
        // A 4 px stroke centred on the outline shows 2 px outside it.
        {"stroke", stroked, false, 22, 36, {4, 6, 18, 24}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextRenderer::UsesSimpleRasterPath(c.data), c.simple);
        const TextRasterResult r = renderer.RasterizeTextData(c.data, true);
        EXPECT_EQ(r.Width, c.w);
        EXPECT_EQ(r.Height, c.h);
        EXPECT_EQ(InkBox(r.Pixels, r.Width, r.Height), c.ink);
        EXPECT_EQ(r.OriginX, c.origin.X);
        EXPECT_EQ(r.OriginY, c.origin.Y);
        // Every painted pixel of unstroked text has the fill colour exactly.
        if (c.data.StrokeWidth <= 0) {
            // Steps over whole RGBA pixels. The ASSERT ends the test at the first wrong pixel, so
            // a bad raster doesn't print hundreds of failures.
            for (size_t i = 0; i < r.Pixels.size(); i += 4) {
                if (r.Pixels[i + 3]) {
                    ASSERT_EQ((Rgba{r.Pixels[i], r.Pixels[i + 1], r.Pixels[i + 2], r.Pixels[i + 3]}), plain.Color);
                }
            }
        }
    }
    const TextRasterResult r = renderer.RasterizeTextData(stroked, true);
    // The glyph starts at x = 6 here and the visible stroke covers columns 4 and 5. So x = 5 shows
    // the stroke, 11 the fill and 3 nothing; row 15 lies well inside the glyph's rows 8 to 21.
    EXPECT_EQ(PixelAt(r, 5, 15), stroked.StrokeColor);
    EXPECT_EQ(PixelAt(r, 11, 15), stroked.Color);
    EXPECT_EQ(PixelAt(r, 3, 15)[3], 0);

    // A 0.2 stroke is drawn 0.75 wide: 0.375 px of it shows outside the
    // glyph (raster inset 5), in the stroke colour at that coverage.
    stroked.StrokeWidth = 0.2f;
    const TextRasterResult thin = renderer.RasterizeTextData(stroked, true);
    // Column 4 is the last one before the glyph at inset 5. Its colour is compared with alpha set
    // to 255, because coverage may lower only the alpha (about 96) and must not darken the colour.
    const Rgba edge = PixelAt(thin, 4, 15);
    EXPECT_EQ((Rgba{edge[0], edge[1], edge[2], 255}), stroked.StrokeColor);
    EXPECT_NEAR(edge[3], 0.375 * 255, 12);
    EXPECT_EQ(PixelAt(thin, 3, 15)[3], 0);
    EXPECT_EQ(PixelAt(thin, 6, 15), stroked.Color);
}

TEST(TextRasterTest, RotationStartsAboveAHundredthOfADegree) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("A");
    data.Angle = 0.01f;
    // Width 18 means the raster was not turned at all. Even this angle would add 22 * sin(0.01°),
    // about 0.004 px, and rounding up would give 19, as it does for 0.011 below.
    EXPECT_EQ(renderer.RasterizeTextData(data, true).Width, 18);
    data.Angle = 0.011f;
    EXPECT_EQ(renderer.RasterizeTextData(data, true).Width, 19);
    // A quarter turn: the ink box turns with the raster, and the anchor
    // (the unrotated corner) lands on the top-right.
    data.Angle = 90;
    const TextRasterResult r = renderer.RasterizeTextData(data, true);
    EXPECT_EQ(r.Width, 22);
    EXPECT_EQ(r.Height, 18);
    // The anchor lands on 21, the last column's index, not on the width of 22.
    EXPECT_NEAR(r.OriginX, 21, 1e-4);
    EXPECT_NEAR(r.OriginY, 0, 1e-4);
}

// The sizes match |w cos| + |h sin|, and the same with w and h swapped, rounded up in double. In
// double the cosine of 90° is about 6e-17, not 0, which lifts 50 just above itself and gives 51,
// while 100 is too large to feel it. A float formula or snapping of right angles would change
// these sizes.
TEST(TextRasterTest, RotatedSizesFollowTheDoublePrecisionFormula) {
    struct Case {
        int32_t w, h;
        double angle;
        int32_t W, H;
    };
    for (const Case c : {Case{100, 50, 90, 51, 100}, Case{10, 10, 180, 11, 11}, Case{100, 50, 45, 107, 107}}) {
        const std::vector<uint8_t> pixels(static_cast<size_t>(c.w) * c.h * 4, 255);
        const auto rotated = TextRasterOps::RotateRgba(pixels, c.w, c.h, c.angle);
        EXPECT_EQ(rotated.Width, c.W);
        EXPECT_EQ(rotated.Height, c.H);
    }
}

TEST(TextRasterTest, RotationKeepsEdgeColoursFreeOfTheTransparentBackground) {
    // A red pixel beside transparent black ones: every pixel of the turned
    // raster that shows anything is pure red.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    // Indices 5, 6, 9 and 10 are the middle 2 x 2 block of the 4 x 4 image, so transparent black
    // touches it on every side.
    for (int i : {5, 6, 9, 10}) {
        pixels[static_cast<size_t>(i) * 4] = 255;
        pixels[static_cast<size_t>(i) * 4 + 3] = 255;
    }
    const auto rotated = TextRasterOps::RotateRgba(pixels, 4, 4, 30);
    int visible = 0;
    for (size_t i = 0; i < rotated.Pixels.size(); i += 4)
        if (rotated.Pixels[i + 3]) {
            ++visible;
            // Mixing plain colour bytes with the black neighbours would give a red below 255 at
            // the edges. Only colours weighted by their alpha stay at exactly 255.
            EXPECT_EQ(rotated.Pixels[i], 255);
            EXPECT_EQ(rotated.Pixels[i + 1], 0);
        }
    // The source has four red pixels, so more than four visible ones prove that partly covered
    // edge pixels were among those checked.
    EXPECT_GT(visible, 4);
}

TEST(TextRasterTest, WarpedGlyphsStepAlongTheCurveInsideTheRaster) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("AAA");
    // Puts the flat raster on the layout path too. On the simple path it would be 22 high instead
    // of 32, and the height difference below would not be twice the reach.
    data.Tracking = 0.001f;
    const TextRasterResult flat = renderer.RasterizeTextData(data, true);
    data.Warp.Kind = "warpArc";
    data.Warp.Bend = 100;
    const TextRasterResult arc = renderer.RasterizeTextData(data, true);
    // The margin grows by the warp's reach (2 x 24 px), so the middle
    // glyph, lifted 24 px, is whole.
    const int32_t reach = 48;
    EXPECT_EQ(arc.Width, flat.Width + 2 * reach);
    EXPECT_EQ(arc.Height, flat.Height + 2 * reach);
    // Gives the first inked row of a column, or -1 if it has none, and the number of inked rows.
    auto columnInk = [&](int32_t x) {
        int32_t rows = 0, top = -1;
        for (int32_t y = 0; y < arc.Height; ++y)
            if (PixelAt(arc, x, y)[3]) {
                if (top < 0) top = y;
                ++rows;
            }
        return std::pair{top, rows};
    };
    // The middle "A" spans 10 to 20 in the line, so 15 is its centre, placed after the margin of
    // 48 + 4. All 14 rows must be there, with the top near 48 + 6 - 24 = 30.
    const auto middle = columnInk(reach + 4 + 15);
    EXPECT_EQ(middle.second, 14);
    EXPECT_NEAR(middle.first, reach + 6 - 24, 1);
    EXPECT_EQ(TextRenderer::GetRasterInset(data), 4 + reach);
}

TEST(TextRasterTest, ScaledRastersAndTheirArgumentCheck) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("A");
    data.Tracking = 0.001f;
    const TextRaster twice = renderer.RasterizeTextDataAtScale(data, true, 2);
    // Glyph and line double to 20 and 48, but the margin stays 4 px a side. The scale must not be
    // written back into the caller's data, whose size is still 20.
    EXPECT_EQ(twice.Width, 20 + 8);
    EXPECT_EQ(twice.Height, 48 + 8);
    EXPECT_EQ(data.Size, 20);
    // NaN needs its own case: it compares false with everything, so a plain test for scale <= 0
    // would let it through.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        try {
            renderer.RasterizeTextDataAtScale(data, true, bad);
            FAIL() << bad;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "scale");
            EXPECT_NE(std::string(e.what()).find("Display scale must be finite and positive."), std::string::npos);
        }
    }
}

TEST(TextRasterTest, AMissingFontFallsBackAndTheLayerNotesIt) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("A");
    data.Font = "No Such Family";
    const TextRasterResult r = renderer.RasterizeTextData(data, true);
    EXPECT_TRUE(r.FontFallbackUsed);
    EXPECT_EQ(r.Width, 18);
    EXPECT_FALSE(data.FontFallbackUsed);  // the input is only read
    const auto layer = renderer.CreateTextLayer(data);
    EXPECT_TRUE(std::get<TextData>(layer->Data).FontFallbackUsed);
    ASSERT_TRUE(layer->ImportNotes);
    EXPECT_EQ(layer->ImportNotes->front(), "Font 'No Such Family' is not available; 'Zamo Blocks' is used instead.");
    // Refreshing again adds no second note.
    renderer.RefreshTextLayer(*layer);
    EXPECT_EQ(layer->ImportNotes->size(), 1u);

    // Only the first character names an absent font; a single style run is enough to raise the
    // flag for the whole raster.
    TextData styled = BlocksText("AB");
    TextStyleRun run;
    run.Length = 1;
    run.Font = "Absent";
    styled.StyleRuns.push_back(run);
    EXPECT_TRUE(renderer.RasterizeTextData(styled, true).FontFallbackUsed);
}

TEST(TextRasterTest, RefreshRendersTheLayersOwnDataOrRefusesOtherLayers) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("A");
    data.X = 100;
    data.Y = 50;
    const auto layer = renderer.CreateTextLayer(data);
    EXPECT_EQ(layer->Name, "Text Layer");
    std::get<TextData>(layer->Data).Text = "AA";
    // Cleared first, so that the check below can only pass if the refresh itself sets it.
    layer->Dirty = false;
    renderer.RefreshTextLayer(*layer);
    EXPECT_EQ(layer->Width, 28u);
    EXPECT_TRUE(layer->Dirty);
    // The unrotated width is the text alone, two advances of 10, while the layer's 28 includes the
    // margin.
    EXPECT_EQ(std::get<TextData>(layer->Data).UnrotatedW, 20);

    const auto raster = Layer::NewText("Raster", 3, 3);
    raster->Data = RasterData{};
    // Copied before the call, to show that the refusal leaves the layer's pixels as they were.
    const std::vector<uint8_t> before = raster->Pixels;
    try {
        renderer.RefreshTextLayer(*raster);
        FAIL();
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Not a text layer");
    }
    EXPECT_EQ(raster->Pixels, before);
}

TEST(TextRasterTest, HugeRastersAreRefusedBeforeAllocation) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("A");
    data.LayoutKind = TextLayoutKind::Paragraph;
    // The layout of paragraph text is as wide as its box, not its ink, so one glyph is enough to
    // ask for a raster this wide.
    data.BoxWidth = 100000;
    EXPECT_THROW(renderer.RasterizeTextData(data, true), ZamoException);
}

TEST(TextRasterTest, NonFiniteNumbersFromAFileStillGiveAConsistentRaster) {
    const TextRenderer renderer = test::BlocksRenderer();
    struct Case {
        const char* name;
        void (*change)(TextData&);
    };
    // No particular picture is expected, only a pixel buffer that fits the reported size. The huge
    // shift is finite but far beyond int32_t, where a plain float-to-integer conversion is
    // undefined in C++.
    const Case cases[] = {
        {"nan size", [](TextData& d) { d.Size = std::numeric_limits<float>::quiet_NaN(); }},
        {"nan tracking", [](TextData& d) { d.Tracking = std::numeric_limits<float>::quiet_NaN(); }},
        {"nan shift", [](TextData& d) { d.BaselineShift = std::numeric_limits<float>::quiet_NaN(); }},
        {"huge shift", [](TextData& d) { d.BaselineShift = 1e30f; }},
        {"nan bend",
         [](TextData& d) {
             d.Warp.Kind = "arc";
             d.Warp.Bend = std::numeric_limits<float>::quiet_NaN();
         }},
        {"nan angle", [](TextData& d) { d.Angle = std::numeric_limits<float>::quiet_NaN(); }},
        {"nan leading", [](TextData& d) { d.Leading = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const Case& c : cases) {
        // Fresh data for each case keeps one bad value from reaching the next. The second line
        // selects the layout path and gives the leading something to act on.
        TextData data = BlocksText("AB\nA");
        c.change(data);
        const TextRasterResult r = renderer.RasterizeTextData(data, true);
        EXPECT_EQ(r.Pixels.size(), static_cast<size_t>(r.Width) * r.Height * 4) << c.name;
        // Without this, an empty raster would pass the size check as 0 == 0.
        EXPECT_GT(r.Width, 0) << c.name;
    }
}

// ZamoColor.ttf's "C" at 20 px: a red 10 x 14 box (palette colour) under
// a 6 x 6 box in the text's colour, 4 px in from the box's left and top.
TEST(TextRasterTest, ColourGlyphsPaintTheirLayersInThePaletteColours) {
    TextRenderer renderer(TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont(
        "Zamo Color", test::ReadFontBytes(std::filesystem::path(ZAMO_TEST_DATA_DIR) / "text" / "ZamoColor.ttf"));
    TextData data;
    data.Font = "Zamo Color";
    data.Size = 20;
    data.Color = {0, 0, 255, 255};
    data.Text = "C";
    struct Case {
        const char* name;
        bool layout;
        uint8_t alpha;
        int32_t top;  // the red box's top row
    };
    for (const Case c : {Case{"simple", false, 255, 4}, Case{"layout", true, 255, 6}, Case{"half", false, 128, 4}}) {
        SCOPED_TRACE(c.name);
        // One default paragraph run is enough to select the layout path, where the box starts 2 px
        // lower, at the ink's place in the line.
        data.ParagraphRuns.assign(c.layout ? 1 : 0, TextParagraphRun{});
        data.Color[3] = c.alpha;
        const TextRasterResult r = renderer.RasterizeTextData(data, true);
        EXPECT_EQ(InkBox(r.Pixels, r.Width, r.Height), (Box{4, c.top, 14, c.top + 14}));
        // This point is in the red box but outside the inner one, which starts 4 px in. The text's
        // alpha applies to palette colours too: 128 gives red at alpha 128.
        EXPECT_EQ(PixelAt(r, 5, c.top + 1), (Rgba{255, 0, 0, c.alpha}));
        // The inner box overlaps the red one, so only with opaque text must this pixel be exactly
        // the text's colour.
        if (c.alpha == 255) {
            EXPECT_EQ(PixelAt(r, 9, c.top + 6), data.Color);
        }
    }
}

// One renderer serves several threads at once, the same TextData too: faces
// open lazily on first use, and nothing is written into the data.
TEST(TextRasterTest, ThreadsShareOneRendererAndOneTextData) {
    const TextRenderer renderer;
    TextData data;
    data.Text = "Serif \u05E9\u05DC\u05D5\u05DD 42 office\nsecond line";
    data.Font = "DejaVu Serif";
    data.Size = 18;
    data.Color = {30, 40, 50, 255};
    data.Angle = 12;
    TextStyleRun run;
    // Units 6 to 9 are exactly the four Hebrew letters after "Serif ", so the threads need two
    // font families at once.
    run.Start = 6;
    run.Length = 4;
    run.Font = "Noto Sans Hebrew";
    run.Size = 22;
    data.StyleRuns.push_back(run);
    const TextData& shared = data;
    // Sized before any thread starts and never resized, because each thread holds a reference to
    // its own element. As no two threads write the same one, no lock is needed.
    std::vector<TextRasterResult> results(4);
    std::vector<std::thread> threads;
    for (TextRasterResult& result : results)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                renderer.Layout(shared);
                result = renderer.RasterizeTextData(shared, true);
            }
        });
    // The results may be read only after every join. No rendering is done before the threads
    // start, since that would open the faces early and hide a race on first use.
    for (std::thread& t : threads) t.join();
    ASSERT_FALSE(results[0].Pixels.empty());
    for (const TextRasterResult& result : results) {
        EXPECT_EQ(result.Width, results[0].Width);
        EXPECT_EQ(result.Pixels, results[0].Pixels);
    }
    // A further run on one thread, with the faces now open, must give the same bytes as the
    // concurrent ones.
    EXPECT_EQ(renderer.RasterizeTextData(shared, true).Pixels, results[0].Pixels);
}

}  // namespace
}  // namespace zamo::text

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Numerics.h"
#include "core/Simd.h"
#include "text/TextRenderer.h"

// The text canvas blends each path's coverage into the raster a row at a
// time with the compositor's row kernel. The bytes must be those the blend
// of one pixel at a time gave: the digests below were taken from rasters
// made that way, and both builds of the kernel must give them.

namespace zamo::text {
namespace {

uint64_t Digest(const TextRasterResult& r) {
    Fnv1a64 h;
    h.AddLittleEndian(r.Width);
    h.AddLittleEndian(r.Height);
    h.Add(r.Pixels);
    return h.Value();
}

bool RowHasInk(const TextRasterResult& r, int32_t y) {
    for (int32_t x = 0; x < r.Width; ++x)
        if (r.Pixels[(static_cast<size_t>(y) * r.Width + x) * 4 + 3] != 0) return true;
    return false;
}

TextData Words(int characters) {
    static const char* words[] = {"glazing", "over", "soft", "edges", "of", "painted", "light", "and", "shadow"};
    TextData data;
    data.Font = "DejaVu Sans";
    data.Size = 15;
    data.Color = {30, 60, 200, 255};
    data.LayoutKind = TextLayoutKind::Paragraph;
    data.BoxWidth = 180;
    for (int i = 0; static_cast<int>(data.Text.size()) < characters; ++i) {
        if (i) data.Text += ' ';
        data.Text += words[(i * 5 + i / 9) % 9];
    }
    return data;
}

TEST(TextCanvasBlendTest, RastersKeepTheBytesOfThePerPixelBlend) {
    ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const TextRenderer renderer;
    struct Case {
        const char* Name;
        TextData Data;
        uint64_t Expected[2];  // antialiased, aliased
        bool CutAtTopAndBottom = false;
    };
    std::vector<Case> cases;
    {
        TextData d = Words(300);
        cases.push_back({"fill", d, {0x5169b48be2623e66u, 0x770de8de93b8cbc7u}});
        d.StrokeWidth = 1.5f;
        d.StrokeColor = {250, 200, 20, 255};
        cases.push_back({"fill over stroke", d, {0x8ff99bbf02759351u, 0x4ebafa84ede0bdfu}});
        d.Color = {30, 60, 200, 140};
        d.StrokeColor = {250, 200, 20, 90};
        cases.push_back({"translucent fill and stroke", d, {0x6e997dd18f5f5985u, 0xeac778badb8e4225u}});
        // Coverage times an alpha of 1 leaves colour under an alpha byte of
        // 0, and a stroke without alpha still blends.
        d.Color = {200, 10, 10, 1};
        d.StrokeColor = {0, 250, 0, 0};
        cases.push_back({"nearly and wholly transparent", d, {0xb67a531b31c31854u, 0x966642a2812bef4bu}});
    }
    {
        TextData d = Words(300);
        d.Orientation = TextOrientation::Vertical;
        d.StrokeWidth = 2;
        d.StrokeColor = {10, 10, 10, 200};
        cases.push_back({"vertical stroked", d, {0x79adb311d57dc4cau, 0xd5f572365e9f5e5eu}});
        d.Angle = 30;
        cases.push_back({"vertical stroked turned", d, {0xfea0ab7974407b31u, 0x3d1468fd22cee8a3u}});
    }
    {
        TextData d = Words(300);
        d.Angle = -12.5f;
        d.Color = {90, 20, 120, 220};
        cases.push_back({"turned", d, {0xfb3debe7b104969cu, 0x627056c6ea212e94u}});
    }
    {
        // Shifted runs put glyphs past the raster's top and bottom edges.
        TextData d = Words(300);
        d.StrokeWidth = 1;
        d.StrokeColor = {240, 120, 0, 255};
        TextStyleRun up;
        up.Start = 10;
        up.Length = 40;
        up.BaselineShift = -30;
        up.StrokeColor = {0, 160, 90, 180};
        TextStyleRun down = up;
        down.Start = 250;
        down.BaselineShift = 45;
        down.Color = {250, 250, 250, 255};
        d.StyleRuns = {up, down};
        cases.push_back({"partly off the raster", d, {0xe318c287bedee846u, 0x2f95299ae307017u}, true});
    }
    {
        TextData d;
        d.Font = "DejaVu Sans";
        d.Size = 41.3f;
        d.Color = {240, 30, 90, 170};
        d.Text = "A single line, @ 41.3 px";
        cases.push_back({"single line", d, {0xf294c9fb1585908fu, 0xeecc63a920b1a4acu}});
    }
    for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2}) {
        const ScopedSimdLevel pin(level);
        for (const Case& c : cases) {
            for (const bool antialias : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << c.Name << (antialias ? "" : ", aliased") << " at level " << static_cast<int>(level));
                const TextRasterResult r = renderer.RasterizeTextData(c.Data, antialias);
                ASSERT_GT(r.Width, 0);
                EXPECT_EQ(Digest(r), c.Expected[antialias ? 0 : 1]) << std::hex << "0x" << Digest(r);
                if (c.CutAtTopAndBottom) {
                    EXPECT_TRUE(RowHasInk(r, 0));
                    EXPECT_TRUE(RowHasInk(r, r.Height - 1));
                }
            }
        }
    }
}

}  // namespace
}  // namespace zamo::text

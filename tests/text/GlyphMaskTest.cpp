#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "text/FontFace.h"
#include "text/GlyphShapes.h"
#include "text/TextCanvas.h"

// Glyphs are filled from masks the face keeps per size and eighth-pixel pen
// offset; the masks must paint what the outline filled as a path paints.

namespace zamo::text {
namespace {

uint32_t GlyphOf(const FontFace& face, char32_t c) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(face.Font(), c, &glyph);
    return glyph;
}

TEST(GlyphMaskTest, CachedGlyphsPaintWhatTheirOutlineFilledAsAPathPaints) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(dejavu));
    const FontFace face(dejavu.string(), 0);
    const Rgba color{200, 40, 10, 230};
    struct Case {
        char32_t Char;
        float Size, X, Y;
        bool Antialias;
        int Times;  // painted again over itself: the backdrop is no longer clear
    };
    const Case cases[] = {
        {U'g', 12, 3, 20, true, 1},
        {U'g', 12, 3.5f, 20, true, 1},  // same glyph and size, other sub-pixel offsets
        {U'g', 12, 3.5f, 20.375f, true, 1},
        {U'@', 13.5f, 10.875f, 17.5f, true, 2},
        {U'W', 12, -4.5f, 10.25f, true, 1},    // cut by the left edge
        {U'Q', 48, 70.25f, 60.625f, true, 1},  // cut by the right and bottom edges
        {U'e', 12, 5.5f, 20.5f, false, 1},     // without antialiasing
        {U'M', 400, -50, 300, true, 1},        // too large to keep: filled as a path
        {U' ', 12, 8, 20, true, 1},            // no ink
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "glyph U+" << std::hex << static_cast<uint32_t>(c.Char) << std::dec
                                        << " size " << c.Size << " at " << c.X << "," << c.Y);
        const uint32_t glyph = GlyphOf(face, c.Char);
        TextCanvas masked(96, 64, c.Antialias), path(96, 64, c.Antialias);
        for (int i = 0; i < c.Times; ++i) {
            masked.FillGlyph(face, glyph, c.Size, c.X, c.Y, color);
            path.Fill([&](GlyphSink& sink) { DrawGlyphInk(face, glyph, c.Size, c.X, c.Y, sink); }, color);
        }
        const std::vector<uint8_t> a = masked.TakePixels(), b = path.TakePixels();
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        size_t inked = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            worst = std::max(worst, std::abs(a[i] - b[i]));
            if (i % 4 == 3 && b[i]) ++inked;
        }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(inked > 0, c.Char != U' ');
    }
}

// The masks a face keeps stay within its cap, the least recently used going
// first: a mask in use survives a flood of others, one left alone is
// dropped, and drawn again it paints the same pixels.
TEST(GlyphMaskTest, KeptMasksStayUnderTheCapAndAnEvictedGlyphPaintsTheSameAgain) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(dejavu));
    const FontFace face(dejavu.string(), 0);
    const Rgba color{20, 90, 200, 255};
    const auto paint = [&] {
        TextCanvas canvas(64, 48, true);
        canvas.FillGlyph(face, GlyphOf(face, U'g'), 30, 10.25f, 36.5f, color);
        return canvas.TakePixels();
    };
    const std::vector<uint8_t> first = paint();
    ASSERT_GT(face.MaskBytes(), 0u);

    // Masks of a quarter of a megabyte each under keys no text uses.
    constexpr size_t Quarter = size_t{1} << 18;
    std::vector<int> renders(80, 0);
    const auto ask = [&](int i) {
        const GlyphMaskKey key{0xFFFF0000u + static_cast<uint32_t>(i), 0, 0, 0, true};
        return face.Mask(key, [&] {
            ++renders[i];
            auto mask = std::make_shared<GlyphMask>();
            mask->Width = 512;
            mask->Height = 512;
            mask->Coverage.assign(Quarter, static_cast<uint8_t>(i));
            return std::shared_ptr<const GlyphMask>(std::move(mask));
        });
    };
    for (int i = 1; i < 80; ++i) {
        ask(0);
        ask(i);
        EXPECT_LE(face.MaskBytes(), FontFace::MaxMaskBytes) << "after " << i;
    }
    EXPECT_GT(face.MaskBytes(), FontFace::MaxMaskBytes - 2 * Quarter) << "the cap is filled, not emptied";
    EXPECT_EQ(renders[0], 1) << "a mask in use is kept";
    EXPECT_EQ(renders[79], 1);
    EXPECT_EQ(ask(1)->Coverage, std::vector<uint8_t>(Quarter, 1)) << "the oldest went and is rendered again";
    EXPECT_EQ(renders[1], 2);

    EXPECT_EQ(paint(), first);

    // A mask larger than the cap alone is handed out, not kept.
    const size_t before = face.MaskBytes();
    int large = 0;
    const GlyphMaskKey huge{0xFFFFFF00u, 0, 0, 0, true};
    const auto render = [&] {
        ++large;
        auto mask = std::make_shared<GlyphMask>();
        mask->Coverage.assign(FontFace::MaxMaskBytes + 1, 7);
        return std::shared_ptr<const GlyphMask>(std::move(mask));
    };
    EXPECT_EQ(face.Mask(huge, render)->Coverage.size(), FontFace::MaxMaskBytes + 1);
    face.Mask(huge, render);
    EXPECT_EQ(large, 2);
    EXPECT_EQ(face.MaskBytes(), before);
}

}  // namespace
}  // namespace zamo::text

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

}  // namespace
}  // namespace zamo::text

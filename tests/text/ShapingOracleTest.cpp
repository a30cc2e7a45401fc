#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/Json.h"
#include "text/TextTestFonts.h"

// Shaping against HarfBuzz's own command-line shaper: the same font file and
// text give the same glyphs at the same pen positions. hb-shape does no
// bidirectional reordering, so each case lists its directional runs in
// visual order (left to right) as a reader of the script would place them,
// and hb-shape shapes each alone.

namespace zamo::text {
namespace {

struct OracleGlyph {
    uint32_t Id;
    double X;
    double Y;
};

std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool HaveHbShape() { return !Run("command -v hb-shape").empty(); }

struct Segment {
    std::string Text;
    const char* Direction;
};

// Glyphs of the segments in font units, pens continuing from one to the next.
std::vector<OracleGlyph> OracleShape(const std::filesystem::path& font, const std::vector<Segment>& segments) {
    std::vector<OracleGlyph> glyphs;
    double pen = 0;
    const auto textFile = std::filesystem::temp_directory_path() / ("zamo-hb-" + std::to_string(getpid()) + ".txt");
    for (const Segment& segment : segments) {
        std::ofstream(textFile, std::ios::binary) << segment.Text;
        const std::string json =
            Run("hb-shape --output-format=json --no-glyph-names --direction=" + std::string(segment.Direction) +
                " --text-file='" + textFile.string() + "' '" + font.string() + "'");
        const JsonValue parsed = ParseJson(json);
        for (const JsonValue& g : parsed.Items()) {
            auto num = [&](const char* key) { return *g.Find(key)->TryGetDouble(); };
            glyphs.push_back({static_cast<uint32_t>(num("g")), pen + num("dx"), -num("dy")});
            pen += num("ax");
        }
    }
    std::filesystem::remove(textFile);
    return glyphs;
}

struct Case {
    const char* Name;
    const char* FontFile;  // a fixture font, or an absolute path
    float UnitsPerEm;
    std::vector<Segment> Visual;
};

TEST(ShapingOracleTest, GlyphsAndPenPositionsMatchHbShape) {
    if (!HaveHbShape()) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const Case cases[] = {
        {"latin ligatures and kerning", "SourceSansPro-Regular.ttf", 1000, {{"office fit AVATAR", "ltr"}}},
        // Logical "مرحبا 123": the digits, last in the text, stand leftmost.
        {"arabic with digits", "Amiri-Regular.ttf", 2048, {{"123", "ltr"}, {"مرحبا ", "rtl"}}},
        // Logical "שלום 42 עולם".
        {"hebrew with digits", dejavu.c_str(), 2048, {{" עולם", "rtl"}, {"42", "ltr"}, {"שלום ", "rtl"}}},
        {"devanagari conjuncts and matras", "NotoSansDevanagari-Regular.ttf", 1000, {{"नमस्ते क्षत्रिय", "ltr"}}},
        // A zero-width-joiner sequence shapes into one glyph.
        {"emoji sequence",
         "TwitterColorEmoji.subset.ttf",
         2048,
         {{"\xF0\x9F\x98\x80 \xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88", "ltr"}}},
    };
    const std::string logical[] = {"office fit AVATAR", "مرحبا 123", "שלום 42 עולם", "नमस्ते क्षत्रिय",
                                   "\xF0\x9F\x98\x80 \xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Name);
        std::filesystem::path font = c.FontFile;
        if (font.is_relative()) {
            const auto fixture = test::FixtureFont(c.FontFile);
            if (!fixture) GTEST_SKIP() << "the shared fixture fonts are not present";
            font = *fixture;
        }
        TextRenderer renderer(TextRenderer::FontSet::None);
        renderer.Fonts().LoadFont("Oracle", test::ReadFontBytes(font));
        TextData data;
        data.Text = logical[i];
        data.Font = "Oracle";
        data.Size = c.UnitsPerEm;  // one pixel per font unit
        const TextLayoutResult layout = renderer.Layout(data);
        ASSERT_EQ(layout.Lines->size(), 1u);
        const std::vector<TextPlacedGlyph>& glyphs = *layout.Lines->front().Glyphs;
        const std::vector<OracleGlyph> expected = OracleShape(font, c.Visual);
        ASSERT_EQ(glyphs.size(), expected.size());
        for (size_t g = 0; g < glyphs.size(); ++g) {
            SCOPED_TRACE(g);
            EXPECT_EQ(glyphs[g].GlyphId, expected[g].Id);
            EXPECT_NEAR(glyphs[g].X, expected[g].X, 1e-2);
            EXPECT_NEAR(glyphs[g].Y - glyphs[0].Y, expected[g].Y - expected[0].Y, 1e-2);
        }
    }
}

}  // namespace
}  // namespace zamo::text

/*
 * Checks how a requested family name and style become a font face, and which names and glyph
 * styles come back with it. A renderer built with FontSet::None holds just the fonts a test loads
 * into it, while one built by default or with FontSet::Installed also depends on the machine and
 * needs the DejaVu fonts there. One block font file is loaded under many names, so results are
 * told apart by family name, by face pointer or by file path. Loading changes the renderer's
 * table, so tests build their own renderers and the order of loads and expectations inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Errors.h"
#include "text/TextTestFonts.h"

namespace zamo::text {
namespace {

using test::BlocksFontPath;
using test::ReadFontBytes;

// Each name gets the same font bytes, so the families differ in name alone and the results depend
// on nothing but the names. Starting from an empty set keeps installed fonts out of the fallback
// order.
TextRenderer WithFamilies(std::initializer_list<const char*> names) {
    TextRenderer renderer(TextRenderer::FontSet::None);
    for (const char* name : names) renderer.Fonts().LoadFont(name, ReadFontBytes(BlocksFontPath()));
    return renderer;
}

TEST(FontRegistryTest, ResolutionKeepsTheTableFormAndFallsBackInOrder) {
    struct Case {
        std::initializer_list<const char*> families;
        std::optional<std::string_view> requested;
        // The fields are the name as requested, the name as the table spells it, and whether a
        // fallback was taken. A null request is reported as an empty name.
        TextFontResolution expected;
    };
    // The preferred fallbacks win over load order and alphabet: with DejaVu Sans, Roboto and
    // Helvetica loaded in that order, "Missing" gives Roboto. An empty request counts as a
    // fallback too, even though nothing was misspelt.
    const Case cases[] = {
        {{"Arial", "Zeta"}, "arial", {"arial", "Arial", false}},
        {{"Zeta", "DejaVu Sans"}, std::nullopt, {"", "DejaVu Sans", true}},
        {{"DejaVu Sans", "Roboto", "Helvetica"}, "Missing", {"Missing", "Roboto", true}},
        {{"Inter", "Roboto"}, "", {"", "Inter", true}},
        // None of the fallbacks: the alphabetically first, ignoring case.
        {{"zeta", "Beta", "alpha"}, "Missing", {"Missing", "alpha", true}},
    };
    for (const Case& c : cases) {
        const TextRenderer renderer = WithFamilies(c.families);
        EXPECT_EQ(renderer.Fonts().ResolveFontFamily(c.requested), c.expected) << c.expected.ResolvedName;
    }
}

TEST(FontRegistryTest, AnEmptyTableFailsToResolve) {
    const TextRenderer renderer(TextRenderer::FontSet::None);
    // A plain try block is used because the message and the parameter name are checked as well as
    // the type. FAIL is reached just when nothing was thrown.
    try {
        renderer.Fonts().ResolveFontFamily("Serif");
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Font 'Serif' is not loaded.");
        EXPECT_EQ(e.ParamName(), "requestedName");
    }
    // Layout has to resolve a family first, so an empty table surfaces there as the same error
    // type.
    EXPECT_THROW(renderer.Layout(test::BlocksText("A")), ArgumentError);
}

TEST(FontRegistryTest, LoadingUnderACaseVariantReplacesTheFamilyAndBadBytesChangeNothing) {
    TextRenderer renderer = WithFamilies({"Gamma", "alpha"});
    // The replacement brings its own spelling, so "Gamma" becomes "GAMMA". The list is sorted
    // ignoring case: a bytewise sort would put "GAMMA" before "alpha".
    renderer.Fonts().LoadFont("GAMMA", ReadFontBytes(BlocksFontPath()));
    EXPECT_EQ(renderer.Fonts().GetFonts(), (std::vector<std::string>{"alpha", "GAMMA"}));
    EXPECT_THROW(renderer.Fonts().LoadFont("Junk", {1, 2, 3, 4, 5, 6, 7, 8}), FormatError);
    EXPECT_EQ(renderer.Fonts().GetFonts(), (std::vector<std::string>{"alpha", "GAMMA"}));
}

TEST(FontRegistryTest, AFaceLoadedForOneStyleJoinsItsFamily) {
    TextRenderer renderer = WithFamilies({"Gamma"});
    // Faces are compared by pointer, so equality means the very same face object. The renderer is
    // captured by reference, so later calls see faces loaded in between.
    const auto face = [&](const char* family, TextFontStyle style) {
        return renderer.Fonts().ResolveFont(family, static_cast<int32_t>(style), 10).Face;
    };
    const auto regular = face("Gamma", TextFontStyle::Regular);
    // "gamma" joins the family without renaming it, unlike LoadFont, which takes over the new
    // spelling.
    renderer.Fonts().LoadFontStyle("gamma", TextFontStyle::Bold,
                                   ReadFontBytes(std::filesystem::path(ZAMO_TEST_DATA_DIR) / "text" / "ZamoColor.ttf"));
    const auto bold = face("Gamma", TextFontStyle::Bold);
    EXPECT_NE(bold, regular);
    EXPECT_EQ(face("Gamma", TextFontStyle::Regular), regular);
    // No italic face was loaded, so the regular one serves, not the bold one added last.
    EXPECT_EQ(face("Gamma", TextFontStyle::Italic), regular);
    EXPECT_EQ(renderer.Fonts().GetFonts(), (std::vector<std::string>{"Gamma"}));
    // A family the registry lacks takes the face for every style.
    renderer.Fonts().LoadFontStyle("Delta", TextFontStyle::Italic, ReadFontBytes(BlocksFontPath()));
    EXPECT_EQ(face("Delta", TextFontStyle::Regular), face("Delta", TextFontStyle::BoldItalic));
    // A failed load must leave the earlier bold face in place, which the next line checks by
    // pointer.
    EXPECT_THROW(renderer.Fonts().LoadFontStyle("Gamma", TextFontStyle::Bold, {1, 2, 3, 4, 5, 6, 7, 8}), FormatError);
    EXPECT_EQ(face("Gamma", TextFontStyle::Bold), bold);
}

// Files name a layer's font by the PostScript name of the face it is drawn
// with: the family after fallback, in the layer's style; a face without
// one is named by its family.
TEST(FontRegistryTest, PostScriptNamesAreThoseOfTheFaceTheTextIsDrawnWith) {
    TextRenderer renderer(TextRenderer::FontSet::None);
    TextData data = test::BlocksText("A");
    EXPECT_EQ(renderer.Fonts().PostScriptName(data), "Zamo Blocks");  // no font at all: the name asked for
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::exists(dejavu / "DejaVuSans-Bold.ttf"));
    renderer.Fonts().LoadFont("DejaVu Sans", ReadFontBytes(dejavu / "DejaVuSans.ttf"));
    renderer.Fonts().LoadFontStyle("DejaVu Sans", TextFontStyle::Bold, ReadFontBytes(dejavu / "DejaVuSans-Bold.ttf"));
    renderer.Fonts().LoadFont("Zamo Blocks", ReadFontBytes(BlocksFontPath()));
    struct Case {
        const char* Family;
        TextFontStyle Style;
        const char* Expected;
    };
    // Style and family fall back separately: "Missing Family" in bold lands on DejaVu Sans and
    // still picks its bold face, while italic, which has no face here, is named by the regular
    // one.
    for (const Case& c : {Case{"DejaVu Sans", TextFontStyle::Regular, "DejaVuSans"},
                          Case{"dejavu sans", TextFontStyle::Bold, "DejaVuSans-Bold"},
                          Case{"DejaVu Sans", TextFontStyle::Italic, "DejaVuSans"},
                          Case{"Missing Family", TextFontStyle::Bold, "DejaVuSans-Bold"},
                          Case{"Zamo Blocks", TextFontStyle::Regular, "Zamo Blocks"}}) {
        data.Font = c.Family;
        data.FontStyle = c.Style;
        EXPECT_EQ(renderer.Fonts().PostScriptName(data), c.Expected) << c.Family << " " << static_cast<int>(c.Style);
    }
}

// The name files store to find a font again, the PostScript name of one of
// its faces, finds the family that has that face, among the loaded families
// and the installed ones, so a PSD file written here names a font that is
// found when it is opened again; a layer in it hears of no missing font.
TEST(FontRegistryTest, APostScriptNameFindsTheFamilyOfItsFace) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::exists(dejavu / "DejaVuSans-Bold.ttf"));
    TextRenderer loaded(TextRenderer::FontSet::None);
    loaded.Fonts().LoadFont("Zamo Blocks", ReadFontBytes(BlocksFontPath()));
    loaded.Fonts().LoadFont("DejaVu Sans", ReadFontBytes(dejavu / "DejaVuSans.ttf"));
    loaded.Fonts().LoadFontStyle("DejaVu Sans", TextFontStyle::Bold, ReadFontBytes(dejavu / "DejaVuSans-Bold.ttf"));
    const TextRenderer installed(TextRenderer::FontSet::Installed);
    // The cast gives both list elements one type, since one address is of a non-const renderer and
    // a braced list cannot deduce from two types.
    for (const TextRenderer* renderer : {static_cast<const TextRenderer*>(&loaded), &installed}) {
        // Both names resolve to the family alone; the style is not part of the result, so the
        // layer below sets Bold itself.
        for (const char* name : {"DejaVuSans", "DejaVuSans-Bold"})
            EXPECT_EQ(renderer->Fonts().ResolveFontFamily(name), (TextFontResolution{name, "DejaVu Sans", false}))
                << name;
        // Sharing the start of a known name is not enough for a match.
        EXPECT_TRUE(renderer->Fonts().ResolveFontFamily("DejaVuSans-Nonesuch").FallbackUsed);
        TextData data = test::BlocksText("A");
        data.Font = "DejaVuSans-Bold";
        data.FontStyle = TextFontStyle::Bold;
        auto layer = renderer->CreateTextLayer(data);
        EXPECT_FALSE(layer->ImportNotes && !layer->ImportNotes->empty());
        EXPECT_EQ(renderer->Fonts().PostScriptName(data), "DejaVuSans-Bold");
    }
}

TEST(FontRegistryTest, GlyphStyleTakesRunValuesWhereTheyAreSet) {
    const TextRenderer renderer = WithFamilies({"Zamo Blocks", "Other"});
    TextData data = test::BlocksText("abcdef", 20);
    data.Tracking = 3;
    data.StrokeWidth = 1.5f;
    TextStyleRun run;
    // The run covers indices 2 and 3, so index 2 is inside it and index 4 is the first one past
    // its end.
    run.Start = 2;
    run.Length = 2;
    run.Font = "Unknown family";
    run.Size = 0;
    run.Tracking = 0;
    run.Color.reset();
    // A negative width counts as unset, so the layer's 1.5 applies, whereas the zero tracking
    // above is a real value.
    run.StrokeWidth = -1;
    run.Style = TextFontStyle::Bold;
    data.StyleRuns.push_back(run);
    // The layer's family is resolved once and handed to each glyph lookup, which uses it when a
    // run's own family is unknown.
    const auto family = renderer.Fonts().LayerFamily(data);
    const TextGlyphStyle inRun = renderer.Fonts().ResolveGlyph(data, 2, family);
    EXPECT_EQ(inRun.Font.FamilyName, "Zamo Blocks");  // unknown run family: the layer's
    EXPECT_EQ(inRun.Size, 20);                        // size 0: the layer's
    EXPECT_EQ(inRun.Tracking, 0);                     // tracking 0 is used as given
    EXPECT_EQ(inRun.Color, data.Color);               // no run colour: the layer's
    EXPECT_EQ(inRun.StrokeWidth, 1.5f);
    const TextGlyphStyle outside = renderer.Fonts().ResolveGlyph(data, 4, family);
    EXPECT_EQ(outside.Tracking, 3);

    // A size of 0.5 is raised to 1, and the name comes back in the table's spelling.
    const TextFont font = renderer.Fonts().ResolveFont("zamo blocks", 7, 0.5f);
    EXPECT_EQ(font.Size, 1);
    EXPECT_EQ(font.FamilyName, "Zamo Blocks");
}

TEST(FontRegistryTest, RasterInsetCoversTheWidestStroke) {
    TextData data;
    EXPECT_EQ(TextRenderer::GetRasterInset(data), 4);
    TextStyleRun run;
    run.StrokeWidth = 2.2f;
    data.StyleRuns.push_back(run);
    // A NaN width must not hide the run's stroke. The result fits the base inset of 4 plus 2.2
    // rounded up to 3, which is 7.
    data.StrokeWidth = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TextRenderer::GetRasterInset(data), 7);
}

TEST(FontRegistryTest, InstalledFamiliesAreListedOnce) {
    const TextRenderer renderer;
    const std::vector<std::string> fonts = renderer.Fonts().GetFonts();
    ASSERT_FALSE(fonts.empty());
    EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end(),
                               [](const std::string& a, const std::string& b) { return CompareIgnoreCase(a, b) < 0; }));
    EXPECT_FALSE(renderer.Fonts().ResolveFontFamily("DejaVu Sans").FallbackUsed);
}

TEST(FontRegistryTest, LoadedFontsStandBeforeInstalledOnesOfTheirName) {
    TextRenderer renderer;
    // The family has to be installed to begin with, or the load below would add a family instead
    // of replacing one.
    ASSERT_FALSE(renderer.Fonts().ResolveFontFamily("DejaVu Sans").FallbackUsed);
    // A file loaded under an installed family's name (any case) replaces it,
    // is read when first used and is listed once.
    renderer.Fonts().LoadFontFile("dejavu sans", BlocksFontPath().string());
    const TextFont font = renderer.Fonts().ResolveFont("DejaVu Sans", 0, 20);
    EXPECT_EQ(font.FamilyName, "dejavu sans");
    ASSERT_TRUE(font.Face);
    EXPECT_EQ(font.Face->Path(), BlocksFontPath().string());
    const auto clusters = renderer.OutlineClusters("A", "DejaVu Sans", TextFontStyle::Regular, 20, "", "");
    ASSERT_EQ(clusters.size(), 1u);
    // An advance of 10 at size 20 is the block font's "A", so shaping uses the loaded file too and
    // not just the lookup.
    EXPECT_EQ(clusters[0].Advance, 10);
    const auto fonts = renderer.Fonts().GetFonts();
    // Counting without regard to case catches a list that holds both spellings.
    EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(),
                            [](const std::string& f) { return CompareIgnoreCase(f, "DejaVu Sans") == 0; }),
              1);
    // A style added to an installed family keeps the family's other faces.
    TextRenderer styled;
    // Taken before the bold file is added, so the pointer comparison below shows that the regular
    // face was kept.
    const auto regular = styled.Fonts().ResolveFont("DejaVu Sans Mono", 0, 20).Face;
    styled.Fonts().LoadFontFile("DejaVu Sans Mono", BlocksFontPath().string(), TextFontStyle::Bold);
    EXPECT_EQ(styled.Fonts().ResolveFont("DejaVu Sans Mono", 0, 20).Face, regular);
    EXPECT_EQ(
        styled.Fonts().ResolveFont("DejaVu Sans Mono", static_cast<int32_t>(TextFontStyle::Bold), 20).Face->Path(),
        BlocksFontPath().string());
    // A file that holds no font draws nothing, and says nothing is wrong.
    TextRenderer broken(TextRenderer::FontSet::None);
    // The path names a script, not a font. Loading by path does not throw here, unlike LoadFont
    // with bad bytes, because the file is read at first use.
    broken.Fonts().LoadFontFile("Broken",
                                (std::filesystem::path(ZAMO_TEST_DATA_DIR) / "text" / "make-zamo-blocks.py").string());
    const auto none = broken.OutlineClusters("A", "Broken", TextFontStyle::Regular, 20, "", "");
    // This holds for no clusters at all as well as for clusters without outlines.
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](const auto& c) { return c.Outline.empty(); }));
}

}  // namespace
}  // namespace zamo::text

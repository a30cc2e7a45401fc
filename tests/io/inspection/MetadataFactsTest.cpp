/*
 * Feeds hand-made metadata directories to the gathering step and checks the two things it fills
 * in: display rows and image facts such as resolution, depth, channels and alpha. Facts are taken
 * from directories that give no rows too, which is why the tests check both results together.
 */
#include <gtest/gtest.h>

#include "io/inspection/MetadataFacts.h"

namespace zamo {
namespace {

struct Gathered {
    std::vector<MetadataEntry> Rows;
    ImageFacts Image;
};

Gathered GatherFrom(const std::vector<MetadataDirectory>& directories) {
    Gathered gathered;
    // Set before gathering so that the physical width can be worked out: 144 pixels at 72 per inch
    // are 2 inches.
    gathered.Image.Width = 144;
    MetadataFacts::Gather(directories, gathered.Rows, gathered.Image);
    return gathered;
}

std::vector<std::string> Texts(const std::vector<MetadataEntry>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.push_back(row.Group + "/" + row.Name + "=" + row.Value);
    return texts;
}

TEST(MetadataFacts, DirectoryGroups) {
    EXPECT_EQ(MetadataFacts::GroupFor("Exif IFD0"), "EXIF");
    EXPECT_EQ(MetadataFacts::GroupFor("GPS"), "EXIF");
    // Lower case on purpose: the group is found regardless of case.
    EXPECT_EQ(MetadataFacts::GroupFor("iptc"), "IPTC");
    EXPECT_EQ(MetadataFacts::GroupFor("XMP"), "XMP");
    EXPECT_EQ(MetadataFacts::GroupFor("ICC Profile"), "ICC");
    // Directories without a group show no rows, though their tags can still supply facts.
    EXPECT_EQ(MetadataFacts::GroupFor("PNG-IHDR"), std::nullopt);
    EXPECT_EQ(MetadataFacts::GroupFor("Canon Makernote"), std::nullopt);
}

TEST(MetadataFacts, ResolutionInInchesOrCentimetres) {
    const Gathered inches =
        GatherFrom({{"Exif IFD0", {{"X Resolution", "72 dots per inch"}, {"Resolution Unit", "Inch"}}}});
    EXPECT_EQ(inches.Image.ResolutionPpi, 72.0);
    EXPECT_EQ(inches.Image.WidthInches(), 2.0);
    EXPECT_EQ(Texts(inches.Rows),
              (std::vector<std::string>{"EXIF/X Resolution=72 dots per inch", "EXIF/Resolution Unit=Inch"}));

    const Gathered cm =
        GatherFrom({{"Exif IFD0", {{"X Resolution", "72 dots per centimeter"}, {"Resolution Unit", "Centimeter"}}}});
    EXPECT_DOUBLE_EQ(*cm.Image.ResolutionPpi, 182.88);
    // Added after the tag rows, and only for centimetres; the list for inches above has no such
    // row.
    EXPECT_EQ(cm.Rows.back(), (MetadataEntry{"File", "Resolution unit", "pixels per centimeter", std::nullopt}));

    // A later unit tag overrides an earlier one; the first resolution stays.
    const Gathered later = GatherFrom({{"Exif IFD0", {{"Resolution Unit", "Centimeter"}, {"X Resolution", "0"}}},
                                       {"JFIF", {{"X Resolution", "300 dots per inch"}}},
                                       {"Exif IFD1", {{"Resolution Unit", "Inch"}}}});
    // The 0 ends the search, so the 300 from the JFIF directory is not taken, and a resolution of
    // 0 is then reported as none.
    EXPECT_EQ(later.Image.ResolutionPpi, std::nullopt);  // 0 was the first number
    // The last unit is the inch, so no centimetre row follows. The JFIF tag is absent because its
    // directory has no group.
    EXPECT_EQ(Texts(later.Rows), (std::vector<std::string>{"EXIF/Resolution Unit=Centimeter", "EXIF/X Resolution=0",
                                                           "EXIF/Resolution Unit=Inch"}));
}

// When one half is missing it is filled in: a depth of 16 alone assumes 3 channels (48 bits per
// pixel), and 4 samples alone assume 8 bits (32). A depth of 0 fills in nothing and gives no row.
// The case with 2147483647 twice needs a 64-bit product.
TEST(MetadataFacts, DepthChannelsAndAlpha) {
    const struct {
        std::vector<MetadataTag> tags;
        std::optional<int32_t> depth, channels;
        bool alpha;
        // Empty means that no "Bits per pixel" row may appear.
        std::optional<std::string> bitsPerPixel;
    } cases[] = {
        {{{"Bits Per Sample", "8"}, {"Color Type", "True Color with Alpha"}}, 8, 4, true, "32"},
        {{{"Bit Depth", "16"}}, 16, 3, false, "48"},
        {{{"Samples Per Pixel", "4"}}, 8, 4, true, "32"},
        {{{"Bits Per Sample", "8 8 8"}, {"Samples Per Pixel", "3"}}, 8, 3, false, "24"},
        // The first tag that yields a number wins; one that yields none leaves it open.
        {{{"Bits Per Sample", "unknown"}, {"Bit Depth", "4"}, {"Bits Per Sample", "8"}}, 4, 3, false, "12"},
        {{{"Bits Per Sample", "0"}}, 0, std::nullopt, false, std::nullopt},
        {{{"Samples Per Pixel", "2147483647"}, {"Bit Depth", "2147483647"}},
         2147483647,
         2147483647,
         true,
         "4611686014132420609"},
        {{{"Color Type", "Greyscale"}, {"Bits Per Sample", ""}}, std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // This directory has no group, so the only row that can result is the computed one.
        const Gathered gathered = GatherFrom({{"PNG-IHDR", c.tags}});
        EXPECT_EQ(gathered.Image.BitDepth, c.depth);
        EXPECT_EQ(gathered.Image.ChannelCount, c.channels);
        EXPECT_EQ(gathered.Image.HasAlpha, c.alpha);
        EXPECT_EQ(gathered.Image.LayerCount, 1);
        // An ungrouped directory gives no rows of its own.
        if (c.bitsPerPixel)
            EXPECT_EQ(Texts(gathered.Rows), std::vector<std::string>{"File/Bits per pixel=" + *c.bitsPerPixel});
        else
            EXPECT_TRUE(gathered.Rows.empty());
    }
}

TEST(MetadataFacts, RowsAreSingleTrimmedLines) {
    // Line breaks become spaces and the ends are trimmed; tags with an empty value give no row at
    // all.
    const Gathered gathered =
        GatherFrom({{"XMP", {{"dc:title", " two\r\nlines "}, {"dc:empty", ""}, {"dc:none", {}}}}});
    EXPECT_EQ(Texts(gathered.Rows), std::vector<std::string>{"XMP/dc:title=two  lines"});
}

}  // namespace
}  // namespace zamo

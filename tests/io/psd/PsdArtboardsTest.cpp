#include "io/psd/PsdArtboards.h"

#include <gtest/gtest.h>

#include "io/psd/PsdWriter.h"

namespace zamo::psd {
namespace {

// Every background comes back from the block made for it; a rectangle of
// fractional pixels is rounded.
TEST(PsdArtboardsTest, BlocksReadBackToTheirFrames) {
    for (const ArtboardBackground background : {ArtboardBackground::White, ArtboardBackground::Black,
                                                ArtboardBackground::Transparent, ArtboardBackground::Color}) {
        ArtboardFrame frame{-20, 5, 400, 300, background};
        if (background == ArtboardBackground::Color) frame.Color = {18, 108, 200};
        EXPECT_EQ(PsdArtboards::ParseArtboardBlock(PsdArtboards::BuildArtboardBlock(frame)), frame)
            << static_cast<int>(background);
    }
}

// What cannot be an artboard is not taken for one: a cut-off block, another
// descriptor version, an empty rectangle. A block that names no background
// (as older files write it) is white.
TEST(PsdArtboardsTest, DamagedOrEmptyBlocksAreRefused) {
    const std::vector<uint8_t> block = PsdArtboards::BuildArtboardBlock({0, 0, 10, 10, ArtboardBackground::Black});
    EXPECT_FALSE(PsdArtboards::ParseArtboardBlock(std::span(block).first(block.size() / 2)));
    std::vector<uint8_t> version = block;
    version[3] = 15;
    EXPECT_FALSE(PsdArtboards::ParseArtboardBlock(version));
    EXPECT_FALSE(PsdArtboards::ParseArtboardBlock(PsdArtboards::BuildArtboardBlock({5, 0, 5, 10})));
    EXPECT_FALSE(PsdArtboards::ParseArtboardBlock(PsdArtboards::BuildArtboardBlock({0, 10, 10, 2})));
    EXPECT_FALSE(PsdArtboards::ParseArtboardBlock({}));

    // Only the rectangle: version, empty name, class, one item.
    PsdWriter w;
    w.WriteU32(16);
    w.WriteU32(0);
    w.WriteU32(8);
    w.WriteAscii("artboard");
    w.WriteU32(1);
    w.WriteU32(12);
    w.WriteAscii("artboardRect");
    w.WriteAscii("Objc");
    w.WriteU32(0);
    w.WriteU32(14);
    w.WriteAscii("classFloatRect");
    w.WriteU32(4);
    for (const auto& [key, value] : {std::pair{"Top ", 1.4}, {"Left", 2.6}, {"Btom", 30.0}, {"Rght", 40.0}}) {
        w.WriteU32(0);
        w.WriteAscii(key);
        w.WriteAscii("doub");
        w.WriteF64(value);
    }
    EXPECT_EQ(PsdArtboards::ParseArtboardBlock(w.Bytes()), (ArtboardFrame{3, 1, 40, 30, ArtboardBackground::White}));
}

}  // namespace
}  // namespace zamo::psd

/*
 * Feeds each decoder thousands of damaged files and checks that it either returns a consistent
 * image or throws the system's Exception, without requesting a buffer its input cannot account
 * for. Targets pairs each decoder with seed files and an expansion bound; the test mutates the
 * seeds in turn and decodes them under an AllocationProbe. The bound is applied twice, to the size
 * of a returned image and to the largest single allocation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/ByteOrder.h"
#include "io/AllocationProbe.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/bmp/BmpCodec.h"
#include "io/dds/DdsCodec.h"
#include "io/hdr/HdrCodec.h"
#include "io/ico/IcoCodec.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/qoi/QoiCodec.h"
#include "io/tga/TgaCodec.h"

namespace zamo {
namespace {

constexpr int MutantsPerFormat = 3000;

struct FuzzTarget {
    std::string Name;
    std::function<RgbaImage(std::span<const uint8_t>)> Decode;
    // Must not be empty: the test picks a seed by the mutant's number modulo their count.
    std::vector<std::vector<uint8_t>> Seeds;
    // The most RGBA bytes one input byte may honestly stand for: a decoder
    // that allocates more was fooled by its header.
    size_t MaxExpansion;
};

std::vector<FuzzTarget> Targets() {
    const std::vector<uint8_t> small = test::NoiseImage(9, 5, 1);
    // 140 equal pixels in a row are more than one run can hold in TGA (128) or QOI (62), so these
    // seeds contain runs that follow one another.
    const std::vector<uint8_t> flat = test::Solid(140, 2, {10, 20, 30, 40});
    auto options = [](auto set) {
        ImageSaveOptions o;
        set(o);
        return o;
    };
    const ImageSaveOptions bmp24 = options([](ImageSaveOptions& o) { o.BmpBitsPerPixel = 24; });
    const ImageSaveOptions tga24Rle = options([](ImageSaveOptions& o) {
        o.TgaBitsPerPixel = 24;
        o.TgaRle = 1;
    });
    const ImageSaveOptions tgaRle = options([](ImageSaveOptions& o) { o.TgaRle = 1; });
    const ImageSaveOptions pnmGrey = options([](ImageSaveOptions& o) { o.PnmKind = 1; });
    const ImageSaveOptions pnmBits = options([](ImageSaveOptions& o) { o.PnmKind = 2; });

    std::vector<FuzzTarget> targets;
    // TryDecode declines with an empty optional instead of throwing. The empty image put in its
    // place is not counted as decoded.
    targets.push_back({"BMP",
                       [](std::span<const uint8_t> b) { return BmpCodec::TryDecode(b).value_or(RgbaImage{}); },
                       {BmpCodec::Encode(small, 9, 5, nullptr), BmpCodec::Encode(small, 9, 5, &bmp24),
                        test::Fixture("codecs/bmp4-32.bmp"), test::Fixture("codecs/bmp3-24.bmp")},
                       4});
    // The libraries' bitmap reader: palette, run-length, 16-bit and core-header
    // files. A run-length byte may skip up to 16,384 pixels.
    targets.push_back({"BMP (library)",
                       [](std::span<const uint8_t> b) { return LibraryRasterCodec::Decode(b); },
                       {test::Fixture("bmp-variants/pal8.bmp"), test::Fixture("bmp-variants/pal1.bmp"),
                        test::Fixture("bmp-variants/rle8.bmp"), test::Fixture("bmp-variants/rle4.bmp"),
                        test::Fixture("bmp-variants/core8.bmp"), test::Fixture("bmp-variants/rgb565.bmp"),
                        test::Fixture("bmp-variants/rgb555.bmp")},
                       16384 * 4});
    targets.push_back({"ICO", IcoCodec::Decode, {IcoCodec::Encode(small, 9, 5), IcoCodec::Encode(flat, 140, 2)}, 1100});
    // A run packet of 8-bit pixels is 2 bytes for up to 128 pixels: 128 x 4 / 2 = 256 RGBA bytes
    // for each input byte.
    targets.push_back({"TGA",
                       TgaCodec::Decode,
                       {TgaCodec::Encode(small, 9, 5, nullptr), TgaCodec::Encode(small, 9, 5, &tga24Rle),
                        TgaCodec::Encode(flat, 140, 2, &tgaRle), test::Fixture("codecs/tga8-rle-bottom.tga"),
                        test::Fixture("codecs/tga16-raw-top.tga")},
                       256});
    // A one-byte run stands for up to 62 pixels, and 62 x 4 = 248.
    targets.push_back({"QOI", QoiCodec::Decode, {QoiCodec::Encode(small, 9, 5), QoiCodec::Encode(flat, 140, 2)}, 248});
    // The densest form packs 8 pixels into a byte, and 8 x 4 = 32.
    targets.push_back(
        {"PNM",
         PnmCodec::Decode,
         {PnmCodec::Encode(small, 9, 5, nullptr), PnmCodec::Encode(small, 9, 5, &pnmGrey),
          PnmCodec::Encode(small, 9, 5, &pnmBits), test::Fixture("codecs/p1.pbm"), test::Fixture("codecs/p2.pgm"),
          test::Fixture("codecs/p3.ppm"), test::Fixture("codecs/p6-16.ppm")},
         32});
    // Run-length scanlines of 16 pixels, each plane a run and a literal.
    std::vector<uint8_t> scanlines;
    // The line header gives the width, 16, in its last two bytes. In each plane 140 is a run of
    // 140 - 128 = 12 nines, and 4 introduces four literal bytes: 12 + 4 = 16 values.
    for (int line = 0; line < 2; ++line) {
        scanlines.insert(scanlines.end(), {2, 2, 0, 16});
        for (int plane = 0; plane < 4; ++plane) scanlines.insert(scanlines.end(), {140, 9, 4, 1, 2, 3, 4});
    }
    const auto withPixels = [&](std::string_view header) {
        std::vector<uint8_t> file = test::Bytes(header);
        file.insert(file.end(), scanlines.begin(), scanlines.end());
        return file;
    };
    // The two handmade headers give the same scanlines in both orientations: +X 2 -Y 16 makes them
    // two columns of 16, -Y 2 +X 16 two rows of 16. Four planes of 2-byte runs yield at most 127
    // pixels, so 508 / 8 = 63.5 is the most a byte stands for.
    targets.push_back({"HDR",
                       HdrCodec::Decode,
                       {HdrCodec::Encode(small, 9, 5), withPixels("#?RADIANCE\nEXPOSURE=2\n\n+X 2 -Y 16\n"),
                        withPixels("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 16\n")},
                       64});
    // A DX10 header naming BC1 in front of the blocks of 6 x 5 pixels.
    std::vector<uint8_t> dx10 = DdsCodec::Encode(test::NoiseImage(6, 5, 2), 6, 5);
    StoreU32LE(&dx10[80], 0x4);
    StoreU32LE(&dx10[84], 0x30315844);  // "DX10"
    const uint8_t dx10Header[20] = {71, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // The extra header goes after the 4-byte magic and the 124-byte main header, 128 bytes in all.
    // The fields patched at 80 and 84 lie before that point and do not move.
    dx10.insert(dx10.begin() + 128, std::begin(dx10Header), std::end(dx10Header));
    // A BC1 block holds 4 x 4 pixels in 8 bytes: 16 x 4 / 8 = 8.
    targets.push_back({"DDS",
                       DdsCodec::Decode,
                       {DdsCodec::Encode(small, 9, 5), test::Fixture("dds/im-dxt1.dds"),
                        test::Fixture("dds/im-dxt5.dds"), test::Fixture("dds/im-none.dds"), dx10},
                       8});
    return targets;
}

TEST(CodecFuzz, MutatedFilesDecodeOrFailWithTheSystemsErrors) {
    for (const FuzzTarget& target : Targets()) {
        // Restarted for each target with the same seed, so a reported mutant number can be
        // reproduced and adding a target does not change the mutants of the others.
        std::mt19937 random(0x5EED);
        int decoded = 0;
        for (int i = 0; i < MutantsPerFormat; ++i) {
            const std::vector<uint8_t> mutant = test::Mutate(target.Seeds[i % target.Seeds.size()], random);
            // Made after the mutant, so that building it is not counted, and destroyed at the end
            // of each pass, because only one probe may live at a time.
            test::AllocationProbe probe;
            try {
                const RgbaImage image = target.Decode(mutant);
                ASSERT_EQ(image.Rgba.size(), static_cast<size_t>(image.Width) * image.Height * 4) << target.Name;
                // A truncation may leave the mutant empty; the bound is then 0 and no pixel may
                // come back.
                ASSERT_LE(image.Rgba.size(), mutant.size() * target.MaxExpansion) << target.Name << " mutant " << i;
                // Tells real decodes from declined files. More than 3000 / 20 = 150 are required
                // below, or the run would mostly have tested header checks.
                if (!image.Rgba.empty()) ++decoded;
            } catch (const Exception&) {
                // Malformed input is reported with the system's errors.
            } catch (const std::exception& e) {
                FAIL() << target.Name << " mutant " << i << " escaped with " << e.what();
            }
            // Nor does a decoder that fails ask for more first.
            ASSERT_LE(probe.Largest(), 4096 + mutant.size() * target.MaxExpansion) << target.Name << " mutant " << i;
        }
        // The mutations leave enough files intact to reach the pixel code.
        EXPECT_GT(decoded, MutantsPerFormat / 20) << target.Name;
    }
}

}  // namespace
}  // namespace zamo

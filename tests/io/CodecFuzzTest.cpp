#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/bmp/BmpCodec.h"
#include "io/ico/IcoCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/qoi/QoiCodec.h"
#include "io/tga/TgaCodec.h"

namespace zamo {
namespace {

constexpr int MutantsPerFormat = 3000;

struct FuzzTarget {
    std::string Name;
    std::function<RgbaImage(std::span<const uint8_t>)> Decode;
    std::vector<std::vector<uint8_t>> Seeds;
    // The most RGBA bytes one input byte may honestly stand for: a decoder
    // that allocates more was fooled by its header.
    size_t MaxExpansion;
};

std::vector<FuzzTarget> Targets() {
    const std::vector<uint8_t> small = test::NoiseImage(9, 5, 1);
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
    targets.push_back({"BMP",
                       [](std::span<const uint8_t> b) { return BmpCodec::TryDecode(b).value_or(RgbaImage{}); },
                       {BmpCodec::Encode(small, 9, 5, nullptr), BmpCodec::Encode(small, 9, 5, &bmp24),
                        test::Fixture("codecs/bmp4-32.bmp"), test::Fixture("codecs/bmp3-24.bmp")},
                       4});
    targets.push_back({"ICO", IcoCodec::Decode, {IcoCodec::Encode(small, 9, 5), IcoCodec::Encode(flat, 140, 2)}, 1100});
    targets.push_back({"TGA",
                       TgaCodec::Decode,
                       {TgaCodec::Encode(small, 9, 5, nullptr), TgaCodec::Encode(small, 9, 5, &tga24Rle),
                        TgaCodec::Encode(flat, 140, 2, &tgaRle), test::Fixture("codecs/tga8-rle-bottom.tga"),
                        test::Fixture("codecs/tga16-raw-top.tga")},
                       256});
    targets.push_back({"QOI", QoiCodec::Decode, {QoiCodec::Encode(small, 9, 5), QoiCodec::Encode(flat, 140, 2)}, 248});
    targets.push_back(
        {"PNM",
         PnmCodec::Decode,
         {PnmCodec::Encode(small, 9, 5, nullptr), PnmCodec::Encode(small, 9, 5, &pnmGrey),
          PnmCodec::Encode(small, 9, 5, &pnmBits), test::Fixture("codecs/p1.pbm"), test::Fixture("codecs/p2.pgm"),
          test::Fixture("codecs/p3.ppm"), test::Fixture("codecs/p6-16.ppm")},
         32});
    return targets;
}

TEST(CodecFuzz, MutatedFilesDecodeOrFailWithTheSystemsErrors) {
    for (const FuzzTarget& target : Targets()) {
        std::mt19937 random(0x5EED);
        int decoded = 0;
        for (int i = 0; i < MutantsPerFormat; ++i) {
            const std::vector<uint8_t> mutant = test::Mutate(target.Seeds[i % target.Seeds.size()], random);
            try {
                const RgbaImage image = target.Decode(mutant);
                ASSERT_EQ(image.Rgba.size(), static_cast<size_t>(image.Width) * image.Height * 4) << target.Name;
                ASSERT_LE(image.Rgba.size(), mutant.size() * target.MaxExpansion) << target.Name << " mutant " << i;
                if (!image.Rgba.empty()) ++decoded;
            } catch (const Exception&) {
                // Malformed input is reported with the system's errors.
            } catch (const std::exception& e) {
                FAIL() << target.Name << " mutant " << i << " escaped with " << e.what();
            }
        }
        // The mutations leave enough files intact to reach the pixel code.
        EXPECT_GT(decoded, MutantsPerFormat / 20) << target.Name;
    }
}

}  // namespace
}  // namespace zamo

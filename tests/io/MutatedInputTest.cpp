#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "io/AllocationProbe.h"
#include "io/IoTestSupport.h"
#include "io/dds/DdsCodec.h"
#include "io/hdr/HdrCodec.h"

namespace zamo {
namespace {

// Valid files damaged at random, many times over, and decoded: each either
// decodes or fails with the system's own error, never crashes (the ASan
// build watches every access) and never asks for a buffer larger than the
// data could fill.
using Decoder = std::function<RgbaImage(std::span<const uint8_t>)>;

std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& random) {
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = pick(bytes.size());
        switch (random() % 6) {
        case 0: bytes[at] ^= static_cast<uint8_t>(1u << pick(8)); break;
        case 1: bytes[at] = static_cast<uint8_t>(random()); break;
        case 2: {
            static constexpr uint8_t interesting[] = {0, 1, 2, 0x7F, 0x80, 0xFF, '0', '9', '-', '+', ' ', '\n'};
            bytes[at] = interesting[pick(sizeof interesting)];
            break;
        }
        case 3:
            // A whole 32-bit field of the header, where sizes live.
            for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(random());
            break;
        case 4: bytes.resize(at); break;
        default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random()));
        }
    }
    return bytes;
}

void DecodeMutations(const Decoder& decode, const std::vector<std::vector<uint8_t>>& seeds, uint32_t seed) {
    std::mt19937 random(seed);
    for (int round = 0; round < 20000; ++round) {
        const std::vector<uint8_t> input = Mutate(seeds[static_cast<size_t>(round) % seeds.size()], random);
        test::AllocationProbe probe;
        try {
            const RgbaImage image = decode(input);
            ASSERT_EQ(image.Rgba.size(), size_t(image.Width) * size_t(image.Height) * 4);
        } catch (const Exception&) {
            // ZamoException, OverflowError: the decoders' own refusals.
        }
        // No format here expands its data more than 64-fold.
        ASSERT_LE(probe.Largest(), 4096 + 64 * input.size()) << "round " << round;
    }
}

std::vector<uint8_t> Text(const std::string& text, const std::vector<uint8_t>& tail = {}) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(MutatedInput, HdrDecodingFailsCleanly) {
    // Two run-length scanlines of 16 pixels, each plane a run and a literal.
    std::vector<uint8_t> scanlines;
    for (int line = 0; line < 2; ++line) {
        scanlines.insert(scanlines.end(), {2, 2, 0, 16});
        for (int plane = 0; plane < 4; ++plane) scanlines.insert(scanlines.end(), {140, 9, 4, 1, 2, 3, 4});
    }
    const std::vector<std::vector<uint8_t>> seeds = {
        HdrCodec::Encode(test::NoiseImage(5, 3, 1), 5, 3),
        Text("#?RADIANCE\nEXPOSURE=2\n\n+X 2 -Y 16\n", scanlines),
        Text("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 16\n", scanlines),
    };
    DecodeMutations([](std::span<const uint8_t> bytes) { return HdrCodec::Decode(bytes); }, seeds, 11);
}

TEST(MutatedInput, DdsDecodingFailsCleanly) {
    // A DX10 header naming BC1 in front of 6 x 5 worth of blocks.
    std::vector<uint8_t> dx10 = DdsCodec::Encode(test::NoiseImage(6, 5, 2), 6, 5);
    dx10[84] = 'D', dx10[85] = 'X', dx10[86] = '1', dx10[87] = '0';
    dx10[80] = 0x4;
    const uint8_t dx10Header[20] = {71, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    dx10.insert(dx10.begin() + 128, std::begin(dx10Header), std::end(dx10Header));
    const std::vector<std::vector<uint8_t>> seeds = {
        DdsCodec::Encode(test::NoiseImage(7, 3, 3), 7, 3),
        test::Fixture("dds/im-dxt1.dds"),
        test::Fixture("dds/im-dxt5.dds"),
        test::Fixture("dds/im-none.dds"),
        dx10,
    };
    DecodeMutations([](std::span<const uint8_t> bytes) { return DdsCodec::Decode(bytes); }, seeds, 12);
}

}  // namespace
}  // namespace zamo

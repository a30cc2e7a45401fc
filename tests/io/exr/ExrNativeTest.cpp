/*
 * Checks ExrCodec against the OpenEXR library as well as against itself. Files the codec writes
 * are opened with Imf::InputFile through TestInput, and files with chosen halves or windows are
 * built by ExrWith through TestOutput and handed to Decode. WithDataWindow patches a finished file
 * so that its header claims a size its data does not have, which drives the refusal tests. The
 * streams work on byte vectors in memory, so these tests need no file on disk.
 */
#include <gtest/gtest.h>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfRgbaFile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "io/AllocationProbe.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/exr/ExrCodec.h"

namespace zamo {
namespace {

using test::MessageOf;

// OpenEXR streams over memory, for making and inspecting files in the tests.
class TestInput final : public Imf::IStream {
public:
    // The stream keeps a reference to the vector, not a copy, so the vector has to outlive the
    // stream and keep its size while a file is open on it.
    explicit TestInput(const std::vector<uint8_t>& bytes) : Imf::IStream("test"), bytes_(bytes) {}
    // Follows the IStream contract: a read that cannot be met in full throws, and the result says
    // whether bytes remain. Reading exactly up to the end therefore succeeds and returns false.
    bool read(char c[], int n) override {
        if (position_ + static_cast<uint64_t>(n) > bytes_.size()) throw Iex::InputExc("short");
        std::memcpy(c, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += static_cast<uint64_t>(n);
        return position_ < bytes_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override { position_ = position; }

private:
    const std::vector<uint8_t>& bytes_;
    uint64_t position_ = 0;
};

class TestOutput final : public Imf::OStream {
public:
    TestOutput() : Imf::OStream("test") {}
    void write(const char c[], int n) override {
        // Grows only when the write ends past the current end. After a seek back, bytes are
        // overwritten in place, which OpenEXR relies on when it returns to fill in the chunk
        // offset table.
        if (position_ + static_cast<uint64_t>(n) > bytes.size()) bytes.resize(position_ + static_cast<uint64_t>(n));
        std::memcpy(bytes.data() + position_, c, static_cast<size_t>(n));
        position_ += static_cast<uint64_t>(n);
    }
    uint64_t tellp() override { return position_; }
    void seekp(uint64_t position) override { position_ = position; }
    std::vector<uint8_t> bytes;

private:
    uint64_t position_ = 0;
};

// An RGBA file of the given data window, pixels in row order.
std::vector<uint8_t> ExrWith(const Imath::Box2i& dataWindow, const std::vector<Imf::Rgba>& pixels) {
    TestOutput out;
    Imf::Header header(Imath::Box2i({0, 0}, {99, 99}), dataWindow);
    {
        // The inner scope matters: the file's destructor writes the final offset table into the
        // stream, so the bytes are complete only once the file is gone.
        Imf::RgbaOutputFile file(out, header, Imf::WRITE_RGBA);
        const int width = dataWindow.max.x - dataWindow.min.x + 1;
        // OpenEXR addresses pixels by absolute coordinates, so the base pointer is shifted to make
        // the window's corner land on pixels[0]. For the window -10,5..-8,6 of width 3 the shift
        // is 10 - 5 * 3 = -5, and pixel (-10, 5) gives -5 - 10 + 15 = 0.
        file.setFrameBuffer(Imf::ComputeBasePointer(pixels.data(), dataWindow), 1, static_cast<size_t>(width));
        file.writePixels(dataWindow.max.y - dataWindow.min.y + 1);
    }
    return out.bytes;
}

// The file with its dataWindow attribute replaced.
std::vector<uint8_t> WithDataWindow(std::vector<uint8_t> file, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
    // The length is explicit because the name and the type each end in a zero byte, and a plain C
    // string would stop after the first: 10 + 1 + 5 + 1 = 17.
    const std::string key("dataWindow\0box2i\0", 17);
    const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    // The attribute's four-byte size field sits between the type name and the value. The search
    // has to succeed, so the file passed in must carry a dataWindow attribute.
    uint8_t* value = &*at + key.size() + 4;
    for (int32_t v : {xMin, yMin, xMax, yMax}) {
        // The box is stored as xMin, yMin, xMax, yMax in little-endian order. Sixteen bytes
        // replace sixteen, so nothing after them moves.
        StoreU32LE(value, static_cast<uint32_t>(v));
        value += 4;
    }
    return file;
}

TEST(ExrCodec, WritesZipCompressedHalfRgbaWithWindowsFromTheOrigin) {
    const std::vector<uint8_t> file = ExrCodec::Encode(test::NoiseImage(5, 3, 1), 5, 3);
    TestInput in(file);
    Imf::InputFile exr(in);
    const Imf::Header& header = exr.header();
    EXPECT_EQ(header.compression(), Imf::ZIP_COMPRESSION);
    // Window corners are inclusive, so 5 x 3 pixels end at 4, 2.
    const Imath::Box2i expected({0, 0}, {4, 2});
    EXPECT_EQ(header.dataWindow(), expected);
    EXPECT_EQ(header.displayWindow(), expected);
    std::vector<std::string> channels;
    for (auto c = header.channels().begin(); c != header.channels().end(); ++c) {
        channels.emplace_back(c.name());
        EXPECT_EQ(c.channel().type, Imf::HALF) << c.name();
    }
    // OpenEXR keeps a channel list sorted by name, hence A, B, G, R and not the order of the bytes
    // in a pixel.
    EXPECT_EQ(channels, (std::vector<std::string>{"A", "B", "G", "R"}));
}

TEST(ExrCodec, EveryByteRoundTripsExactly) {
    // Each channel takes each byte value exactly once over the 256 pixels: i * 7 modulo 256 is a
    // permutation because 7 is odd, and so are 255 - i and the exclusive or.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 256; ++i)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7),
                                 static_cast<uint8_t>(i ^ 0x5A)});
    const std::vector<uint8_t> file = ImageCodecs::EncodeByExtension(rgba, 16, 16, "EXR", nullptr);
    const RgbaImage back = ImageCodecs::LoadRgba(file, "exr");
    EXPECT_EQ(back.Width, 16);
    EXPECT_EQ(back.Height, 16);
    EXPECT_EQ(back.Rgba, rgba);
    // 160 rows take several bands.
    const std::vector<uint8_t> tall = test::NoiseImage(3, 160, 2);
    EXPECT_EQ(ExrCodec::Decode(ExrCodec::Encode(tall, 3, 160)).Rgba, tall);
}

TEST(ExrCodec, HalvesAreClippedToTheByteRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<Imf::Rgba> pixels = {
        {2.0f, 1.0f, 0.5f, 0.25f}, {-1.0f, nan, -inf, inf}, {0.0f, -0.0f, 0.001f, 0.999f}};
    const RgbaImage image = ExrCodec::Decode(ExrWith(Imath::Box2i({0, 0}, {2, 0}), pixels));
    // Values are clipped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25
    // gives 63.75 and so 64, 0.999 gives about 254.7 and so 255. NaN and negative infinity become
    // 0, positive infinity 255.
    EXPECT_EQ(image.Rgba, (std::vector<uint8_t>{255, 255, 128, 64, 0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(ExrCodec, TheDataWindowsFirstPixelIsTheTopLeft) {
    std::vector<Imf::Rgba> pixels;
    for (int i = 0; i < 6; ++i) pixels.emplace_back(half(i / 8.0f), half(0.0f), half(1.0f), half(1.0f));
    // This data window lies wholly left of the display window 0,0..99,99. The image takes its size
    // from the data window, 3 x 2, and its first pixel from that window's corner.
    const RgbaImage image = ExrCodec::Decode(ExrWith(Imath::Box2i({-10, 5}, {-8, 6}), pixels));
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Height, 2);
    std::vector<uint8_t> reds;
    for (size_t i = 0; i < image.Rgba.size(); i += 4) reds.push_back(image.Rgba[i]);
    EXPECT_EQ(reds, (std::vector<uint8_t>{0, 32, 64, 96, 128, 159}));
}

TEST(ExrCodec, BadFilesAndWindowsAreRefusedBeforeTheirPixelsAreAllocated) {
    const std::string notExr = MessageOf([] { ExrCodec::Decode(std::vector<uint8_t>(64, 'x')); });
    EXPECT_EQ(notExr.rfind("Not a valid OpenEXR image: ", 0), 0u) << notExr;
    // The library's messages name the stream, never a file on disk.
    EXPECT_NE(notExr.find("\"<image>\""), std::string::npos) << notExr;

    const std::vector<uint8_t> small = ExrCodec::Encode(test::NoiseImage(4, 4, 3), 4, 4);
    // Forty bytes keep the start of the file but stop inside the attribute list.
    const std::vector<uint8_t> header(small.begin(), small.begin() + 40);
    EXPECT_EQ(MessageOf([&] { ExrCodec::Decode(header); }), "Not a valid OpenEXR image: the header is damaged");
    // Four rows fit into one ZIP chunk of up to 16 scanlines, so cutting the tail damages chunk 0.
    std::vector<uint8_t> truncated(small.begin(), small.end() - 20);
    // The chunk table is checked against the bytes before the library reads a chunk.
    EXPECT_EQ(MessageOf([&] { ExrCodec::Decode(truncated); }),
              "OpenEXR decode failed: chunk 0 lies beyond the end of the data");

    // Windows OpenEXR opens (its chunk table padded to fit) that are too
    // large to decode, and one scanline of 2^23 pixels, which would stage
    // 64 MiB of halves from a file of 40 kB.
    std::vector<uint8_t> padded = small;
    // A height of 65536 rows makes 4096 chunks of 16, whose table of 8-byte offsets takes 32768
    // bytes and so fits into the added 40,000.
    padded.resize(small.size() + 40'000);
    test::AllocationProbe probe;
    EXPECT_EQ(MessageOf([&] { ExrCodec::Decode(WithDataWindow(padded, 0, 0, 65535, 65535)); }),
              "OpenEXR data window 0,0..65535,65535 is empty or too large to decode");
    // The width is 8388602 + 5 + 1 = 2^23. As RGBA bytes that row is just 32 MiB, so the refusal
    // cannot come from the size of the final image exceeding 32 bits.
    EXPECT_EQ(MessageOf([&] { ExrCodec::Decode(WithDataWindow(padded, -5, 0, (1 << 23) - 6, 0)); }),
              "OpenEXR data window -5,0..8388602,0 is empty or too large to decode");
    // 2 x 2^27 pixels whose scanlines the file does not hold.
    EXPECT_NE(MessageOf([&] { ExrCodec::Decode(WithDataWindow(padded, 0, 0, 1, (1 << 27) - 1)); }), "no error");
    // One bound of 1 MiB covers the three decodes above. The patched copies of about 40 kB stay
    // far below it, while a pixel buffer for any of those windows would not.
    EXPECT_LT(probe.Largest(), size_t{1} << 20);
}

}  // namespace
}  // namespace zamo

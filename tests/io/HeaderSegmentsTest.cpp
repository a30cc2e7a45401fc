#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CodecTestSupport.h"
#include "IoTestSupport.h"
#include "io/FileResolution.h"
#include "io/HeaderSegments.h"

namespace zamo::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Repeat(const Bytes& part, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i) all = all + part;
    return all;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A chunk header: the length it declares and its type.
Bytes ChunkHeader(uint32_t length, std::string_view type) {
    return Bytes{uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)} + Text(type);
}

// A whole chunk: header, data and a CRC the walk does not check.
Bytes Chunk(std::string_view type, size_t length) {
    return ChunkHeader(static_cast<uint32_t>(length), type) + Bytes(length + 4, 0);
}

const Bytes PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string Walked(const std::vector<HeaderSegments::PngChunk>& chunks) {
    std::string text;
    for (const auto& chunk : chunks)
        text +=
            std::string(chunk.Type, 4) + " " + std::to_string(chunk.Offset) + "+" + std::to_string(chunk.Length) + ";";
    return text;
}

std::string Walked(const std::vector<HeaderSegments::JpegSegment>& segments) {
    std::string text;
    for (const auto& segment : segments)
        text += std::to_string(segment.Marker) + " " + std::to_string(segment.Offset) + "+" +
                std::to_string(segment.Length) + ";";
    return text;
}

// Every way a chunk list can lie ends the walk at the last chunk the file
// holds whole, and a list of empty chunks ends after a bounded number.
TEST(HeaderSegments, PngChunksEndWhereTheFileStopsHoldingThem) {
    const Bytes header = PngSignature + Chunk("IHDR", 13);
    const struct {
        const char* Name;
        Bytes File;
        std::string Chunks;
    } cases[] = {
        {"header, density, pixels", header + Chunk("pHYs", 9) + Chunk("IDAT", 2) + Chunk("pHYs", 9),
         "IHDR 16+13;pHYs 41+9;"},
        {"the end before the density", header + Chunk("IEND", 0) + Chunk("pHYs", 9), "IHDR 16+13;"},
        {"signature only", PngSignature, ""},
        {"chunk header cut short", header + Bytes{0, 0, 0, 9, 'p', 'H'}, "IHDR 16+13;"},
        {"data cut short", header + ChunkHeader(9, "pHYs") + Bytes(8, 0), "IHDR 16+13;"},
        {"last CRC missing", header + ChunkHeader(9, "pHYs") + Bytes(9, 0), "IHDR 16+13;pHYs 41+9;"},
        {"length past the end", header + ChunkHeader(0x7FFFFFF0, "tEXt") + Chunk("pHYs", 9), "IHDR 16+13;"},
        {"length above PNG's limit", header + ChunkHeader(0x80000000, "tEXt") + Bytes(64, 0), "IHDR 16+13;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Walked(HeaderSegments::PngChunks(HeaderSegments::ByteSource::Of(c.File))), c.Chunks);
    }
    const Bytes empty = PngSignature + Repeat(Chunk("tEXt", 0), HeaderSegments::MaxSteps) + Chunk("pHYs", 9);
    const auto chunks = HeaderSegments::PngChunks(HeaderSegments::ByteSource::Of(empty));
    ASSERT_EQ(chunks.size(), size_t(HeaderSegments::MaxSteps));
    EXPECT_TRUE(chunks.back().Is("tEXt"));
}

// A marker segment is reported only with its whole body; fill bytes and
// markers without a length are stepped over, and everything else that is
// not a marker segment ends the walk.
TEST(HeaderSegments, JpegSegmentsEndAtTheFirstThatIsNoWholeSegment) {
    const Bytes soi{0xFF, 0xD8};
    const Bytes app0 = Bytes{0xFF, 0xE0, 0, 16} + Text(std::string_view("JFIF\0\1\2\1\0\x48\0\x48\0\0", 14));
    const Bytes sof0 = Bytes{0xFF, 0xC0, 0, 8} + Bytes{8, 0, 1, 0, 1, 3};
    const Bytes sos{0xFF, 0xDA, 0, 2};
    const Bytes emptyComment{0xFF, 0xFE, 0, 2};
    const struct {
        const char* Name;
        Bytes File;
        std::string Segments;
    } cases[] = {
        {"density, frame, scan", soi + app0 + sof0 + sos + sof0, "224 6+14;192 24+6;"},
        {"fill bytes and markers without length", soi + app0 + Bytes{0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xD3} + sof0,
         "224 6+14;192 30+6;"},
        {"end of image", soi + Bytes{0xFF, 0xD9} + app0, ""},
        {"start of image only", soi, ""},
        {"marker without its length", soi + app0 + Bytes{0xFF, 0xC0}, "224 6+14;"},
        {"half a length", soi + app0 + Bytes{0xFF, 0xC0, 0}, "224 6+14;"},
        {"length below its own bytes", soi + Bytes{0xFF, 0xE1, 0, 1} + app0, ""},
        {"length past the end", soi + app0 + Bytes{0xFF, 0xE1, 0xFF, 0xFF} + Bytes(100, 0), "224 6+14;"},
        {"body cut short", soi + Bytes(app0.begin(), app0.end() - 1), ""},
        {"not a marker", soi + app0 + Bytes{0x00, 0xC0} + sof0, "224 6+14;"},
        {"empty segments", soi + emptyComment + emptyComment + sof0, "254 6+0;254 10+0;192 14+6;"},
        {"fill bytes past the limit", soi + Bytes(HeaderSegments::MaxSteps, 0xFF) + sof0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Walked(HeaderSegments::JpegSegments(HeaderSegments::ByteSource::Of(c.File))), c.Segments);
    }
    const Bytes comments = soi + Repeat(emptyComment, 2 * HeaderSegments::MaxSteps) + sof0;
    EXPECT_EQ(HeaderSegments::JpegSegments(HeaderSegments::ByteSource::Of(comments)).size(),
              size_t(HeaderSegments::MaxSteps));
}

// A terabyte file of empty chunks or segments, read at offsets, costs a
// bounded number of small reads, and no read reaches past its end.
TEST(HeaderSegments, AHugeFileOfEmptyPartsIsReadBoundedly) {
    constexpr uint64_t size = uint64_t{1} << 40;
    for (const bool png : {true, false}) {
        SCOPED_TRACE(png ? "png" : "jpeg");
        const Bytes part = png ? Chunk("tEXt", 0) : Bytes{0xFF, 0xFE, 0, 2};
        const uint64_t start = png ? 8 : 2;
        size_t reads = 0;
        const HeaderSegments::ByteSource file(size, [&](uint64_t offset, std::span<uint8_t> into) {
            ++reads;
            ASSERT_LE(into.size(), 8u);
            ASSERT_LE(offset + into.size(), size);
            for (size_t i = 0; i < into.size(); ++i) into[i] = part[(offset + i - start) % part.size()];
        });
        const size_t walked = png ? HeaderSegments::PngChunks(file).size() : HeaderSegments::JpegSegments(file).size();
        EXPECT_EQ(walked, size_t(HeaderSegments::MaxSteps));
        EXPECT_LE(reads, 2u * HeaderSegments::MaxSteps);
    }
}

// Damaged PNG and JPEG files: every part the walk reports lies inside the
// file, and the resolution reader over them answers without failing.
TEST(HeaderSegments, MutatedFilesReportOnlyPartsInsideThem) {
    std::mt19937 random(20270104);
    size_t parts = 0;
    for (const char* seed : {"resolution/png-150ppi.png", "resolution/jfif-40ppcm.jpg", "inspection/exif-cm.jpg"}) {
        const Bytes original = Fixture(seed);
        for (int i = 0; i < 1000; ++i) {
            const Bytes mutant = Mutate(original, random);
            const auto file = HeaderSegments::ByteSource::Of(mutant);
            for (const auto& chunk : HeaderSegments::PngChunks(file)) {
                ASSERT_LE(chunk.Offset + chunk.Length, mutant.size());
                ++parts;
            }
            for (const auto& segment : HeaderSegments::JpegSegments(file)) {
                ASSERT_LE(segment.Offset + segment.Length, mutant.size());
                ++parts;
            }
            FileResolution::Read(mutant);
        }
    }
    EXPECT_GT(parts, 3000u);
}

}  // namespace
}  // namespace zamo::test

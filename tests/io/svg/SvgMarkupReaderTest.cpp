/*
 * Checks how SVG markup is read from and written to memory and disk, with the name alone deciding
 * whether gzip applies. Most compressed inputs are made by the writer under test, so one check
 * unpacks them with zlib directly to keep a matching fault in writer and reader from passing. The
 * rest covers size limits, byte-order marks, damaged gzip data, cancellation and failed writes.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>

#include "core/Errors.h"
#include "io/IoTestSupport.h"
#include "io/svg/SvgMarkupReader.h"

namespace zamo {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Gzip(std::string_view s) {
    MemorySink sink;
    SvgMarkupReader::WriteToStream(s, sink, ".svgz");
    return sink.Take();
}

// Window bits of 31 make zlib accept only a gzip wrapper, so a bare zlib or deflate stream fails
// here. The output buffer is fixed at 1 MiB; longer markup would not reach Z_STREAM_END.
std::string Gunzip(const std::vector<uint8_t>& data) {
    z_stream z{};
    inflateInit2(&z, 31);
    std::string out(1 << 20, '\0');
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns the FormatError's message, or an empty string when nothing was thrown. Other exception
// types pass through and fail the test.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

TEST(SvgMarkupReaderTest, CompressionIsChosenByName) {
    EXPECT_TRUE(SvgMarkupReader::IsCompressedName("drawing.SVGZ"));
    // A bare extension counts as a name, which the Gzip helper relies on.
    EXPECT_TRUE(SvgMarkupReader::IsCompressedName(".svgz"));
    EXPECT_FALSE(SvgMarkupReader::IsCompressedName("drawing.svg.gz"));
    const auto gz = Gzip("<svg/>");
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(gz, "a.svgz"), "<svg/>");
    // Named plain, gzip data stays bytes decoded as text.
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(gz, "a.svg").size() > 0, true);
    EXPECT_NE(SvgMarkupReader::ReadFromBytes(gz, std::nullopt), "<svg/>");
    EXPECT_EQ(Gunzip(gz), "<svg/>");
}

TEST(SvgMarkupReaderTest, LimitsAndMarks) {
    const int64_t limit = SvgMarkupReader::MaxBytes;
    // The limit is inclusive: 12582912 bytes still read, and one more is refused.
    std::vector<uint8_t> exact(static_cast<size_t>(limit), ' ');
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(exact, "a.svg").size(), static_cast<size_t>(limit));
    exact.push_back(' ');
    EXPECT_EQ(ErrorOf([&] { SvgMarkupReader::ReadFromBytes(exact, "a.svg"); }),
              "SVG payload is 12582913 bytes, above the 12582912-byte limit");

    const std::string big(static_cast<size_t>(limit), 'a');
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(Gzip(big), "x.svgz").size(), static_cast<size_t>(limit));
    // The packed data is far below the limit, so only counting the bytes as they expand can refuse
    // it.
    const auto bomb = Gzip(big + "a");
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_EQ(ErrorOf([&] { SvgMarkupReader::ReadFromBytes(bomb, "x.svgz"); }),
              "SVGZ expands beyond the 12582912-byte limit");

    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(Bytes("\xEF\xBB\xBF<svg/>"), "a.svg"), "<svg/>");
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(Bytes("\xEF\xBB\xBF"), "a.svg"), "");
    // A leading UTF-8 mark is dropped from plain data but kept in unpacked data.
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(Gzip("\xEF\xBB\xBF<svg/>"), "a.svgz"), "\xEF\xBB\xBF<svg/>");
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(Bytes("a\xFF"), "a.svg"), "a\xEF\xBF\xBD");
    EXPECT_FALSE(ErrorOf([&] { SvgMarkupReader::ReadFromBytes(Bytes("not gzip"), "a.svgz"); }).empty());
    auto truncated = Gzip("<svg>hello</svg>");
    // A gzip member ends in an 8-byte checksum and length. Cutting 6 bytes leaves the markup
    // itself whole, yet the read must still fail.
    truncated.resize(truncated.size() - 6);
    EXPECT_FALSE(ErrorOf([&] { SvgMarkupReader::ReadFromBytes(truncated, "a.svgz"); }).empty());
    // Gzip members may follow one another, so reading must go on past the end of the first.
    auto twoMembers = Gzip("<svg>");
    const auto second = Gzip("</svg>");
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    EXPECT_EQ(SvgMarkupReader::ReadFromBytes(twoMembers, "a.svgz"), "<svg></svg>");
}

TEST(SvgMarkupReaderTest, FilesReadAndWrite) {
    test::TempDir dir;
    const auto plain = dir.Path() / "a.svg";
    SvgMarkupReader::Write("<svg>é</svg>", plain);
    EXPECT_EQ(SvgMarkupReader::Read(plain), "<svg>é</svg>");
    std::ifstream raw(plain, std::ios::binary);
    EXPECT_EQ(raw.get(), '<');  // no byte-order mark

    const auto packed = dir.Path() / "b.SVGZ";
    SvgMarkupReader::Write("<svg/>", packed);
    EXPECT_EQ(SvgMarkupReader::Read(packed), "<svg/>");

    const auto utf16 = dir.Path() / "c.svg";
    // FF FE marks little-endian UTF-16, which is read back as UTF-8.
    WriteFile(utf16, {0xFF, 0xFE, '<', 0, 's', 0, '/', 0, '>', 0});
    EXPECT_EQ(SvgMarkupReader::Read(utf16), "<s/>");

    const auto large = dir.Path() / "d.svg";
    WriteFile(large, std::vector<uint8_t>(static_cast<size_t>(SvgMarkupReader::MaxBytes) + 10, ' '));
    EXPECT_EQ(ErrorOf([&] { SvgMarkupReader::Read(large); }),
              "SVG file is 12582922 bytes, above the 12582912-byte limit");

    // The stop is requested before the read starts, and the file is readable, so only the token
    // can cause the exception.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(SvgMarkupReader::Read(plain, stop.get_token()), OperationCanceledError);
    EXPECT_THROW(SvgMarkupReader::Read(dir.Path() / "missing.svg"), IoError);

    // A write that fails keeps the file that was there.
    const auto blocked = dir.Path() / "sub";
    // A directory under the target's name makes the write fail.
    std::filesystem::create_directory(blocked);
    EXPECT_THROW(SvgMarkupReader::Write("<svg/>", blocked), Exception);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

}  // namespace
}  // namespace zamo

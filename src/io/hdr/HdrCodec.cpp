#include "io/hdr/HdrCodec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "io/DecodedImage.h"
#include "io/PixelBufferArguments.h"
#include "io/hdr/HdrRgbe.h"

namespace zamo::HdrCodec {
namespace {

// Run-length planes are only written for scanlines of this many pixels.
constexpr uint32_t MinRleLength = 8;
constexpr uint32_t MaxRleLength = 32767;
// The longest run one count byte codes (counts 129..255).
constexpr uint64_t MaxRun = 127;

[[noreturn]] void Fail(const std::string& message) { throw ZamoException(message); }

[[noreturn]] void FailResolution(std::string_view what, const std::string& line) {
    Fail("Radiance RGBE resolution line " + std::string(what) + ": '" + line + "'");
}

// A cursor over the file's bytes.
struct Reader {
    std::span<const uint8_t> Bytes;
    size_t Position = 0;

    size_t Remaining() const { return Bytes.size() - Position; }

    // The next line without its line feed (and one carriage return before
    // it), as ASCII text: bytes outside ASCII read as '?'. No line at the end
    // of the data; the last line may lack its line feed.
    std::optional<std::string> ReadLine() {
        if (Position >= Bytes.size()) return std::nullopt;
        const uint8_t* start = Bytes.data() + Position;
        const void* feed = std::memchr(start, '\n', Remaining());
        size_t length = feed ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - start) : Remaining();
        Position += feed ? length + 1 : length;
        if (feed && length > 0 && start[length - 1] == '\r') --length;
        return AsciiText({start, length});
    }
};

// An invariant floating-point number: an optional sign, digits with an
// optional decimal point, an optional exponent, nothing else.
std::optional<double> ParseInvariantDouble(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Reads the signature and the header up to its empty line; returns the
// product of the EXPOSURE values (1 without any).
double ParseHeader(Reader& reader) {
    const std::optional<std::string> signature = reader.ReadLine();
    if (!signature || (*signature != "#?RADIANCE" && *signature != "#?RGBE"))
        Fail("Not a Radiance RGBE image: expected a #?RADIANCE signature line");
    double exposure = 1.0;
    for (;;) {
        const std::optional<std::string> line = reader.ReadLine();
        if (!line) Fail("Radiance RGBE header is not terminated by a blank line");
        if (line->empty()) return exposure;
        if ((*line)[0] == '#') continue;
        const size_t equals = line->find('=');
        if (equals == std::string::npos || equals == 0)
            Fail("Radiance RGBE header line is not KEY=value: '" + *line + "'");
        const std::string_view key = std::string_view(*line).substr(0, equals);
        const std::string value(Trim(std::string_view(*line).substr(equals + 1)));
        if (EqualsIgnoreCase(key, "FORMAT")) {
            if (!EqualsIgnoreCase(value, "32-bit_rle_rgbe"))
                Fail("Unsupported Radiance RGBE FORMAT value: '" + value + "'");
        } else if (EqualsIgnoreCase(key, "EXPOSURE")) {
            const std::optional<double> factor = ParseInvariantDouble(value);
            if (!factor || !std::isfinite(*factor) || !(*factor > 0.0))
                Fail("Malformed Radiance RGBE EXPOSURE value: '" + value + "'");
            exposure *= *factor;
        }
    }
}

void SkipSpaces(std::string_view line, size_t& i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
}

struct AxisSpec {
    bool Plus = false;
    char Axis = 'Y';
    uint32_t Size = 0;
};

AxisSpec ParseAxisSpec(const std::string& line, size_t& i) {
    AxisSpec spec;
    SkipSpaces(line, i);
    if (i >= line.size() || (line[i] != '+' && line[i] != '-')) FailResolution("lacks an axis sign", line);
    spec.Plus = line[i++] == '+';
    if (i >= line.size()) FailResolution("lacks an axis letter", line);
    const char letter = line[i++];
    spec.Axis = (letter == 'x' || letter == 'X') ? 'X' : (letter == 'y' || letter == 'Y') ? 'Y' : '\0';
    if (spec.Axis == '\0')
        Fail("Radiance RGBE resolution line names unknown axis '" + std::string(1, letter) + "': '" + line + "'");
    SkipSpaces(line, i);
    const size_t digits = i;
    uint64_t size = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        size = size * 10 + static_cast<uint64_t>(line[i++] - '0');
        if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            FailResolution("axis size overflows", line);
    }
    if (i == digits) FailResolution("lacks an axis size", line);
    if (size == 0) FailResolution("axis size must be positive", line);
    spec.Size = static_cast<uint32_t>(size);
    return spec;
}

// How the scanlines of the file map onto the image.
struct Resolution {
    uint32_t Scanlines = 0;       // N1, the first axis's size
    uint32_t ScanlineLength = 0;  // N2, the second axis's size
    bool RowsFirst = true;        // the first axis is Y: each scanline is a row
    bool FirstReversed = false;
    bool SecondReversed = false;
    uint32_t Width() const { return RowsFirst ? ScanlineLength : Scanlines; }
    uint32_t Height() const { return RowsFirst ? Scanlines : ScanlineLength; }
};

Resolution ParseResolution(Reader& reader) {
    std::optional<std::string> line;
    do {
        line = reader.ReadLine();
        if (!line) Fail("Radiance RGBE image has no resolution line");
    } while (IsNullOrWhiteSpace(*line));
    size_t i = 0;
    const AxisSpec first = ParseAxisSpec(*line, i);
    const AxisSpec second = ParseAxisSpec(*line, i);
    SkipSpaces(*line, i);
    if (i != line->size()) FailResolution("has trailing data", *line);
    if (first.Axis == second.Axis) FailResolution("names one axis twice", *line);
    // A "+" on Y runs bottom to top and a "-" on X right to left.
    const auto reversed = [](const AxisSpec& spec) { return spec.Axis == 'Y' ? spec.Plus : !spec.Plus; };
    Resolution resolution;
    resolution.Scanlines = first.Size;
    resolution.ScanlineLength = second.Size;
    resolution.RowsFirst = first.Axis == 'Y';
    resolution.FirstReversed = reversed(first);
    resolution.SecondReversed = reversed(second);
    return resolution;
}

// The exposure and the resolution of a header whose pixels fit in memory.
std::pair<double, Resolution> ParseHeaderAndResolution(Reader& reader) {
    const double exposure = ParseHeader(reader);
    const Resolution resolution = ParseResolution(reader);
    CheckedRgbaBytes(resolution.Width(), resolution.Height());
    return {exposure, resolution};
}

bool IsRleScanline(const Reader& reader, uint32_t length) {
    if (length < MinRleLength || length > MaxRleLength || reader.Remaining() < 4) return false;
    const uint8_t* p = reader.Bytes.data() + reader.Position;
    return p[0] == 2 && p[1] == 2 && LoadU16BE(p + 2) == length;
}

// The fewest bytes a scanline can take: run-length planes coded entirely as
// the longest runs, or flat quadruples where planes are not allowed.
uint64_t MinScanlineBytes(uint32_t length) {
    if (length < MinRleLength || length > MaxRleLength) return uint64_t{length} * 4;
    return 4 + 4 * 2 * ((length + MaxRun - 1) / MaxRun);
}

void DecodeRlePlane(Reader& reader, uint8_t* plane, size_t length) {
    size_t filled = 0;
    while (filled < length) {
        if (reader.Remaining() < 1) Fail("Radiance RGBE run-length plane is truncated");
        const uint8_t count = reader.Bytes[reader.Position++];
        if (count > 128) {
            const size_t run = count - 128u;
            if (run > length - filled) Fail("Radiance RGBE run-length run overflows the scanline");
            if (reader.Remaining() < 1) Fail("Radiance RGBE run-length plane is truncated");
            std::memset(plane + filled, reader.Bytes[reader.Position++], run);
            filled += run;
        } else {
            if (count == 0 || count > length - filled) Fail("Radiance RGBE run-length literal overflows the scanline");
            if (reader.Remaining() < count) Fail("Radiance RGBE run-length plane is truncated");
            std::memcpy(plane + filled, reader.Bytes.data() + reader.Position, count);
            reader.Position += count;
            filled += count;
        }
    }
}

// One scanline into `scanline` as RGBE quadruples; `plane` is scratch for
// one run-length plane.
void DecodeScanline(Reader& reader, uint32_t length, std::vector<uint8_t>& scanline, std::vector<uint8_t>& plane) {
    if (!IsRleScanline(reader, length)) {
        const size_t bytes = size_t{length} * 4;
        if (reader.Remaining() < bytes) Fail("Radiance RGBE pixel data is truncated");
        std::memcpy(scanline.data(), reader.Bytes.data() + reader.Position, bytes);
        reader.Position += bytes;
        return;
    }
    reader.Position += 4;
    for (size_t channel = 0; channel < 4; ++channel) {
        DecodeRlePlane(reader, plane.data(), length);
        for (size_t i = 0; i < length; ++i) scanline[i * 4 + channel] = plane[i];
    }
}

// Where pixel i of scanline s goes in the RGBA buffer: the offset of the
// scanline's first pixel and the signed step between its pixels, in bytes.
struct ScanlinePlacement {
    int64_t Start = 0;
    int64_t Step = 0;
};

ScanlinePlacement ResolvePixelOffset(const Resolution& r, uint32_t s) {
    const int64_t width = r.Width();
    const int64_t p = r.FirstReversed ? int64_t{r.Scanlines} - 1 - s : int64_t{s};
    const int64_t firstQ = r.SecondReversed ? int64_t{r.ScanlineLength} - 1 : 0;
    const int64_t qStep = r.SecondReversed ? -1 : 1;
    // Rows first: row p, column q. Columns first: column p, row q.
    if (r.RowsFirst) return {(p * width + firstQ) * 4, qStep * 4};
    return {(firstQ * width + p) * 4, qStep * width * 4};
}

}  // namespace

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    Reader reader{bytes};
    const Resolution resolution = ParseHeaderAndResolution(reader).second;
    return {resolution.Width(), resolution.Height(), std::nullopt, 3, false};
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    Reader reader{bytes};
    const auto [exposure, resolution] = ParseHeaderAndResolution(reader);
    const uint32_t width = resolution.Width(), height = resolution.Height();

    // Refuse a header that promises more scanlines than the data can hold
    // before anything of that size is allocated.
    if (reader.Remaining() < uint64_t{resolution.Scanlines} * MinScanlineBytes(resolution.ScanlineLength))
        Fail("Radiance RGBE pixel data is truncated");

    std::array<double, 256> scales{};
    for (size_t e = 0; e < scales.size(); ++e) scales[e] = HdrRgbe::MantissaScale(static_cast<uint8_t>(e), exposure);

    RgbaImage image = AllocateDecodedImage(width, height);
    std::vector<uint8_t> scanline(size_t{resolution.ScanlineLength} * 4);
    std::vector<uint8_t> plane(resolution.ScanlineLength);
    for (uint32_t s = 0; s < resolution.Scanlines; ++s) {
        DecodeScanline(reader, resolution.ScanlineLength, scanline, plane);
        const ScanlinePlacement placement = ResolvePixelOffset(resolution, s);
        uint8_t* out = image.Rgba.data() + placement.Start;
        for (uint32_t i = 0; i < resolution.ScanlineLength; ++i, out += placement.Step) {
            const uint8_t* rgbe = scanline.data() + size_t{i} * 4;
            HdrRgbe::WriteRgba(rgbe[0], rgbe[1], rgbe[2], scales[rgbe[3]], out);
        }
    }
    return image;
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    CheckPixelBufferArguments(rgba, width, height, "Radiance RGBE images", NegativeSide::Overflows);
    const std::string header =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
    std::vector<uint8_t> file(header.size() + rgba.size());
    std::memcpy(file.data(), header.data(), header.size());
    uint8_t* out = file.data() + header.size();
    for (size_t i = 0; i < rgba.size(); i += 4, out += 4) HdrRgbe::WriteRgbe(rgba[i], rgba[i + 1], rgba[i + 2], out);
    return file;
}

}  // namespace zamo::HdrCodec

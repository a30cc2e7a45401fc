/*
 * Translates between PNM bytes and 8-bit RGBA pixels. Decoding runs in a fixed order over one
 * PnmReader, whose cursor is the only state passed along: header tokens first, then a size check
 * against the bytes left, then allocation, then one of three pixel loops (plain, packed bitmap,
 * raw samples). ReadHeader stops after the first of these steps. Encoding works the other way: it
 * settles the header text and exact data size, allocates the file once and fills it in place.
 */
#include "io/pnm/PnmCodec.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <string_view>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/DecodedImage.h"
#include "io/EncoderArguments.h"
#include "io/ImageHeader.h"

namespace zamo::PnmCodec {
namespace {

// Bounds both reading and writing. Two such sides give 10,000,000,000 pixels, which is why sizes
// below are multiplied in 64 bits or size_t.
constexpr uint32_t MaxSide = 100'000;
// The largest value that fits the two-byte samples of DecodeBinary.
constexpr uint32_t MaxSampleValue = 65'535;

// Integer luma: the weights add up to 1000 and the 500 rounds to nearest. White gives 255500 /
// 1000 = 255, pure red 76745 / 1000 = 76.
inline uint8_t Grey(const uint8_t* p) {
    return static_cast<uint8_t>((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
}

// White space as a Latin-1 character: tab to carriage return, space, the
// next-line control and the no-break space.
inline bool IsWhitespace(uint8_t b) { return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0x85 || b == 0xA0; }

[[noreturn]] void ThrowEnded() { throw ZamoException("PNM header ended unexpectedly."); }

// A cursor over the file: header tokens, plain sample values and raw bytes.
class PnmReader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit PnmReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Cannot wrap: pos_ moves only after a check that the bytes are there.
    size_t Remaining() const { return bytes_.size() - pos_; }

    // A comment runs to the line feed, which the next turn skips as white space. Reaching the end
    // of the data is no error here; callers test for it.
    void SkipWhitespaceAndComments() {
        while (pos_ < bytes_.size()) {
            if (IsWhitespace(bytes_[pos_])) {
                ++pos_;
            } else if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    // The next token as text; bytes outside ASCII read as '?'.
    std::string ReadToken() {
        SkipWhitespaceAndComments();
        // Tested after the skip, so a tail of only blanks and comments also counts as ended.
        if (pos_ >= bytes_.size()) ThrowEnded();
        std::string token;
        // A '#' ends a token as white space does: "12#note" reads as 12. The skip above stopped at
        // a byte that is neither, so a token has at least one character.
        while (pos_ < bytes_.size() && !IsWhitespace(bytes_[pos_]) && bytes_[pos_] != '#') {
            const uint8_t b = bytes_[pos_++];
            token.push_back(AsciiChar(b));
        }
        return token;
    }

    // Digits only; a sign or a decimal point is refused.
    uint32_t ReadUInt32() {
        const std::string token = ReadToken();
        uint64_t value = 0;
        for (const char c : token) {
            if (c < '0' || c > '9') ThrowNotANumber(token);
            value = value * 10 + static_cast<uint64_t>(c - '0');
            // Checked after each digit, so the 64-bit value cannot overflow however long the token
            // is: 4294967295 passes, 4294967296 throws.
            if (value > std::numeric_limits<uint32_t>::max()) ThrowNotANumber(token);
        }
        return static_cast<uint32_t>(value);
    }

    // One plain bitmap pixel: a single digit character, with or without
    // white space around it. True for black.
    bool ReadBit() {
        // Takes one character rather than a token, because plain bitmaps may run their digits
        // together: "0110" is four pixels.
        SkipWhitespaceAndComments();
        if (pos_ >= bytes_.size()) ThrowEnded();
        const uint8_t b = bytes_[pos_++];
        if (b < '0' || b > '9') ThrowNotANumber(std::string(1, AsciiChar(b)));
        return b != '0';
    }

    // Skips the one white-space byte that ends a raw header, if any is left.
    void SkipSingleWhitespace() {
        // Exactly one byte, without looking further: a first sample of 0x20 looks like a space,
        // and skipping it too would shift the whole image.
        if (pos_ < bytes_.size()) ++pos_;
    }

    // Returns a pointer into the file's bytes. Comparing with Remaining avoids the overflow that
    // pos_ + count could have.
    const uint8_t* ReadBytes(size_t count) {
        if (count > Remaining()) throw ZamoException("PNM binary data is truncated.");
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += count;
        return p;
    }

private:
    [[noreturn]] static void ThrowNotANumber(const std::string& token) {
        throw ZamoException("PNM header value '" + token + "' is not a non-negative integer.");
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Maps 0..maxValue to 0..255, rounded to nearest: 512 of 1023 gives 131071 / 1023 = 128. maxValue
// must not be 0, which ReadPnmHeader ensures. Values above the maximum end at 255.
inline uint8_t Scale(uint32_t value, uint32_t maxValue) {
    if (maxValue == 255) return static_cast<uint8_t>(std::min<uint32_t>(value, 255));
    // 64 bits because a plain sample may be as large as a uint32_t holds.
    const uint64_t scaled = (uint64_t{value} * 255 + maxValue / 2) / maxValue;
    return static_cast<uint8_t>(std::min<uint64_t>(scaled, 255));
}

inline void SetGrey(uint8_t* px, uint8_t v) {
    px[0] = px[1] = px[2] = v;
    px[3] = 255;
}

// Counts pixels by the output's size, so line breaks in the file need not match rows, and comments
// may stand between samples.
void DecodeAscii(PnmReader& reader, char kind, uint32_t maxValue, std::span<uint8_t> rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        uint8_t* px = rgba.data() + i;
        // In a bitmap 1 is black, the reverse of grey maps, where 0 is black.
        if (kind == '1') {
            SetGrey(px, reader.ReadBit() ? 0 : 255);
        } else if (kind == '2') {
            SetGrey(px, Scale(reader.ReadUInt32(), maxValue));
        } else {
            for (int c = 0; c < 3; ++c) px[c] = Scale(reader.ReadUInt32(), maxValue);
            px[3] = 255;
        }
    }
}

// Each row starts on a fresh byte: a width of 10 takes two bytes and the last six bits are
// ignored.
void DecodeBitmap(PnmReader& reader, uint32_t width, uint32_t height, std::span<uint8_t> rgba) {
    const size_t rowBytes = (width + 7u) / 8u;
    uint8_t* px = rgba.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = reader.ReadBytes(rowBytes);
        // The highest bit is the leftmost pixel: x = 9 is mask 0x40 of byte 1.
        for (uint32_t x = 0; x < width; ++x, px += 4) SetGrey(px, (row[x / 8] & (0x80u >> (x % 8))) ? 0 : 255);
    }
}

void DecodeBinary(PnmReader& reader, int channels, uint32_t maxValue, std::span<uint8_t> rgba) {
    // One byte up to a maximum of 255, two bytes, high byte first, from 256 on.
    const size_t sampleBytes = maxValue < 256 ? 1 : 2;
    const size_t pixels = rgba.size() / 4;
    // One bounds check for the whole block; the indexing below relies on it.
    const uint8_t* src = reader.ReadBytes(pixels * static_cast<size_t>(channels) * sampleBytes);
    const auto sample = [&](size_t index) {
        const uint32_t v = sampleBytes == 1 ? src[index] : LoadU16BE(src + index * 2);
        return Scale(v, maxValue);
    };
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* px = rgba.data() + i * 4;
        if (channels == 1) {
            SetGrey(px, sample(i));
        } else {
            px[0] = sample(i * 3);
            px[1] = sample(i * 3 + 1);
            px[2] = sample(i * 3 + 2);
            px[3] = 255;
        }
    }
}

// The header up to its maximum sample value, the reader left after it.
struct PnmLayout {
    ImageHeader Header;
    char Kind = '6';
    uint32_t MaxValue = 1;
};

// Leaves the cursor directly behind the last token, so a caller reading raw data must still step
// over the separator.
PnmLayout ReadPnmHeader(PnmReader& reader) {
    const std::string magic = reader.ReadToken();
    if (magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
        throw ZamoException("Unsupported PNM magic '" + magic + "'.");
    const char kind = magic[1];
    const uint32_t width = reader.ReadUInt32();
    const uint32_t height = reader.ReadUInt32();
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        throw ZamoException("PNM declares an invalid dimension.");
    // Bitmaps store no maximum; reading one would swallow the first pixels.
    const bool bitmap = kind == '1' || kind == '4';
    const uint32_t maxValue = bitmap ? 1 : reader.ReadUInt32();
    // Zero would make Scale divide by zero.
    if (maxValue == 0 || maxValue > MaxSampleValue)
        throw ZamoException("PNM declares an invalid maximum sample value.");
    const int32_t channels = kind == '3' || kind == '6' ? 3 : 1;
    // The bits a sample needs to reach the maximum: 1 for a bitmap, 8 for 255.
    const auto bits = static_cast<int32_t>(std::bit_width(maxValue));
    return {{width, height, bits, channels, false}, kind, maxValue};
}

// The closing line feed is also the single separator that readers skip before raw data.
void WriteAsciiHeader(std::string& header, std::string_view magic, int32_t width, int32_t height, bool withMaximum) {
    header.append(magic).append("\n");
    header.append(std::to_string(width)).append(" ").append(std::to_string(height)).append("\n");
    if (withMaximum) header.append("255\n");
}

}  // namespace

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options) {
    CheckEncoderArguments(rgba, width, height, MaxSide,
                          "PNM dimensions must be positive and within the supported range.");
    // Null options and an unset kind both end up as P6.
    const int32_t kind = options ? options->PnmKind.value_or(0) : 0;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::string header;
    size_t dataSize = 0;
    if (kind == 1) {
        WriteAsciiHeader(header, "P5", width, height, true);
        dataSize = w * h;
    } else if (kind == 2) {
        WriteAsciiHeader(header, "P4", width, height, false);
        // Whole bytes per row: 10 x 3 pixels take 6 bytes.
        dataSize = (w + 7) / 8 * h;
    } else {
        WriteAsciiHeader(header, "P6", width, height, true);
        dataSize = w * h * 3;
    }

    // Zero-filled, which the bitmap branch needs: it only sets bits for black, leaving white
    // pixels and row padding at 0.
    std::vector<uint8_t> file(header.size() + dataSize);
    std::copy(header.begin(), header.end(), file.begin());
    uint8_t* out = file.data() + header.size();
    const uint8_t* px = rgba.data();
    if (kind == 1) {
        for (size_t i = 0; i < w * h; ++i, px += 4) *out++ = Grey(px);
    } else if (kind == 2) {
        const size_t rowBytes = (w + 7) / 8;
        for (size_t y = 0; y < h; ++y, out += rowBytes) {
            for (size_t x = 0; x < w; ++x, px += 4) {
                // Grey 127 becomes black, 128 white.
                if (Grey(px) < 128) out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80u >> (x % 8)));
            }
        }
    } else {
        for (size_t i = 0; i < w * h; ++i, px += 4) {
            *out++ = px[0];
            *out++ = px[1];
            *out++ = px[2];
        }
    }
    return file;
}

// Does not look at the pixel data, so a file cut off after its header still gives a result here.
ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    PnmReader reader(bytes);
    return ReadPnmHeader(reader).Header;
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    PnmReader reader(bytes);
    const PnmLayout layout = ReadPnmHeader(reader);
    const char kind = layout.Kind;
    const uint32_t width = layout.Header.Width, height = layout.Header.Height, maxValue = layout.MaxValue;
    const bool raw = kind >= '4';
    // ReadPnmHeader fills in the channels on each successful return, so the optional holds a
    // value.
    const int channels = *layout.Header.Channels;
    const uint64_t pixels = uint64_t{width} * height;
    // The data must be able to hold the declared pixels before anything is
    // allocated: a plain value takes at least one byte.
    if (raw) {
        // Must come before the size checks, or the separator would be counted as pixel data.
        reader.SkipSingleWhitespace();
        if (reader.Remaining() == 0) throw ZamoException("PNM binary data is missing.");
        const uint64_t needed = kind == '4' ? (uint64_t{width} + 7) / 8 * height
                                            : pixels * static_cast<uint64_t>(channels) * (maxValue < 256 ? 1 : 2);
        if (reader.Remaining() < needed) throw ZamoException("PNM binary data is truncated.");
    } else if (reader.Remaining() < pixels * static_cast<uint64_t>(channels)) {
        ThrowEnded();
    }
    RgbaImage image = AllocateDecodedImage(width, height);
    if (!raw)
        DecodeAscii(reader, kind, maxValue, image.Rgba);
    else if (kind == '4')
        DecodeBitmap(reader, width, height, image.Rgba);
    else
        DecodeBinary(reader, channels, maxValue, image.Rgba);
    return image;
}

}  // namespace zamo::PnmCodec

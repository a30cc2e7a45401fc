/*
 * Reads PSD and PSB fields from memory: strings, PackBits data, length fields whose width depends
 * on the version and block key, and layer mask headers. PsdReader builds on ByteReader and hands
 * it a function that turns an overrun into an InvalidOperationError. PsdLengthReader holds the
 * document version; a width it picks for a block key is what ReadSized takes, and Narrow then
 * bounds the value read. The PackBits functions and the mask header parser work on plain spans,
 * check their own bounds and leave the reader's position alone.
 */
#include "io/psd/PsdReader.h"

#include <array>
#include <bit>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Errors.h"

namespace zamo::psd {

namespace {

// Must not return: the reader relies on the exception to stop a read that would run past its data.
void ReadPastTheEnd(uint64_t position, uint64_t count, uint64_t length) {
    throw InvalidOperationError("Read(" + std::to_string(count) + ") at pos " + std::to_string(position) +
                                " exceeds length " + std::to_string(length));
}

}  // namespace

PsdReader::PsdReader(std::span<const uint8_t> data) : ByteReader(data, ReadPastTheEnd) {}

void PsdReader::SetPosition(uint64_t value) {
    // A position equal to the length is allowed and means that nothing is left to read.
    if (value > Length()) throw ArgumentOutOfRangeError("value");
    Seek(value);
}

uint8_t PsdReader::ReadU8() {
    if (Remaining() == 0) throw InvalidOperationError("Unexpected end of data reading byte.");
    return ByteReader::ReadU8();
}

std::string PsdReader::ReadPascalString(int alignment) {
    const uint8_t length = ReadU8();
    std::string text;
    // Bytes outside ASCII become one '?' each, since their code page is not known here, so the
    // text keeps the stored length.
    for (uint8_t c : ReadSpan(length)) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    if (alignment > 1) {
        // The length byte counts towards the alignment. With alignment 4, a 4-byte string takes 5
        // bytes and 3 of padding; a 3-byte string takes 4 and none, which the outer modulo turns
        // from 4 into 0.
        const uint64_t total = uint64_t{length} + 1;
        const uint64_t padding = (alignment - total % alignment) % alignment;
        // Some writers leave the padding out at the very end of a record.
        Skip(std::min<uint64_t>(padding, Remaining()));
    }
    return text;
}

namespace {

// Picks the shortest UTF-8 form for the code point, from one byte below 0x80 to four bytes from
// 0x10000 up.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string PsdReader::ReadUnicodeString() {
    const uint32_t count = ReadU32();
    // The count is in UTF-16 units, not bytes. It is widened before doubling, because a count of
    // 0x80000000 would wrap to 0 in 32 bits.
    const std::span<const uint8_t> units = ReadSpan(uint64_t{count} * 2);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = LoadU16BE(units.data() + 2 * i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
            const uint32_t low = LoadU16BE(units.data() + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The low half is then stepped over so that it is not read again.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        } else if (unit >= 0xD800 && unit < 0xE000) {
            unit = 0xFFFD;
        }
        AppendUtf8(text, unit);
    }
    // A trailing NUL is common in layer names and means nothing.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Returns the number of bytes written, which is less than the output size when the input ends
// early or a packet does not fit. Such a packet is dropped whole, so the caller must compare the
// result with the size it expects.
size_t PsdReader::PackBitsDecompress(std::span<const uint8_t> input, std::span<uint8_t> output) {
    size_t in = 0;
    size_t out = 0;
    while (in < input.size() && out < output.size()) {
        const int8_t header = static_cast<int8_t>(input[in++]);
        if (header >= 0) {
            const size_t count = static_cast<size_t>(header) + 1;
            // Comparing with what is left, rather than adding to the positions, cannot overflow,
            // as neither position ever passes its size.
            if (count > input.size() - in || count > output.size() - out) break;
            std::memcpy(output.data() + out, input.data() + in, count);
            in += count;
            out += count;
        } else if (header != -128) {
            // A negative header repeats the next byte: 0xFE is -2 and gives 3 copies. The value
            // -128 stands for no data, so only its header byte is consumed.
            const size_t count = static_cast<size_t>(1 - header);
            if (in >= input.size() || count > output.size() - out) break;
            std::memset(output.data() + out, input[in++], count);
            out += count;
        }
    }
    return out;
}

// Writes runs of three or more equal bytes as repeat packets and the rest as literals. For
// example, 41 41 41 42 43 becomes FE 41 01 42 43.
std::vector<uint8_t> PsdReader::PackBitsCompress(std::span<const uint8_t> input) {
    std::vector<uint8_t> out;
    out.reserve(input.size() + 64);
    const size_t n = input.size();
    size_t p = 0;
    while (p < n) {
        size_t r = 1;
        while (p + r < n && input[p + r] == input[p] && r < 128) ++r;
        // A pair is left to the literals, where it costs no more than a repeat packet and does not
        // split the literal around it.
        if (r >= 3) {
            // A run holds 3 to 128 bytes, so the header lies between -2 and -127 and never becomes
            // the no-data value -128.
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(r)));
            out.push_back(input[p]);
            p += r;
            continue;
        }
        size_t j = 0;
        while (true) {
            // Ends the literal just before the next run worth packing. This cannot happen at j =
            // 0, since such a run was taken above, so each literal holds at least one byte and the
            // loop moves on.
            if (p + j + 2 < n && input[p + j] == input[p + j + 1] && input[p + j] == input[p + j + 2]) break;
            ++j;
            if (j == 128 || p + j == n) break;
        }
        out.push_back(static_cast<uint8_t>(j - 1));
        out.insert(out.end(), input.begin() + static_cast<ptrdiff_t>(p), input.begin() + static_cast<ptrdiff_t>(p + j));
        p += j;
    }
    return out;
}

PsdLengthReader::PsdLengthReader(uint16_t version) : version_(version) {
    if (version != 1 && version != 2)
        throw ZamoException("Unsupported PSD/PSB version " + std::to_string(version) +
                            "; only version 1 (PSD) and version 2 (PSB) are defined.");
}

uint64_t PsdLengthReader::ReadSized(PsdReader& reader, int width) {
    switch (width) {
        case 2: return reader.ReadU16();
        case 4: return reader.ReadU32();
        case 8: return reader.ReadU64();
        default: throw InvalidOperationError("Unsupported length field width " + std::to_string(width) + ".");
    }
}

// Accepts lengths up to 2147483647, so the result also fits a signed 32-bit integer; `what` only
// names the field in the error.
int64_t PsdLengthReader::Narrow(uint64_t value, std::string_view what) {
    if (value > 2147483647u)
        throw ZamoException("PSD " + std::string(what) + " length " + std::to_string(value) +
                            " exceeds the maximum loadable document size.");
    return static_cast<int64_t>(value);
}

// This list and the two below share no key. The link blocks show why the exact key matters:
// "lnk2", "lnk3" and "lnkE" each fall under a different one.
bool PsdLengthReader::IsLongLengthKey(std::string_view key) {
    static constexpr std::array<std::string_view, 13> Keys = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                                              "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
    for (std::string_view k : Keys)
        if (k == key) return true;
    return false;
}

bool PsdLengthReader::IsMarkedLongLengthKey(std::string_view key) {
    return key == "pths" || key == "extd" || key == "extn" || key == "lnk3" || key == "FELS";
}

bool PsdLengthReader::IsEitherLengthKey(std::string_view key) {
    return key == "lnkE" || key == "artd" || key == "cinf";
}

int PsdLengthReader::TaggedBlockLengthWidth(std::string_view key, std::span<const uint8_t> field) const {
    if (!IsPsb() || !IsEitherLengthKey(key)) return TaggedBlockLengthWidth(key);
    // Takes the length as 8 bytes wide only if that value fits in the bytes after it. In a
    // 100-byte field, 00 00 00 10 at the start reads as at least 2^36, far above 92, so the width
    // is 4. The size test comes first to keep the subtraction from wrapping.
    return field.size() >= 8 && LoadU64BE(field.data()) <= field.size() - 8 ? 8 : 4;
}

namespace PsdLayerMaskHeader {
namespace {

int32_t ReadI32(std::span<const uint8_t> body, size_t offset) {
    if (!RangeFits(offset, 4, body.size())) throw ArgumentError("Truncated layer mask header (i32).", "body");
    return static_cast<int32_t>(LoadU32BE(body.data() + offset));
}

double ReadF64(std::span<const uint8_t> body, size_t offset) {
    if (!RangeFits(offset, 8, body.size())) throw ArgumentError("Truncated layer mask header (f64).", "body");
    return std::bit_cast<double>(LoadU64BE(body.data() + offset));
}

uint8_t ReadByte(std::span<const uint8_t> body, size_t offset) {
    if (offset >= body.size()) throw ArgumentError("Truncated layer mask header (i32).", "body");
    return body[offset];
}

}  // namespace

// Gives nothing for a body under 18 bytes, but throws ArgumentError when flagged parameters are
// cut short. The rectangles returned are in canvas coordinates, which is why the layer's corner is
// passed in.
std::optional<MaskInfo> Parse(std::span<const uint8_t> body, bool hasRealUserMaskChannel, int32_t layerLeft,
                              int32_t layerTop) {
    if (body.size() < 18) return std::nullopt;
    MaskInfo m;
    m.Top = ReadI32(body, 0);
    m.Left = ReadI32(body, 4);
    m.Bottom = ReadI32(body, 8);
    m.Right = ReadI32(body, 12);
    m.DefaultColor = body[16];
    m.Flags = body[17];
    // Where the optional parameters begin: right after the flags, or at 36 once the real user
    // mask's fields have been read.
    size_t offset = 18;
    if (hasRealUserMaskChannel && body.size() >= 36) {
        m.HasReal = true;
        m.RealFlags = body[18];
        m.RealBackground = body[19];
        m.RealTop = ReadI32(body, 20);
        m.RealLeft = ReadI32(body, 24);
        m.RealBottom = ReadI32(body, 28);
        m.RealRight = ReadI32(body, 32);
        offset = 36;
    }
    if ((m.Flags & 0x10) != 0) {
        // Each parameter is stored only if its bit is set, so the reads must keep this order. With
        // bits 1 and 2 set at offset 18, the density is at 19 and the feather at 20 to 27.
        const uint8_t parameters = ReadByte(body, offset++);
        if (parameters & 1) m.UserMaskDensity = ReadByte(body, offset++);
        if (parameters & 2) {
            m.UserMaskFeather = ReadF64(body, offset);
            offset += 8;
        }
        if (parameters & 4) m.VectorMaskDensity = ReadByte(body, offset++);
        if (parameters & 8) m.VectorMaskFeather = ReadF64(body, offset);
    }
    // Wrapping arithmetic: hostile offsets must not be undefined behaviour.
    auto shift = [](int32_t& v, int32_t by) {
        v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(by));
    };
    // Bit 0 marks a rectangle stored relative to the layer: a top of -5 in a layer at 100 becomes
    // 95. The real mask is moved by its own flag, independently of this one.
    if (m.Flags & 1) {
        shift(m.Top, layerTop), shift(m.Bottom, layerTop), shift(m.Left, layerLeft), shift(m.Right, layerLeft);
    }
    if (m.HasReal && (m.RealFlags & 1)) {
        shift(m.RealTop, layerTop), shift(m.RealBottom, layerTop);
        shift(m.RealLeft, layerLeft), shift(m.RealRight, layerLeft);
    }
    return m;
}

}  // namespace PsdLayerMaskHeader

}  // namespace zamo::psd

/*
 * Reads the byte order, the version and the first directory of a TIFF held in memory, and returns
 * a few declared properties without decoding pixels. Read walks the fixed-size entries and hands
 * each wanted one to InlineUnsigned or FirstUnsigned, which fetch numbers through one Loader. The
 * Loader's byte order must be set from the first two bytes before any number is loaded.
 */
#include "io/tiff/TiffDirectoryProbe.h"

#include "core/ByteOrder.h"

namespace zamo {
namespace {

constexpr uint16_t TagImageWidth = 256;
constexpr uint16_t TagImageLength = 257;
constexpr uint16_t TagBitsPerSample = 258;
constexpr uint16_t TagSamplesPerPixel = 277;
constexpr uint16_t TagExtraSamples = 338;
constexpr uint16_t ExtraSampleAssociatedAlpha = 1;
constexpr uint16_t ExtraSampleUnassociatedAlpha = 2;
constexpr uint16_t TypeShort = 3;
constexpr uint16_t TypeLong = 4;
constexpr uint16_t TypeLong8 = 16;

// Loads in the file's byte order, checked against the span.
struct Loader {
    std::span<const uint8_t> Bytes;
    bool BigEndian = false;

    bool U16(uint64_t offset, uint16_t& out) const {
        // The range is tested before the pointer is formed. On failure out keeps its old value,
        // which is why callers start their variables at 0.
        if (!RangeFits(offset, 2, Bytes.size())) return false;
        const uint8_t* p = Bytes.data() + offset;
        out = BigEndian ? LoadU16BE(p) : LoadU16LE(p);
        return true;
    }
    bool U32(uint64_t offset, uint32_t& out) const {
        if (!RangeFits(offset, 4, Bytes.size())) return false;
        const uint8_t* p = Bytes.data() + offset;
        out = BigEndian ? LoadU32BE(p) : LoadU32LE(p);
        return true;
    }
    bool U64(uint64_t offset, uint64_t& out) const {
        if (!RangeFits(offset, 8, Bytes.size())) return false;
        const uint8_t* p = Bytes.data() + offset;
        out = BigEndian ? LoadU64BE(p) : LoadU64LE(p);
        return true;
    }
};

// The value of a SHORT, LONG or LONG8 entry whose value sits in the entry.
uint64_t InlineUnsigned(const Loader& load, uint64_t valueOffset, uint16_t type, bool bigTiff) {
    // The load is as wide as the type because a short value sits at the start of its field: a
    // big-endian SHORT 3 is stored as 00 03 00 00, which a four-byte load would turn into 196608.
    if (type == TypeShort) {
        uint16_t v = 0;
        return load.U16(valueOffset, v) ? v : 0;
    }
    if (type == TypeLong) {
        uint32_t v = 0;
        return load.U32(valueOffset, v) ? v : 0;
    }
    if (type == TypeLong8 && bigTiff) {
        uint64_t v = 0;
        return load.U64(valueOffset, v) ? v : 0;
    }
    // Other types, and LONG8 in a classic file, read as 0, the same result as a failed load.
    return 0;
}

// The first value of a SHORT, LONG or LONG8 entry of any count: in the
// entry when all its values fit there, else where the entry points.
uint64_t FirstUnsigned(const Loader& load, uint64_t valueOffset, uint16_t type, uint64_t count, bool bigTiff) {
    const uint64_t size = type == TypeShort ? 2 : type == TypeLong ? 4 : 8;
    const uint64_t inlineBytes = bigTiff ? 8 : 4;
    if (count == 0) return 0;
    // Three SHORTs for RGB bit depths need 6 bytes: a classic entry holds 4 / 2 = 2 values, so
    // they lie elsewhere, while a BigTIFF entry holds 8 / 2 = 4 and keeps them inline.
    if (count <= inlineBytes / size) return InlineUnsigned(load, valueOffset, type, bigTiff);
    uint64_t pointer = 0;
    if (bigTiff) {
        if (!load.U64(valueOffset, pointer)) return 0;
    } else {
        uint32_t offset = 0;
        if (!load.U32(valueOffset, offset)) return 0;
        pointer = offset;
    }
    return InlineUnsigned(load, pointer, type, bigTiff);
}

}  // namespace

std::optional<TiffDirectoryProbe> TiffDirectoryProbe::Read(std::span<const uint8_t> bytes) {
    // Eight bytes cover the classic header, so the unchecked loads at offsets 2 and 4 below cannot
    // fail. The BigTIFF directory offset at 8 lies beyond them and is checked.
    if (bytes.size() < 8) return std::nullopt;
    Loader load{bytes};
    if (bytes[0] == 'M' && bytes[1] == 'M') {
        load.BigEndian = true;
    } else if (bytes[0] != 'I' || bytes[1] != 'I') {
        return std::nullopt;
    }
    uint16_t version = 0;
    load.U16(2, version);
    const bool bigTiff = version == 43;
    if (version != 42 && !bigTiff) return std::nullopt;

    uint64_t directory = 0, count = 0;
    if (bigTiff) {
        if (!load.U64(8, directory)) return std::nullopt;
    } else {
        uint32_t offset = 0;
        load.U32(4, offset);
        directory = offset;
    }
    TiffDirectoryProbe probe;
    // A zero offset gives a probe with its defaults and HasEntries false, not nullopt.
    if (directory == 0) return probe;
    if (bigTiff) {
        if (!load.U64(directory, count)) return std::nullopt;
    } else {
        uint16_t entries = 0;
        if (!load.U16(directory, entries)) return std::nullopt;
        count = entries;
    }
    probe.HasEntries = count > 0;
    // This cannot wrap, since the count just loaded from directory ended inside the bytes.
    const uint64_t first = directory + (bigTiff ? 8 : 2);
    const uint64_t entrySize = bigTiff ? 20 : 12;
    // The entries must lie inside the file (checked without overflow).
    if (count > bytes.size() / entrySize || !RangeFits(first, count * entrySize, bytes.size())) return std::nullopt;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = first + i * entrySize;
        uint16_t tag = 0, type = 0;
        // The range check above covers every entry, so these loads need no test of their own.
        load.U16(entry, tag);
        load.U16(entry + 2, type);
        uint64_t values = 0;
        if (bigTiff) {
            load.U64(entry + 4, values);
        } else {
            uint32_t narrow = 0;
            load.U32(entry + 4, narrow);
            values = narrow;
        }
        const uint64_t valueOffset = entry + (bigTiff ? 12 : 8);
        // Evaluated only for the tags that call it, so an offset in an unrelated entry is not
        // followed. An unreadable value replaces the field's default of 1 with 0.
        const auto first = [&] { return FirstUnsigned(load, valueOffset, type, values, bigTiff); };
        if (tag == TagImageWidth) probe.Width = InlineUnsigned(load, valueOffset, type, bigTiff);
        if (tag == TagImageLength) probe.Height = InlineUnsigned(load, valueOffset, type, bigTiff);
        if (tag == TagSamplesPerPixel) probe.SamplesPerPixel = first();
        if (tag == TagBitsPerSample) probe.BitsPerSample = first();
        if (tag == TagExtraSamples) {
            const uint64_t extra = first();
            probe.HasAlpha = extra == ExtraSampleAssociatedAlpha || extra == ExtraSampleUnassociatedAlpha;
        }
    }
    return probe;
}

}  // namespace zamo

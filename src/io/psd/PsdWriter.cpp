/*
 * Appends big-endian values to one growing byte buffer and, separately, packs sample rows with
 * PackBits. The wider number writers reduce to WriteU32, so the byte order is settled in WriteU16
 * and StoreU32BE. Output lands strictly in call order and nothing here goes back to patch an
 * earlier field, so a length has to be known before the data it describes is written.
 * RleCompressRows leaves the buffer alone and returns its own vector, with the row table in front
 * of the packed rows.
 */
#include "io/psd/PsdWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/Unicode.h"
#include "io/psd/PsdReader.h"

namespace zamo::psd {

void PsdWriter::WriteU16(uint32_t v) {
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    // The cast drops the higher bits: 0x12345 comes out as 23 45, and -2 passed through WriteI16
    // as FF FE.
    bytes_.push_back(static_cast<uint8_t>(v));
}

void PsdWriter::WriteU32(uint32_t v) {
    uint8_t b[4];
    StoreU32BE(b, v);
    bytes_.insert(bytes_.end(), b, b + 4);
}

void PsdWriter::WriteU64(uint64_t v) {
    // The high half goes first, which keeps all eight bytes big-endian.
    WriteU32(static_cast<uint32_t>(v >> 32));
    WriteU32(static_cast<uint32_t>(v));
}

// The bit pattern is written unconverted, so 1.0 becomes 3F F0 followed by six zero bytes.
void PsdWriter::WriteF64(double v) { WriteU64(std::bit_cast<uint64_t>(v)); }

void PsdWriter::WriteF32(float v) { WriteU32(std::bit_cast<uint32_t>(v)); }

void PsdWriter::WriteAscii(std::string_view text) {
    for (char c : text) bytes_.push_back(static_cast<uint8_t>(c));
}

void PsdWriter::WritePascalString(std::string_view utf8, int alignment) {
    // Code page 20127: one "?" per character outside ASCII, not per byte.
    std::string ascii;
    // Stopping at 255 characters keeps the count within its single length byte.
    for (size_t i = 0; i < utf8.size() && ascii.size() < 255; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            ascii.push_back(static_cast<char>(c));
        } else if ((c & 0xC0) != 0x80) {
            ascii.push_back('?');
        }
    }
    WriteU8(static_cast<uint8_t>(ascii.size()));
    WriteAscii(ascii);
    // The length byte counts towards the alignment. With alignment 4, "abc" fills 4 bytes and
    // needs no padding, while "abcd" takes 5 and gets 3 zeros.
    const size_t total = ascii.size() + 1;
    if (alignment > 1 && total % static_cast<size_t>(alignment) != 0)
        WriteZeros(static_cast<size_t>(alignment) - total % static_cast<size_t>(alignment));
}

void PsdWriter::WriteUnicodeString(std::string_view utf8) {
    // Converted first because the count precedes the text. It counts code units, so a character
    // above U+FFFF adds 2, and no terminator is appended.
    const std::u16string units = ToUtf16(utf8);
    WriteU32(static_cast<uint32_t>(units.size()));
    for (char16_t u : units) WriteU16(u);
}

// The range check comes before the write, so a value that fails leaves the buffer unchanged.
void PsdWriter::WriteSized(uint64_t value, int width, std::string_view what) {
    switch (width) {
        case 2:
            if (value > 0xFFFF)
                throw ZamoException("PSD " + std::string(what) + " length " + std::to_string(value) +
                                    " does not fit the 2-byte version-1 length field.");
            WriteU16(static_cast<uint32_t>(value));
            return;
        case 4:
            if (value > 0xFFFFFFFFull)
                throw ZamoException("PSD " + std::string(what) + " length " + std::to_string(value) +
                                    " does not fit the 4-byte length field.");
            WriteU32(static_cast<uint32_t>(value));
            return;
        case 8: WriteU64(value); return;
        default: throw InvalidOperationError("Unsupported length field width " + std::to_string(width) + ".");
    }
}

std::vector<uint8_t> PsdWriter::RleCompressRows(std::span<const uint8_t> samples, uint64_t rowBytes, uint64_t rows,
                                                int rowLengthBytes) {
    if (rowLengthBytes != 2 && rowLengthBytes != 4)
        throw ArgumentOutOfRangeError("rleRowLengthBytes", rowLengthBytes,
                                      "RLE row-length entries are 2 bytes in a PSD and 4 bytes in a PSB.");
    // Dividing avoids the overflow that rows * rowBytes could hit, and the zero test guards the
    // division. A larger buffer is accepted and its tail ignored.
    if (rowBytes != 0 && rows > samples.size() / rowBytes)
        throw ArgumentOutOfRangeError("src", "The sample buffer is smaller than width times height.");
    // Rows pack independently: bands of them in parallel, joined in order.
    constexpr uint64_t BandRows = 64;
    // Rounded up so a partial band counts: 130 rows make 3 bands, the last holding rows 128 and
    // 129.
    const uint64_t bands = (rows + BandRows - 1) / BandRows;
    std::vector<std::vector<uint8_t>> packed(static_cast<size_t>(bands));
    std::vector<uint64_t> lengths(static_cast<size_t>(rows));
    // Both vectors have their final size already, and a band touches only its own packed entry and
    // its own rows' lengths, so the workers need no lock.
    ParallelFor(0, static_cast<int64_t>(bands), [&](int64_t from, int64_t to) {
        for (int64_t band = from; band < to; ++band) {
            std::vector<uint8_t>& out = packed[static_cast<size_t>(band)];
            const uint64_t end = std::min<uint64_t>(rows, (static_cast<uint64_t>(band) + 1) * BandRows);
            for (uint64_t y = static_cast<uint64_t>(band) * BandRows; y < end; ++y) {
                const std::vector<uint8_t> row = PsdReader::PackBitsCompress(
                    samples.subspan(static_cast<size_t>(y * rowBytes), static_cast<size_t>(rowBytes)));
                lengths[static_cast<size_t>(y)] = row.size();
                out.insert(out.end(), row.begin(), row.end());
            }
        }
    });
    size_t total = static_cast<size_t>(rows * static_cast<uint64_t>(rowLengthBytes));
    for (const auto& band : packed) total += band.size();
    // The table takes its full size first and the rows are appended behind it. Three rows packed
    // to 5, 7 and 4 bytes with 2-byte entries give 00 05 00 07 00 04 and then 16 bytes of data.
    std::vector<uint8_t> out(static_cast<size_t>(rows * static_cast<uint64_t>(rowLengthBytes)));
    out.reserve(total);
    for (uint64_t y = 0; y < rows; ++y) {
        uint8_t* entry = out.data() + y * static_cast<uint64_t>(rowLengthBytes);
        if (rowLengthBytes == 4) {
            StoreU32BE(entry, static_cast<uint32_t>(lengths[static_cast<size_t>(y)]));
        } else {
            // Packed sizes are known only now, so a row too long for its entry is refused after
            // the packing is done.
            if (lengths[static_cast<size_t>(y)] > 0xFFFF)
                throw ZamoException("PSD RLE row length " + std::to_string(lengths[static_cast<size_t>(y)]) +
                                    " does not fit the 2-byte version-1 row-length table.");
            StoreU16BE(entry, static_cast<uint16_t>(lengths[static_cast<size_t>(y)]));
        }
    }
    for (const auto& band : packed) out.insert(out.end(), band.begin(), band.end());
    return out;
}

}  // namespace zamo::psd

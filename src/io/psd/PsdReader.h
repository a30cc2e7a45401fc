#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteReader.h"

namespace zamo::psd {

// A big-endian cursor over a PSD or PSB file held in memory: the io reader,
// failing with the format's errors. Every read is checked against the bytes
// present in 64-bit arithmetic; reads return views into the file's bytes. A
// read past the end fails with "Read(n) at pos p exceeds length l" and leaves
// the position.
class PsdReader : public ByteReader {
public:
    explicit PsdReader(std::span<const uint8_t> data);

    // Fails with an out-of-range error beyond the end.
    void SetPosition(uint64_t value);
    // Fails with "Unexpected end of data reading byte." at the end.
    uint8_t ReadU8();
    // One length byte, ASCII (bytes 0x80 and above read as "?"), then padding
    // to a multiple of alignment counting the length byte.
    std::string ReadPascalString(int alignment);
    // A 32-bit count of UTF-16 big-endian code units, returned as UTF-8.
    std::string ReadUnicodeString();

    // PackBits: the bytes written to output (at most its size). A literal or
    // run that does not fit is not written at all.
    static size_t PackBitsDecompress(std::span<const uint8_t> input, std::span<uint8_t> output);
    static std::vector<uint8_t> PackBitsCompress(std::span<const uint8_t> input);
};

// Version 1 (PSD) or 2 (PSB) and the widths of lengths that depend on it.
class PsdLengthReader {
public:
    // Fails with a ZamoException for any other version.
    explicit PsdLengthReader(uint16_t version);
    uint16_t Version() const { return version_; }
    bool IsPsb() const { return version_ == 2; }
    // The section, layer info and channel data lengths: 8 bytes in PSB.
    int SectionLengthWidth() const { return IsPsb() ? 8 : 4; }
    // RLE row-length entries: 4 bytes in PSB.
    int RowLengthWidth() const { return IsPsb() ? 4 : 2; }
    int TaggedBlockLengthWidth(std::string_view key) const { return IsPsb() && IsLongLengthKey(key) ? 8 : 4; }
    // As above, given the bytes from the length field to the end of the
    // region: the keys PSB files write either way take 8 bytes when such a
    // length fits the region, else 4.
    int TaggedBlockLengthWidth(std::string_view key, std::span<const uint8_t> field) const;
    // Keys whose PSB length is 8 bytes in real-world files though older
    // writers gave them 4: "lnkE", "artd", "cinf". Written with 8.
    static bool IsEitherLengthKey(std::string_view key);
    // Keys beyond the long set that PSB files give 8-byte lengths marked
    // with the "8B64" signature, which is what a reader goes by: "pths",
    // "extd", "extn", "lnk3", "FELS". Written so.
    static bool IsMarkedLongLengthKey(std::string_view key);
    // The signature and the length width an exporter writes a tagged block
    // with.
    static std::string_view WrittenSignature(int version, std::string_view key) {
        return version == 2 && (IsLongLengthKey(key) || IsMarkedLongLengthKey(key)) ? "8B64" : "8BIM";
    }
    static int WrittenTaggedBlockLengthWidth(int version, std::string_view key) {
        return version == 2 && (IsLongLengthKey(key) || IsEitherLengthKey(key) || IsMarkedLongLengthKey(key)) ? 8 : 4;
    }
    static uint64_t ReadSized(PsdReader& reader, int width);
    // Values above 2,147,483,647 fail with "PSD <what> length <v> exceeds the
    // maximum loadable document size.".
    static int64_t Narrow(uint64_t value, std::string_view what);
    static bool IsLongLengthKey(std::string_view key);

private:
    uint16_t version_;
};

// The layer-mask data body of a layer record, with rectangles in canvas
// coordinates.
struct MaskInfo {
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    uint8_t DefaultColor = 0;
    uint8_t Flags = 0;
    bool HasReal = false;
    uint8_t RealFlags = 0;
    uint8_t RealBackground = 0;
    int32_t RealTop = 0, RealLeft = 0, RealBottom = 0, RealRight = 0;
    std::optional<uint8_t> UserMaskDensity;
    std::optional<double> UserMaskFeather;
    std::optional<uint8_t> VectorMaskDensity;
    std::optional<double> VectorMaskFeather;
};

namespace PsdLayerMaskHeader {
// None for a body shorter than 18 bytes; a parameter that runs past the body
// fails with an argument error.
std::optional<MaskInfo> Parse(std::span<const uint8_t> body, bool hasRealUserMaskChannel, int32_t layerLeft,
                              int32_t layerTop);
}  // namespace PsdLayerMaskHeader

}  // namespace zamo::psd

/*
 * Reads the declared facts of a PSD or PSB from its bytes, following the order of the file.
 * Inspect checks the fixed header, then passes one running offset through the colour mode and
 * image resource sections to the layer section, so each step depends on the one before it.
 * Resources are decoded into text rows first, and the resolution is then parsed back out of those
 * rows, which ties the row format to that parser. Problems are collected as warnings in the
 * result, and what was read before them is kept where possible.
 */
#include "io/inspection/PsdFileInspection.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "io/inspection/InspectionText.h"
#include "io/inspection/ModelNames.h"
#include "io/psd/PsdHeaderValues.h"
#include "io/psd/PsdResourceLabels.h"

namespace zamo::PsdFileInspection {
namespace {

using Bytes = std::span<const uint8_t>;
using InspectionText::DecodeText;

// The limit for one DecodeText call. Each IPTC dataset gets it separately, so a joined value can
// be longer.
constexpr size_t MaxTextLength = 4000;

std::string Hex4(uint16_t id) {
    // Four hex digits and the terminating zero, which a 16-bit id fills exactly.
    char text[5];
    std::snprintf(text, sizeof text, "%04X", id);
    return text;
}

// Reads a 4-byte length and the section it announces at `offset`, moving
// past both. On a truncated file, adds the warning and returns false.
bool TrySkipBlock(Bytes bytes, uint64_t& offset, std::string_view name, Bytes& section,
                  std::vector<std::string>& warnings) {
    uint32_t length = 0;
    if (!TryLoadU32BE(bytes, offset, length)) {
        warnings.push_back("Truncated before the " + std::string(name) + " section.");
        return false;
    }
    // The load above succeeded, so offset + 4 lies within the bytes and the subtraction cannot
    // wrap.
    const uint64_t available = bytes.size() - (offset + 4);
    if (length > available) {
        warnings.push_back("Truncated " + std::string(name) + " section (" + std::to_string(length) +
                           " bytes declared, " + std::to_string(available) + " available).");
        return false;
    }
    section = SubSpan(bytes, offset + 4, length);
    offset += 4 + uint64_t{length};
    return true;
}

// Signed 16.16 fixed point: 0x00480000 gives 72 and 0x00488000 gives 72.5. The caller must have
// checked that four bytes are there.
double ReadFixed1616(Bytes payload, uint64_t offset) {
    return static_cast<int32_t>(LoadU32BE(payload.data() + offset)) / 65536.0;
}

std::string UnitName(uint16_t unit) {
    if (unit == 1) return "ppi";
    if (unit == 2) return "ppcm";
    return "unit " + std::to_string(unit);
}

std::optional<std::string> DecodeResolutionInfo(Bytes payload) {
    // Two groups of eight bytes, horizontal then vertical, each with a value, its unit and two
    // bytes that are not shown. ApplyPsdResolution parses the text built here, so the two must
    // change together.
    if (payload.size() < 16) return std::nullopt;
    return "H " + FormatTrimmed(ReadFixed1616(payload, 0), 2) + " " + UnitName(LoadU16BE(payload.data() + 4)) + ", V " +
           FormatTrimmed(ReadFixed1616(payload, 8), 2) + " " + UnitName(LoadU16BE(payload.data() + 12));
}

std::string DecodeIptcResource(Bytes payload) {
    std::string value;
    int datasets = 0;
    // A dataset is a 0x1C marker, a record number, a dataset number and a two-byte length, then
    // its data. The position cannot pass the end, because a dataset is stepped over only once its
    // data proved complete. The walk stops after 64 datasets.
    for (uint64_t at = 0; payload.size() - at >= 5 && datasets < 64; ++datasets) {
        if (payload[at] != 0x1C) break;
        const uint8_t record = payload[at + 1], dataset = payload[at + 2];
        const uint16_t length = LoadU16BE(payload.data() + at + 3);
        const Bytes data = SubSpan(payload, at + 5, length);
        // A dataset cut short ends the walk, but those already read are still returned.
        if (data.size() != length) break;
        if (!value.empty()) value += "; ";
        value += "(" + std::to_string(record) + "," + std::to_string(dataset) + ") " + DecodeText(data, MaxTextLength);
        at += 5 + uint64_t{length};
    }
    if (value.empty()) return "present (" + std::to_string(payload.size()) + " bytes)";
    return value;
}

// A count of UTF-16 units and the big-endian units, at `pos`. Nothing when
// the count is missing, 0 or runs past the end (pos then stays after the
// count); a negative count fails the whole resource.
std::optional<std::string> ReadUnicodeString(Bytes payload, uint64_t& pos) {
    uint32_t raw = 0;
    if (!TryLoadU32BE(payload, pos, raw)) return std::nullopt;
    pos += 4;
    const auto count = static_cast<int32_t>(raw);
    if (count < 0) throw ArgumentOutOfRangeError("count");
    // The byte length is computed in 64 bits before the bounds test.
    const uint64_t length = uint64_t{static_cast<uint32_t>(count)} * 2;
    const Bytes units = SubSpan(payload, pos, length);
    if (count == 0 || units.size() != length) return std::nullopt;
    std::u16string text;
    for (size_t i = 0; i < units.size(); i += 2) {
        const char16_t unit = LoadU16BE(units.data() + i);
        // Zero units become spaces, so the trim below also drops a terminating zero.
        text.push_back(unit == 0 ? u' ' : unit);
    }
    pos += length;
    return std::string(Trim(FromUtf16(text)));
}

std::optional<std::string> DecodeVersionInfo(Bytes payload) {
    if (payload.size() < 5) return std::nullopt;
    std::string value = "version " + std::to_string(LoadU32BE(payload.data()));
    // Skips the 32-bit version and the single byte after it.
    uint64_t pos = 5;
    // Both calls advance pos, so the writer must be read before the reader. A writer with count 0
    // still moves past its count.
    const std::optional<std::string> writer = ReadUnicodeString(payload, pos);
    const std::optional<std::string> reader = ReadUnicodeString(payload, pos);
    if (writer && !writer->empty()) value += ", writer '" + *writer + "'";
    if (reader && !reader->empty()) value += ", reader '" + *reader + "'";
    return value;
}

// Chooses a decoder by resource id; an empty result shows as "(not decoded)" in the row. A
// negative string count ends up there too, so one damaged resource does not stop the walk over the
// others.
std::optional<std::string> TryDecodePsdResource(uint16_t id, Bytes payload) {
    try {
        switch (id) {
            case 0x03E8:
            case 0x03ED: return DecodeResolutionInfo(payload);
            case 0x0404: return DecodeIptcResource(payload);
            case 0x040A:
            case 0x0411:
                if (payload.empty()) return std::nullopt;
                return payload[0] != 0 ? "true" : "false";
            case 0x040F:
                if (payload.empty()) return std::nullopt;
                return "present (" + std::to_string(payload.size()) + " bytes)";
            case 0x0421: return DecodeVersionInfo(payload);
            case 0x0403:
            case 0x040B:
            case 0x0424:
            case 0x0425:
            case 0x042A:
                if (payload.empty()) return std::nullopt;
                return DecodeText(payload, MaxTextLength);
            default:
                // Ids without a case above are shown only when their bytes pass as printable text.
                if (!InspectionText::LooksLikePrintableText(payload)) return std::nullopt;
                return DecodeText(payload, MaxTextLength);
        }
    } catch (const ArgumentOutOfRangeError&) {
        return std::nullopt;
    }
}

void DecodePsdResources(Bytes section, FileInspection& result, std::vector<MetadataEntry>& rows) {
    uint64_t at = 0;
    // Twelve bytes are the smallest resource: signature 4, id 2, empty padded name 2, size 4. A
    // shorter remainder ends the walk without a warning.
    while (section.size() - at >= 12) {
        const std::string signature = AsciiText(section.subspan(at, 4));
        if (signature != "8BIM") {
            result.Warnings.push_back("Stopped resource walk at offset " + std::to_string(at) +
                                      ": unexpected block signature '" + signature + "'.");
            return;
        }
        const uint16_t id = LoadU16BE(section.data() + at + 4);
        // The name's length byte and text, padded to an even size.
        const uint64_t nameLength = section[at + 6];
        // The length byte and the name together take an even number of bytes: a name of 3 takes 4
        // and an empty one takes 2, which puts the size at at + 10 or at + 8.
        const uint64_t sizeAt = at + 6 + nameLength + (nameLength % 2 == 0 ? 2 : 1);
        uint32_t size = 0;
        if (!TryLoadU32BE(section, sizeAt, size)) {
            result.Warnings.push_back("Truncated resource 0x" + Hex4(id) + " name at offset " + std::to_string(at + 6) +
                                      ".");
            return;
        }
        const uint64_t payloadAt = sizeAt + 4;
        // The pad byte after an odd payload is not part of the declared size: 5 declared bytes
        // move the walk on by 6.
        const uint64_t padded = uint64_t{size} + (size & 1);
        const bool truncated = !RangeFits(payloadAt, padded, section.size());
        const Bytes payload = truncated ? section.subspan(payloadAt) : section.subspan(payloadAt, size);
        if (truncated)
            result.Warnings.push_back("Truncated resource 0x" + Hex4(id) + " payload (" + std::to_string(size) +
                                      " bytes declared).");

        // A truncated resource is still listed with its declared size, and the bytes that are left
        // are offered to the decoder.
        result.PsdResources.push_back({id, size});
        const std::optional<std::string_view> label = psd::PsdResourceLabels::Find(id);
        // The row name starts with the hex id because ApplyPsdResolution looks for "0x03ED" there.
        // The size is capped at INT32_MAX so that a larger one does not turn negative in the
        // signed field.
        rows.push_back({"PSD Resource", "0x" + Hex4(id) + " " + std::string(label.value_or("(unrecognized)")),
                        TryDecodePsdResource(id, payload).value_or("(not decoded)"),
                        static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX))});
        // The start of the next block cannot be known after a payload that runs past the end.
        if (truncated) return;
        at = payloadAt + padded;
    }
}

// The layer count after the image resources at `offset`: 4-byte section
// lengths in a PSD, 8-byte ones in a PSB. Its sign only marks the alpha of the
// merged image.
std::optional<int32_t> TryReadPsdLayerCount(Bytes bytes, uint64_t offset, bool psb,
                                            std::vector<std::string>& warnings) {
    const uint64_t width = psb ? 8 : 4;
    if (!RangeFits(offset, width * 2, bytes.size())) return std::nullopt;
    const auto length = [&](uint64_t at) {
        const uint8_t* p = bytes.data() + at;
        return psb ? static_cast<int64_t>(LoadU64BE(p)) : int64_t{static_cast<int32_t>(LoadU32BE(p))};
    };
    // An empty outer section, or an inner one too short for the two-byte count, gives no count and
    // adds no warning.
    if (length(offset) == 0 || length(offset + width) <= 1) return std::nullopt;
    uint16_t count = 0;
    if (!TryLoadU16BE(bytes, offset + width * 2, count)) {
        warnings.push_back("Truncated layer information section; layer count is unavailable.");
        return std::nullopt;
    }
    // A stored 0xFFFD reads as -3 and gives 3 layers. Widening to 32 bits first lets -32768 be
    // negated as well.
    const int32_t signedCount = static_cast<int16_t>(count);
    return signedCount < 0 ? -signedCount : signedCount;
}

// The first resolution row given in pixels per inch ("H 72 ppi, V 72 ppi").
std::optional<double> ApplyPsdResolution(const std::vector<MetadataEntry>& rows) {
    for (const MetadataEntry& row : rows) {
        if (!row.Name.starts_with("0x03ED") || row.Value.empty()) continue;
        const size_t comma = row.Value.find(',');
        if (comma == std::string::npos) continue;
        const std::string_view horizontal = Trim(std::string_view(row.Value).substr(0, comma));
        if (horizontal.size() <= 3 || !horizontal.ends_with(" ppi")) continue;
        // "H 72 ppi" has 8 characters; leaving out "H " in front and " ppi" at the end keeps the 2
        // characters "72".
        const std::string_view number = Trim(horizontal.substr(2, horizontal.size() - 6));
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole text must parse as a positive number; otherwise the search goes on with the
        // next row.
        if (error == std::errc{} && end == number.data() + number.size() && value > 0) return value;
    }
    return std::nullopt;
}

}  // namespace

FileInspection Inspect(Bytes bytes, FileFacts file) {
    FileInspection result;
    // The fixed header is 26 bytes long, so the header reads below stay in range once this test
    // has passed.
    if (bytes.size() < 26 || AsciiText(bytes.first(4)) != "8BPS") {
        result.File = std::move(file);
        result.Warnings.push_back("File does not start with the 8BPS PSD signature.");
        return result;
    }
    const uint8_t* header = bytes.data();
    const uint16_t version = LoadU16BE(header + 4);
    const uint16_t channels = LoadU16BE(header + 12);
    const uint16_t bits = LoadU16BE(header + 22);
    const ColorMode mode = psd::ColorModeFromHeader(LoadU16BE(header + 24));

    uint64_t offset = 26;
    Bytes colorModeData, resources;
    // Each call leaves offset at the start of the next section, and after the second it stands
    // where TryReadPsdLayerCount expects it. On failure the result holds only the file facts and
    // the warnings.
    if (!TrySkipBlock(bytes, offset, "color mode data", colorModeData, result.Warnings) ||
        !TrySkipBlock(bytes, offset, "image resources", resources, result.Warnings)) {
        result.File = std::move(file);
        return result;
    }
    std::vector<MetadataEntry> resourceRows;
    DecodePsdResources(resources, result, resourceRows);
    const std::optional<int32_t> layers = TryReadPsdLayerCount(bytes, offset, version == 2, result.Warnings);

    result.Metadata = {
        {"PSD", "Version", version == 2 ? "PSB (large document)" : "PSD", std::nullopt},
        {"PSD", "Declared color mode", ToString(mode), std::nullopt},
        {"PSD", "Declared channels", std::to_string(channels), std::nullopt},
    };
    result.Metadata.insert(result.Metadata.end(), resourceRows.begin(), resourceRows.end());

    ImageFacts& image = result.Image;
    image.Height = static_cast<int32_t>(LoadU32BE(header + 14));
    image.Width = static_cast<int32_t>(LoadU32BE(header + 18));
    image.ChannelCount = channels;
    image.HasAlpha = channels >= 4;
    image.BitDepth = bits == 16 || bits == 32 ? bits : 8;
    image.ColorMode = mode;
    // A count that could not be read is reported as 0 layers.
    image.LayerCount = layers.value_or(0);
    image.ResolutionPpi = ApplyPsdResolution(resourceRows);

    // Set only after both sections were passed; the earlier returns hand the caller's file facts
    // back unchanged.
    file.DetectedFormat = version == 2 ? "PSB" : "PSD";
    result.File = std::move(file);
    return result;
}

}  // namespace zamo::PsdFileInspection

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/Files.h"
#include "document/Document.h"
#include "io/native/NativeDocumentResult.h"
#include "io/native/SvgSceneIdentity.h"

// The native document format (".zamo", and the same layout under ".durv" and
// ".dq"): a 12-byte header (the magic "ZAMO", the format version and the
// metadata length, little-endian), the metadata as compact UTF-8 JSON, and
// the data section: for each layer its pixels, then its mask, heightmap,
// wetness map, placed-graphic source, effect shape and shape stroke where it
// has them, each a zlib stream, then an optional preview stored as it is.
// Offsets in the metadata count from the start of the data section.
//
// The codec keeps no state: calls for different documents may run at once.
// A document must not change while it is written.

namespace zamo {

struct NativeCodecOptions {
    // Captures and restores the identity of SVG scene nodes; without it an
    // SVG shape's stored identity text travels as it is.
    const ISvgSceneIdentity* SvgIdentity = nullptr;
};

namespace ZamoNativeCodec {

inline constexpr int32_t FormatVersion = 4;

// Everything of the document a native file keeps: its name, canvas,
// resolution, colour mode, depth, active layer, layers (shared, not copied),
// palette, variables, artboards, guides, paths and slices, with the given
// colour profile.
NativeDocumentResult FromDocument(const Document& document,
                                  std::optional<std::vector<uint8_t>> iccProfile = std::nullopt);

// Writes the whole file into target. Layer blobs are compressed in parallel
// before the first byte is written. A layer whose pixels, mask or maps do
// not have the size the layer needs is written padded or cut to that size,
// so that every written file can be read back.
void SaveNativeDocumentToStream(const NativeDocumentResult& document, OutputSink& target,
                                const NativeCodecOptions& options = {});
// The file as bytes.
std::vector<uint8_t> EncodeNativeDocument(const NativeDocumentResult& document, const NativeCodecOptions& options = {});
// Writes the file through a temporary file that replaces path only once it
// is complete, so a failed save leaves the previous file as it was. The
// compressed blobs wait in an unnamed file in the same folder, not in
// memory, where the file system allows one; the bytes are the same.
void SaveNativeDocument(const NativeDocumentResult& document, const std::filesystem::path& path,
                        const NativeCodecOptions& options = {});

// Reads a native file. Fails with ZamoException "Not a valid ZAMO or legacy
// DURV file" (shorter than 12 bytes, or neither magic "ZAMO" nor "DURV"),
// "Unsupported ZAMO version: " and the number (outside 1..4), "Truncated
// ZAMO metadata", and for a damaged file (a blob outside the data section
// or of the wrong size, a size no layer or canvas can have) with a message
// naming the layer; blobs are zlib streams when "pixel_compression" is
// "zlib" in any case, raw bytes otherwise; with JsonError for metadata
// that is not valid JSON of the document record. A style or effect element
// that cannot be read is left out with an import note on its layer.
NativeDocumentResult LoadNativeDocument(std::span<const uint8_t> fileBytes, const NativeCodecOptions& options = {});
// A path that is empty or only white space fails with ArgumentError "ZAMO
// path must not be null or whitespace." for "path"; a missing file with
// FileNotFoundError.
NativeDocumentResult LoadNativeDocument(const std::filesystem::path& path, const NativeCodecOptions& options = {});

// One zlib stream of the bytes (level 1).
std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
// The bytes of a zlib stream that must hold exactly expectedSize bytes;
// FormatError otherwise.
std::vector<uint8_t> Inflate(std::span<const uint8_t> stream, uint64_t expectedSize);

}  // namespace ZamoNativeCodec
}  // namespace zamo

#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace zamo {

// How a document file is read and written, by extension: one row per codec
// family, so that open and save pick their reader and writer from one table
// (the document format kinds of DocumentFormats say what a format can hold;
// these rows say who reads and writes it).
enum class FileCodec {
    Native,  // Zamo's own layered file
    Psd,     // Photoshop PSD, and PSB (the large document form)
    Kra,     // Krita KRA
    Svg,     // SVG markup, plain or gzip-compressed
    Raster,  // one flattened image through the raster codecs and format plugins
};

struct FileFormatRow {
    FileCodec Codec;
    // Lower case, without the dot; empty for the raster row, which takes every
    // extension no other row has.
    std::vector<std::string_view> Extensions;
    // Keeps the layer stack: a save asks about conversion losses, not about
    // flattening.
    bool Layered;
};

namespace FileFormats {

std::span<const FileFormatRow> All();
// The row of the extension (leading dots removed, case ignored); the raster
// row for any other extension.
const FileFormatRow& ForExtension(std::string_view extension);
const FileFormatRow& ForPath(std::string_view path);

}  // namespace FileFormats
}  // namespace zamo

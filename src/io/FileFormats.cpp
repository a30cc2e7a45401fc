/*
 * Picks the reader and writer family of a file by looking its extension up in one fixed table. A
 * path is first reduced to its extension, and what no row claims falls to the raster row.
 */
#include "io/FileFormats.h"

#include <string>

#include "core/Unicode.h"
#include "io/FileExtension.h"

namespace zamo::FileFormats {

namespace {

const std::vector<FileFormatRow>& Rows() {
    // ".dq" is the legacy native extension the open picker still offers.
    static const std::vector<FileFormatRow> rows = {
        {FileCodec::Native, {"zamo", "durv", "dq"}, true},
        {FileCodec::Psd, {"psd", "psb"}, true},
        {FileCodec::Kra, {"kra"}, true},
        {FileCodec::Svg, {"svg", "svgz"}, false},
        {FileCodec::Raster, {}, false},
    };
    // The table is a function-local static, so the rows handed out by reference stay valid.
    return rows;
}

}  // namespace

std::span<const FileFormatRow> All() { return Rows(); }

const FileFormatRow& ForExtension(std::string_view extension) {
    const std::string key = ToLowerInvariant(TrimLeadingDots(extension));
    for (const FileFormatRow& row : Rows())
        for (std::string_view owned : row.Extensions)
            if (owned == key) return row;
    // The raster row must stay last in the table, because it is found by position. An empty
    // extension ends here too.
    return Rows().back();
}

const FileFormatRow& ForPath(std::string_view path) { return ForExtension(PathExtension(path)); }

}  // namespace zamo::FileFormats

/*
 * Finds a format's row in a fixed table by file extension. FromPath takes the extension from the
 * path and passes it to FromExtension, which normalises it and looks it up in an index built
 * together with the rows. Callers receive a copy of the row.
 */
#include "io/DocumentFormats.h"

#include <map>
#include <string>
#include <vector>

#include "core/Unicode.h"
#include "io/FileExtension.h"

namespace zamo::DocumentFormats {
namespace {

struct Table {
    std::vector<FormatCapabilities> Rows;
    // Lower-cased extension to row index; the first row keeps an extension.
    std::map<std::string, size_t, std::less<>> ByExtension;
};

const Table& TheTable() {
    // A function-local static is built once, on the first call, even when threads race for it; it
    // is const afterwards, so lookups take no lock.
    static const Table table = [] {
        Table t;
        t.Rows = {
            {DocumentFormatKind::Zamo, "Zamo", {"zamo", "durv", "dq"}, true, false},
            {DocumentFormatKind::Psd, "Photoshop PSD", {"psd", "psb"}, true, false},
            {DocumentFormatKind::Kra, "Krita KRA", {"kra"}, true, false},
            {DocumentFormatKind::Gimp, "GIMP XCF", {"xcf"}, false, true},
            {DocumentFormatKind::PaintNet, "Paint.NET PDN", {"pdn"}, false, true},
            {DocumentFormatKind::Raster,
             "Raster image",
             {"png", "jpg", "jpeg", "webp", "bmp", "gif", "tif", "tiff", "tga", "pnm", "pbm", "pgm", "ppm", "qoi",
              "ico", "hdr", "dds"},
             false,
             false},
        };
        // Extensions are indexed exactly as the rows spell them, so a row must give them in lower
        // case and without a dot to be found.
        for (size_t i = 0; i < t.Rows.size(); ++i)
            for (const std::string& extension : t.Rows[i].Extensions) t.ByExtension.emplace(extension, i);
        return t;
    }();
    return table;
}

}  // namespace

std::optional<FormatCapabilities> FromExtension(std::string_view extension) {
    if (IsNullOrWhiteSpace(extension)) return std::nullopt;
    const Table& table = TheTable();
    // ".PSD" becomes "psd", which leads to row 1.
    const auto found = table.ByExtension.find(ToLowerInvariant(TrimLeadingDots(extension)));
    if (found == table.ByExtension.end()) return std::nullopt;
    return table.Rows[found->second];
}

std::optional<FormatCapabilities> FromPath(std::string_view path) {
    if (IsNullOrWhiteSpace(path)) return std::nullopt;
    return FromExtension(PathExtension(path));
}

}  // namespace zamo::DocumentFormats

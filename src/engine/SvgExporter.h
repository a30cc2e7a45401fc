#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "document/Layer.h"
#include "io/svg/SvgExportProfile.h"

// The vector content of a document as one SVG file: the SVG shapes and
// free paths of every visible vector layer, a group per layer. Raster and
// text layers, hidden layers and template shapes are not written; when
// nothing at all was written the flattened composite is embedded as one
// PNG image so the file still shows the picture.
namespace zamo::SvgExporter {

// The markup and, in exportedCount, how many elements were written (the
// embedded composite does not count). Errors abort the whole export.
std::string Build(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> composite,
                  SvgExportProfile profile, int32_t& exportedCount);

// Builds the markup and writes it (gzip-compressed for ".svgz"); returns
// the exported count.
int32_t Save(const LayerList& layers, int32_t width, int32_t height, std::span<const uint8_t> composite,
             const std::filesystem::path& path, SvgExportProfile profile);

// What references to local identifiers look like after the renaming that
// keeps several scenes in one file apart: every `id` attribute gets the
// prefix, and so does every "#" in a local reference (`"#a"`, `'#a'`,
// `url(#a)`) whose fragment is one of those identifiers.
std::string RenameSceneIdentifiers(std::string_view text, std::string_view prefix);

}  // namespace zamo::SvgExporter

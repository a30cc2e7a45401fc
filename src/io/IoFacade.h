#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo {

// What a flat image file becomes in a document: the caller builds a raster
// layer from it (the document model's Layer::WithPixels with kind 0, then
// this Id and opacity 1). The pixels are handed over, not copied.
struct ImageLayerData {
    // The file name without its extension.
    std::string Name;
    // A fresh identifier in 1 .. 2^63 - 2.
    uint64_t Id = 0;
    RgbaImage Image;
};

// The door through which the engine opens and writes flat raster files.
// Decoding and encoding errors come unchanged from ImageCodecs.
namespace IoFacade {

// Decodes the file by its extension.
ImageLayerData LoadImage(const std::filesystem::path& path);

// Decodes bytes already in memory; name is the file name or path they came
// from and chooses the codec by its extension.
ImageLayerData LoadImage(std::span<const uint8_t> bytes, std::string_view name);

// Encodes the pixels by the extension and writes the file atomically: a
// failed save leaves an existing file as it was.
void SaveImage(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
               std::string_view extension, const ImageSaveOptions* options);

// The encoded bytes; format is an extension without a dot.
std::vector<uint8_t> EncodeImage(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                 std::string_view format, const ImageSaveOptions* options);

// A random layer identifier drawn uniformly from 1 .. 2^63 - 2.
uint64_t NewLayerId();

}  // namespace IoFacade
}  // namespace zamo

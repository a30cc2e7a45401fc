#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Layer.h"
#include "io/ImageSaveOptions.h"
#include "io/RgbaImage.h"

namespace zamo {

// The door through which the engine opens and writes flat raster files.
// Decoding and encoding errors come unchanged from ImageCodecs.
namespace IoFacade {

// A new raster layer holding the image: named after the file name or path
// without its extension, opacity 1 and a fresh random identifier. Images
// that other readers (plugins, decryption) decode become layers this way.
// An image whose file ended early gives its layer an import note saying so
// and how many rows were decoded in full.
std::shared_ptr<Layer> NewImageLayer(std::string_view name, RgbaImage image);

// The import note of an image whose file ended early.
std::string TruncatedImageNote(int32_t rowsDecoded, int32_t height);

// Decodes bytes already in memory; name is the file name or path they came
// from and chooses the codec by its extension.
RgbaImage DecodeImage(std::span<const uint8_t> bytes, std::string_view name);

// A new raster layer holding the decoded file: named after the file without
// its extension, opacity 1 and a fresh random identifier.
std::shared_ptr<Layer> LoadImage(const std::filesystem::path& path);

// The same from bytes already in memory; name is the file name or path they
// came from and chooses the codec by its extension.
std::shared_ptr<Layer> LoadImage(std::span<const uint8_t> bytes, std::string_view name);

// Encodes the layer's pixels by the extension and writes the file
// atomically: a failed save leaves an existing file as it was.
void SaveImage(const Layer& layer, const std::filesystem::path& path, std::string_view extension,
               const ImageSaveOptions* options);

// The encoded bytes of the layer's pixels; format is an extension without a dot.
std::vector<uint8_t> EncodeImage(const Layer& layer, std::string_view format, const ImageSaveOptions* options);

// A random layer identifier drawn uniformly from 1 .. 2^63 - 2.
uint64_t NewLayerId();

}  // namespace IoFacade
}  // namespace zamo

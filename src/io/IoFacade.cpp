/*
 * Joins the image codecs to layers: loading decodes bytes or a file and wraps the pixels in a new
 * raster layer, saving encodes a layer's pixels and hands the bytes to an atomic file write.
 * NewImageLayer is the step both LoadImage overloads end in.
 */
#include "io/IoFacade.h"

#include <random>
#include <string>

#include "core/Files.h"
#include "io/FileExtension.h"
#include "io/FileReadNotes.h"
#include "io/ImageCodecs.h"

namespace zamo::IoFacade {

std::string TruncatedImageNote(int32_t rowsDecoded, int32_t height) {
    return FileReadNotes::EndedEarlyNote(rowsDecoded, height);
}

std::shared_ptr<Layer> NewImageLayer(std::string_view name, RgbaImage image) {
    std::shared_ptr<Layer> layer =
        Layer::WithPixels(std::string(FileNameWithoutExtension(name)), static_cast<uint32_t>(image.Width),
                          static_cast<uint32_t>(image.Height), std::move(image.Rgba), LayerType::Raster);
    layer->Opacity = 1;
    layer->Id = NewLayerId();
    // RowsDecoded is set when the image ended early. Only the pixel buffer was moved out above, so
    // the row count and height can still be read here.
    if (image.RowsDecoded)
        layer->ImportNotes = std::vector<std::string>{TruncatedImageNote(*image.RowsDecoded, image.Height)};
    return layer;
}

RgbaImage DecodeImage(std::span<const uint8_t> bytes, std::string_view name) {
    return ImageCodecs::LoadRgba(bytes, TrimLeadingDots(PathExtension(name)));
}

std::shared_ptr<Layer> LoadImage(const std::filesystem::path& path) {
    return NewImageLayer(path.native(), ImageCodecs::LoadRgbaFromPath(path));
}

std::shared_ptr<Layer> LoadImage(std::span<const uint8_t> bytes, std::string_view name) {
    return NewImageLayer(name, DecodeImage(bytes, name));
}

void SaveImage(const Layer& layer, const std::filesystem::path& path, std::string_view extension,
               const ImageSaveOptions* options) {
    // Encoding finishes before the write begins, so an encoder that throws leaves the target
    // untouched.
    AtomicWriteFile(path, EncodeImage(layer, extension, options));
}

std::vector<uint8_t> EncodeImage(const Layer& layer, std::string_view format, const ImageSaveOptions* options) {
    return ImageCodecs::EncodeByExtension(layer.Pixels, static_cast<int32_t>(layer.Width),
                                          static_cast<int32_t>(layer.Height), format, options);
}

uint64_t NewLayerId() {
    // Each thread seeds its own generator on first use, so drawing an identifier needs no lock.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Both bounds are inclusive: 0 is never drawn, and the largest value still fits a signed
    // 64-bit integer.
    std::uniform_int_distribution<uint64_t> distribution(1, (uint64_t{1} << 63) - 2);
    return distribution(generator);
}

}  // namespace zamo::IoFacade

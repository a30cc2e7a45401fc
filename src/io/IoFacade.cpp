#include "io/IoFacade.h"

#include <random>

#include "core/Files.h"
#include "io/FileExtension.h"
#include "io/ImageCodecs.h"

namespace zamo::IoFacade {
namespace {

ImageLayerData MakeLayerData(std::string_view name, RgbaImage image) {
    return {std::string(FileNameWithoutExtension(name)), NewLayerId(), std::move(image)};
}

}  // namespace

ImageLayerData LoadImage(const std::filesystem::path& path) {
    return MakeLayerData(path.native(), ImageCodecs::LoadRgbaFromPath(path));
}

ImageLayerData LoadImage(std::span<const uint8_t> bytes, std::string_view name) {
    return MakeLayerData(name, ImageCodecs::LoadRgba(bytes, TrimLeadingDots(PathExtension(name))));
}

void SaveImage(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
               std::string_view extension, const ImageSaveOptions* options) {
    AtomicWriteFile(path, EncodeImage(rgba, width, height, extension, options));
}

std::vector<uint8_t> EncodeImage(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                 std::string_view format, const ImageSaveOptions* options) {
    return ImageCodecs::EncodeByExtension(rgba, width, height, format, options);
}

uint64_t NewLayerId() {
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uniform_int_distribution<uint64_t> distribution(1, (uint64_t{1} << 63) - 2);
    return distribution(generator);
}

}  // namespace zamo::IoFacade

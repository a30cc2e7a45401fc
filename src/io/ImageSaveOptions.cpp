#include "io/ImageSaveOptions.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/Unicode.h"

namespace zamo {

bool ImageSaveOptions::HasOptionsFor(std::string_view extension) {
    static constexpr std::array<std::string_view, 13> withOptions = {"jpg", "jpeg", "png", "webp", "gif", "bmp", "tga",
                                                                     "tif", "tiff", "pnm", "pbm",  "pgm", "ppm"};
    const std::string lower = ToLowerInvariant(extension);
    return std::find(withOptions.begin(), withOptions.end(), lower) != withOptions.end();
}

}  // namespace zamo

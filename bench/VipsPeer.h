#pragma once

// libvips as the peer of the benchmarks that run it in the same process.

#include <vips/vips.h>

#include <cstdint>
#include <span>
#include <vector>

namespace zamo {

inline void StartVips() {
    static const bool started = VIPS_INIT("zamo_bench") == 0;
    if (!started) vips_error_exit("vips_init");
}

// An sRGB image over the caller's RGBA bytes, not copied; unref it when done.
inline VipsImage* VipsImageOver(std::span<const uint8_t> pixels, int width, int height) {
    VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 4, VIPS_FORMAT_UCHAR);
    if (!image) vips_error_exit("vips_image_new_from_memory");
    image->Type = VIPS_INTERPRETATION_sRGB;
    return image;
}

// Evaluates the image into a fresh memory buffer and frees both.
inline void VipsEvaluate(VipsImage* image) {
    size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    if (!memory) vips_error_exit("vips_image_write_to_memory");
    g_free(memory);
    g_object_unref(image);
}

}  // namespace zamo

// The yardstick of the benchmark that opens a PNG in the editor: libvips
// decodes the file named on the command line into memory, as a program
// that only reads it would, then exits.
#include <cstdio>

#include <vips/vips.h>

int main(int argc, char** argv) {
    if (argc != 2 || VIPS_INIT(argv[0]) != 0) return 2;
    VipsImage* image = vips_image_new_from_file(argv[1], "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!image) return 1;
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(image, &size);
    g_object_unref(image);
    if (!pixels) return 1;
    g_free(pixels);
    vips_shutdown();
    return 0;
}

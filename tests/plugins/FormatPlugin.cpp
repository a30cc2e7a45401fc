// A format for the extension "tpx": the width and height as two 32-bit
// little-endian numbers, then the RGBA bytes.
#include <cstdio>
#include <vector>

#include "TestPlugin.h"

using namespace test_plugin;

namespace {

const ZamoIoV1 kFormat{
    [](void*) { return "test.tpx"; },
    [](void*) { return "tpx"; },
    [](void*, ZamoCall* call, const char* path) {
        return Guarded(call, [&] {
            std::FILE* file = std::fopen(path, "rb");
            if (!file) throw zamo_plugin::UserError("cannot open the file");
            // Zeros, so that a failed read of the header reports an image of 0 x 0 instead of
            // stray values.
            uint32_t size[2] = {0, 0};
            const bool read = std::fread(size, sizeof size, 1, file) == 1;
            host->set_image_size(call, size[0], size[1]);
            // The first factor is widened so that the product is formed in 64 bits: 65,536 x
            // 65,536 pixels need 2^34 bytes. Without a header nothing is allocated.
            uint8_t* out = read ? host->alloc_result(call, uint64_t{size[0]} * size[1] * 4) : nullptr;
            // A null buffer ends the test before fread, so a refused allocation and a short file
            // take the same way out.
            const bool whole =
                out && std::fread(out, 1, uint64_t{size[0]} * size[1] * 4, file) == uint64_t{size[0]} * size[1] * 4;
            // Closed before the throw below, which would otherwise leave the file open.
            std::fclose(file);
            if (!whole) throw zamo_plugin::UserError("the file is cut short or too large");
        });
    },
    [](void*, ZamoCall* call, const uint8_t* rgba, uint64_t size, uint32_t width, uint32_t height, const char* path,
       const char*) {
        return Guarded(call, [&] {
            std::FILE* file = std::fopen(path, "wb");
            if (!file) throw zamo_plugin::UserError("cannot write the file");
            // Width first, as the reader expects; a 2 x 3 image makes 8 + 24 = 32 bytes.
            const uint32_t header[2] = {width, height};
            std::fwrite(header, sizeof header, 1, file);
            std::fwrite(rgba, 1, size, file);
            std::fclose(file);
        });
    },
};

ZamoPluginClass kClasses[1];

}  // namespace

TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi* api) {
    host = api;
    kClasses[0] = Class("TpxFormat", ZAMO_CONTRACT_IO);
    kClasses[0].io = &kFormat;
    return Module(kClasses, 1);
}

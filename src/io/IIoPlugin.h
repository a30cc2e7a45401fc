#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/RgbaImage.h"

namespace zamo {

// A file-format plugin: an importer and an exporter for extensions the
// system does not handle itself.
class IIoPlugin {
public:
    virtual ~IIoPlugin() = default;

    // Unique, compared case-sensitively.
    virtual std::string Id() const = 0;
    // Without the dot, compared ignoring case.
    virtual std::vector<std::string> Extensions() const = 0;
    // The image in the file; its buffer must hold exactly width x height x 4 bytes.
    virtual RgbaImage Import(const std::filesystem::path& path) = 0;
    // Writes width x height x 4 bytes of RGBA to the file. The settings are
    // the plugin's own JSON text; the system's callers pass it empty.
    virtual void Export(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
                        std::string_view settings) = 0;
};

}  // namespace zamo

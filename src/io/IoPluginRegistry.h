#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "io/IIoPlugin.h"

namespace zamo {

// The format plugins as the engine asks them, so that an engine can be given
// a set of its own instead of the process-wide registry.
class IFormatPlugins {
public:
    virtual ~IFormatPlugins() = default;

    // True when a plugin owns the path's extension.
    virtual bool Owns(const std::filesystem::path& path) const = 0;
    // The image from the plugin owning the path's extension, or none when no
    // plugin owns it.
    virtual std::optional<RgbaImage> TryImport(const std::filesystem::path& path) const = 0;
    // Has the owning plugin write the file; false when none owns it.
    virtual bool TryExport(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                           const std::filesystem::path& path, std::string_view settings) const = 0;
};

// The process-wide registry of format plugins. The engine asks it first
// when it opens a flat image or exports the flattened document, and falls
// back to IoFacade when no plugin owns the extension. Its maps are guarded
// by one lock that is never held while a plugin runs, so a plugin may take
// its time and a Clear does not disturb an import in progress.
namespace IoPluginRegistry {

// Adds the plugin; false (and nothing changed) for a missing plugin, a blank
// Id, no extensions, an Id already registered, or any extension that is
// blank, reserved by the system, or owned by another plugin.
bool Register(std::shared_ptr<IIoPlugin> plugin);

// Removes every plugin.
void Clear();

// True when a plugin owns the path's extension.
bool Owns(const std::filesystem::path& path);

// The image from the plugin owning the path's extension, or none when no
// plugin owns it. Plugin failures surface as ZamoException.
std::optional<RgbaImage> TryImport(const std::filesystem::path& path);

// Has the owning plugin write the file and returns true; false when no plugin
// owns the path's extension.
bool TryExport(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
               std::string_view settings);

// The registry as IFormatPlugins; lives as long as the process.
const IFormatPlugins& Plugins();

}  // namespace IoPluginRegistry
}  // namespace zamo

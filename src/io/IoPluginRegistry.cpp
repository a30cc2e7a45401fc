/*
 * Keeps the file format plugins in a process-wide registry and routes imports and exports to the
 * one that claimed the path's extension. Register fills two maps under one mutex; Owner looks an
 * extension up and copies the entry out, and RunPlugin then calls the plugin with the lock
 * released. Plugins() offers the same functions through the IFormatPlugins interface.
 */
#include "io/IoPluginRegistry.h"

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/FileExtension.h"

namespace zamo::IoPluginRegistry {
namespace {

// The is_transparent marker lets the map be searched with a string_view, without building a string
// for each lookup.
struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoreCase(a, b) < 0; }
};

// Every extension the system reads or writes itself, so that no plugin can
// take over opening native, encrypted, SVG or raster files.
constexpr std::array<std::string_view, 29> Reserved = {
    "png",  "jpg",      "jpeg", "webp", "bmp",      "gif", "tif",  "tiff", "tga", "pnm",
    "pbm",  "pgm",      "ppm",  "qoi",  "ico",      "hdr", "dds",  "kra",  "psd", "psb",
    "durv", "durv-enc", "zamo", "dq",   "zamo-enc", "exr", "avif", "svg",  "svgz"};

struct Entry {
    std::string Id;
    std::shared_ptr<IIoPlugin> Plugin;
};

// Lock guards both maps, which are filled and cleared together. Extensions compare without regard
// to case, plugin identifiers exactly.
struct State {
    std::mutex Lock;
    std::map<std::string, Entry, IgnoreCaseLess> ByExtension;
    std::map<std::string, Entry, std::less<>> ById;
};

State& TheState() {
    // Built on first use, so the registry is ready even when called while other static objects are
    // being initialised.
    static State state;
    return state;
}

bool IsReserved(std::string_view extension) {
    for (std::string_view reserved : Reserved) {
        if (EqualsIgnoreCase(reserved, extension)) return true;
    }
    return false;
}

// A copy of the owning entry: the plugin stays alive while it runs even when
// the registry is cleared meanwhile.
std::optional<Entry> Owner(const std::filesystem::path& path) {
    // The view refers to the path's own text, so it needs no copy for the lookup.
    const std::string_view extension = TrimLeadingDots(PathExtension(path.native()));
    State& state = TheState();
    std::lock_guard lock(state.Lock);
    const auto found = state.ByExtension.find(extension);
    if (found == state.ByExtension.end()) return std::nullopt;
    return found->second;
}

// Runs a plugin call. The plugin's own ZamoException passes unchanged; any
// other failure is wrapped with the plugin's Id and kept as the inner error.
template <typename Call>
auto RunPlugin(const Entry& entry, std::string_view action, Call&& call) {
    try {
        return call(*entry.Plugin);
    } catch (const ZamoException&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        throw ZamoException(
            "IO plugin '" + entry.Id + "' " + std::string(action) + " failed: " + DescribeException(error), error);
    }
}

}  // namespace

// Takes a plugin whole or not at all: every extension is checked before the first one is stored,
// so a refusal leaves the registry unchanged.
bool Register(std::shared_ptr<IIoPlugin> plugin) {
    if (!plugin) return false;
    std::string id;
    std::vector<std::string> extensions;
    try {
        // The plugin is questioned before the lock is taken: the mutex is not recursive, so a
        // plugin that called back into the registry from here would otherwise deadlock. Anything
        // it throws counts as a refusal.
        id = plugin->Id();
        if (IsNullOrWhiteSpace(id)) return false;
        extensions = plugin->Extensions();
    } catch (...) {
        return false;
    }
    if (extensions.empty()) return false;

    State& state = TheState();
    std::lock_guard lock(state.Lock);
    if (state.ById.contains(id)) return false;
    for (const std::string& extension : extensions) {
        if (IsNullOrWhiteSpace(extension) || IsReserved(extension) || state.ByExtension.contains(extension))
            return false;
    }
    const Entry entry{id, plugin};
    // If a plugin lists one extension twice, say "abc" and "ABC", the second emplace does nothing,
    // as the keys compare equal.
    for (const std::string& extension : extensions) state.ByExtension.emplace(extension, entry);
    state.ById.emplace(id, entry);
    return true;
}

void Clear() {
    State& state = TheState();
    std::lock_guard lock(state.Lock);
    // An import or export already running holds its own copy of the entry, so its plugin is
    // destroyed no earlier than the end of that call.
    state.ByExtension.clear();
    state.ById.clear();
}

bool Owns(const std::filesystem::path& path) { return Owner(path).has_value(); }

std::optional<RgbaImage> TryImport(const std::filesystem::path& path) {
    const std::optional<Entry> owner = Owner(path);
    // An empty result means that no plugin claims the path; a plugin that fails throws instead.
    if (!owner) return std::nullopt;
    RgbaImage image = RunPlugin(*owner, "import", [&](IIoPlugin& plugin) { return plugin.Import(path); });
    // Four bytes per pixel, so 2x3 needs 24. Widening to 64 bits first matters for large images:
    // 40000x40000 needs 6,400,000,000 bytes, more than 32 bits can hold.
    const uint64_t expected = uint64_t{static_cast<uint32_t>(image.Width)} * static_cast<uint32_t>(image.Height) * 4;
    if (image.Width == 0 || image.Height == 0 || image.Rgba.size() != expected)
        throw ZamoException("IO plugin '" + owner->Id + "' returned " + std::to_string(image.Rgba.size()) +
                            " bytes for " + std::to_string(image.Width) + "x" + std::to_string(image.Height) +
                            "; expected " + std::to_string(expected) + ".");
    return image;
}

bool TryExport(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
               std::string_view settings) {
    const std::optional<Entry> owner = Owner(path);
    if (!owner) return false;
    RunPlugin(*owner, "export", [&](IIoPlugin& plugin) { plugin.Export(rgba, width, height, path, settings); });
    return true;
}

namespace {

// Holds no data of its own. The namespace in each call is needed: a bare name would find the
// member function and call itself without end.
class Registry final : public IFormatPlugins {
public:
    bool Owns(const std::filesystem::path& path) const override { return IoPluginRegistry::Owns(path); }
    std::optional<RgbaImage> TryImport(const std::filesystem::path& path) const override {
        return IoPluginRegistry::TryImport(path);
    }
    bool TryExport(std::span<const uint8_t> rgba, int32_t width, int32_t height, const std::filesystem::path& path,
                   std::string_view settings) const override {
        return IoPluginRegistry::TryExport(rgba, width, height, path, settings);
    }
};

}  // namespace

const IFormatPlugins& Plugins() {
    static const Registry registry;
    return registry;
}

}  // namespace zamo::IoPluginRegistry

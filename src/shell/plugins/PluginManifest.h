#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// A version of two to four dot-separated non-negative integers; a missing
// component ranks below 0.
struct PluginVersion {
    std::array<int64_t, 4> Parts{-1, -1, -1, -1};
    int Count = 0;

    static std::optional<PluginVersion> Parse(std::string_view text);
    std::string ToString() const;
    friend auto operator<=>(const PluginVersion& a, const PluginVersion& b) { return a.Parts <=> b.Parts; }
    friend bool operator==(const PluginVersion& a, const PluginVersion& b) { return a.Parts == b.Parts; }
};

// What a module's manifest (<stem>.plugin.json beside it) says about
// loading it: Refusal holds the reason for a module that asks for a newer
// program, Note a line to log when the manifest is ignored.
struct ManifestVerdict {
    std::optional<std::string> Refusal;
    std::optional<std::string> Note;
};

namespace PluginManifest {

inline const PluginVersion AppVersion{{3, 0, 6, -1}, 3};

ManifestVerdict Check(const std::filesystem::path& module);

}  // namespace PluginManifest

}  // namespace zamo

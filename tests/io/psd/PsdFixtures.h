#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/IoTestSupport.h"

namespace zamo::test {

// The public PSD test files live in the shared fixtures folder beside the
// checkout (or the worktree's parent) and are read in place.
inline std::optional<std::filesystem::path> PsdFixtureDir() {
    namespace fs = std::filesystem;
    for (fs::path dir = fs::path(ZAMO_TEST_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path candidate = dir / "shared" / "fixtures" / "psd";
        if (fs::is_directory(candidate)) return candidate;
        if (dir == dir.parent_path()) break;
    }
    return std::nullopt;
}

// Every .psd and .psb below the fixtures folder, sorted; none without it.
inline std::vector<std::filesystem::path> PsdFixtures() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const std::optional<fs::path> dir = PsdFixtureDir();
    if (!dir) return files;
    for (const auto& entry : fs::recursive_directory_iterator(*dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".psd" || ext == ".psb")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The standard output of one of the psd_tools scripts beside the tests run
// over a file (and an extra argument); none when the script fails.
inline std::optional<std::string> RunPsdToolsScript(const char* script, const std::filesystem::path& file,
                                                    const std::filesystem::path& extra = {}) {
    std::string command =
        "/usr/bin/python3 '" + std::string(ZAMO_TEST_SOURCE_DIR) + "/io/psd/" + script + "' '" + file.string() + "'";
    if (!extra.empty()) command += " '" + extra.string() + "'";
    command += " 2>/dev/null";
    return CommandOutput(command);
}

}  // namespace zamo::test

#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zamo::test {

// The public SVG test suite lives in the shared fixtures folder beside the
// checkout (or the worktree's parent) and is read in place.
inline std::optional<std::filesystem::path> SvgFixtureDir() {
    namespace fs = std::filesystem;
    for (fs::path dir = fs::path(ZAMO_TEST_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path candidate = dir / "shared" / "fixtures" / "svg-suite";
        if (fs::is_directory(candidate)) return candidate;
        if (dir == dir.parent_path()) break;
    }
    return std::nullopt;
}

inline std::vector<std::filesystem::path> SvgFixtures() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const auto dir = SvgFixtureDir();
    if (!dir) return files;
    for (const auto& entry : fs::recursive_directory_iterator(*dir))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace zamo::test

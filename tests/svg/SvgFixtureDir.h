#pragma once

#include <filesystem>
#include <optional>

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

}  // namespace zamo::test

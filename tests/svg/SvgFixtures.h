/*
 * Lists the suite's SVG files for tests to loop over and reads a file's bytes unchanged.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "svg/SvgFixtureDir.h"

namespace zamo::test {

inline std::vector<std::filesystem::path> SvgFixtures() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const auto dir = SvgFixtureDir();
    // Without the suite the list is empty, so a loop over it runs no cases.
    if (!dir) return files;
    for (const auto& entry : fs::recursive_directory_iterator(*dir))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes runs repeatable.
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

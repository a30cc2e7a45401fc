#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/Files.h"

namespace zamo::test {

// A lossless WebP of 106 bytes whose header declares a 10000 x 10000 canvas,
// followed by entropy codes that do not decode (tests/data/io/hostile).
inline std::vector<uint8_t> HugeLosslessWebp() {
    return ReadFileBytes(std::filesystem::path(ZAMO_TEST_DATA_DIR) / "io/hostile/webp-lossless-codes.webp", 1024);
}

}  // namespace zamo::test

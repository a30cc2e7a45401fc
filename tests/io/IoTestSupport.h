#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace zamo::test {

// The message of the system's exception the call throws, "no error" when it
// returns.
template <typename Call>
std::string MessageOf(Call&& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// A file under tests/data/io.
std::vector<uint8_t> Fixture(const std::string& relative);

// A deterministic noisy RGBA image.
std::vector<uint8_t> NoiseImage(int width, int height, uint32_t seed);

struct PngChunk {
    std::string Type;
    std::vector<uint8_t> Data;
    uint32_t Crc = 0;
};
std::vector<PngChunk> PngChunks(std::span<const uint8_t> file);
// The zlib-inflated IDAT data.
std::vector<uint8_t> PngRawStream(std::span<const uint8_t> file);
// The file decoded by libpng as 16-bit RGBA samples (big-endian byte pairs).
std::vector<uint8_t> DecodeWithLibpng16(std::span<const uint8_t> file, uint32_t& width, uint32_t& height);
// A PNG with its IHDR size replaced and its CRC fixed.
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> file, uint32_t width, uint32_t height);

// The standard output of a shell command, or none when it fails. Inline, so
// that test binaries other than the codecs' can use it through the oracles.
inline std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

// A folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace zamo::test

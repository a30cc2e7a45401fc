/*
 * Gives each test its own directory under the system's temporary path, which the constructor
 * creates and the destructor removes with everything in it. Image encodes a generated picture and
 * leaves the writing to Bytes; both return the full path to hand to the viewer. Read takes the
 * same names, relative to the folder.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/Files.h"
#include "io/ImageCodecs.h"

namespace zamo {

// A temporary folder the viewer tests fill with small generated images.
class ViewerTestFolder {
public:
    ViewerTestFolder()
        : dir_(std::filesystem::temp_directory_path() / ("zamo-viewer-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(dir_);
    }
    ~ViewerTestFolder() {
        // With the error_code overload a failed removal is ignored; an exception leaving a
        // destructor would end the whole test run.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::filesystem::path& Path() const { return dir_; }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // A width x height picture in the format of the name's extension; each
    // pixel's red is its x, green its y, blue `seed`.
    std::string Image(const std::string& name, int32_t width, int32_t height, uint8_t seed = 0) const {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                // The casts wrap at 256, so x = 7 gives red 259 - 256 = 3.
                p[0] = uint8_t(x * 37), p[1] = uint8_t(y * 59), p[2] = seed, p[3] = 255;
            }
        // Drops the dot; a name without an extension makes substr throw.
        const std::string ext = std::filesystem::path(name).extension().string().substr(1);
        return Bytes(name, ImageCodecs::EncodeByExtension(rgba, width, height, ext, nullptr));
    }
    std::string Bytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::vector<uint8_t> Read(const std::string& name) const { return ReadFileBytes(dir_ / name, 1 << 26); }

private:
    std::filesystem::path dir_;
};

}  // namespace zamo

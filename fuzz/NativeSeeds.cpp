// Writes the PSD and KRA files of folders as native files: seeds for the
// native fuzz targets that hold what those files bring (masks, effects,
// shape strokes, text, vector shapes, artboards).
//   usage: zamo_fuzz_native_seeds OUT_DIR DIR...
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "core/Files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zamo_fuzz_native_seeds OUT_DIR DIR...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    // Small files keep each seed quick to run.
    constexpr uint64_t MaxBytes = 256 << 10;
    const fs::path out = argv[1];
    fs::create_directories(out);
    int written = 0;
    for (int dir = 2; dir < argc; ++dir) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[dir])) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".psd" && extension != ".kra") ||
                entry.file_size() > MaxBytes)
                continue;
            try {
                const std::vector<uint8_t> native = zamo::fuzz::SaveAsNative(
                    zamo::ReadFileBytes(entry.path(), MaxBytes), entry.path().filename().string());
                std::ofstream(out / (entry.path().stem().string() + "-" + std::to_string(written) + ".zamo"),
                              std::ios::binary)
                    .write(reinterpret_cast<const char*>(native.data()), static_cast<std::streamsize>(native.size()));
                ++written;
            } catch (const std::exception&) {
                // A file the editor does not open seeds nothing.
            }
        }
    }
    std::printf("%d native seeds\n", written);
    return 0;
}

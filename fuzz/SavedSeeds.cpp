// Writes the PSD and KRA files of folders as files of another format (the
// native format, KRA): seeds for that format's fuzz targets that hold what
// those files bring (masks, effects, shape strokes, text, vector shapes,
// artboards).
//   usage: zamo_fuzz_saved_seeds zamo|kra OUT_DIR DIR...
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "core/Files.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zamo_fuzz_saved_seeds zamo|kra OUT_DIR DIR...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    // Small files keep each seed quick to run.
    constexpr uint64_t MaxBytes = 256 << 10;
    const std::string format = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out);
    int written = 0;
    for (int dir = 3; dir < argc; ++dir) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[dir])) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".psd" && extension != ".kra") ||
                entry.file_size() > MaxBytes)
                continue;
            try {
                const std::vector<uint8_t> saved = zamo::fuzz::SaveOpenedAs(zamo::ReadFileBytes(entry.path(), MaxBytes),
                                                                            entry.path().filename().string(), format);
                std::ofstream(out / (entry.path().stem().string() + "-" + std::to_string(written) + "." + format),
                              std::ios::binary)
                    .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
                ++written;
            } catch (const std::exception&) {
                // A file the editor does not open seeds nothing.
            }
        }
    }
    std::printf("%d %s seeds\n", written, format.c_str());
    return 0;
}

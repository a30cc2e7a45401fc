#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zamo {

// A prompt for the object segmentation: a point, or a box (x, y, width,
// height), in image pixels.
struct SegmentPoint {
    uint32_t X = 0, Y = 0;
};
struct SegmentBox {
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The outside segmentation library (MobileSAM through libvisioncpp with its
// ggml libraries), loaded at run time from the program folder: assets/native,
// runtimes/<os>-<arch>/native or the folder itself. One lock serialises
// initialisation and every inference.
class MobileSamRunner {
public:
    struct NativeRuntime {
        std::string Library;
        std::vector<std::string> Dependencies;  // in preload order
    };
    static NativeRuntime DescribeNativeRuntime(const std::string& os);
    static std::string RuntimeIdentifier();

    explicit MobileSamRunner(std::filesystem::path programFolder);
    ~MobileSamRunner();
    MobileSamRunner(const MobileSamRunner&) = delete;
    MobileSamRunner& operator=(const MobileSamRunner&) = delete;

    // The process's runner, over the executable's folder.
    static MobileSamRunner& Shared();

    std::vector<std::filesystem::path> GetNativeLibrarySearchPaths() const;
    std::vector<std::filesystem::path> GetModelSearchPaths(const std::optional<std::string>& modelPath) const;

    // Initialises on first use, and again for an explicit model path other
    // than the loaded one; an attempt without a path is made once.
    bool IsAvailable(const std::optional<std::string>& modelPath);
    // The mask (255 object, 0 elsewhere) of width x height, or none when
    // the library is unavailable or fails. A box wins over a point, as in
    // the fallback, so the region does not depend on whether the library
    // loaded.
    std::optional<std::vector<uint8_t>> Segment(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                                std::optional<SegmentPoint> point,
                                                const std::optional<std::string>& modelPath,
                                                std::optional<SegmentBox> box);
    std::optional<std::string> LastError() const;

private:
    void InitializeNative(const std::optional<std::filesystem::path>& modelPath);
    void ReleaseNative();
    std::string GetNativeError(const std::string& fallback) const;

    std::filesystem::path programFolder_;
    mutable std::recursive_mutex lock_;
    bool initialised_ = false;
    bool available_ = false;
    void* device_ = nullptr;
    void* model_ = nullptr;
    std::optional<std::string> loadedModelPath_;
    std::optional<std::string> lastError_;
    struct Functions;
    std::unique_ptr<Functions> fn_;
};

}  // namespace zamo

// Saving a photographic 4000 x 3000 picture as a flat file the way File >
// Save As writes one: a camera JPEG (the photograph with the camera data,
// records and colour profile of the tests' camera.jpg) opened from its file,
// then saved through the engine service call the save flow makes, with the
// format's default options (8-bit RGBA PNG, JPEG at quality 92, LZW TIFF).
//
// BM_FlatSave/<format>: per iteration the save (save_ms: composite, checks,
// encoding, the camera data carried over and the atomic write with its
// flush), the encoder alone on the document's pixels (encode_ms), and
// libvips writing the same pixels to a file with the same settings
// (vips_ms; PNG at zlib level 6 with every filter, JPEG at 92, LZW TIFF,
// alpha kept, no flush). The counters are medians: x_encode is save_ms over
// encode_ms (1 when the save costs what its encoder does), ratio save_ms
// over vips_ms (below 1 Zamo is faster).
//
// BM_FlatSaveChecks/<case>: what the save flow asks before it writes, on
// the user-interface thread: GetFlatSaveLosses for the path and the options
// (the layers, the white fill of a format without alpha, the grey-colour
// scan of a grey PNG, the pictures a TIFF file there would lose), with its
// median (checks_ms) and 95th percentile (p95_ms).
//
// Pin it with taskset -c 0-7 on a shared machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchPercentile.h"
#include "BenchPhotograph.h"
#include "PeerBench.h"
#include "VipsPeer.h"
#include "core/Files.h"
#include "engine/Engine.h"
#include "io/ImageCodecs.h"
#include "io/ImageMetadataCarry.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

constexpr int32_t Width = 4000;
constexpr int32_t Height = 3000;
constexpr const char* Formats[] = {"png", "jpg", "tif"};

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("zamo-bench-flat-save-" + std::to_string(::getpid()) + "-" + name);
}

// The photograph as a camera stores it, opened into a document as the
// editor opens a file.
class OpenedPhoto {
public:
    explicit OpenedPhoto(ManualUiDispatcher& ui) : source_(Scratch("photo.jpg")) {
        const std::vector<uint8_t> jpeg =
            ImageCodecs::EncodeByExtension(bench::Photograph(Width, Height), Width, Height, "jpg", nullptr);
        AtomicWriteFile(source_, ImageMetadataCarry::CarryOver(fs::path(ZAMO_TEST_DATA_DIR) / "io/metadata/camera.jpg",
                                                               jpeg, "jpg", {Width, Height, false}));
        service_ = std::make_unique<EngineService>(ui, Width, Height);
        service_->OpenFile(source_, {});
        service_->RefreshComposite();
    }
    ~OpenedPhoto() {
        std::error_code ignored;
        fs::remove(source_, ignored);
    }
    OpenedPhoto(const OpenedPhoto&) = delete;
    OpenedPhoto& operator=(const OpenedPhoto&) = delete;

    EngineService& Service() { return *service_; }
    std::span<const uint8_t> Pixels() { return MutableEngine(service_).GetDocument().Layers.front()->Pixels; }

private:
    fs::path source_;
    std::unique_ptr<EngineService> service_;
};

void SaveWithVips(std::span<const uint8_t> pixels, const std::string& format, const fs::path& path) {
    VipsImage* image = VipsImageOver(pixels, Width, Height);
    int failed = 0;
    if (format == "png")
        failed = vips_pngsave(image, path.c_str(), "compression", 6, "filter", VIPS_FOREIGN_PNG_FILTER_ALL, nullptr);
    else if (format == "jpg")
        failed = vips_jpegsave(image, path.c_str(), "Q", 92, nullptr);
    else
        failed = vips_tiffsave(image, path.c_str(), "compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW, nullptr);
    g_object_unref(image);
    if (failed) vips_error_exit("vips save");
}

void BM_FlatSave(benchmark::State& state) {
    StartVips();
    ManualUiDispatcher ui;
    OpenedPhoto photo(ui);
    const std::string format = Formats[state.range(0)];
    state.SetLabel(format);
    const fs::path ours = Scratch("saved." + format), theirs = Scratch("vips." + format);
    std::vector<double> saves, encodes, peers;
    for (auto _ : state) {
        const double save = PeerTimings::Time([&] {
            photo.Service().CommitAllPendingLayerEffectsPreviews();
            photo.Service().SaveDocument(ours.string(), format, nullptr, {});
        });
        saves.push_back(save);
        encodes.push_back(PeerTimings::Time([&] {
            const std::vector<uint8_t> file =
                ImageCodecs::EncodeByExtension(photo.Pixels(), Width, Height, format, nullptr);
            benchmark::DoNotOptimize(file.data());
        }));
        peers.push_back(PeerTimings::Time([&] { SaveWithVips(photo.Pixels(), format, theirs); }));
        state.SetIterationTime(save);
    }
    const double save = Percentile(saves, 0.5), encode = Percentile(encodes, 0.5), peer = Percentile(peers, 0.5);
    state.counters["save_ms"] = save * 1000;
    state.counters["encode_ms"] = encode * 1000;
    state.counters["x_encode"] = save / encode;
    state.counters["vips_ms"] = peer * 1000;
    state.counters["ratio"] = save / peer;
    std::error_code ignored;
    fs::remove(ours, ignored);
    fs::remove(theirs, ignored);
}

BENCHMARK(BM_FlatSave)->DenseRange(0, 2)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The cases of BM_FlatSaveChecks: a path's extension and the PNG colour
// type of its options.
struct ChecksCase {
    const char* Label;
    const char* Format;
    std::optional<int32_t> PngColorType;
};

const ChecksCase ChecksCases[] = {
    {"png", "png", {}},
    {"png grey", "png", 2},
    {"jpg", "jpg", {}},
    {"tif", "tif", {}},
};

void BM_FlatSaveChecks(benchmark::State& state) {
    ManualUiDispatcher ui;
    OpenedPhoto photo(ui);
    const ChecksCase& check = ChecksCases[state.range(0)];
    state.SetLabel(check.Label);
    const std::string path = Scratch(std::string("checked.") + check.Format).string();
    ImageSaveOptions options;
    options.PngColorType = check.PngColorType;
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = PeerTimings::Time([&] {
            const std::vector<std::string> losses = photo.Service().GetFlatSaveLosses(path, &options);
            benchmark::DoNotOptimize(losses.data());
        });
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["checks_ms"] = Percentile(times, 0.5) * 1000;
    state.counters["p95_ms"] = Percentile(times, 0.95) * 1000;
}

BENCHMARK(BM_FlatSaveChecks)->DenseRange(0, 3)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo

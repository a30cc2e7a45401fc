// Smart selection: the classical fallback, the segmentation library's call
// contract against a stand-in library the tests build, and the outlines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "VisionTestSupport.h"
#include "core/Errors.h"
#include "vision/VisionOps.h"

namespace zamo {
namespace {

using namespace vision_test;
namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const Layer& layer) { return layer.Pixels.Bytes(); }

// A program folder of its own for each test, so every library it holds is
// loaded afresh.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        folder_ =
            fs::temp_directory_path() / ("zamo-sam-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(folder_);
        log_ = folder_ / "calls.log";
        ::setenv("ZAMO_VISP_LOG", log_.c_str(), 1);
        ::setenv("ZAMO_VISP_MODE", "ok", 1);
    }
    void TearDown() override {
        ::unsetenv("ZAMO_VISP_LOG");
        ::unsetenv("ZAMO_VISP_MODE");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The stand-in library and its dependencies in the subfolder, and the
    // model in assets/models.
    void Install(const fs::path& sub, const fs::path& library = fs::path(ZAMO_STUB_FULL_DIR) / "libvisioncpp.so") {
        fs::create_directories(folder_ / sub);
        for (const char* dep : {"libggml-base.so.0", "libggml-cpu.so.0", "libggml.so.0"})
            fs::copy_file(fs::path(ZAMO_STUB_FULL_DIR) / dep, folder_ / sub / dep);
        fs::copy_file(library, folder_ / sub / "libvisioncpp.so");
        fs::create_directories(folder_ / "assets/models");
        std::ofstream(folder_ / "assets/models/MobileSAM-F16.gguf").put('\0');
    }
    std::vector<std::string> Log() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path folder_, log_;
};

using SegmentationFallbackTest = ProgramFolderTest;
using SegmentationLibraryTest = ProgramFolderTest;

TEST_F(SegmentationFallbackTest, WithoutTheLibraryTheClassicalMaskAnswers) {
    MobileSamRunner runner(folder_);
    // A grey image with a dark 10 x 10 square at (20, 20).
    auto layer = Painted(64, 48, [](uint32_t x, uint32_t y) {
        const bool dark = x >= 20 && x < 30 && y >= 20 && y < 30;
        return dark ? Rgba4{20, 30, 40, 255} : Rgba4{200, 200, 200, 255};
    });
    const auto pixels = Bytes(*layer);
    const auto count = [](const std::vector<uint8_t>& m) { return std::count(m.begin(), m.end(), 255); };

    const auto box =
        VisionOps::RunObjectSegmentTask("", pixels, 64, 48, std::nullopt, SegmentBox{10, 10, 30, 30}, runner);
    EXPECT_FALSE(runner.IsAvailable(std::nullopt));
    EXPECT_EQ(runner.LastError(), "libvisioncpp.so was not found for this platform.");
    EXPECT_EQ(count(box), 100);
    EXPECT_EQ(box[25 * 64 + 25], 255);

    // Uniform inside the box: the whole box; past the right edge it is cut.
    EXPECT_EQ(count(VisionOps::SamFallback(pixels, 64, 48, std::nullopt, SegmentBox{40, 0, 100, 10})), 24 * 10);
    EXPECT_EQ(count(VisionOps::SamFallback(pixels, 64, 48, std::nullopt, SegmentBox{40, 0, 0, 10})), 0);
    // A point floods its 4-connected area within 36 of the seed; outside the
    // image it selects nothing; a box wins over a point.
    EXPECT_EQ(count(VisionOps::RunObjectSegmentTask("", pixels, 64, 48, SegmentPoint{25, 25}, std::nullopt, runner)),
              100);
    EXPECT_EQ(count(VisionOps::RunObjectSegmentTask("", pixels, 64, 48, SegmentPoint{0, 0}, std::nullopt, runner)),
              64 * 48 - 100);
    EXPECT_EQ(count(VisionOps::RunObjectSegmentTask("", pixels, 64, 48, SegmentPoint{64, 0}, std::nullopt, runner)), 0);
    EXPECT_EQ(VisionOps::SamFallback(pixels, 64, 48, SegmentPoint{0, 0}, SegmentBox{10, 10, 30, 30}), box);

    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{0, 48}, {64, 47}, {65, 48}}) {
        try {
            VisionOps::RunObjectSegmentTask("", pixels, w, h, std::nullopt, std::nullopt, runner);
            ADD_FAILURE() << "no error for " << w << "x" << h;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.ParamName(), "imgBytes");
            EXPECT_NE(std::string(e.what()).find("Image buffer dimensions do not match the supplied RGBA pixels."),
                      std::string::npos);
        }
    }
}

TEST_F(SegmentationFallbackTest, FloodFillMatchesOpenCvStyleFixedRange) {
    // Steps of 20 along x: the fill from the left reaches the pixels within
    // 36 of the seed colour, not those merely within 36 of a neighbour.
    auto layer = Painted(8, 1, [](uint32_t x, uint32_t) { return Rgba4{uint8_t(20 * x), 0, 0, 255}; });
    std::vector<uint8_t> mask(8, 0);
    VisionOps::FloodFillMask(Bytes(*layer), 8, 1, 0, 0, mask, 36);
    EXPECT_EQ(mask, (std::vector<uint8_t>{255, 255, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SegmentationLibraryTest, LibraryIsFoundInEachSearchFolder) {
    for (const char* sub : {"assets/native", "runtimes/linux-x64/native", "."}) {
        SCOPED_TRACE(sub);
        TearDown();
        SetUp();
        Install(sub);
        MobileSamRunner runner(folder_);
        EXPECT_TRUE(runner.IsAvailable(std::nullopt)) << runner.LastError().value_or("");
    }
}

TEST_F(SegmentationLibraryTest, MissingModelOrEntryPointMakesItUnavailable) {
    Install("assets/native");
    fs::remove(folder_ / "assets/models/MobileSAM-F16.gguf");
    MobileSamRunner noModel(folder_);
    EXPECT_FALSE(noModel.IsAvailable(std::nullopt));
    EXPECT_EQ(noModel.LastError(), "MobileSAM-F16.gguf was not found.");

    TearDown();
    SetUp();
    Install("assets/native", ZAMO_STUB_PARTIAL_LIBRARY);
    MobileSamRunner partial(folder_);
    EXPECT_FALSE(partial.IsAvailable(std::nullopt));
    EXPECT_NE(partial.LastError().value_or("").find("visp_model_destroy"), std::string::npos);
}

TEST_F(SegmentationLibraryTest, LibraryIsCalledAsAgreedAndItsMaskScaled) {
    Install("assets/native");
    MobileSamRunner runner(folder_);
    auto layer = Painted(1024, 768, [](uint32_t x, uint32_t y) { return Rgba4{uint8_t(x), uint8_t(y), 7, 99}; });
    const auto pixels = Bytes(*layer);
    const auto half = [](const std::vector<uint8_t>& m, uint32_t w, uint32_t h, uint32_t firstRows) {
        // Left half set below the faint rows, nothing else.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (m[size_t{y} * w + x] != ((y >= firstRows && x < w / 2) ? 255 : 0)) return false;
        return true;
    };
    // A point and a box: the box is the prompt.
    auto mask =
        VisionOps::RunObjectSegmentTask("", pixels, 1024, 768, SegmentPoint{5, 6}, SegmentBox{10, 20, 30, 40}, runner);
    EXPECT_TRUE(half(mask, 1024, 768, 1));
    std::vector<std::string> log = Log();
    const std::vector<std::string> expected{
        "load libggml-base.so.0",
        "load libggml-cpu.so.0",
        "load libggml.so.0",
        "device_init 0",
        "model_load " + (folder_ / "assets/models/MobileSAM-F16.gguf").string() + " 1 0",
        "compute 1 0 1 4 10 20 40 60 view 1024 768 3072 3 first 0,0,7",
        "image_destroy",
    };
    EXPECT_EQ(log, expected);

    // A 256 x 256 mask maps back by (x * 256) / 1024 and (y * 256) / 768:
    // the faint first row covers the first three rows; RGBA masks give
    // their fourth byte.
    ::setenv("ZAMO_VISP_MODE", "size256", 1);
    EXPECT_TRUE(half(*runner.Segment(pixels, 1024, 768, SegmentPoint{5, 6}, std::nullopt, std::nullopt), 1024, 768, 3));
    EXPECT_EQ(Log()[expected.size()].substr(0, 16), "compute 1 0 1 2 ");
    ::setenv("ZAMO_VISP_MODE", "format0", 1);
    EXPECT_TRUE(half(*runner.Segment(pixels, 1024, 768, std::nullopt, std::nullopt, std::nullopt), 1024, 768, 1));

    // Failures give none (the task then takes the fallback) and say why.
    ::setenv("ZAMO_VISP_MODE", "format7", 1);
    EXPECT_FALSE(runner.Segment(pixels, 1024, 768, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(runner.LastError(), "Unsupported MobileSAM output format: 7.");
    ::setenv("ZAMO_VISP_MODE", "fail_compute", 1);
    EXPECT_FALSE(runner.Segment(pixels, 1024, 768, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(runner.LastError(), "MobileSAM inference failed.");
    mask = VisionOps::RunObjectSegmentTask("", pixels, 1024, 768, std::nullopt, SegmentBox{0, 0, 4, 4}, runner);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 255), 16);
}

TEST_F(SegmentationLibraryTest, DeviceFailureReportsTheLibrarysTextAndAnotherModelReleasesTheOld) {
    Install("assets/native");
    ::setenv("ZAMO_VISP_MODE", "fail_device", 1);
    MobileSamRunner failing(folder_);
    EXPECT_FALSE(failing.IsAvailable(std::nullopt));
    EXPECT_EQ(failing.LastError(), "stub: no device here");

    ::setenv("ZAMO_VISP_MODE", "ok", 1);
    MobileSamRunner runner(folder_);
    ASSERT_TRUE(runner.IsAvailable(std::nullopt));
    const fs::path other = folder_ / "other.gguf";
    std::ofstream(other).put('\0');
    ASSERT_TRUE(runner.IsAvailable(other.string()));
    const auto log = Log();
    const auto model = std::find(log.begin(), log.end(), "model_destroy 1");
    const auto device = std::find(log.begin(), log.end(), "device_destroy 1");
    ASSERT_NE(model, log.end());
    EXPECT_LT(model, device);
    EXPECT_EQ(log.back(), "model_load " + other.string() + " 1 0");
}

TEST(MooreTraceTest, OutlinesIslandsClosedOnTheirStart) {
    const auto maskOf = [](const std::vector<std::string>& rows) {
        std::vector<uint8_t> m;
        for (const auto& row : rows)
            for (const char c : row) m.push_back(c == '#' ? 200 : (c == '+' ? 128 : 0));
        return m;
    };
    using P = std::pair<int32_t, int32_t>;
    // A 3 x 3 square: its eight border pixels clockwise and the start again.
    auto outlines = VisionOps::TraceMooreNeighborIslands(maskOf({"###.", "###.", "###."}), 4, 3, 1);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0],
              (VisionOps::Outline{P{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}));
    // A lone pixel and values of 128 give nothing; step 2 thins the points.
    EXPECT_TRUE(VisionOps::TraceMooreNeighborIslands(maskOf({"....", ".#+.", "...."}), 4, 3, 1).empty());
    outlines = VisionOps::TraceMooreNeighborIslands(maskOf({"###.", "###.", "###."}), 4, 3, 2);
    EXPECT_EQ(outlines[0], (VisionOps::Outline{P{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
    // A start joining two lobes: the walk comes back to the start from the
    // first lobe and must pass through it to go round the second.
    outlines = VisionOps::TraceMooreNeighborIslands(maskOf({".#.", "#.#"}), 3, 2, 1);
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(outlines[0], (VisionOps::Outline{P{1, 0}, {2, 1}, {1, 0}, {0, 1}, {1, 0}}));
    // A perimeter far beyond 10,000 moves is traced whole.
    const uint32_t side = 3000;
    std::vector<uint8_t> big(size_t{side} * side, 255);
    outlines = VisionOps::TraceMooreNeighborIslands(big, side, side, 1);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].size(), 4u * (side - 1) + 1);
}

}  // namespace
}  // namespace zamo

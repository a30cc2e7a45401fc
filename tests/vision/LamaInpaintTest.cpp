// The local network fill through the real ONNX Runtime, on tiny models the
// tests write: a constant fill, an identity, a 0..255 identity, a model
// whose output is the tile column (to see where each tile sits), and models
// that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "OnnxModelWriter.h"
#include "VisionTestSupport.h"
#include "core/Numerics.h"
#include "vision/LamaInpaintOps.h"
#include "vision/OnnxRuntime.h"

namespace zamo {
namespace {

using namespace vision_test;
namespace fs = std::filesystem;
using onnx_test::Graph;

const std::vector<int64_t> ImageDims{1, 3, 512, 512}, MaskDims{1, 1, 512, 512};

// out = image (1 - mask) + mask C, C = (0.25, 0.5, 0.75).
Graph ConstantModel(const std::string& image = "image", const std::string& mask = "mask") {
    Graph g;
    g.Input(image, ImageDims).Input(mask, MaskDims).Output("out", ImageDims);
    g.FloatInit("one", {1}, {1.0f}).FloatInit("c", {1, 3, 1, 1}, {0.25f, 0.5f, 0.75f});
    g.Node("Sub", {"one", mask}, "keep").Node("Mul", {image, "keep"}, "a").Node("Mul", {mask, "c"}, "b");
    g.Node("Add", {"a", "b"}, "out");
    return g;
}

// out = image x k (k = 1: identity in 0..1; k = 255: identity in 0..255).
Graph ScaledModel(float k) {
    Graph g;
    g.Input("image", ImageDims).Input("mask", MaskDims).Output("out", ImageDims);
    g.FloatInit("k", {1}, {k}).Node("Mul", {"image", "k"}, "out");
    return g;
}

// Every pixel of the output is its tile column / 4, in 0..255: where the
// result came from tells where the tile was.
Graph ColumnModel() {
    std::vector<float> ramp(512);
    for (int i = 0; i < 512; ++i) ramp[size_t(i)] = float(i) * 0.25f;
    Graph g;
    g.Input("image", ImageDims).Input("mask", MaskDims).Output("out", ImageDims);
    g.FloatInit("zero", {1}, {0.0f}).FloatInit("ramp", {1, 1, 1, 512}, ramp);
    g.Node("Mul", {"image", "zero"}, "z").Node("Add", {"z", "ramp"}, "out");
    return g;
}

bool RuntimePresent() {
    std::error_code ec;
    return fs::is_regular_file(OnnxRuntime::DefaultLibraryPath(), ec);
}

class LamaInpaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RuntimePresent())
            GTEST_SKIP() << "ONNX Runtime is not installed (scripts/install-deps puts it in third_party/onnxruntime)";
        dir_ = fs::temp_directory_path() / ("zamo-lama-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Model(const std::string& name, const Graph& g) {
        const fs::path path = dir_ / name;
        g.Write(path);
        return path.string();
    }
    fs::path dir_;
};

std::shared_ptr<Layer> Noise(uint32_t w, uint32_t h) {
    return Painted(w, h, [](uint32_t x, uint32_t y) {
        const uint32_t v = (x * 2654435761u) ^ (y * 40503u);
        return Rgba4{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), 200};
    });
}

// Every pixel outside the hole is as it was; every hole pixel is expect(x, y)
// with alpha 255.
void ExpectFill(const Layer& before, const Layer& after, const InpaintOps::HoleMask& hole,
                const std::function<std::array<uint8_t, 3>(uint32_t, uint32_t)>& expect) {
    size_t wrong = 0;
    for (uint32_t y = 0; y < before.Height; ++y)
        for (uint32_t x = 0; x < before.Width; ++x) {
            const Rgba4 got = PixelAt(after, x, y);
            Rgba4 want = PixelAt(before, x, y);
            if (hole[size_t{y} * before.Width + x]) {
                const auto rgb = expect(x, y);
                want = {rgb[0], rgb[1], rgb[2], 255};
            }
            if (got != want && ++wrong < 4)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1]) << ","
                              << int(got[2]) << "," << int(got[3]) << " instead of " << int(want[0]) << ","
                              << int(want[1]) << "," << int(want[2]) << "," << int(want[3]);
        }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(LamaInpaintTest, RuntimeAnswersThroughTheDeclaredEntryPoints) {
    const auto runtime = OnnxRuntime::Load(OnnxRuntime::DefaultLibraryPath());
    EXPECT_EQ(runtime->Version().rfind("1.", 0), 0u) << runtime->Version();
    const auto session = runtime->CreateSession(Model("c.onnx", ConstantModel("input_img", "Mask_In")), 1);
    ASSERT_EQ(session->Inputs().size(), 2u);
    EXPECT_EQ(session->Inputs()[0].Name, "input_img");
    EXPECT_EQ(session->Inputs()[1].Shape, MaskDims);
    EXPECT_EQ(session->Outputs()[0].ElementType, 1);
}

TEST_F(LamaInpaintTest, SmallHoleRunsOneTileCentredOnItAndChangesOnlyTheHole) {
    const std::string column = Model("column.onnx", ColumnModel());
    struct Case {
        uint32_t W, H, X0, Y0, X1, Y1;
        int64_t OriginX;  // where the one tile must start
    } cases[] = {
        {4000, 3000, 1850, 1400, 2150, 1600, 1999 - 256},  // 300 x 200 in a large photo
        {600, 300, 590, 100, 600, 120, 88},                // at the right edge: the tile ends there
        {200, 150, 20, 30, 60, 70, 0},                     // smaller than a tile: starts at the origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        auto layer = Noise(c.W, c.H);
        const auto before = Layer::CloneLayer(*layer);
        const auto hole = RectHole(c.W, c.H, c.X0, c.Y0, c.X1, c.Y1);
        ASSERT_TRUE(LamaInpaintOps::TryInpaint(*layer, hole, column)) << LamaInpaintOps::LastError().value_or("");
        ExpectFill(*before, *layer, hole, [&](uint32_t x, uint32_t) {
            const uint8_t v = RoundToByte(float(int64_t(x) - c.OriginX) * 0.25f);
            return std::array<uint8_t, 3>{v, v, v};
        });
    }
}

TEST_F(LamaInpaintTest, ModelOutputIsTakenInItsOwnRange) {
    // 0..1 constant (0.5 x 255 = 127.5 rounds to even), under inputs named
    // in the model's own way; and a 0..255 identity over a hole holding
    // black and near-black pixels, which must stay dark.
    auto layer = Painted(64, 64, [](uint32_t x, uint32_t y) {
        return Rgba4{uint8_t(x < 32 ? x % 2 : 90 + x), uint8_t(y % 2), uint8_t(x + y), 255};
    });
    const auto before = Layer::CloneLayer(*layer);
    const auto hole = RectHole(64, 64, 8, 8, 56, 40);
    ASSERT_TRUE(LamaInpaintOps::TryInpaint(*layer, hole, Model("named.onnx", ConstantModel("input_img", "Mask_In"))));
    ExpectFill(*before, *layer, hole, [](uint32_t, uint32_t) { return std::array<uint8_t, 3>{64, 128, 191}; });

    auto dark = Layer::CloneLayer(*before);
    ASSERT_TRUE(LamaInpaintOps::TryInpaint(*dark, hole, Model("x255.onnx", ScaledModel(255))));
    ExpectFill(*before, *dark, hole, [&](uint32_t x, uint32_t y) {
        const Rgba4 p = PixelAt(*before, x, y);
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    });
}

TEST_F(LamaInpaintTest, WideHoleIsFilledByBlendedTilesThatAgreeWithTheSource) {
    auto layer = Noise(1300, 700);
    const auto before = Layer::CloneLayer(*layer);
    const auto hole = RectHole(1300, 700, 150, 100, 1150, 600);
    ASSERT_TRUE(LamaInpaintOps::TryInpaint(*layer, hole, Model("id.onnx", ScaledModel(1))));
    ExpectFill(*before, *layer, hole, [&](uint32_t x, uint32_t y) {
        const Rgba4 p = PixelAt(*before, x, y);
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    });
}

TEST_F(LamaInpaintTest, UnfitModelsFailWithTheirReasonAndLeaveTheLayer) {
    Graph small;
    small.Input("image", ImageDims).Input("mask", MaskDims).Output("out", {1, 3, 256, 256});
    small.Int64Init("starts", {2}, {0, 0}).Int64Init("ends", {2}, {256, 256}).Int64Init("axes", {2}, {2, 3});
    small.Node("Slice", {"image", "starts", "ends", "axes"}, "out");
    Graph integer;
    integer.Input("image", ImageDims).Input("mask", MaskDims).Output("out", ImageDims, onnx_test::Int64);
    integer.Node("Cast", {"image"}, "out", onnx_test::Int64);
    const fs::path junk = dir_ / "junk.onnx";
    std::ofstream(junk, std::ios::binary) << std::string(4096, '\x5a');
    const std::string models[] = {Model("small.onnx", small), Model("int.onnx", integer), junk.string()};
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        auto layer = Noise(64, 64);
        layer->Dirty = false;
        const auto before = layer->Pixels.Bytes();
        EXPECT_FALSE(LamaInpaintOps::TryInpaint(*layer, RectHole(64, 64, 10, 10, 20, 20), model));
        EXPECT_FALSE(LamaInpaintOps::LastError().value_or("").empty());
        EXPECT_EQ(layer->Pixels.Bytes(), before);
        EXPECT_FALSE(layer->Dirty);
    }
}

TEST_F(LamaInpaintTest, NoHoleIsDoneWithoutTouchingTheLayer) {
    auto layer = Noise(32, 32);
    layer->Dirty = false;
    EXPECT_TRUE(LamaInpaintOps::TryInpaint(*layer, InpaintOps::HoleMask(32 * 32, 0), Model("c.onnx", ConstantModel())));
    EXPECT_FALSE(layer->Dirty);
}

// Without the model or the runtime the fill says why and the dispatch falls
// back to PatchMatch; these paths need no runtime installed.
TEST(LamaUnavailableTest, MissingModelOrRuntimeFailsWithTheReason) {
    const fs::path dir = fs::temp_directory_path() / ("zamo-lama-na-" + std::to_string(::getpid()));
    fs::create_directories(dir / "assets/models");
    const LamaInpaintOps::ModelLocations empty{dir / "nowhere", dir / "nobody"};
    EXPECT_EQ(LamaInpaintOps::ResolveModelPath(std::nullopt, empty), dir / "nowhere/assets/models/lama.onnx");

    auto layer = Noise(48, 48);
    layer->Dirty = false;
    const auto before = layer->Pixels.Bytes();
    const auto hole = RectHole(48, 48, 10, 10, 30, 30);
    EXPECT_FALSE(LamaInpaintOps::TryInpaint(*layer, hole, std::nullopt, empty));
    EXPECT_NE(LamaInpaintOps::LastError().value_or("").find("lama.onnx was not found"), std::string::npos);

    // A model found in the program folder, but no runtime where it is looked
    // for, or a library that is not the runtime.
    ScaledModel(1).Write(dir / "assets/models/lama.onnx");
    const LamaInpaintOps::ModelLocations program{dir, dir / "nobody"};
    EXPECT_EQ(LamaInpaintOps::ResolveModelPath(std::nullopt, program), dir / "assets/models/lama.onnx");
    const char* configured = std::getenv("ZAMO_ORT_LIBRARY");
    const std::string saved = configured ? configured : "";
    const std::pair<const char*, const char*> libraries[] = {
        {"/nonexistent/libonnxruntime.so.1", "/nonexistent/libonnxruntime.so.1"},
        {"libz.so.1", "is not ONNX Runtime"},
    };
    int round = 0;
    for (const auto& [library, reason] : libraries) {
        ::setenv("ZAMO_ORT_LIBRARY", library, 1);
        // A fresh model path each time, so no cached session answers.
        const fs::path model = dir / ("m" + std::to_string(round++) + ".onnx");
        fs::copy_file(dir / "assets/models/lama.onnx", model);
        EXPECT_FALSE(LamaInpaintOps::TryInpaint(*layer, hole, model.string(), program));
        EXPECT_NE(LamaInpaintOps::LastError().value_or("").find(reason), std::string::npos)
            << LamaInpaintOps::LastError().value_or("");
    }
    if (configured)
        ::setenv("ZAMO_ORT_LIBRARY", saved.c_str(), 1);
    else
        ::unsetenv("ZAMO_ORT_LIBRARY");
    EXPECT_EQ(layer->Pixels.Bytes(), before);
    EXPECT_FALSE(layer->Dirty);
    fs::remove_all(dir);

    // The dispatch: the network cannot run, so PatchMatch with radius
    // max(2, radius) and 5 iterations fills.
    auto lama = Noise(48, 48), patch = Noise(48, 48);
    InpaintOps::RunInpaint(*lama, hole, InpaintMethod::AiLaMa, 1);
    PatchMatchOps::PatchMatchInpaint(*patch, hole, 2, 5);
    EXPECT_EQ(lama->Pixels.Bytes(), patch->Pixels.Bytes());
    EXPECT_NE(lama->Pixels.Bytes(), before);
}

}  // namespace
}  // namespace zamo

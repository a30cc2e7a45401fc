/*
 * Checks the way from a layer's name to an image file: the name is parsed into base, format and
 * scale, the pixels are enlarged by repetition, and the result is written below a chosen folder.
 * The plain tests call AssetGenerator directly. The fixture test takes the same path through the
 * view model, with a scripted folder picker and the status message as the outcome.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/Errors.h"
#include "core/Files.h"
#include "engine/Engine.h"
#include "io/ImageCodecs.h"
#include "io/IoFacade.h"
#include "shell/documents/AssetGenerator.h"
#include "shell/documents/ExportsViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Byte i of the RGBA buffer is i * 7 mod 256, so pixel 0 is (0, 7, 14, 21) and pixel 1 is (28, 35,
// 42, 49). Neighbours differ, which lets a shifted pixel show.
std::shared_ptr<Layer> Raster(std::string name, uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    return Layer::WithPixels(std::move(name), width, height, std::move(pixels), LayerType::Raster);
}

TEST(AssetGenerator, LayerNamesParseAsTheTableSays) {
    struct Case {
        const char* Name;
        std::optional<AssetSpec> Spec;
    };
    const Case cases[] = {
        {"logo.png", AssetSpec{"logo", "png", 1}},
        {"hero.jpg@2x", AssetSpec{"hero", "jpg", 2}},
        {"icon@3x.PNG", AssetSpec{"icon", "png", 3}},
        {"sprite.png@1x", AssetSpec{"sprite", "png", 1}},
        {" logo.png ", AssetSpec{"logo", "png", 1}},
        {"icon@2x.png@3x", AssetSpec{"icon@2x", "png", 3}},
        {"tile.png@08x", AssetSpec{"tile", "png", 8}},
        {"logo", std::nullopt},
        {".png", std::nullopt},
        {"logo.", std::nullopt},
        {"logo.svg", std::nullopt},
        {"logo.png@9x", std::nullopt},
        {"logo.png@0x", std::nullopt},
        {"logo.png@2X", std::nullopt},
        {"logo@2x", std::nullopt},
        {"a/b.png", std::nullopt},
        {"a..b.png", std::nullopt},
        {"a?b.png", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AssetGenerator::TryParse(c.Name), c.Spec) << c.Name;
}

TEST(AssetGenerator, NearestScalingRepeatsEachPixelAndRefusesHugeResults) {
    const auto tile = Raster("tile", 16, 16);
    const AssetGenerator::Scaled big = AssetGenerator::ScaleNearest(tile->Pixels, 16, 16, 8);
    ASSERT_EQ(big.Width, 128u);
    ASSERT_EQ(big.Height, 128u);
    // Steps of 5 and 3 share no factor with 8, so the samples reach all offsets inside an 8 by 8
    // block. Output pixel (9, 5), for instance, must equal source pixel (1, 0).
    for (uint32_t y = 0; y < 128; y += 5)
        for (uint32_t x = 0; x < 128; x += 3)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(big.Pixels[(static_cast<size_t>(y) * 128 + x) * 4 + c],
                          tile->Pixels[(static_cast<size_t>(y / 8) * 16 + x / 8) * 4 + c]);
    EXPECT_THROW(AssetGenerator::ScaleNearest(tile->Pixels, 16, 16, 0), ArgumentOutOfRangeError);
    // The tile's buffer is also too short for 40000 by 40000, so getting OverflowError shows that
    // the result's size is checked before the buffer's length.
    EXPECT_THROW(AssetGenerator::ScaleNearest(tile->Pixels, 40000, 40000, 8), OverflowError);
    EXPECT_THROW(AssetGenerator::ScaleNearest(tile->Pixels, 17, 16, 1), ArgumentError);
}

// ImageMagick's point sampling is the independent reference for the
// nearest-neighbour enlargement.
TEST(AssetGenerator, EightfoldScalingMatchesImageMagicksPointSampling) {
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const fs::path folder = fs::temp_directory_path() / ("zamo-asset-im-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto tile = Raster("tile.png@8x", 16, 16);
    for (size_t i = 3; i < tile->Pixels.size(); i += 4) tile->Pixels[i] = 255;  // opaque: no premultiplying doubts
    ASSERT_EQ(AssetGenerator::Generate({tile}, folder.string()).Written, 1);
    // Encoded after the alpha change, so that both enlargements start from the same pixels.
    AtomicWriteFile(folder / "tile.png", ImageCodecs::EncodePng(tile->Pixels, 16, 16));
    const std::string sampled = (folder / "sampled.png").string();
    ASSERT_EQ(std::system(("convert '" + (folder / "tile.png").string() + "' -sample 800% '" + sampled + "'").c_str()),
              0);
    // Both files go through one loader, so decoded pixels are compared and differences in PNG
    // compression do not matter.
    const auto ours = IoFacade::LoadImage(ReadFileBytes(folder / "assets" / "tile@8x.png", 1 << 20), "a.png");
    const auto theirs = IoFacade::LoadImage(ReadFileBytes(sampled, 1 << 20), "b.png");
    EXPECT_EQ(ours->Width, theirs->Width);
    EXPECT_EQ(ours->Pixels, theirs->Pixels);
    fs::remove_all(folder);
}

class AssetCommandTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        folder_ = fs::temp_directory_path() / ("zamo-assets-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Pumps the UI loop until the task is done, so the checks that follow see the final status and
    // files.
    void Run(const Task<>& task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
    }
    fs::path folder_;
};

TEST_F(AssetCommandTest, NamedLayersBecomeFilesAndProblemsAreReportedPerLayer) {
    auto service = engines_.OpenEmpty(16, 16);
    vm_->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    vm_->Tabs().OnActiveDocumentChanged();
    Document& doc = MutableEngine(service).MutableDocument();
    // "notes" is no asset name and stays out of the total. Of the other three, the second logo.bmp
    // collides with the first, hence 2 of 3.
    doc.Layers = {Raster("tile.png@8x", 16, 16), Raster("notes", 4, 4), Raster("logo.bmp", 3, 2),
                  Raster("logo.bmp", 5, 5)};
    host_.Folders = {folder_.string()};
    Run(vm_->Features().FilesFeature().Exports().GenerateAssetsAsync());
    EXPECT_EQ(host_.FolderTitles.back(), "Generate Assets \u2014 Choose Output Folder");
    EXPECT_EQ(vm_->StatusMessage(),
              "Generated 2 of 3 assets; first error: logo.bmp: another layer already wrote logo.bmp");
    // The picker's title is in the user's language.
    language_.Show("de");
    host_.Folders = {};
    Run(vm_->Features().FilesFeature().Exports().GenerateAssetsAsync());
    EXPECT_EQ(host_.FolderTitles.back(), "Assets erzeugen \u2014 Ausgabeordner wählen");
    language_.Show("en");
    const auto tile = IoFacade::LoadImage(ReadFileBytes(folder_ / "assets" / "tile@8x.png", 1 << 20), "t.png");
    EXPECT_EQ(tile->Width, 128u);
    // Width 3 shows that the first logo.bmp was kept; the refused one is 5 wide.
    EXPECT_EQ(IoFacade::LoadImage(ReadFileBytes(folder_ / "assets" / "logo.bmp", 1 << 20), "l.bmp")->Width, 3u);

    doc.Layers = {Raster("only.png", 2, 2)};
    host_.Folders = {folder_.string()};
    Run(vm_->Features().FilesFeature().Exports().GenerateAssetsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Generated 1 asset into " + (folder_ / "assets").string() + ".");

    doc.Layers = {Layer::NewVector("shape.png", 4, 4)};
    host_.Folders = {folder_.string()};
    Run(vm_->Features().FilesFeature().Exports().GenerateAssetsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "No asset-named layers found. Name a layer like \"logo.png\" or \"hero.jpg@2x\".");
    // The run before used up the folder list, so the picker returns none. The layers are
    // unchanged, so "cancelled" shows that the folder is asked for before the layers are judged.
    Run(vm_->Features().FilesFeature().Exports().GenerateAssetsAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Asset generation cancelled.");
}

}  // namespace
}  // namespace zamo

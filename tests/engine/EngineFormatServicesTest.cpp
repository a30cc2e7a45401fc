#include <gtest/gtest.h>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"

namespace zamo {
namespace {

// Format plugins of one engine's own for the ".own" extension, apart from the
// process-wide registry.
struct OwnPlugins final : IFormatPlugins {
    mutable int Imports = 0;
    mutable int Exports = 0;

    bool Owns(const std::filesystem::path& path) const override { return path.extension() == ".own"; }
    std::optional<RgbaImage> TryImport(const std::filesystem::path& path) const override {
        if (!Owns(path)) return std::nullopt;
        ++Imports;
        return RgbaImage{{7, 8, 9, 255}, 1, 1};
    }
    bool TryExport(std::span<const uint8_t> rgba, int32_t, int32_t, const std::filesystem::path& path,
                   std::string_view) const override {
        if (!Owns(path)) return false;
        ++Exports;
        WriteFile(path, Bytes(rgba.begin(), rgba.end()));
        return true;
    }
};

TEST(EngineFormatServicesTest, AnEngineOpensSavesAndEncodesWithTheCodecsItIsGiven) {
    ScratchFolder folder;
    auto psd = std::make_shared<FakePsd>();
    psd->Result.CanvasWidth = 3;
    psd->Result.CanvasHeight = 2;
    psd->Result.Layers = {Layer::NewTransparent("From PSD", 3, 2)};
    auto kra = std::make_shared<FakeKra>();
    auto plugins = std::make_shared<OwnPlugins>();

    Engine engine("Untitled", 1, 1, true);
    // Before it is given codecs the engine uses the process-wide ones: the
    // built-in PSD reader refuses a byte that is no PSD.
    EXPECT_THROW(engine.Files().ImportPsd(Bytes{1}), ZamoException);
    engine.Files().SetFormatServices({psd, kra, nullptr, plugins});

    engine.Files().ImportPsd(Bytes{1, 2});
    EXPECT_EQ(psd->Calls, (std::vector<std::string>{"bytes 2"}));
    EXPECT_EQ(engine.GetDocument().Layers[0]->Name, "From PSD");
    EXPECT_EQ(engine.Files().EncodeDocumentAsBytes("psd", std::nullopt, {}, nullptr), (Bytes{'8', 'B', 'P', 'S'}));
    engine.Files().EncodeDocumentAsBytes(".kra", std::string("Poster.kra"), {}, nullptr);
    EXPECT_EQ(kra->DocumentNames, (std::vector<std::string>{"Poster"}));
    // A codec not given is still the process-wide one, here missing.
    EXPECT_THROW(engine.Files().EncodeDocumentAsBytes("svg", std::nullopt, {}, nullptr), NotSupportedError);

    engine.Files().OpenImage(folder / "scan.own");
    EXPECT_EQ(plugins->Imports, 1);
    EXPECT_EQ(engine.GetDocument().Layers[0]->Pixels, (Bytes{7, 8, 9, 255}));
    engine.Files().SaveAs(folder / "copy.own", "own", nullptr);
    EXPECT_EQ(plugins->Exports, 1);
    EXPECT_EQ(ReadFile(folder / "copy.own"), (Bytes{7, 8, 9, 255}));
    // A duplicate keeps them.
    EXPECT_EQ(engine.DuplicateDocument()->Files().EncodeDocumentAsBytes("psd", std::nullopt, {}, nullptr).size(), 4u);
}

}  // namespace
}  // namespace zamo

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Files.h"
#include "io/AllocationProbe.h"
#include "io/ImageCodecs.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;

// An opened picture is one opaque layer whose bytes are its composite: the
// check of what a flat save loses and the save read those bytes and make no
// buffer of the picture's size. Each made a composite of it before, 48 MB
// for a 12-megapixel photo, and the save copied it again for a JPEG's
// white fill check.
TEST(EngineServiceSave, AnOpenedPictureIsSavedWithoutACopyOfItsPixels) {
    constexpr int32_t Width = 1200, Height = 900;
    std::vector<uint8_t> pixels(size_t{Width} * Height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<uint8_t>(i / 4 % 251);
        pixels[i + 1] = 120;
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    TempFolder folder;
    const fs::path source = folder.Path() / "photo.png";
    AtomicWriteFile(source, ImageCodecs::EncodePng(pixels, Width, Height));
    ManualUiDispatcher ui;
    EngineService service(ui, 1, 1);
    service.OpenFile(source, {});
    service.RefreshComposite();

    for (const char* format : {"jpg", "tif"}) {
        SCOPED_TRACE(format);
        const fs::path target = folder.Path() / (std::string("saved.") + format);
        {
            const AllocationProbe probe;
            EXPECT_EQ(service.GetFlatSaveLosses(target.string(), nullptr), std::vector<std::string>{});
            service.SaveDocument(target.string(), format, nullptr, SvgExportProfile::Editable);
            EXPECT_LT(probe.Largest(), pixels.size() / 2);
        }
        const RgbaImage written = ImageCodecs::LoadRgbaFromPath(target);
        EXPECT_EQ(written.Width, Width);
        if (std::string_view(format) == "tif") {
            EXPECT_EQ(written.Rgba, pixels);
        }
    }
}

}  // namespace
}  // namespace zamo::test

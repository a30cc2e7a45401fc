#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CodecTestSupport.h"
#include "IoTestSupport.h"
#include "io/FileResolution.h"
#include "io/ImageCodecs.h"
#include "io/ImageSaveOptions.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;

// Files ImageMagick wrote, each declaring its resolution its own way: a
// PNG's pHYs in whole pixels per metre (5905, the nearest whole number of
// pixels per inch taken), a JFIF header in pixels per centimetre, a
// JPEG with only its EXIF resolution, a TIFF's resolution tags; and files
// that declare none (no pHYs; a JFIF header and EXIF that give only an
// aspect ratio).
TEST(FileResolution, ReadsWhatOtherWritersDeclare) {
    const struct {
        const char* File;
        std::optional<double> Ppi;
    } cases[] = {
        {"resolution/png-150ppi.png", 150.0},      {"resolution/jfif-40ppcm.jpg", 101.6},
        {"resolution/exif-240ppi.jpg", 240.0},     {"resolution/tiff-300ppi.tif", 300.0},
        {"resolution/png-none.png", std::nullopt}, {"metadata/camera.jpg", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const fs::path path = fs::path(ZAMO_TEST_DATA_DIR) / "io" / c.File;
        for (const std::optional<double> read : {FileResolution::Read(path), FileResolution::Read(Fixture(c.File))}) {
            ASSERT_EQ(read.has_value(), c.Ppi.has_value());
            if (c.Ppi) EXPECT_NEAR(*read, *c.Ppi, 1e-9);
        }
    }
    // Damaged and foreign bytes declare nothing rather than fail.
    std::vector<uint8_t> cut = Fixture("resolution/png-150ppi.png");
    cut.resize(20);
    EXPECT_EQ(FileResolution::Read(cut), std::nullopt);
    EXPECT_EQ(FileResolution::Read(std::vector<uint8_t>{'B', 'M', 0, 0}), std::nullopt);
    EXPECT_EQ(FileResolution::Read(fs::path(ZAMO_TEST_DATA_DIR) / "io/no-such-file.png"), std::nullopt);
}

// A PNG, JPEG or TIFF written with a resolution records it where other
// programs look for it (ImageMagick is the judge), and one written without
// records none.
TEST(FileResolution, TheWritersRecordTheResolutionTheyAreGiven) {
    const std::vector<uint8_t> rgba = NoiseImage(5, 3, 7);
    ImageSaveOptions print;
    print.ResolutionPpi = 300;
    for (const char* extension : {"png", "jpg", "tif"}) {
        SCOPED_TRACE(extension);
        const std::vector<uint8_t> file = ImageCodecs::EncodeByExtension(rgba, 5, 3, extension, &print);
        const std::optional<double> read = FileResolution::Read(file);
        ASSERT_TRUE(read.has_value());
        EXPECT_NEAR(*read, 300.0, 0.01);
        EXPECT_EQ(FileResolution::Read(ImageCodecs::EncodeByExtension(rgba, 5, 3, extension, nullptr)), std::nullopt);
        if (!ImageMagickAvailable()) continue;
        const TempDir dir;
        const fs::path path = dir.Path() / (std::string("print.") + extension);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const std::optional<std::string> shown =
            CommandOutput("identify -units PixelsPerInch -format '%x %y' '" + path.string() + "'");
        ASSERT_TRUE(shown.has_value());
        size_t end = 0;
        EXPECT_NEAR(std::stod(*shown, &end), 300.0, 0.01) << *shown;
        EXPECT_NEAR(std::stod(shown->substr(end)), 300.0, 0.01) << *shown;
    }
}

}  // namespace
}  // namespace zamo::test

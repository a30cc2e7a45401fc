/*
 * Encrypts a batch made up to fail, one PNG cut in half and six paths with no file behind them,
 * and checks the text that BatchEncryptionList makes from the result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"
#include "shell/documents/BatchEncryptionList.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// The error lines of an encryption run read in the interface language: a
// picture whose file ended early by its reader's note, and only the first
// five lines with a count of the rest.
TEST(BatchEncryptionList, FailureLinesReadInTheInterfaceLanguage) {
    const fs::path folder = fs::temp_directory_path() / ("zamo-sealing-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Noise hardly compresses, so a PNG cut in half ends amid its pixel rows; the fixed seed keeps
    // the cut the same from run to run.
    std::vector<uint8_t> noise(64 * 64 * 4);
    std::mt19937 random(7);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> png = ImageCodecs::EncodePng(noise, 64, 64);
    png.resize(png.size() / 2);
    AtomicWriteFile(folder / "cut.png", png);
    const std::optional<int32_t> rows = ImageCodecs::LoadRgbaFromPath(folder / "cut.png").RowsDecoded;
    ASSERT_TRUE(rows);
    std::vector<fs::path> files{folder / "cut.png"};
    for (int i = 0; i < 6; ++i) files.push_back(folder / ("gone" + std::to_string(i) + ".png"));

    const ImageEncryption::BatchEncryptionResult result =
        ImageEncryption::BatchEncrypt(files, folder / "sealed", "pw", {}, 1000);
    // The batch has already run when German is set, so the wording is chosen while the lines are
    // built, not when the failures are recorded.
    const std::string lines = [&] {
        const test::ScopedLanguage language("de");
        return BatchEncryptionList::FailureLines(result);
    }();
    fs::remove_all(folder);

    ASSERT_EQ(result.Failed, 7);
    const std::string first = lines.substr(0, lines.find('\n'));
    EXPECT_EQ(first, "cut.png: Die Datei endet vorzeitig: " + std::to_string(*rows) +
                         " von 64 Zeilen wurden vollständig dekodiert; der Rest ist transparent oder unvollständig.");
    // Seven failures give five lines and the tail, so six lines joined by five newlines; the tail
    // counts 7 - 5 = 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5);
    EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), "... und 2 weitere");
}

}  // namespace
}  // namespace zamo

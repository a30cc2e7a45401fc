/*
 * Checks how files dropped on the window are sorted, opened and reported. A path is first judged
 * by its extension, then the supported ones go to an opener callback, and the outcome becomes a
 * list of opened paths and one status text. The same rules are checked again through the main view
 * model, including the translated status.
 */
#include <gtest/gtest.h>

#include "shell/documents/DropPaths.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

TEST(DropPathsTest, OpenableAndBrushSetPaths) {
    test::TempFolder folder;
    const std::string dir = folder.Path().string();
    struct Case {
        std::string Path;
        bool Openable;
        bool BrushSet;
    };
    // The files named here need not exist, since the extension decides and its case is ignored. A
    // brush set is not openable as a document, and a real folder or an empty path is neither.
    const Case cases[] = {
        {"/a/photo.PNG", true, false},
        {"/a/scan.tif", true, false},
        {"/a/scan.tiff", true, false},
        {"/a/big.psb", true, false},
        {"/a/doc.zamo", true, false},
        {"/a/old.durv", true, false},
        {"/a/x.zamo-enc", true, false},
        {"/a/v.svgz", true, false},
        {"/a/h.hdr", true, false},
        {"/a/tips.ABR", false, true},
        {"/a/notes.txt", false, false},
        {"/a/paint.xcf", false, false},
        {"/a/noext", false, false},
        {dir, false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DropPaths::IsOpenableDropPath(c.Path), c.Openable) << c.Path;
        EXPECT_EQ(DropPaths::IsBrushSetDropPath(c.Path), c.BrushSet) << c.Path;
    }
}

TEST(DropPathsTest, EveryPathIsTriedAndFailuresAreNamed) {
    test::TempFolder folder;
    std::vector<std::string> tried;
    // Covers the three outcomes of an opener: it throws, returns false or returns true. The first
    // two count equally as failures.
    auto open = [&](const std::string& path) {
        tried.push_back(path);
        if (path.ends_with("bad.png")) throw std::runtime_error("broken");
        return !path.ends_with("missing.jpg");
    };
    // The folder and a.txt never reach the opener. The failed files are listed by file name in
    // drop order, and a.txt goes unmentioned because other files were tried.
    auto result = DropPaths::OpenDroppedFiles(
        {"/in/bad.png", folder.Path().string(), "/in/a.txt", "/in/missing.jpg", "/in/good.webp"}, open);
    EXPECT_EQ(tried, (std::vector<std::string>{"/in/bad.png", "/in/missing.jpg", "/in/good.webp"}));
    EXPECT_EQ(result.Opened, (std::vector<std::string>{"/in/good.webp"}));
    EXPECT_EQ(result.StatusMessage, "Could not open: bad.png, missing.jpg");
}

TEST(DropPathsTest, StatusOfADropThatOpensNothing) {
    test::TempFolder folder;
    // Accepts everything, so an unsupported message can only come from the check made before
    // opening.
    auto accept = [](const std::string&) { return true; };
    EXPECT_EQ(DropPaths::OpenDroppedFiles({"/in/a.xyz"}, accept).StatusMessage,
              "Unsupported file type: no document was opened");
    // A folder alone is skipped without a word.
    EXPECT_EQ(DropPaths::OpenDroppedFiles({folder.Path().string()}, accept).StatusMessage, "");

    MainViewModel viewModel;
    // No opener is set here, as an unsupported file is turned away before one is needed.
    viewModel.OpenDroppedFiles({"/in/a.xyz"});
    EXPECT_EQ(viewModel.StatusMessage(), "Unsupported file type: no document was opened");
}

// The status of a drop reads in the user's language, the names as they are.
TEST(DropPathsTest, TheStatusOfADropReadsInTheUsersLanguage) {
    const test::ScopedLanguage language("de");
    MainViewModel viewModel;
    // Refusing each file gives the failure text, while the second drop never gets this far and
    // replaces the status with the unsupported text.
    viewModel.DroppedFileOpener = [](const std::string&) { return false; };
    viewModel.OpenDroppedFiles({"/in/broken.png", "/in/gone.jpg"});
    EXPECT_EQ(viewModel.StatusMessage(), "Konnte nicht geöffnet werden: broken.png, gone.jpg");
    viewModel.OpenDroppedFiles({"/in/a.xyz"});
    EXPECT_EQ(viewModel.StatusMessage(), "Nicht unterstützter Dateityp: Es wurde kein Dokument geöffnet");
}

}  // namespace
}  // namespace zamo

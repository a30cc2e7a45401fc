/*
 * Drives the colour lookup dialog's model with real files in a temporary folder and checks what
 * pressing OK hands over. The fixture writes the files, and its Confirm helper ties the model's
 * callback and close event to a local Outcome, sets the path and confirms. Readable tables must
 * end in a confirmed table and one close. Unusable paths must end in an error text, no table and
 * an open dialog.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/filters/ColorLookupDialogModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// A two-point table that swaps red and blue.
constexpr const char* SwapCube =
    "TITLE \"swap\"\nLUT_3D_SIZE 2\n"
    "0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";

class ColorLookupDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder_ = fs::temp_directory_path() / ("zamo-lut-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = folder_ / name;
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Runs OK on the path; what it confirmed, or none.
    struct Outcome {
        // Stays empty unless Confirmed fires, so a refusal can't be mistaken for a table.
        std::optional<int32_t> Size;
        bool Tetrahedral = false;
        int Closes = 0;
    };
    Outcome Confirm(ColorLookupDialogModel& model, const std::string& path) {
        Outcome outcome;
        // The callback refers to this call's local outcome, so it serves this call only; a second
        // Confirm on the same model replaces it before confirming.
        model.Confirmed = [&outcome](const Lut3D& table, bool tetrahedral) {
            outcome.Size = table.Size();
            outcome.Tetrahedral = tetrahedral;
        };
        const ScopedSubscription closes(model.RequestClose, [&outcome] { ++outcome.Closes; });
        model.SetPath(path);
        // The outcome is returned straight after this call, so the tests rely on the callback and
        // the close having run by then.
        model.ConfirmAsync();
        return outcome;
    }
    fs::path folder_;
};

TEST_F(ColorLookupDialogModelTest, AReadableTableIsConfirmedWithTheChosenKernel) {
    ColorLookupDialogModel model;
    const std::string upper = Write("look.CUBE", SwapCube);
    Outcome outcome = Confirm(model, "  " + upper + " \t");
    EXPECT_EQ(outcome.Size, 2) << "blanks around the path go, .CUBE reads as a cube table";
    EXPECT_FALSE(outcome.Tetrahedral);
    EXPECT_EQ(outcome.Closes, 1);
    model.SetInterpolationIndex(1);
    outcome = Confirm(model, Write("other.txt", "\xEF\xBB\xBF" + std::string(SwapCube)));
    EXPECT_EQ(outcome.Size, 2) << "another extension is tried as a cube table, after its byte-order mark";
    EXPECT_TRUE(outcome.Tetrahedral);
}

TEST_F(ColorLookupDialogModelTest, AFileThatCannotBeUsedSaysWhyAndStaysOpen) {
    const std::string fifo = (folder_ / "pipe.cube").string();
    // Without the pipe the last case would only test a missing file, so a failure here ends the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string Path;
        std::string Error;
    };
    const std::string folder = folder_.string();
    for (const Case& c :
         {Case{"   ", "Choose a .cube or .3dl file first."},
          Case{Write("notes.cube", "hello\n"), "The file is not a valid 3D LUT."},
          Case{(folder_ / "missing.cube").string(), "Could not read the file: No such file or directory"},
          Case{folder, "Could not read the file: '" + folder + "' is a folder."},
          // A pipe would block the read for ever; it is refused before it opens.
          Case{fifo, "Could not read the file: '" + fifo + "' is not a regular file."}}) {
        // A new model for each case, so that an error left by one case can't pass for the next
        // one's.
        ColorLookupDialogModel model;
        const Outcome outcome = Confirm(model, c.Path);
        EXPECT_EQ(model.ErrorText(), c.Error) << c.Path;
        EXPECT_FALSE(outcome.Size);
        EXPECT_EQ(outcome.Closes, 0);
        EXPECT_FALSE(model.IsBusy());
    }
}

}  // namespace
}  // namespace zamo

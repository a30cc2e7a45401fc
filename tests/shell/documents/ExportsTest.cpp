/*
 * Checks PNG export at two levels. The routines for cropping, scaling, naming and choosing a
 * folder are called directly with small inputs whose results can be worked out by hand. The export
 * commands then run over a real view model, with a scripted host answering the save and replace
 * questions and a scratch folder receiving the files. Quick export takes its folder from the
 * stored preferences, so those are saved and restored into the view model before the command runs.
 * Results are judged by the status line and by reading the written files back.
 */
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/Errors.h"
#include "core/Files.h"
#include "engine/Engine.h"
#include "io/IoFacade.h"
#include "io/inspection/ImageMetadataReader.h"
#include "shell/documents/ExportsViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/settings/AppPreferencesStorage.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using Region = ExportsViewModel::ExportRegion;

// Numbers the bytes in order, wrapping at 256. In a 4 x 3 canvas the 48 values all differ, so a
// crop that starts at the wrong row or column cannot match by accident.
Region Filled(uint32_t width, uint32_t height) {
    // Widening the first factor makes the whole product size_t, so it is not cut to 32 bits.
    Region region{std::vector<uint8_t>(static_cast<size_t>(width) * height * 4), width, height};
    for (size_t i = 0; i < region.Pixels.size(); ++i) region.Pixels[i] = static_cast<uint8_t>(i);
    return region;
}

TEST(ExportRoutines, CropCopiesTheRegionAndRefusesBadOnes) {
    const Region canvas = Filled(4, 3);
    // The right and bottom edges are exclusive: from 1,1 to 3,3 is 2 x 2 pixels. The first pixel
    // copied is at byte (1 * 4 + 1) * 4 = 20, and two pixels of four bytes end at 28.
    const Region cut = ExportsViewModel::CropCanvasRegion(canvas.Pixels, 4, 3, 1, 1, 3, 3);
    EXPECT_EQ(cut.Width, 2u);
    EXPECT_EQ(cut.Height, 2u);
    // Row 1, columns 1 and 2 of the canvas come first.
    EXPECT_EQ(std::vector<uint8_t>(cut.Pixels.begin(), cut.Pixels.begin() + 8),
              std::vector<uint8_t>(canvas.Pixels.begin() + 20, canvas.Pixels.begin() + 28));
    // One case for each refusal on a 4 x 3 canvas, which needs 4 * 3 * 4 = 48 bytes: equal left
    // and right edges, a right edge of 5 past the width of 4, and a buffer one byte short.
    struct Bad {
        uint32_t X0, Y0, X1, Y1;
        size_t Bytes;
        const char* Message;
    };
    for (const Bad& c :
         {Bad{2, 0, 2, 1, 48, "The region is empty."}, Bad{0, 0, 5, 1, 48, "The region lies outside the canvas."},
          Bad{0, 0, 1, 1, 47, "The canvas buffer is smaller than 4x3 (47 < 48 bytes)."}}) {
        const std::vector<uint8_t> buffer(c.Bytes);
        try {
            ExportsViewModel::CropCanvasRegion(buffer, 4, 3, c.X0, c.Y0, c.X1, c.Y1);
            FAIL() << c.Message;
        } catch (const ArgumentError& error) {
            // Only the beginning is compared, so the exception may add further text to the
            // message.
            EXPECT_TRUE(std::string(error.what()).starts_with(c.Message)) << error.what();
        }
    }
}

TEST(ExportRoutines, ScalingRoundsHalvesToEvenAndKeepsTheBufferAtOne) {
    struct Case {
        uint32_t Side;
        double Scale;
        uint32_t Expected;
    };
    // 3 * 0.5 = 1.5 and 5 * 0.5 = 2.5 both give 2, where rounding halves up would turn the second
    // into 3. 4 * 0.001 rounds to 0 and is raised to 1, so a side never vanishes.
    for (const Case& c : {Case{3, 0.5, 2}, Case{5, 0.5, 2}, Case{4, 0.001, 1}, Case{2, 3, 6}}) {
        const Region scaled = ExportsViewModel::ScaleExportRegion(Filled(c.Side, c.Side), c.Scale);
        EXPECT_EQ(scaled.Width, c.Expected) << c.Side << " x " << c.Scale;
        EXPECT_EQ(scaled.Height, c.Expected);
        EXPECT_EQ(scaled.Pixels.size(), static_cast<size_t>(c.Expected) * c.Expected * 4);
    }
    Region same = Filled(3, 2);
    // Remembers the buffer's address. Finding the same one after scaling by 1 shows that the
    // pixels were moved through, not copied or resampled.
    const uint8_t* data = same.Pixels.data();
    EXPECT_EQ(ExportsViewModel::ScaleExportRegion(std::move(same), 1).Pixels.data(), data);
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(ExportsViewModel::ScaleExportRegion(Filled(1, 1), bad), ArgumentOutOfRangeError);
}

TEST(ExportRoutines, FileStemsAndUniqueNames) {
    struct Case {
        const char* Name;
        const char* Stem;
    };
    // A slash becomes an underscore and trailing dots go. Outer spaces are removed before the
    // dots, so two dots between spaces leave nothing and fall back to untitled. A dot, a space and
    // a dot lose only the last dot, and the space then left at the end stays.
    for (const Case& c : {Case{"a/b.", "a_b"}, Case{"...", "untitled"}, Case{"  ..  ", "untitled"}, Case{". .", ". "},
                          Case{"", "untitled"}, Case{"Poster v2", "Poster v2"}})
        EXPECT_EQ(ExportsViewModel::SanitizeExportFileStem(c.Name), c.Stem) << c.Name;
    std::set<std::string> taken{"/out/a_b.png"};
    // Stands in for the disk, so the numbering can be tested without creating files. Counting
    // starts at 2 and goes on to the first free name.
    const auto exists = [&](const std::string& p) { return taken.contains(p); };
    EXPECT_EQ(ExportsViewModel::BuildUniquePngPath("/out", "a/b.", exists), "/out/a_b (2).png");
    taken.insert("/out/a_b (2).png");
    EXPECT_EQ(ExportsViewModel::BuildUniquePngPath("/out", "a/b.", exists), "/out/a_b (3).png");
    EXPECT_EQ(ExportsViewModel::ResolveDefaultExportDirectory("  \"/srv/out\"  "), "/srv/out");
    // A relative folder is not used as given. What replaces it is left open here; the test only
    // rules out the input itself.
    EXPECT_NE(ExportsViewModel::ResolveDefaultExportDirectory("relative/out"), "relative/out");
}

class ExportsTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        // Creates vm_, which the next line needs.
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        folder_ = fs::temp_directory_path() / ("zamo-export-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Opens a blank document under the given name and with no file path, so an export can take its
    // file name only from the document.
    std::shared_ptr<EngineService> Open(uint32_t width, uint32_t height, const char* name) {
        auto service = engines_.OpenEmpty(width, height);
        MutableEngine(service).MutableDocument().Name = name;
        vm_->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm_->Tabs().OnActiveDocumentChanged();
        return service;
    }
    void Run(const Task<>& task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
    }
    fs::path folder_;
};

TEST_F(ExportsTest, TheSelectionsBoxIsExportedAtTheChosenScale) {
    auto service = Open(200, 100, "Doc");
    // No selection exists yet, so the command stops with a message; no save path has been scripted
    // at this point.
    Run(vm_->Features().FilesFeature().Exports().ExportSelectionAsPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Nothing to export: the selection is empty.");
    MutableEngine(service).Selection().CreateSelectionRect(10, 20, 110, 60, SelectionMode::Replace);
    // The expected size comes from the engine's own bounds instead of the rectangle's corners, so
    // the test does not depend on how the edges are rounded. The maximum is the last selected
    // pixel, hence the + 1 below.
    const auto bounds = MutableEngine(service).Selection().TryGetSelectionBounds();
    ASSERT_TRUE(bounds);
    const uint32_t w = bounds->MaxX - bounds->MinX + 1, h = bounds->MaxY - bounds->MinY + 1;
    const std::string path = (folder_ / "part.png").string();
    host_.SavePaths = {path};
    Run(vm_->Features().FilesFeature().Exports().ExportSelectionAsPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Exported selection " + std::to_string(w) + "\u00d7" + std::to_string(h) +
                                        " px (scale 1\u00d7) to part.png.");
    const auto exported = IoFacade::LoadImage(ReadFileBytes(path, 1 << 20), "part.png");
    EXPECT_EQ(exported->Width, w);
    EXPECT_EQ(exported->Height, h);

    vm_->SetExportSelectionDpi(144);  // on a 72 ppi document: twice the size
    EXPECT_EQ(vm_->Features().FilesFeature().Exports().ResolveSelectionExportScale(), 2);
    // Without a usable resolution 72 ppi is assumed, so 144 / 72 still gives 2.
    MutableEngine(service).MutableDocument().ResolutionPpi = 0;
    EXPECT_EQ(vm_->Features().FilesFeature().Exports().ResolveSelectionExportScale(), 2);
    // A DPI of 0 switches that setting off and lets the percentage decide. The -5 then makes a
    // negative scale, which is refused before any file is written.
    vm_->SetExportSelectionDpi(0);
    vm_->SetExportSelectionScalePercent(-5);
    Run(vm_->Features().FilesFeature().Exports().ExportSelectionAsPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Export scale must be a positive number.");
}

// An export writes over the file picked with no backup, so a file that is
// already there is replaced only after a Yes; a new name asks nothing.
TEST_F(ExportsTest, ASelectionExportAsksBeforeReplacingAFile) {
    auto service = Open(40, 30, "Doc");
    MutableEngine(service).Selection().CreateSelectionRect(2, 2, 12, 8, SelectionMode::Replace);
    const fs::path kept = folder_ / "kept.png";
    const std::vector<uint8_t> before{'k', 'e', 'e', 'p'};
    AtomicWriteFile(kept, before);

    host_.SavePaths = {kept.string()};
    host_.ReplaceAnswers = {false};
    Run(vm_->Features().FilesFeature().Exports().ExportSelectionAsPngAsync());
    // The question shows the file name without its folder.
    EXPECT_EQ(host_.ReplaceQuestions, std::vector<std::string>{"kept.png"});
    EXPECT_EQ(ReadFileBytes(kept, 1 << 20), before) << "No keeps the file";

    // The first run used up the scripted path and answer, so both are supplied again.
    host_.SavePaths = {kept.string()};
    host_.ReplaceAnswers = {true};
    Run(vm_->Features().FilesFeature().Exports().ExportSelectionAsPngAsync());
    const auto bounds = MutableEngine(service).Selection().TryGetSelectionBounds();
    ASSERT_TRUE(bounds);
    EXPECT_EQ(IoFacade::LoadImage(ReadFileBytes(kept, 1 << 20), "kept.png")->Width, bounds->MaxX - bounds->MinX + 1);

    // Forgets the questions about kept.png, so an empty list at the end means that the new name
    // raised none.
    host_.ReplaceQuestions.clear();
    host_.SavePaths = {(folder_ / "fresh.png").string()};
    Run(vm_->Features().FilesFeature().Exports().ExportSelectionAsPngAsync());
    EXPECT_TRUE(fs::exists(folder_ / "fresh.png"));
    EXPECT_TRUE(host_.ReplaceQuestions.empty());
}

TEST_F(ExportsTest, QuickExportWritesANewFileAndRemembersItsFolderOnlyOnSuccess) {
    AppPreferencesData preferences = AppPreferencesStorage::Load();
    // The folder is stored in quotes to show that they are stripped: the remembered folder checked
    // further down has none.
    preferences.LastExportDirectory = "\"" + folder_.string() + "\"";
    AppPreferencesStorage::Save(preferences);
    // Saving only fills the store. The running view model picks the folder up when the preferences
    // are restored.
    vm_->PreferencesFile().RestoreAppPreferences();
    Open(6, 4, "a/b.");
    // Takes the name that a/b. is cleaned to, which forces the export on to a_b (2).png. The
    // single byte is checked afterwards to show that the old file was left alone.
    AtomicWriteFile(folder_ / "a_b.png", std::vector<uint8_t>{1});
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Quick exported 6\u00d74 px PNG to " + (folder_ / "a_b (2).png").string() + ".");
    EXPECT_EQ(ReadFileBytes(folder_ / "a_b.png", 10), std::vector<uint8_t>{1});
    EXPECT_EQ(IoFacade::LoadImage(ReadFileBytes(folder_ / "a_b (2).png", 1 << 20), "x.png")->Width, 6u);
    EXPECT_EQ(vm_->Features().FilesFeature().Exports().LastExportDirectory(), folder_.string());

    // An opened file gives its name, whatever name the document carries
    // (an opened PSD's is "Untitled"); a second document its own.
    auto opened = engines_.OpenEmpty(5, 3);
    MutableEngine(opened).MutableDocument().Name = "Untitled";
    // This document has a path, and its stem, holiday, wins over the name set above.
    vm_->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(opened, (folder_ / "holiday.psd").string()));
    vm_->Tabs().OnActiveDocumentChanged();
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Quick exported 5\u00d73 px PNG to " + (folder_ / "holiday.png").string() + ".");
    Open(2, 2, "sketch");
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Quick exported 2\u00d72 px PNG to " + (folder_ / "sketch.png").string() + ".");
    // The status names where the file went in the interface's language.
    language_.Show("de");
    Open(3, 2, "Skizze");
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    EXPECT_EQ(vm_->StatusMessage(),
              "PNG mit 3\u00d72 px schnell nach " + (folder_ / "Skizze.png").string() + " exportiert.");
    language_.Show("en");

    // A folder that cannot be made fails and is not remembered.
    preferences.LastExportDirectory = (folder_ / "a_b.png" / "inside").string();
    AppPreferencesStorage::Save(preferences);
    vm_->PreferencesFile().RestoreAppPreferences();
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    EXPECT_TRUE(vm_->StatusMessage().starts_with("Quick export failed: ")) << vm_->StatusMessage();
    EXPECT_EQ(vm_->Features().FilesFeature().Exports().LastExportDirectory(),
              (folder_ / "a_b.png" / "inside").string());

    // Without the desktop host it is Save As, which asks where.
    vm_->Context().SetFileCommandHost(nullptr);
    // Clears the failure message of the run above, which would otherwise still be on the status
    // line when it is compared.
    vm_->SetStatusMessage("");
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    EXPECT_EQ(vm_->StatusMessage(), "");
}

// A photo quick exported keeps its camera data, records and colour profile
// as a PNG saved from it does; the export leaves nothing else in the folder
// and the document's unsaved mark as it was.
TEST_F(ExportsTest, QuickExportKeepsThePhotosMetadataAsSavingDoes) {
    AppPreferencesData preferences = AppPreferencesStorage::Load();
    preferences.LastExportDirectory = folder_.string();
    AppPreferencesStorage::Save(preferences);
    vm_->PreferencesFile().RestoreAppPreferences();
    auto service = Open(1, 1, "camera");
    // The photo replaces the blank 1 x 1 document, which is why the status below reports 4 x 6
    // pixels.
    MutableEngine(service).Files().OpenImage(fs::path(ZAMO_TEST_DATA_DIR) / "io/metadata/camera.jpg");
    // Set after loading, so that an export which cleared the mark as a save does would be noticed.
    MutableEngine(service).MutableDocument().Modified = true;
    Run(vm_->Features().FilesFeature().Exports().QuickExportPngAsync());
    // Fatal on purpose: the rest of the test reads the file this message names.
    ASSERT_EQ(vm_->StatusMessage(), "Quick exported 4\u00d76 px PNG to " + (folder_ / "camera.png").string() + ".");
    EXPECT_TRUE(service->Document().Modified);
    std::vector<fs::path> written;
    // The folder is listed before saved.png is written into it, so whatever is found came from the
    // export alone.
    for (const auto& entry : fs::directory_iterator(folder_)) written.push_back(entry.path().filename());
    EXPECT_EQ(written, std::vector<fs::path>{"camera.png"});
    service->SaveDocument((folder_ / "saved.png").string(), "png", nullptr, SvgExportProfile::Editable);

    // The EXIF, XMP, IPTC and profile records.
    const auto records = [](const fs::path& file) {
        // Keyed by directory and tag name, so the order of records in the file does not matter.
        // Directories whose name starts with PNG are skipped, which leaves the comparison to the
        // records carried over from the photo.
        std::map<std::string, std::string> tags;
        for (const MetadataDirectory& directory : ImageMetadataReader::Read(ReadFileBytes(file, 1 << 20)))
            if (!directory.Name.starts_with("PNG"))
                for (const MetadataTag& tag : directory.Tags)
                    tags[directory.Name + "|" + tag.Name] = tag.Description.value_or("");
        return tags;
    };
    const auto exported = records(folder_ / "camera.png");
    EXPECT_EQ(exported.at("Exif Image|Make"), "Zamo Test Camera");
    // In EXIF this value means that the pixels are already stored upright, so a reader must not
    // turn them.
    EXPECT_EQ(exported.at("Exif Image|Orientation"), "top, left");
    // Compares whole maps, so a record that is lost, added or changed on either side fails the
    // test.
    EXPECT_EQ(exported, records(folder_ / "saved.png"));
}

}  // namespace
}  // namespace zamo

/*
 * Drives the viewer's view model, and the folder helpers beneath it, with real image files in a
 * temporary folder. Worker results reach the view model when the test pumps the fixture's
 * dispatcher, so the usual order is to write files, make a view model, open or load, wait with
 * Listed or Decoded, then act and check. The save prompt is answered from a fixture field that a
 * test sets before the step that may ask, and questions and notices are logged for comparison.
 * Tests that need a decode still running put a gated decoder in place before opening anything.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "ViewerTestFolder.h"
#include "io/inspection/ImageMetadataReader.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/viewer/ViewerFolder.h"
#include "shell/viewer/ViewerViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// A decoder that holds back the files named until released, as a large file
// holds its decode, and notes what it decoded and whether any of it ran on
// the thread that made it (the UI thread).
class GatedDecoder {
public:
    // Takes no lock, so call it before the decoder is handed to a view model; from then on workers
    // read the set under the mutex.
    void Hold(const std::string& fileName) { held_.insert(fileName); }
    // Lets every held file go at once. Waiting decodes wake and test their names again against the
    // now empty set.
    void Release() {
        std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // Gives up after 30 seconds and returns false, so a decode that never begins fails the test
    // instead of hanging it. Names stay in started_, so a decode that began before this call
    // counts too.
    bool WaitUntilStarted(const std::string& fileName) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return started_.contains(fileName); });
    }
    // The count covers every decode since the gate was made, not just those that end after this
    // call.
    bool WaitUntilDecoded(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return decoded_.size() >= count; });
    }
    std::vector<std::string> Decoded() {
        std::lock_guard lock(mutex_);
        return decoded_;
    }
    bool RanOnUiThread() const { return ranOnUiThread_; }
    // The returned function keeps a pointer to this gate, so the gate has to outlive every decode
    // that goes through it.
    ViewerImageDecoder Decoder() {
        return [this](const std::string& path) {
            const std::string name = fs::path(path).filename().string();
            // The mutex is given up only inside the wait below, so the decode itself runs under it
            // and calls take turns. It also means that a thread in WaitUntilDecoded can go on only
            // once this call has let the mutex go.
            std::unique_lock lock(mutex_);
            // Recorded before the wait, so a test can learn that a held file has reached its
            // worker.
            started_.insert(name);
            changed_.notify_all();
            if (std::this_thread::get_id() == uiThread_)
                ranOnUiThread_ = true;  // waiting here would hang the test
            else
                changed_.wait_for(lock, std::chrono::seconds(30), [&] { return !held_.contains(name); });
            RgbaImage image = ImageCodecs::LoadRgbaFromPath(path);
            decoded_.push_back(name);
            changed_.notify_all();
            return image;
        };
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> held_, started_;
    std::vector<std::string> decoded_;
    std::atomic<bool> ranOnUiThread_ = false;
    // Taken when the gate is constructed, so the gate must be made on the thread that pumps the
    // dispatcher.
    const std::thread::id uiThread_ = std::this_thread::get_id();
};

// GoogleTest builds a new fixture for each test, so the folder, the logs and the answer start
// fresh. The members outlive the locals of the test body: a view model made there is destroyed
// before the dispatcher it was given.
class Viewer : public ::testing::Test {
protected:
    // A viewer in a window that answers the save prompt with `answer` and
    // records every question and notice.
    std::unique_ptr<ViewerViewModel> Make(bool withWindow = true) {
        // Without a window both hooks stay unset, which stands for a host that can neither ask nor
        // notify.
        ViewerHooks hooks;
        if (withWindow) {
            // Reads `answer` when the prompt is raised, not when the hook is made, so a test can
            // change its reply between steps. Neither hook waits for anything, which is why tests
            // can look at a save's result straight after the call, without pumping the dispatcher.
            hooks.ConfirmSave = [this](std::string name) -> Task<SaveChoice> {
                asked.push_back(name);
                co_return answer;
            };
            hooks.ShowNotice = [this](std::string title, std::string message) -> Task<> {
                notices.push_back(title + "|" + message);
                co_return;
            };
        }
        return std::make_unique<ViewerViewModel>(ui, std::move(hooks));
    }
    // The folder listed and the picture it opened on, if any, decoded.
    void Listed(ViewerViewModel& vm) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test body
        // still runs on after a timeout.
        ASSERT_TRUE(ui.RunUntil([&] { return !vm.IsListing() && !vm.IsLoadingImage(); }));
        // The condition can hold while callbacks are still queued; this runs them too, so that
        // later checks see a settled view model.
        ui.RunPending();
    }
    // For steps taken after the listing has ended, when just the full picture is outstanding.
    void Decoded(ViewerViewModel& vm) {
        ASSERT_TRUE(ui.RunUntil([&] { return !vm.IsLoadingImage(); }));
    }
    static std::vector<std::string> Names(const ViewerViewModel& vm) {
        std::vector<std::string> names;
        for (const ViewerItem& item : vm.Items()) names.push_back(item.FileName);
        return names;
    }

    ManualUiDispatcher ui;
    ViewerTestFolder folder;
    // Cancel is the default, so a prompt that a test did not plan for leaves the viewer where it
    // is.
    SaveChoice answer = SaveChoice::Cancel;
    std::vector<std::string> asked;
    // Each entry is the title and the message joined by "|", as in "Error|...".
    std::vector<std::string> notices;
};

// Names sort as the file manager shows them: by number and alphabet, not by
// character codes (which put "B.png" before "a.png" and "img10" before "img2").
TEST_F(Viewer, ListsSupportedFilesInNameOrderAndKeepsUndecodableOnes) {
    folder.Image("a.png", 2, 2);
    folder.Image("B.png", 2, 2);
    folder.Image("img10.png", 2, 2);
    folder.Image("img2.png", 2, 2);
    folder.Image("PHOTO.JPG", 3, 2);
    // Five bytes that do not decode as a picture: the file is still listed, with width 0, no
    // thumbnail and a summary that holds only its size.
    folder.Bytes("broken.png", {1, 2, 3, 4, 5});
    // These two formats and the directory with a picture's name must be left out: nine entries in
    // the folder give six images.
    folder.Bytes("a.psd", {1});
    folder.Bytes("b.hdr", {1});
    fs::create_directories(folder.Path() / "sub.png");
    auto vm = Make();
    vm->LoadFolder(folder.Path().string());
    // Checked before the dispatcher is pumped, so the count has to be known by the time LoadFolder
    // returns, ahead of the items.
    EXPECT_EQ(vm->StatusText(), "Found 6 images in " + folder.Path().filename().string() + ".");
    Listed(*vm);
    EXPECT_EQ(Names(*vm),
              (std::vector<std::string>{"a.png", "B.png", "broken.png", "img2.png", "img10.png", "PHOTO.JPG"}));
    // The first image becomes current without anyone picking it.
    EXPECT_EQ(vm->CurrentIndex(), 0);
    EXPECT_EQ(vm->CounterText(), "1 / 6");
    EXPECT_EQ(vm->DetailDimensions(), "2 × 2 px");
    EXPECT_EQ(vm->DetailFormat(), ".PNG");

    const ViewerItem& broken = vm->Items()[2];
    EXPECT_EQ(broken.Width, 0u);
    EXPECT_EQ(broken.InfoSummary, "5 B");
    EXPECT_FALSE(broken.Thumbnail);
    // The encoded JPEG's size is not fixed here, so the expected text is built from the item's own
    // byte count.
    EXPECT_EQ(vm->Items()[5].InfoSummary, "3×2 • " + ViewerFolder::FormatFileSize(vm->Items()[5].FileSizeBytes));
    // The path differs from the listed one in case only, and still finds row 2.
    vm->SelectFileByPath(folder.File("BROKEN.PNG"));
    EXPECT_EQ(vm->CurrentIndex(), 2);
    EXPECT_EQ(vm->DetailDimensions(), "Unknown");
}

// The folder with one image comes first so that the empty listing has an item and a current index
// to clear, down to -1 and "0 / 0".
TEST_F(Viewer, EmptyAndMissingFolders) {
    auto vm = Make();
    folder.Image("one.png", 1, 1);
    vm->LoadFolder(folder.Path().string());
    Listed(*vm);
    fs::create_directories(folder.Path() / "empty");
    vm->LoadFolder((folder.Path() / "empty").string());
    Listed(*vm);
    EXPECT_EQ(vm->StatusText(), "Found 0 images in empty.");
    EXPECT_TRUE(vm->Items().empty());
    EXPECT_EQ(vm->CurrentIndex(), -1);
    EXPECT_EQ(vm->CounterText(), "0 / 0");

    // A path that does not exist is turned down at once, with no listing to wait for, and the
    // current directory stays the last one that was listed.
    vm->LoadFolder((folder.Path() / "missing").string());
    EXPECT_EQ(vm->StatusText(),
              "This host cannot browse a folder by path; use Open Folder… where a picker is available.");
    EXPECT_EQ(vm->CurrentDirectory(), (folder.Path() / "empty").string());
}

// The sizes and summaries the viewer shows are worded in the language
// chosen, from the item's size rather than from the English text.
TEST(ViewerFolder, SizeTextsTakeTheUnitsOfTheLanguage) {
    ViewerItem decoded;
    decoded.Width = 3;
    decoded.Height = 2;
    decoded.FileSizeBytes = 4781506;
    // Width and Height keep their defaults, as for a file that did not decode, so its summary is
    // the size alone.
    ViewerItem undecoded;
    undecoded.FileSizeBytes = 512;
    // Only the unit changes with the language: the decimal point stays a point in French and
    // German. 4781506 / 1048576 is 4.5599995, which rounds to 4.56.
    const struct {
        const char* Language;
        const ViewerItem* Item;
        const char* Size;
        const char* Summary;
    } cases[] = {
        {"fr", &undecoded, "512 o", "512 o"},
        {"fr", &decoded, "4.56 Mo", "3\u00D72 \u2022 4.56 Mo"},
        {"de", &decoded, "4.56 MB", "3\u00D72 \u2022 4.56 MB"},
        {"en", &undecoded, "512 B", "512 B"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so the language holds for this pass of the loop and ends with
        // it.
        const test::ScopedLanguage language(c.Language);
        EXPECT_EQ(ViewerFolder::LocalizedFileSize(c.Item->FileSizeBytes), c.Size) << c.Language;
        EXPECT_EQ(ViewerFolder::LocalizedSummary(*c.Item), c.Summary) << c.Language;
    }
    const test::ScopedLanguage language("fr");
    EXPECT_EQ(ViewerFolder::LocalizedFileSize(12595), "12.3 Ko");
}

TEST(ViewerFolder, SizesAndThumbnails) {
    // Bytes stay whole up to 1023. KB starts at 1024 with one decimal, so 12595 / 1024 = 12.2998
    // reads 12.3, and MB takes two decimals.
    const struct {
        int64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {12595, "12.3 KB"}, {4781506, "4.56 MB"}};
    for (const auto& c : sizes) EXPECT_EQ(ViewerFolder::FormatFileSize(c.bytes), c.text) << c.bytes;

    // The longer side is limited to 160 and the other follows in proportion: 4000 x 1000 gives 160
    // and 1000 * 160 / 4000 = 40. Smaller pictures are not enlarged. For 1000 x 1 the short side
    // would come to 0.16 and is held at 1, so that no thumbnail has an empty side.
    const struct {
        int32_t w, h, tw, th;
    } thumbs[] = {
        {4000, 1000, 160, 40}, {100, 50, 100, 50}, {1000, 1, 160, 1}, {1, 1000, 1, 160}, {161, 161, 160, 160}};
    for (const auto& c : thumbs)
        EXPECT_EQ(ViewerFolder::ThumbnailSize(c.w, c.h), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;

    ViewerTestFolder folder;
    // The same rule on a real file: 400 x 100 shrinks to 160 x 40. A path with no file behind it
    // gives no item at all, unlike a file that fails to decode.
    const auto item = ViewerFolder::MakeItem(folder.Image("wide.png", 400, 100));
    ASSERT_TRUE(item && item->Thumbnail);
    EXPECT_EQ(item->Thumbnail->Width, 160);
    EXPECT_EQ(item->Thumbnail->Height, 40);
    EXPECT_FALSE(ViewerFolder::MakeItem(folder.File("gone.png")));
}

// Opening on a file lists its whole folder and goes straight to the image view, with that file as
// the current one instead of the first.
TEST_F(Viewer, OpeningOnAFileShowsItWhenItsItemArrives) {
    for (int i = 0; i < 5; ++i) folder.Image("p" + std::to_string(i) + ".png", 4, 3, uint8_t(i));
    auto vm = Make();
    std::vector<bool> fullscreen;
    vm->Open(folder.File("p3.png"), "/");
    Listed(*vm);
    EXPECT_EQ(vm->CurrentIndex(), 3);
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::ImageView);
    ASSERT_TRUE(vm->CurrentPixels());
    // Byte 2 is the blue of the first pixel, which holds the seed, so 3 proves that the pixels
    // come from p3.png and not from a neighbour.
    EXPECT_EQ(vm->CurrentPixels()->Rgba[2], 3);
    EXPECT_EQ(vm->StatusText(), "Viewing: p3.png (4×3)");
    EXPECT_EQ(vm->CounterText(), "4 / 5");
}

// A picture whose file ended early shows as far as it arrived, and the status
// says so rather than reading as a whole picture.
TEST_F(Viewer, APictureThatEndsEarlySaysSo) {
    // Random bytes hardly compress, so cutting the PNG in half really loses rows of the picture.
    // The fixed seed makes the same file on every run.
    std::vector<uint8_t> noise(64 * 64 * 4);
    std::mt19937 random(7);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> png = ImageCodecs::EncodePng(noise, 64, 64);
    png.resize(png.size() / 2);
    folder.Bytes("cut.png", png);
    auto vm = Make();
    vm->Open(folder.File("cut.png"), "/");
    Listed(*vm);
    ASSERT_TRUE(vm->CurrentPixels());
    ASSERT_TRUE(vm->CurrentPixels()->RowsDecoded);
    // How many rows survive depends on the encoder and decoder, so the test asks only for fewer
    // than 64 and builds the expected text from the number reported.
    const int32_t rows = *vm->CurrentPixels()->RowsDecoded;
    EXPECT_LT(rows, 64);
    EXPECT_EQ(vm->StatusText(), "Viewing: cut.png (64×64), but the file ended early: " + std::to_string(rows) +
                                    " of 64 rows were decoded in full.");
}

TEST_F(Viewer, NavigationWrapsAndKeysFollowTheMode) {
    for (int i = 0; i < 3; ++i) folder.Image("p" + std::to_string(i) + ".png", 2, 2, uint8_t(i));
    auto vm = Make();
    std::vector<bool> fullscreen;
    vm->FullscreenRequested.Subscribe([&](bool enter) { fullscreen.push_back(enter); });
    int closes = 0;
    vm->CloseRequested.Subscribe([&] { ++closes; });
    vm->LoadFolder(folder.Path().string());
    Listed(*vm);
    // From index 0, Previous wraps to 2, and Next from there wraps back to 0.
    EXPECT_TRUE(vm->HandleKey(ViewerKey::Previous));
    EXPECT_EQ(vm->CurrentIndex(), 2);
    vm->HandleKey(ViewerKey::Next);
    EXPECT_EQ(vm->CurrentIndex(), 0);

    // F11 pressed in the browser returns to the browser when pressed again, and each change is
    // announced once: true on entering, false on leaving.
    vm->HandleKey(ViewerKey::F11);
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::Fullscreen);
    EXPECT_EQ(vm->FullscreenTitle(), "p0.png (2×2)");
    // The full-screen picture comes from a worker, so the mode and the title are right before the
    // pixels are there.
    Decoded(*vm);
    ASSERT_TRUE(vm->FullscreenPixels());
    vm->HandleKey(ViewerKey::F11);
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::Browser);
    EXPECT_EQ(fullscreen, (std::vector<bool>{true, false}));

    vm->HandleKey(ViewerKey::Enter);
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::ImageView);
    // Escape steps back one level at a time: from the image view to the browser without a close
    // request, and only from the browser does it ask to close.
    vm->HandleKey(ViewerKey::Escape);
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::Browser);
    EXPECT_EQ(closes, 0);
    vm->HandleKey(ViewerKey::Escape);
    EXPECT_EQ(closes, 1);
}

// Zoom needs no image, so nothing is loaded here. The limits are 0.1 and 16, and both are reached
// exactly: a step in multiplies by 1.25, so 15 would become 18.75 and is held at 16.
TEST_F(Viewer, ZoomClampsAndFitKeepsTheStatus) {
    auto vm = Make();
    vm->SetZoomLevel(15.0);
    vm->ZoomIn();
    EXPECT_EQ(vm->Zoom(), 16.0);
    vm->SetZoomLevel(0.11);
    vm->ZoomOut();
    EXPECT_EQ(vm->Zoom(), 0.1);
    vm->Zoom100();
    vm->ZoomIn();
    EXPECT_EQ(vm->StatusText(), "Zoom: 125%");
    // Fit sets its flag but leaves the status text, and the level underneath, as they were.
    vm->ZoomFit();
    EXPECT_TRUE(vm->IsZoomFit());
    EXPECT_EQ(vm->StatusText(), "Zoom: 125%");
    EXPECT_FALSE(vm->Wheel(0));
    // The wheel divides by 1.15, starting from the 1.25 that was kept through the fit, and ends
    // the fit. A wheel movement of 0 returns false.
    EXPECT_TRUE(vm->Wheel(-120));
    EXPECT_DOUBLE_EQ(vm->Zoom(), 1.25 / 1.15);
    EXPECT_FALSE(vm->IsZoomFit());
}

TEST_F(Viewer, QuickEditsChangeOnlyTheHeldPixels) {
    const std::string path = folder.Image("photo.png", 3, 2);
    const std::vector<uint8_t> before = folder.Read("photo.png");
    auto vm = Make();
    vm->Open(path, "/");
    Listed(*vm);
    const std::vector<uint8_t> loaded = vm->CurrentPixels()->Rgba;
    // Four quarter turns bring back the same bytes, yet the edits still count as unsaved: the flag
    // records that something was edited, not that the pixels differ from the file.
    for (int i = 0; i < 4; ++i) vm->ApplyQuickEdit(QuickEdit::RotateCw);
    EXPECT_EQ(vm->CurrentPixels()->Rgba, loaded);
    EXPECT_TRUE(vm->HasUnsavedEdits());
    // A turn to the left is reported as 270 degrees. The 3 x 2 picture is now 2 wide and 3 high.
    vm->ApplyQuickEdit(QuickEdit::RotateCcw);
    EXPECT_EQ(vm->CurrentPixels()->Width, 2);
    EXPECT_EQ(vm->StatusText(), "Rotated 270° (Unsaved)");
    vm->ApplyQuickEdit(QuickEdit::Grayscale);
    // The second pixel after the turn was at x = 2, y = 1, with red 74, green 59 and blue 0, so
    // equal channels can only come from the conversion.
    const uint8_t* p = vm->CurrentPixels()->Rgba.data() + 4;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    EXPECT_EQ(vm->StatusText(), "Converted to Grayscale (Unsaved)");
    EXPECT_EQ(folder.Read("photo.png"), before);
}

// Each save first puts the file as it stood into _backup under a free name: photo.jpg, then
// photo_001.jpg, photo_002.jpg and so on. No earlier backup is overwritten.
TEST_F(Viewer, SavesKeepEveryEarlierVersionInTheBackupFolder) {
    const std::string path = folder.Image("photo.jpg", 8, 8);
    auto vm = Make();
    vm->Open(path, "/");
    Listed(*vm);
    // Set after opening and before the first save, so all four rewrites have to carry these
    // permissions over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::vector<uint8_t>> versions;
    for (int i = 0; i < 4; ++i) {
        versions.push_back(folder.Read("photo.jpg"));
        vm->ApplyQuickEdit(QuickEdit::FlipHorizontal);
        // Only the first save asks for a notice, so four saves must leave exactly one in the log.
        Task<bool> saved = vm->SaveCurrentAsync(i == 0);
        ASSERT_TRUE(saved.IsCompleted());
        EXPECT_TRUE(saved.Result());
        EXPECT_FALSE(vm->HasUnsavedEdits());
        // Removing a backup leaves a gap in the numbers. The fourth save takes the lowest free
        // one: versions[3] goes to photo_001.jpg, versions[2] stays in photo_002.jpg, and
        // photo_003.jpg is never made. versions[1] was in the file deleted here, so nothing below
        // looks for it.
        if (i == 2) fs::remove(folder.Path() / "_backup" / "photo_001.jpg");
    }
    EXPECT_EQ(folder.Read("_backup/photo.jpg"), versions[0]);
    EXPECT_EQ(folder.Read("_backup/photo_002.jpg"), versions[2]);
    EXPECT_EQ(folder.Read("_backup/photo_001.jpg"), versions[3]);
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup" / "photo_003.jpg"));
    EXPECT_EQ(vm->StatusText(),
              "Saved " + path + " (backup: " + (folder.Path() / "_backup" / "photo_001.jpg").string() + ")");
    EXPECT_EQ(notices,
              (std::vector<std::string>{"Saved|Changes saved. Original file backed up to '_backup/photo.jpg'."}));
    // The rewritten image keeps its owner-only permissions.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The backup folder cannot be made, so the save has to stop before it touches the image.
TEST_F(Viewer, AFailedSaveKeepsTheEditsAndLeavesNoTemporaryFile) {
    const std::string path = folder.Image("photo.png", 2, 2);
    folder.Bytes("_backup", {0});  // a file where the backup folder belongs
    auto vm = Make();
    vm->Open(path, "/");
    Listed(*vm);
    const std::vector<uint8_t> before = folder.Read("photo.png");
    vm->ApplyQuickEdit(QuickEdit::FlipVertical);
    Task<bool> saved = vm->SaveCurrentAsync(true);
    ASSERT_TRUE(saved.IsCompleted());
    EXPECT_FALSE(saved.Result());
    EXPECT_TRUE(vm->HasUnsavedEdits());
    // A position of 0 from rfind means that the text starts with this prefix; the reason after it
    // is left open.
    EXPECT_EQ(vm->StatusText().rfind("Save error: ", 0), 0u) << vm->StatusText();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Error|", 0), 0u);
    EXPECT_EQ(folder.Read("photo.png"), before);
    // Counts regular files only. A temporary file left behind by the failed save would make it
    // three.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 2u);  // the image and the blocking file
}

// An image the user made read-only (chmod a-w) is not replaced: the save says
// so in the user's language before any backup, and the edits stay held.
TEST_F(Viewer, AReadOnlyImageIsNotReplaced) {
    const std::string path = folder.Image("photo.png", 2, 2);
    // No write permission is left for anyone, while reading still works, so the image opens
    // normally.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    const std::vector<uint8_t> before = folder.Read("photo.png");
    auto vm = Make();
    vm->Open(path, "/");
    Listed(*vm);
    vm->ApplyQuickEdit(QuickEdit::RotateCw);
    struct Case {
        const char* Language;
        const char* Reason;
        const char* Status;
    };
    // Both languages run on the same view model. The second pass can try again because the first
    // refusal left the edits in place.
    for (const Case& c :
         {Case{"en", "photo.png is read-only, so it was not replaced", "Save error: "},
          Case{"de", "photo.png ist schreibgeschützt und wurde nicht ersetzt", "Fehler beim Speichern: "}}) {
        notices.clear();
        // The language guard lives only inside this lambda, so the texts have to be worded by the
        // time the call returns. The check for completion right after it confirms that no part of
        // the save is left to run later in another language.
        Task<bool> saved = [&] {
            const test::ScopedLanguage language(c.Language);
            return vm->SaveCurrentAsync(true);
        }();
        ASSERT_TRUE(saved.IsCompleted());
        EXPECT_FALSE(saved.Result()) << c.Language;
        EXPECT_TRUE(vm->HasUnsavedEdits());
        EXPECT_EQ(vm->StatusText(), std::string(c.Status) + c.Reason);
        EXPECT_EQ(notices, (std::vector<std::string>{std::string("Error|") + c.Reason}));
    }
    EXPECT_EQ(folder.Read("photo.png"), before);
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup"));
}

// A camera photo keeps its camera data and colour profile through a save.
// The viewer shows it upright (stored 6 x 4, "turn 90 degrees clockwise to
// show"), so the saved pixels are upright and the orientation tag says "as
// stored", whatever the turns, mirrors or tone edits, and the width follows.
TEST_F(Viewer, ASavedPhotoKeepsItsCameraDataAndItsOrientationFollowsTheTurns) {
    const std::vector<uint8_t> camera = ReadFileBytes(fs::path(ZAMO_TEST_DATA_DIR) / "io/metadata/camera.jpg", 1 << 20);
    struct Case {
        const char* Name;
        std::vector<int> Turns;  // degrees; 0 mirrors left to right, -1 top to bottom, 1 is Auto Contrast
        const char* Orientation;
        int32_t Width;
    };
    // Shown upright, the 6 x 4 photo is 4 wide. One quarter turn makes it 6; four of them, or 270
    // and then 90, bring it back to 4. Mirrors, a half turn and tone edits leave the width alone.
    const Case cases[] = {
        {"a quarter turn", {90}, "top, left", 6},   {"four quarter turns", {90, 90, 90, 90}, "top, left", 4},
        {"a mirror", {0}, "top, left", 4},          {"two mirrors and a half turn", {0, -1, 180}, "top, left", 4},
        {"a turn back", {270, 90}, "top, left", 4}, {"tones only", {1}, "top, left", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Writes the camera file again for every case, because the case before saved its edits
        // over it.
        const std::string path = folder.Bytes("photo.jpg", camera);
        auto vm = Make();
        vm->Open(path, "/");
        Listed(*vm);
        vm->SetMode(ViewerDisplayMode::ImageView);
        for (int turn : c.Turns) {
            if (turn == 0) vm->ApplyQuickEdit(QuickEdit::FlipHorizontal);
            if (turn == -1) vm->ApplyQuickEdit(QuickEdit::FlipVertical);
            if (turn == 1) vm->ApplyQuickEdit(QuickEdit::AutoContrast);
            if (turn >= 90) vm->ApplyRotate(turn);
        }
        Task<bool> saved = vm->SaveCurrentAsync(false);
        ASSERT_TRUE(saved.IsCompleted() && saved.Result()) << vm->StatusText();
        // Tags are keyed as "directory|tag". Looking up a missing key yields an empty string, so a
        // tag lost in the save fails the comparison below.
        std::map<std::string, std::string> tags;
        for (const MetadataDirectory& directory : ImageMetadataReader::Read(folder.Read("photo.jpg")))
            for (const MetadataTag& tag : directory.Tags)
                tags[directory.Name + "|" + tag.Name] = tag.Description.value_or("");
        EXPECT_EQ(tags["Exif Image|Make"], "Zamo Test Camera");
        EXPECT_EQ(tags["Exif Photo|Date Time Original"], "2024:05:06 07:08:09");
        EXPECT_EQ(tags["ICC Profile|Profile Description"], "Artifex Software A98 ICC Profile");
        EXPECT_EQ(tags["Exif Image|Orientation"], c.Orientation);
        // The width noted in the metadata must match the new pixels, and the next check decodes
        // the file to confirm it.
        EXPECT_EQ(tags["Exif Photo|Pixel X Dimension"], std::to_string(c.Width));
        EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(path).Width, c.Width);
    }
}

// Goes through all three answers to the prompt in turn, on one view model: Cancel stays, Discard
// moves on without the edits, Save writes them and moves on.
TEST_F(Viewer, LeavingAnEditedImageAsksFirst) {
    for (int i = 0; i < 3; ++i) folder.Image("p" + std::to_string(i) + ".png", 2, 2, uint8_t(i));
    auto vm = Make();
    std::vector<int32_t> restored;
    vm->ListSelectionRequested.Subscribe([&](int32_t row) { restored.push_back(row); });
    int refusedPicks = 0;
    vm->ListChoiceRefused.Subscribe([&] { ++refusedPicks; });
    vm->Open(folder.File("p1.png"), "/");
    Listed(*vm);
    // Opening the file may already have moved the list, so only requests made from here on are
    // counted.
    restored.clear();
    vm->ApplyQuickEdit(QuickEdit::Grayscale);

    answer = SaveChoice::Cancel;
    vm->HandleKey(ViewerKey::Next);
    vm->SelectThumbnailAsync(0);
    EXPECT_EQ(vm->CurrentIndex(), 1);
    EXPECT_TRUE(vm->HasUnsavedEdits());
    // Two refused moves ask two questions, but the list is put back on row 1 just once.
    EXPECT_EQ(restored, (std::vector<int32_t>{1}));
    EXPECT_EQ(refusedPicks, 1);  // the thumbnail picked, not the key
    EXPECT_EQ(asked, (std::vector<std::string>{"p1.png", "p1.png"}));

    // Discarded edits are gone: back on the image, the view shows the file.
    answer = SaveChoice::Discard;
    vm->SelectThumbnailAsync(0);
    EXPECT_EQ(vm->CurrentIndex(), 0);
    // The edits went with the first move, so this return to p1.png must decode the file again
    // instead of bringing back the grey pixels.
    vm->SelectThumbnailAsync(1);
    vm->SetMode(ViewerDisplayMode::ImageView);
    Decoded(*vm);
    EXPECT_FALSE(vm->HasUnsavedEdits());
    ASSERT_TRUE(vm->CurrentPixels());
    // These are red and green of the pixel at x = 1, y = 0: 37 and 0 in the file, but equal if the
    // grayscale edit had survived.
    EXPECT_NE(vm->CurrentPixels()->Rgba[4], vm->CurrentPixels()->Rgba[5]);

    // Saving from the prompt writes without a notice.
    vm->ApplyQuickEdit(QuickEdit::Grayscale);
    answer = SaveChoice::Save;
    int closes = 0;
    vm->CloseRequested.Subscribe([&] { ++closes; });
    vm->HandleKey(ViewerKey::V);
    // The close request goes out once the prompt was answered with Save, and the backup checked
    // below shows that the file was written.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(fs::exists(folder.Path() / "_backup" / "p1.png"));
}

// A batch job or Refresh lists the folder again while quick edits are held:
// their image becomes the current one again, so Save writes it; an image
// renamed away says why nothing was saved.
TEST_F(Viewer, HeldEditsFollowTheirImageThroughARelisting) {
    for (int i = 0; i < 3; ++i) folder.Image("p" + std::to_string(i) + ".png", 2, 2, uint8_t(i));
    auto vm = Make();
    vm->Open(folder.File("p1.png"), "/");
    Listed(*vm);
    vm->ApplyQuickEdit(QuickEdit::FlipHorizontal);
    // Lists the folder again with an edit held. Without a prompt, row 1 is current once more and
    // still has its edit.
    vm->Refresh();
    Listed(*vm);
    EXPECT_EQ(vm->CurrentIndex(), 1);
    EXPECT_TRUE(vm->HasUnsavedEdits());
    const std::vector<uint8_t> before = folder.Read("p1.png");
    Task<bool> saved = vm->SaveCurrentAsync(false);
    ASSERT_TRUE(saved.IsCompleted());
    EXPECT_TRUE(saved.Result());
    EXPECT_EQ(folder.Read("_backup/p1.png"), before);

    vm->ApplyQuickEdit(QuickEdit::FlipVertical);
    // Renamed behind the viewer's back, so after the refresh the list holds p0, p2 and q1, and no
    // row matches the image that the edits belong to.
    fs::rename(folder.Path() / "p1.png", folder.Path() / "q1.png");
    vm->Refresh();
    Listed(*vm);
    const std::vector<uint8_t> renamed = folder.Read("q1.png");
    Task<bool> refused = vm->SaveCurrentAsync(false);
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_FALSE(refused.Result());
    EXPECT_TRUE(vm->HasUnsavedEdits());
    EXPECT_EQ(vm->StatusText(), "Not saved: the edits belong to p1.png, which is no longer in the list.");
    // The refused save must neither write the edits into the renamed file nor create p1.png again.
    EXPECT_EQ(folder.Read("q1.png"), renamed);
    EXPECT_FALSE(fs::exists(folder.Path() / "p1.png"));
}

// Quick edits held while another folder is listed are not dropped when the
// image view opens on that folder's image: the prompt names their image,
// Cancel stays in the browser with them, Save writes them to their own file
// and Discard lets them go.
TEST_F(Viewer, EditsHeldForAnotherFoldersImageAreAskedAboutBeforeTheImageViewMovesOn) {
    const std::string a = folder.Image("a.png", 2, 2, 10);
    const std::string b = folder.Image("other/b.png", 2, 2, 20);
    const std::vector<uint8_t> aBefore = folder.Read("a.png"), bBefore = folder.Read("other/b.png");
    auto vm = Make();
    vm->Open(a, "/");
    Listed(*vm);
    vm->ApplyQuickEdit(QuickEdit::RotateCw);
    // Kept for two checks: after Cancel the view model must hold this very object, and after Save
    // the file must decode to its pixels.
    const std::shared_ptr<const RgbaImage> edited = vm->CurrentPixels();
    vm->SetMode(ViewerDisplayMode::Browser);
    // Moving to another folder raises no question by itself; the log below shows the first one
    // only when the image view is about to open.
    vm->LoadFolder((folder.Path() / "other").string());
    Listed(*vm);
    ASSERT_EQ(vm->CurrentIndex(), 0);

    answer = SaveChoice::Cancel;
    vm->HandleKey(ViewerKey::Enter);
    EXPECT_EQ(asked, (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::Browser);
    EXPECT_TRUE(vm->HasUnsavedEdits());
    EXPECT_EQ(vm->CurrentPixels(), edited);

    answer = SaveChoice::Save;
    vm->SetMode(ViewerDisplayMode::ImageView);
    Decoded(*vm);
    // The second question is answered with Save, so a.png is written although the folder now
    // listed is the one with b.png.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(vm->DisplayMode(), ViewerDisplayMode::ImageView);
    EXPECT_EQ(vm->LoadedImagePath(), b);
    EXPECT_FALSE(vm->HasUnsavedEdits());
    EXPECT_EQ(folder.Read("_backup/a.png"), aBefore);
    // PNG is lossless, so the saved file has to give back exactly the edited pixels.
    EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(a).Rgba, edited->Rgba);

    // The same situation the other way round: edits held for b.png while its parent folder is
    // listed, where a.png is the only image.
    vm->ApplyQuickEdit(QuickEdit::Grayscale);
    vm->SetMode(ViewerDisplayMode::Browser);
    vm->LoadFolder(folder.Path().string());
    Listed(*vm);
    answer = SaveChoice::Discard;
    vm->SetMode(ViewerDisplayMode::ImageView);
    Decoded(*vm);
    EXPECT_EQ(asked.back(), "b.png");
    EXPECT_EQ(vm->LoadedImagePath(), a);
    EXPECT_FALSE(vm->HasUnsavedEdits());
    // Discard writes nothing: the file is unchanged and no backup folder was made.
    EXPECT_EQ(folder.Read("other/b.png"), bBefore);
    EXPECT_FALSE(fs::exists(folder.Path() / "other" / "_backup"));
}

// With no hooks set, saving fails with a status text and keeps the edits. Asking to leave answers
// yes and drops them, since there is nobody to ask, and the status says so.
TEST_F(Viewer, AHostWithoutWindowsDropsEditsAndCannotSave) {
    const std::string path = folder.Image("p.png", 2, 2);
    auto vm = Make(false);
    vm->Open(path, "/");
    Listed(*vm);
    vm->ApplyQuickEdit(QuickEdit::FlipHorizontal);
    Task<bool> saved = vm->SaveCurrentAsync(true);
    EXPECT_FALSE(saved.Result());
    EXPECT_EQ(vm->StatusText(), "Saving quick edits needs a desktop file system, which this host cannot provide.");
    Task<bool> leave = vm->ConfirmLeaveEditedImageAsync();
    EXPECT_TRUE(leave.Result());
    EXPECT_FALSE(vm->HasUnsavedEdits());
    EXPECT_EQ(vm->StatusText(), "Unsaved viewer edits were discarded (this host cannot prompt or save).");
}

// A large file is decoded on a worker: the interface goes on meanwhile, keys
// step on at once, and only the image stepped to last is shown, never the one
// whose decode ended late, in the image view and in full screen alike.
TEST_F(Viewer, PicturesAreDecodedOffTheUiThreadAndOnlyTheNewestIsShown) {
    // The blue values 10, 11 and 12 tell the three pictures apart in the log of what was shown.
    for (int i = 0; i < 3; ++i) folder.Image("p" + std::to_string(i) + ".png", 2, 2, uint8_t(10 + i));
    struct Case {
        const char* Name;
        ViewerKey Enter;
        bool Fullscreen;
    };
    for (const Case& c : {Case{"image view", ViewerKey::Enter, false}, Case{"full screen", ViewerKey::F11, true}}) {
        SCOPED_TRACE(c.Name);
        // Declared before the view model in each pass, so it is destroyed after it.
        GatedDecoder gate;
        gate.Hold("p0.png");
        auto vm = Make();
        vm->SetImageDecoder(gate.Decoder());
        vm->LoadFolder(folder.Path().string());
        // The listing ends although p0.png is held, so its items do not pass through this decoder;
        // only full pictures do.
        Listed(*vm);
        // Both passes run the same steps, and this picks the picture that belongs to the mode
        // under test.
        auto pixels = [&] { return c.Fullscreen ? vm->FullscreenPixels() : vm->CurrentPixels(); };
        std::vector<int> shown;  // the blue of every picture shown
        (c.Fullscreen ? vm->FullscreenImageChanged : vm->ImageChanged).Subscribe([&] {
            if (pixels()) shown.push_back(pixels()->Rgba[2]);
        });

        vm->HandleKey(c.Enter);
        // p0.png has to be inside the decoder before the test steps on. Otherwise it could be
        // passed over like p1.png and never be decoded.
        ASSERT_TRUE(gate.WaitUntilStarted("p0.png"));
        EXPECT_TRUE(vm->IsLoadingImage());
        EXPECT_FALSE(pixels());
        if (!c.Fullscreen) {
            EXPECT_EQ(vm->StatusText(), "Loading p0.png…");
        }
        // Index and counter follow the keys at once, while p0.png still occupies the decoder and
        // no picture is shown.
        vm->HandleKey(ViewerKey::Next);
        vm->HandleKey(ViewerKey::Next);
        ui.RunPending();
        EXPECT_EQ(vm->CurrentIndex(), 2);
        EXPECT_EQ(vm->CounterText(), "3 / 3");
        EXPECT_TRUE(vm->IsLoadingImage());
        EXPECT_FALSE(pixels());

        // Now p0.png finishes late and is dropped, then p2.png is decoded, so the log of shown
        // pictures holds 12 alone.
        gate.Release();
        Decoded(*vm);
        ASSERT_TRUE(pixels());
        EXPECT_EQ(pixels()->Rgba[2], 12);
        EXPECT_EQ(shown, (std::vector<int>{12}));
        // One decode at a time: p1, passed over while p0 ran, never started.
        EXPECT_EQ(gate.Decoded(), (std::vector<std::string>{"p0.png", "p2.png"}));
        EXPECT_FALSE(gate.RanOnUiThread());
        if (!c.Fullscreen) {
            EXPECT_EQ(vm->LoadedImagePath(), folder.File("p2.png"));
            EXPECT_EQ(vm->StatusText(), "Viewing: p2.png (2×2)");
            vm->ApplyQuickEdit(QuickEdit::Grayscale);
            EXPECT_TRUE(vm->HasUnsavedEdits());
        }
    }
}

// While a picture is decoded nothing is held to edit or save, and going back
// to an image on its way does not decode it a second time.
TEST_F(Viewer, NothingIsEditedWhileThePictureIsOnItsWay) {
    const std::string path = folder.Image("p.png", 3, 2);
    GatedDecoder gate;
    gate.Hold("p.png");
    auto vm = Make();
    vm->SetImageDecoder(gate.Decoder());
    vm->Open(path, "/");
    // Opening lists the folder first, so the test pumps until the decode has been asked for, then
    // waits for the worker to reach the gate.
    ASSERT_TRUE(ui.RunUntil([&] { return vm->IsLoadingImage(); }));
    ASSERT_TRUE(gate.WaitUntilStarted("p.png"));
    // No picture is held yet, so the edit is ignored rather than kept for later, and the save
    // below has nothing to write.
    vm->ApplyQuickEdit(QuickEdit::RotateCw);
    EXPECT_FALSE(vm->HasUnsavedEdits());
    EXPECT_FALSE(vm->SaveCurrentAsync(false).Result());
    // Leaves the image view, comes back and goes full screen while the same decode is running.
    // That one decode must serve both views.
    vm->SetMode(ViewerDisplayMode::Browser);
    vm->SetMode(ViewerDisplayMode::ImageView);
    vm->HandleKey(ViewerKey::F11);
    gate.Release();
    Decoded(*vm);
    EXPECT_EQ(gate.Decoded(), (std::vector<std::string>{"p.png"}));
    ASSERT_TRUE(vm->FullscreenPixels());
    // Still 3 wide, so the turn asked for during the decode was not applied afterwards either.
    EXPECT_EQ(vm->FullscreenPixels()->Width, 3);
    ASSERT_TRUE(vm->CurrentPixels());
    EXPECT_EQ(vm->CurrentPixels()->Width, 3);
    EXPECT_FALSE(vm->HasUnsavedEdits());
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup"));
}

// A decode that ends after the viewer and its window are gone posts nothing.
TEST_F(Viewer, ADecodeEndingAfterTheViewerIsGoneLandsNowhere) {
    const std::string path = folder.Image("p.png", 2, 2);
    GatedDecoder gate;
    gate.Hold("p.png");
    // A dispatcher of its own, because the fixture's lives until the test ends and could not be
    // gone before the decode is.
    auto window = std::make_unique<ManualUiDispatcher>();
    auto vm = std::make_unique<ViewerViewModel>(*window, ViewerHooks{});
    vm->SetImageDecoder(gate.Decoder());
    vm->Open(path, "/");
    ASSERT_TRUE(window->RunUntil([&] { return vm->IsLoadingImage(); }));
    ASSERT_TRUE(gate.WaitUntilStarted("p.png"));
    // The view model goes first, then the dispatcher it was given, both while the worker is still
    // inside the gate.
    vm.reset();
    window.reset();
    gate.Release();
    // Waits for the late decode to end within the test, which also keeps the gate alive for as
    // long as the worker uses it.
    EXPECT_TRUE(gate.WaitUntilDecoded(1));
}

// Listed again (Refresh, the end of a batch job), the folder keeps the image
// the user was on as the current one, not the first; an image picked while
// the folder is listed stays picked.
TEST_F(Viewer, ARelistedFolderKeepsTheUsersPlace) {
    // Names run from p10 to p49, so row 30 is p40.png and row 2 is p12.png.
    for (int i = 0; i < 40; ++i) folder.Image("p" + std::to_string(10 + i) + ".png", 2, 2);
    auto vm = Make();
    std::vector<int32_t> moved;
    vm->ListSelectionRequested.Subscribe([&](int32_t row) { moved.push_back(row); });
    vm->LoadFolder(folder.Path().string());
    Listed(*vm);
    vm->SelectThumbnailAsync(30);
    vm->Refresh();
    Listed(*vm);
    EXPECT_EQ(vm->CurrentIndex(), 30);
    EXPECT_EQ(vm->DetailFileName(), "p40.png");
    EXPECT_EQ(vm->CounterText(), "31 / 40");
    // Loading, picking and refreshing together ask the list to move once, for the refresh that
    // restores row 30.
    EXPECT_EQ(moved, (std::vector<int32_t>{30}));

    vm->Refresh();
    // Row 2 has to exist before it can be picked, so this waits for three items and not for the
    // whole listing. The pick must then win over the remembered place.
    ASSERT_TRUE(ui.RunUntil([&] { return vm->Items().size() >= 3; }));
    vm->SelectThumbnailAsync(2);
    Listed(*vm);
    EXPECT_EQ(vm->CurrentIndex(), 2);
    EXPECT_EQ(vm->DetailFileName(), "p12.png");
}

// Two hundred larger pictures make it likely that a listing is still under way when it is replaced
// and when the viewer goes.
TEST_F(Viewer, NothingArrivesAfterTheViewerIsGone) {
    for (int i = 0; i < 200; ++i) folder.Image("p" + std::to_string(i) + ".png", 64, 64);
    auto vm = Make();
    vm->LoadFolder(folder.Path().string());
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->Items().empty(); }));
    vm->LoadFolder(folder.Path().string());  // the first job's late items are dropped
    vm->Cleanup();
    EXPECT_TRUE(vm->Items().empty());
    vm.reset();
    // Runs whatever the workers had queued for the destroyed view model. There is nothing to
    // compare: the test passes if none of it touches the viewer.
    ui.RunPending();
}

// Each listing ends before the next begins, so after twenty of them one worker may still be held,
// not twenty.
TEST_F(Viewer, FinishedListingsDoNotKeepTheirWorkers) {
    folder.Image("one.png", 1, 1);
    auto vm = Make();
    for (int i = 0; i < 20; ++i) {
        vm->LoadFolder(folder.Path().string());
        Listed(*vm);
    }
    EXPECT_EQ(vm->HeldWorkers(), 1u);
    EXPECT_EQ(vm->Items().size(), 1u);
}

TEST_F(Viewer, BatchFilesAreTheSelectionOrEverything) {
    for (int i = 0; i < 3; ++i) folder.Image("p" + std::to_string(i) + ".png", 1, 1);
    auto vm = Make();
    vm->LoadFolder(folder.Path().string());
    Listed(*vm);
    // The files come back in the order of the rows given, 2 before 0, not in list order.
    EXPECT_EQ(vm->BatchFiles({2, 0}), (std::vector<std::string>{folder.File("p2.png"), folder.File("p0.png")}));
    EXPECT_EQ(vm->BatchFiles({}).size(), 3u);

    // Before a single thumbnail has arrived, "All" is still the whole folder.
    for (int i = 3; i < 40; ++i) folder.Image("p" + std::to_string(i) + ".png", 1, 1);
    // A refresh empties the items at once, and they return only when the dispatcher is pumped. The
    // file paths are already known, so an empty selection still gives all 40, the same list in the
    // same order as after the listing.
    vm->Refresh();
    ASSERT_TRUE(vm->Items().empty());
    const std::vector<std::string> all = vm->BatchFiles({});
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front(), folder.File("p0.png"));
    Listed(*vm);
    EXPECT_EQ(vm->BatchFiles({}), all);
}

}  // namespace
}  // namespace zamo

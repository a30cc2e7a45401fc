/*
 * Tests the renaming, conversion and editing of many image files at once. The first tests call the
 * building blocks directly on names and pixel buffers in memory; the rest run whole batches in a
 * temporary folder and then look at what is on disk. A file that can't be handled becomes a
 * failure line of the form "name: reason" while the batch goes on, whereas a read-only output
 * folder ends the run with an exception. Much of the checking is about what must not change:
 * originals, existing outputs, backup folders and permissions.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <map>
#include <random>

#include "core/Errors.h"
#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"
#include "io/ViewerBatchOps.h"
#include "io/inspection/ImageMetadataReader.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using namespace ViewerBatchOps;

// The search ignores case, since "IMG" removes "img", and the folder is dropped from the result.
// The extension keeps its spelling, here .JPG.
TEST(ViewerBatchOps, GenerateNewName) {
    RenamePattern find;
    find.Find = "IMG";
    EXPECT_EQ(GenerateNewName("/a/img_0042.JPG", find, 0), "_0042.JPG");

    RenamePattern title;
    title.CaseMode = 3;
    title.Prefix = "X-";
    EXPECT_EQ(GenerateNewName("SUMMER HOLIDAY.png", title, 0), "X-Summer Holiday.png");

    // The suffix stays in lower case beside an upper-cased stem, so it is added after the case
    // change. Only the last dot starts the extension, so "a.b" is the stem.
    RenamePattern upper;
    upper.CaseMode = 2;
    upper.Suffix = "_v";
    EXPECT_EQ(GenerateNewName("a.b.tif", upper, 0), "A.B_v.tif");

    // The index counts from 0 but the number from 1, so index 9 gives 010. The digit setting is a
    // minimum width: with 1 digit the number 10 is still written in full.
    RenamePattern numbered;
    numbered.Numbering = true;
    EXPECT_EQ(GenerateNewName("p.png", numbered, 0), "p_001.png");
    EXPECT_EQ(GenerateNewName("p.png", numbered, 9), "p_010.png");
    numbered.NumberingDigits = 1;
    EXPECT_EQ(GenerateNewName("p.png", numbered, 9), "p_10.png");

    RenamePattern dated;
    dated.DateStamp = true;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The stamp follows the local calendar day, so the expected text has to be built from local
    // time as well.
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%Y%m%d", &local);
    EXPECT_EQ(GenerateNewName("p.png", dated, 0), std::string("p_") + today + ".png");
}

TEST(ViewerBatchOps, ExtensionsAndEffectiveTransforms) {
    // Format 0 keeps the source's extension in lower case and falls back to .png when there is
    // none. The other formats shown here ignore the source.
    EXPECT_EQ(ResolveExtension(0, ".JPG"), ".jpg");
    EXPECT_EQ(ResolveExtension(0, ""), ".png");
    EXPECT_EQ(ResolveExtension(5, ".png"), ".tiff");
    EXPECT_EQ(ResolveExtension(11, ".png"), ".durv-enc");
    BatchTransformConfig c;
    EXPECT_FALSE(HasEffectiveTransform(c));
    // Gamma is compared with a small tolerance: 0.00005 away from 1 counts as no change, 0.001
    // away as an edit. This matters because a batch with no effective change can leave files
    // alone.
    c.Gamma = 1.00005;
    EXPECT_FALSE(HasEffectiveTransform(c));
    c.Gamma = 1.001;
    EXPECT_TRUE(HasEffectiveTransform(c));
}

TEST(ViewerBatchOps, CropAndResizeMaths) {
    // Crop mode 1 is a square, so the shorter side, 300, sets both dimensions.
    std::vector<uint8_t> px400x300(400 * 300 * 4, 7);
    RgbaImage sq = ApplyCenteredCrop(px400x300, 400, 300, 1);
    EXPECT_EQ(sq.Width, 300);
    EXPECT_EQ(sq.Height, 300);
    std::vector<uint8_t> px300x400(300 * 400 * 4);
    for (size_t i = 0; i < px300x400.size(); i += 4) px300x400[i] = static_cast<uint8_t>(i / 4 / 300);  // red = row
    // Mode 4 gives 300 x 9 / 16 = 168.75, rounded to 169 rows. The crop starts at (400 - 169) / 2
    // = 115.5, rounded down to 115, which the red value of the first pixel confirms.
    RgbaImage wide = ApplyCenteredCrop(px300x400, 300, 400, 4);
    EXPECT_EQ(wide.Width, 300);
    EXPECT_EQ(wide.Height, 169);
    EXPECT_EQ(wide.Rgba[0], 115);  // starts at row 115

    // The default configuration must leave an image of this size as it is.
    BatchTransformConfig fit;
    std::vector<uint8_t> px800x600(800 * 600 * 4, 1);
    RgbaImage same = ApplyResize(px800x600, 800, 600, fit);
    EXPECT_EQ(same.Width, 800);
    EXPECT_EQ(same.Height, 600);

    BatchTransformConfig fill;
    fill.ResizeWidth = 100;
    fill.ResizeHeight = 100;
    fill.ResizeMode = 1;
    std::vector<uint8_t> px400x200(400 * 200 * 4);
    for (size_t i = 0; i < px400x200.size(); i += 4) {
        // Red holds half the column number, because columns up to 399 would not fit in a byte.
        px400x200[i] = static_cast<uint8_t>((i / 4 % 400) / 2);
        px400x200[i + 3] = 255;
    }
    RgbaImage filled = ApplyResize(px400x200, 400, 200, fill);
    EXPECT_EQ(filled.Width, 100);
    EXPECT_EQ(filled.Height, 100);
    EXPECT_EQ(filled.Rgba[0], 50);  // 200 x 100 cropped at x = 50: source column 100

    // With a width of 0, the percentage sets the size: 50 percent of 400 is 200. At 150 percent
    // the width stays at 400 instead of growing to 600.
    BatchTransformConfig percent;
    percent.ResizeWidth = 0;
    percent.ResizePercent = 50;
    EXPECT_EQ(ApplyResize(px400x200, 400, 200, percent).Width, 200);
    percent.ResizePercent = 150;
    EXPECT_EQ(ApplyResize(px400x200, 400, 200, percent).Width, 400);  // no upscaling
}

// Alpha has an odd value in most of these buffers and must come back unchanged from each
// adjustment.
TEST(ViewerBatchOps, Adjustments) {
    // Both pixels have the same colour, so there is no range to stretch and the buffer must stay
    // as it is. The alphas 255 and 7 differ, which shows that alpha is not counted as part of the
    // range.
    std::vector<uint8_t> uniform = {100, 100, 100, 255, 100, 100, 100, 7};
    auto before = uniform;
    ApplyAutoContrast(uniform);
    EXPECT_EQ(uniform, before);
    ApplyGamma(uniform, 1.0);
    EXPECT_EQ(uniform, before);

    std::vector<uint8_t> colour = {200, 100, 50, 9};
    ApplySaturation(colour, -100);
    // Removing all saturation leaves the weighted brightness in each channel: 59.8 + 58.7 + 5.7 =
    // 124.2, which becomes 124.
    const uint8_t l = ClampByte(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
    EXPECT_EQ(colour, (std::vector<uint8_t>{l, l, l, 9}));

    // Each channel is stretched over its own range: red 10 to 110, green 20 to 220, blue 30 to
    // 130. One shared range of 10 to 220 would not bring all three to 0 and 255.
    std::vector<uint8_t> spread = {10, 20, 30, 1, 110, 220, 130, 2};
    ApplyAutoTone(spread);
    EXPECT_EQ(spread, (std::vector<uint8_t>{0, 0, 0, 1, 255, 255, 255, 2}));

    // A temperature of 40 raises red by 30 and lowers blue by 30, and green stays at 100.
    std::vector<uint8_t> warm = {100, 100, 100, 255};
    ApplyTemperature(warm, 40);
    EXPECT_EQ(warm, (std::vector<uint8_t>{130, 100, 70, 255}));

    // Pure red gives 0.299 x 255 = 76.2, so 76 in each channel.
    std::vector<uint8_t> grey = {255, 0, 0, 3};
    ApplyGrayscale(grey);
    EXPECT_EQ(grey, (std::vector<uint8_t>{76, 76, 76, 3}));

    std::vector<uint8_t> sepia = {100, 100, 100, 4};
    ApplySepia(sepia);
    EXPECT_EQ(sepia, (std::vector<uint8_t>{135, 120, 93, 4}));

    // Zero brightness and contrast must change nothing, also at both ends of the range, 0 and 255.
    std::vector<uint8_t> bc = {128, 0, 255, 5};
    ApplyBrightnessContrast(bc, 0, 0);
    EXPECT_EQ(bc, (std::vector<uint8_t>{128, 0, 255, 5}));
    // A value of 2.5 goes to 2, not up to 3. Values outside 0 to 255 stop at the nearer end
    // instead of wrapping.
    EXPECT_EQ(ClampByte(2.5), 2);
    EXPECT_EQ(ClampByte(-3), 0);
    EXPECT_EQ(ClampByte(300), 255);
}

// Files of the folder and its subfolders, by relative path.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator also yields folders, so a leftover empty "_backup" appears as an entry of its
    // own and fails a comparison.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    // Directory order is not specified, so the names are sorted to be comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test its own temporary folder, with helpers to put files in it. Paths passed to Put
// are relative to that folder.
class BatchFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("zamo-batch-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    // Removing files needs write permission on the folder that holds them, so a test that locks a
    // folder must unlock it before it ends.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the path is returned. An existing file of that name is overwritten.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    // Two pixels side by side. The shape tells later tests whether a quarter turn took place,
    // since height goes from 1 to 2, and the red value tells which file an output came from.
    std::vector<uint8_t> Png(uint8_t red) {
        std::vector<uint8_t> px = {red, 0, 0, 255, red, 0, 0, 255};
        return ImageCodecs::EncodePng(px, 2, 1);
    }
    fs::path dir_;
};

TEST_F(BatchFiles, RenameTable) {
    fs::path a = Put("IMG_1.png", {1});
    fs::path b = Put("IMG_2.png", {2});
    Put("keep_2.png", {9});  // the second rename's target already exists
    RenamePattern p;
    p.Find = "img";
    p.Replace = "keep";
    // Progress counts files that failed as well, so three inputs report 1, 2, 3 even though one
    // rename succeeds.
    std::vector<int32_t> calls;
    auto r = BatchRename({a, b, dir_ / "missing.png"}, p, true,
                         [&](int32_t done, int32_t, const std::string&) { calls.push_back(done); });
    EXPECT_EQ(r.Succeeded, 1);
    EXPECT_EQ(r.Failed, 2);
    EXPECT_EQ(r.Failures[0], "IMG_2.png: Target filename 'keep_2.png' already exists.");
    EXPECT_EQ(r.Failures[1], "missing.png: File does not exist.");
    ASSERT_EQ(r.Renamed.size(), 1u);
    EXPECT_EQ(r.Renamed[0].second, dir_ / "keep_1.png");
    EXPECT_EQ(ReadFileBytes(dir_ / "keep_2.png", 10), std::vector<uint8_t>{9});  // left intact
    EXPECT_TRUE(fs::exists(dir_ / "_backup" / "IMG_1.png"));
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 3}));

    RenamePattern slash;
    // A separator in the prefix would turn the new name into a path and move the file to another
    // folder, so the rename is refused and the file stays where it was.
    slash.Prefix = "sub/";
    auto s = BatchRename({b}, slash, false);
    EXPECT_EQ(s.Failures[0], "IMG_2.png: Rename patterns must produce a filename without directory separators.");
    EXPECT_TRUE(fs::exists(b));

    // An empty pattern gives the file its own name. That counts as a success rather than a clash
    // with an existing target, but no rename is recorded.
    auto same = BatchRename({b}, RenamePattern{}, false);
    EXPECT_EQ(same.Succeeded, 1);
    EXPECT_TRUE(same.Renamed.empty());
}

// A rename that fails takes back the backup made for it: no copy of an
// original that kept its name, no backup folder made for it alone, the
// input as it was; a file renamed after it keeps its own backup.
TEST_F(BatchFiles, AFailedRenameTakesItsBackupBack) {
    // Throws stands for a move that raises an error. TargetAppears stands for one that reports an
    // existing target although none was there, which no earlier look at the folder could have
    // found.
    enum class Fault { Throws, TargetAppears };
    // Describes one run: the files to rename, the reason expected for the first, and the exact
    // contents of the folder afterwards.
    struct Case {
        const char* what;
        Fault fault;
        bool earlierBackups;
        std::vector<std::string> files;
        std::string reason;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases{
        {"a move that fails", Fault::Throws, false, {"IMG_1.png"}, "Could not move: the disk went away", {"IMG_1.png"}},
        {"a target made meanwhile",
         Fault::TargetAppears,
         false,
         {"IMG_1.png"},
         "Target filename 'r_IMG_1.png' already exists.",
         {"IMG_1.png"}},
        {"beside earlier backups, before a rename that works",
         Fault::Throws,
         true,
         {"IMG_1.png", "IMG_2.png"},
         "Could not move: the disk went away",
         {"IMG_1.png", "_backup", "_backup/IMG_2.png", "_backup/old.png", "r_IMG_2.png"}},
    };
    RenamePattern pattern;
    pattern.Prefix = "r_";
    int n = 0;
    for (const Case& c : cases) {
        // Each case works in its own numbered subfolder, so the listing contains nothing from the
        // case before.
        const fs::path folder = dir_ / std::to_string(++n);
        // Each file holds one byte, its position counted from 1, so the first must still read 1 at
        // the end.
        std::vector<fs::path> files;
        for (const std::string& name : c.files)
            files.push_back(Put(std::to_string(n) + "/" + name, {static_cast<uint8_t>(files.size() + 1)}));
        if (c.earlierBackups) Put(std::to_string(n) + "/_backup/old.png", {9});
        // Takes the place of the real move for the first file only. The others are really moved,
        // which shows that a failure does not disturb the files after it.
        const MoveFile failFirst = [&](const fs::path& from, const fs::path& to) {
            if (from != files[0]) return MoveWithoutOverwrite(from, to);
            if (c.fault == Fault::Throws) throw IoError("Could not move: the disk went away");
            return MoveResult::TargetExists;
        };
        const BatchOperationResult r = BatchRename(files, pattern, true, {}, {}, failFirst);
        EXPECT_EQ(r.Failures, std::vector<std::string>{"IMG_1.png: " + c.reason}) << c.what;
        EXPECT_EQ(r.Succeeded, static_cast<int32_t>(files.size()) - 1) << c.what;
        // The full listing is compared, so a stray backup, an empty backup folder or a half-done
        // rename would all show.
        EXPECT_EQ(Listing(folder), c.left) << c.what;
        EXPECT_EQ(ReadFileBytes(files[0], 16), std::vector<uint8_t>{1}) << c.what;
    }
}

TEST_F(BatchFiles, BackupNamesAndSubfolderRule) {
    fs::path photo = Put("photo.jpg", {1});
    // With the plain name, _001 and _002 taken, the backup must go to the next free number and
    // overwrite none of them.
    for (const char* existing : {"photo.jpg", "photo_001.jpg", "photo_002.jpg"})
        Put(std::string("_backup/") + existing, {0});
    EXPECT_EQ(BackupFile(photo, "_backup"), dir_ / "_backup" / "photo_003.jpg");
    // These names are blank, or would put the backup in the photo's own folder, above it, in a
    // nested path or somewhere unrelated.
    for (const char* bad : {"", " ", "/abs", "a/b", ".", ".."}) {
        try {
            BackupFile(photo, bad);
            FAIL() << bad;
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Backup subfolder must be a relative directory name.");
            EXPECT_EQ(e.ParamName(), "backupSubfolderName");
        }
    }
}

TEST_F(BatchFiles, StoppedJobsEndBeforeTheNextFile) {
    std::vector<fs::path> inputs;
    for (int i = 0; i < 5; ++i) inputs.push_back(Put("in/p" + std::to_string(i) + ".png", Png(uint8_t(10 + i))));
    std::stop_source stop;
    // The stop is requested from the progress call for the second file. That file is already
    // written, so p1.png exists, and the job must notice the request before it starts p2.png.
    auto stopAfterTwo = [&](int32_t done, int32_t, const std::string&) {
        if (done == 2) stop.request_stop();
    };
    BatchTransformConfig c;
    c.OutputFormat = 1;
    auto r = BatchTransform(inputs, c, dir_ / "out", stopAfterTwo, stop.get_token());
    // The total still counts all five inputs, so after a stop it is larger than succeeded and
    // failed together.
    EXPECT_EQ(r.Total, 5);
    EXPECT_EQ(r.Succeeded, 2);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "p1.png"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "p2.png"));

    std::stop_source renameStop;
    RenamePattern pattern;
    pattern.Prefix = "r_";
    // Here the stop comes with the first report, so one file is renamed and the second keeps its
    // old name.
    auto renamed = BatchRename(
        inputs, pattern, false, [&](int32_t, int32_t, const std::string&) { renameStop.request_stop(); },
        renameStop.get_token());
    EXPECT_EQ(renamed.Succeeded, 1);
    EXPECT_TRUE(fs::exists(dir_ / "in" / "r_p0.png"));
    EXPECT_TRUE(fs::exists(inputs[1]));
}

TEST_F(BatchFiles, TransformNeverLosesAFile) {
    // a.png and a.jpg both become a.png in the output folder. The first in the list gets the name
    // and the second fails. The other two inputs add a file that is not an image and one that does
    // not exist.
    fs::path a = Put("in/a.png", Png(10));
    fs::path ajpg = Put("in/a.jpg", ImageCodecs::EncodeByExtension(std::vector<uint8_t>(8, 200), 2, 1, "jpg", nullptr));
    fs::path bad = Put("in/bad.png", {1, 2, 3});
    BatchTransformConfig c;
    c.OutputFormat = 1;
    c.BackupOriginals = false;
    auto r = BatchTransform({a, ajpg, bad, dir_ / "in" / "none.png"}, c, dir_ / "out");
    EXPECT_EQ(r.Total, 4);
    EXPECT_EQ(r.Succeeded, 1);
    EXPECT_EQ(r.Failed, 3);
    EXPECT_EQ(r.Failures[0], "a.jpg: Output file already exists: " + (dir_ / "out" / "a.png").string());
    EXPECT_EQ(r.Failures[1].rfind("bad.png: ", 0), 0u);
    EXPECT_EQ(r.Failures[2], "none.png: File not found.");
    // PNG is lossless, so a red value of exactly 10 proves that the output came from a.png and not
    // from the JPEG.
    EXPECT_EQ(ImageCodecs::LoadRgba(ReadFileBytes(dir_ / "out" / "a.png", 1 << 20), "png").Rgba[0], 10);

    // Even with overwriting allowed, a second input of this batch does not replace the first's output.
    c.OverwriteExisting = true;
    // The output folder is new, so the clash can come only from within this batch.
    auto again = BatchTransform({a, ajpg}, c, dir_ / "out2");
    EXPECT_EQ(again.Succeeded, 1);
    EXPECT_EQ(again.Failed, 1);

    // Default settings into the input's own folder touch nothing.
    BatchTransformConfig none;
    auto untouched = BatchTransform({a}, none, dir_ / "in");
    EXPECT_EQ(untouched.Succeeded, 1);
    EXPECT_FALSE(fs::exists(dir_ / "in" / "_backup"));

    // An edit in place replaces the original only when a copy of it is kept
    // or replacing was asked for.
    const std::vector<uint8_t> original = ReadFileBytes(a, 1 << 20);
    BatchTransformConfig inPlace;
    inPlace.RotateFlip = 1;
    // With neither a backup nor overwriting chosen, an edit in place would lose the only copy, so
    // it must fail and leave the bytes untouched.
    inPlace.BackupOriginals = false;
    auto kept = BatchTransform({a}, inPlace, dir_ / "in");
    ASSERT_EQ(kept.Failures, std::vector<std::string>{"a.png: Output file already exists: " + a.string()});
    EXPECT_EQ(ReadFileBytes(a, 1 << 20), original);
    // Choosing to overwrite is consent enough: the file is replaced, and no backup is made because
    // it was declined above.
    inPlace.OverwriteExisting = true;
    EXPECT_EQ(BatchTransform({a}, inPlace, dir_ / "in").Succeeded, 1);
    EXPECT_NE(ReadFileBytes(a, 1 << 20), original);
    EXPECT_FALSE(fs::exists(dir_ / "in" / "_backup"));

    BatchTransformConfig enc;
    // The missing password is reported as a failure line for the file, not as an exception that
    // ends the batch.
    enc.OutputFormat = 11;
    auto noPassword = BatchTransform({a}, enc, dir_ / "enc");
    EXPECT_EQ(noPassword.Failures[0], "a.png: An encryption password is required for ZAMO encrypted output.");
}

TEST_F(BatchFiles, TransformWritesEncryptedAndConvertedOutput) {
    fs::path a =
        Put("in/photo.JPG", ImageCodecs::EncodeByExtension(std::vector<uint8_t>(16, 90), 2, 2, "jpg", nullptr));
    BatchTransformConfig keep;
    keep.RotateFlip = 1;
    keep.BackupOriginals = true;
    // The output gets a lower-case extension, while the backup keeps the name photo.JPG. The
    // backup goes beside the input even though the output is written to another folder.
    auto r = BatchTransform({a}, keep, dir_ / "out");
    EXPECT_EQ(r.Succeeded, 1) << (r.Failures.empty() ? "" : r.Failures[0]);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "photo.jpg"));
    EXPECT_TRUE(fs::exists(dir_ / "in" / "_backup" / "photo.JPG"));

    BatchTransformConfig enc;
    enc.OutputFormat = 11;
    enc.EncryptionPassword = "pw";
    enc.BackupOriginals = false;
    auto e = BatchTransform({a}, enc, dir_ / "enc");
    ASSERT_EQ(e.Succeeded, 1) << (e.Failures.empty() ? "" : e.Failures[0]);
    // Decrypting with the same password shows that the output is a usable image and not just a
    // file with the right name.
    RgbaImage back = ImageEncryption::DecryptImage(ReadFileBytes(dir_ / "enc" / "photo.durv-enc", 1 << 20), "pw");
    EXPECT_EQ(back.Width, 2);
}

// A camera's IMG.JPG edited in its own folder, keeping its format, is
// rewritten in place: a run with nothing to do touches nothing, and an edit
// replaces the photo after its backup. Both used to leave a lower-cased
// IMG.jpg beside it, the photo itself unchanged.
TEST_F(BatchFiles, AnImageKeptInItsOwnFolderIsRewrittenInPlaceWhateverTheCaseOfItsExtension) {
    std::vector<uint8_t> red(4 * 4 * 4, 0);
    // Pure red keeps red and green far apart even after lossy JPEG coding, so equal channels in
    // the result can come only from the greyscale edit.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    const std::vector<uint8_t> original = ImageCodecs::EncodeByExtension(red, 4, 4, "jpg", nullptr);
    // Formats 0 and 2 both write a JPEG here, one by keeping the source's format and one by naming
    // it. Both must come back to the same IMG.JPG.
    struct Case {
        const char* name;
        int32_t OutputFormat;
        bool Grayscale;
        bool changed;
    } cases[] = {
        {"nothing to do", 0, false, false},
        {"grey, keeping the format", 0, true, true},
        {"grey, as JPEG", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder, since a backup left by the last one would change
        // both the listing and the next backup's name.
        fs::remove_all(dir_ / "in");
        const fs::path photo = Put("in/IMG.JPG", original);
        // BackupOriginals is left at its default, and the expected listings show that the default
        // is to keep a backup.
        BatchTransformConfig config;
        config.OutputFormat = c.OutputFormat;
        config.Grayscale = c.Grayscale;
        const auto r = BatchTransform({photo}, config, dir_ / "in");
        ASSERT_EQ(r.Succeeded, 1) << (r.Failures.empty() ? "" : r.Failures[0]);
        const std::vector<std::string> expected =
            c.changed ? std::vector<std::string>{"IMG.JPG", "_backup", "_backup/IMG.JPG"}
                      : std::vector<std::string>{"IMG.JPG"};
        EXPECT_EQ(Listing(dir_ / "in"), expected);
        // The case that changes nothing must leave the file identical byte for byte. Decoding and
        // saving it again would not be good enough.
        EXPECT_EQ(ReadFileBytes(photo, 1 << 20) != original, c.changed);
        const RgbaImage written = ImageCodecs::LoadRgbaFromPath(photo);
        EXPECT_EQ(written.Rgba[0] == written.Rgba[1], c.Grayscale);
    }
}

// "Replace existing output files (backed up first)": an output file the run
// replaces is kept in the backup folder beside it, also when the originals
// are not backed up; it used to be replaced without a copy.
TEST_F(BatchFiles, AnOutputReplacedByChoiceIsBackedUpFirst) {
    const fs::path input = Put("in/photo.png", Png(10));
    const std::vector<uint8_t> earlier = Png(99);
    const fs::path output = Put("out/photo.png", earlier);
    // The two backups are separate: the one of the replaced output is expected in both rounds, the
    // one of the input only when originals are to be backed up.
    for (const bool originals : {false, true}) {
        SCOPED_TRACE(originals ? "originals backed up" : "originals not backed up");
        // Clears both backup folders and puts the earlier output back, because the first round
        // leaves a backup and a replaced file behind.
        fs::remove_all(dir_ / "out" / "_backup");
        fs::remove_all(dir_ / "in" / "_backup");
        AtomicWriteFile(output, earlier);
        BatchTransformConfig c;
        c.Grayscale = true;
        c.OverwriteExisting = true;
        c.BackupOriginals = originals;
        const auto r = BatchTransform({input}, c, dir_ / "out");
        ASSERT_EQ(r.Succeeded, 1) << (r.Failures.empty() ? "" : r.Failures[0]);
        EXPECT_NE(ReadFileBytes(output, 1 << 20), earlier);
        ASSERT_TRUE(fs::exists(dir_ / "out" / "_backup" / "photo.png")) << "the replaced output was not kept";
        EXPECT_EQ(ReadFileBytes(dir_ / "out" / "_backup" / "photo.png", 1 << 20), earlier);
        EXPECT_EQ(fs::exists(dir_ / "in" / "_backup" / "photo.png"), originals);
    }
}

// A batch that converts a picture with transparency to JPEG shows its
// transparent parts over white, as the editor's save does; they came out
// black (or in whatever colour the transparent pixels held).
TEST_F(BatchFiles, AConversionToJpegShowsTransparencyOverWhite) {
    // Every pixel is fully transparent but holds green. If alpha were simply dropped, the JPEG
    // would come out green, so white proves that the image was blended.
    std::vector<uint8_t> clear(16 * 16 * 4, 0);
    for (size_t i = 0; i < clear.size(); i += 4) clear[i + 1] = 255;
    const fs::path a = Put("in/clear.png", ImageCodecs::EncodePng(clear, 16, 16));
    BatchTransformConfig c;
    c.OutputFormat = 2;
    c.BackupOriginals = false;
    const auto r = BatchTransform({a}, c, dir_ / "out");
    ASSERT_EQ(r.Succeeded, 1) << (r.Failures.empty() ? "" : r.Failures[0]);
    const RgbaImage out = ImageCodecs::LoadRgba(ReadFileBytes(dir_ / "out" / "clear.jpg", 1 << 20), "jpg");
    // JPEG is lossy, so values slightly below 255 are accepted.
    for (size_t i = 0; i < 3; ++i) EXPECT_GE(out.Rgba[i], 252) << "channel " << i;
}

// A batch keeps a photo's camera data and colour profile in every output
// format that holds them, in place and converted, with the orientation "as
// stored": the photo was read upright, turned or not after that.
TEST_F(BatchFiles, OutputsKeepTheCameraDataAndProfile) {
    const std::vector<uint8_t> camera = ReadFileBytes(fs::path(ZAMO_TEST_DATA_DIR) / "io/metadata/camera.jpg", 1 << 20);
    struct Case {
        int32_t OutputFormat;
        int32_t RotateFlip;
        const char* Output;
        const char* Orientation;
    };
    // Format 0 keeps the JPEG in place, while 1, 3 and 5 convert to PNG, WebP and TIFF in another
    // folder. The turn differs from case to case, but the expected orientation doesn't.
    for (const Case& c : {Case{0, 1, "in/photo.jpg", "top, left"}, Case{0, 0, "in/photo.jpg", "top, left"},
                          Case{1, 5, "out/photo.png", "top, left"}, Case{3, 0, "out/photo.webp", "top, left"},
                          Case{5, 2, "out/photo.tiff", "top, left"}}) {
        SCOPED_TRACE(c.Output);
        // Removes the whole test folder, root included. Put creates the folders it needs again.
        fs::remove_all(dir_);
        const fs::path photo = Put("in/photo.jpg", camera);
        BatchTransformConfig config;
        config.OutputFormat = c.OutputFormat;
        config.RotateFlip = c.RotateFlip;
        // Makes each case a real edit. Without it, the case with neither a new format nor a turn
        // would leave the photo alone and prove nothing about a rewritten file.
        config.Grayscale = true;
        const auto result = BatchTransform({photo}, config, (dir_ / c.Output).parent_path());
        ASSERT_EQ(result.Succeeded, 1) << (result.Failures.empty() ? "" : result.Failures[0]);
        // Tags are flattened to keys such as "GPS|GPS Latitude". A tag that is missing reads as an
        // empty string, so the comparison fails instead of throwing.
        std::map<std::string, std::string> tags;
        for (const MetadataDirectory& directory : ImageMetadataReader::Read(ReadFileBytes(dir_ / c.Output, 1 << 20)))
            for (const MetadataTag& tag : directory.Tags)
                tags[directory.Name + "|" + tag.Name] = tag.Description.value_or("");
        EXPECT_EQ(tags["Exif Image|Model"], "ZT-2");
        EXPECT_EQ(tags["GPS|GPS Latitude"], "41deg 30' 0\"");
        EXPECT_EQ(tags["ICC Profile|Profile Description"], "Artifex Software A98 ICC Profile");
        EXPECT_EQ(tags["Exif Image|Orientation"], c.Orientation);
    }
}

// A file the user made read-only (chmod a-w) is never replaced, whether it is
// edited in place or is the existing output of another folder: its line names
// it, no backup is made for it, and the other files of the batch go on.
TEST_F(BatchFiles, ReadOnlyFilesAreNotReplacedAndTheRestGoOn) {
    const fs::path locked = Put("in/locked.png", Png(10));
    const fs::path open = Put("in/open.png", Png(20));
    const fs::path lockedOutput = Put("out/open.png", Png(30));
    // On POSIX, renaming over a file depends on the permissions of its folder, not of the file.
    // The read-only mode alone would not stop such a replacement, so the job has to look at it.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(locked, readOnly);
    fs::permissions(lockedOutput, readOnly);
    const std::vector<uint8_t> lockedBefore = ReadFileBytes(locked, 1 << 20);
    const std::vector<uint8_t> outputBefore = ReadFileBytes(lockedOutput, 1 << 20);

    BatchTransformConfig inPlace;
    inPlace.RotateFlip = 1;
    // The locked file comes first, so the success of open.png shows that the batch went on after
    // the failure.
    const auto rotated = BatchTransform({locked, open}, inPlace, dir_ / "in");
    EXPECT_EQ(rotated.Succeeded, 1);
    ASSERT_EQ(rotated.Failures.size(), 1u);
    EXPECT_EQ(rotated.Failures[0], "locked.png: " + locked.string() + " is read-only, so it was not replaced");
    EXPECT_EQ(ReadFileBytes(locked, 1 << 20), lockedBefore);
    // The mode is compared too, since a file that was unlocked, left alone and not locked again
    // would pass the check on its bytes.
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all, readOnly);
    EXPECT_FALSE(fs::exists(dir_ / "in" / "_backup" / "locked.png"));
    EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(open).Height, 2) << "the other file was turned";

    BatchTransformConfig overwrite;
    overwrite.OutputFormat = 1;
    overwrite.OverwriteExisting = true;
    // Now the input can be written, but the file it would replace can't.
    const auto converted = BatchTransform({open}, overwrite, dir_ / "out");
    ASSERT_EQ(converted.Failures.size(), 1u);
    EXPECT_EQ(converted.Failures[0], "open.png: " + lockedOutput.string() + " is read-only, so it was not replaced");
    EXPECT_EQ(ReadFileBytes(lockedOutput, 1 << 20), outputBefore);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "_backup"));
    // The first run already left _backup/open.png, so a further backup would have been named
    // open_001.png.
    EXPECT_FALSE(fs::exists(dir_ / "in" / "_backup" / "open_001.png")) << "no second backup of the input";
}

// A source whose file ended early decodes to a partly empty image: the jobs
// count it as failed with the reader's keyed note (worded where the report
// is shown) and write nothing for it, rather than a complete-looking output
// (or, in place, a rewritten original).
TEST_F(BatchFiles, ASourceThatEndsEarlyFailsAndIsNotWritten) {
    // Noise hardly compresses, so cutting the file in half is sure to remove pixel data. The fixed
    // seed makes each run use the same bytes.
    std::vector<uint8_t> noise(64 * 64 * 4);
    std::mt19937 random(7);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> png = ImageCodecs::EncodePng(noise, 64, 64);
    png.resize(png.size() / 2);
    const fs::path cut = Put("in/cut.png", png);
    const fs::path whole = Put("in/whole.png", Png(10));
    // The checks with rfind at position 0 ask whether the failure line starts with this text. What
    // follows the key is left open.
    const std::string reason = "cut.png: image.ended-early:";

    BatchTransformConfig convert;
    convert.OutputFormat = 2;
    convert.BackupOriginals = false;
    const auto converted = BatchTransform({cut, whole}, convert, dir_ / "out");
    EXPECT_EQ(converted.Succeeded, 1);
    ASSERT_EQ(converted.Failures.size(), 1u);
    EXPECT_EQ(converted.Failures[0].rfind(reason, 0), 0u) << converted.Failures[0];
    EXPECT_FALSE(fs::exists(dir_ / "out" / "cut.jpg"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "whole.jpg"));

    // In place there is more to lose: saving the partly empty image would destroy what is left of
    // the original. Neither the file nor a backup folder may show any trace of the attempt.
    BatchTransformConfig inPlace;
    inPlace.RotateFlip = 1;
    const auto rotated = BatchTransform({cut}, inPlace, dir_ / "in");
    ASSERT_EQ(rotated.Failures.size(), 1u);
    EXPECT_EQ(rotated.Failures[0].rfind(reason, 0), 0u) << rotated.Failures[0];
    EXPECT_EQ(ReadFileBytes(cut, 1 << 20), png);
    EXPECT_FALSE(fs::exists(dir_ / "in" / "_backup"));

    // Encryption is a separate batch job with the same duty: the cut file is reported with the
    // same key, and the whole one is still sealed.
    const auto sealed = ImageEncryption::BatchEncrypt({cut, whole}, dir_ / "sealed", "pw", {}, 1000);
    EXPECT_EQ(sealed.Succeeded, 1);
    ASSERT_EQ(sealed.Failures.size(), 1u);
    EXPECT_EQ(sealed.Failures[0].rfind(reason, 0), 0u) << sealed.Failures[0];
    EXPECT_FALSE(fs::exists(dir_ / "sealed" / "cut.durv-enc"));
}

// A disk with room for `bytes` per file, as a full destination behaves:
// writes past it fail (EFBIG) instead of ending the process.
class RoomForBytes {
public:
    // SIGXFSZ would end the process by default, so it is ignored before the limit is lowered. Only
    // the soft limit changes, because an ordinary process can raise that again but not the hard
    // one.
    explicit RoomForBytes(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Limit and signal handling belong to the whole process, so both must be put back before
    // anything else writes files.
    ~RoomForBytes() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A write that fails leaves the inputs as they were, no half-written or
// temporary output, and no backup of an original that was not replaced.
TEST_F(BatchFiles, FailedWritesCostNoFileAndLeaveNoBackups) {
    // The flat image compresses to less than 2 KiB, so under the 4 KiB limit a backup can still be
    // written while the 16 KiB bitmap can't. That is the case where a backup exists and has to be
    // taken away again.
    const std::vector<uint8_t> flat = ImageCodecs::EncodePng(std::vector<uint8_t>(64 * 64 * 4, 90), 64, 64);
    ASSERT_LT(flat.size(), 2048u);
    const fs::path a = Put("in/a.png", flat), b = Put("in/b.png", flat);
    // The folder must exist before the run, because listing a missing one throws.
    fs::create_directories(dir_ / "out");
    struct Case {
        const char* what;
        fs::path folder;
        BatchTransformConfig config;
    };
    BatchTransformConfig bmp;  // 16 KiB each: more than the disk holds
    bmp.OutputFormat = 4;
    // Writes a.bmp beside a.png and may replace the one already there, so both the original and
    // the old output are candidates for a backup.
    BatchTransformConfig inPlace;
    inPlace.Sepia = true;
    inPlace.OutputFormat = 4;
    const fs::path aBmp = Put("in/a.bmp", {7});  // a.png's output, to be replaced by choice
    inPlace.OverwriteExisting = true;
    for (const Case& c :
         {Case{"into another folder", dir_ / "out", bmp}, Case{"beside the inputs", dir_ / "in", inPlace}}) {
        BatchOperationResult result;
        {
            // The limit lasts for this block only, so the checks below run under normal
            // conditions.
            RoomForBytes room(4096);
            result = BatchTransform({a, b}, c.config, c.folder);
        }
        EXPECT_EQ(result.Succeeded, 0) << c.what;
        ASSERT_EQ(result.Failures.size(), 2u) << c.what;
        EXPECT_EQ(result.Failures[0].rfind("a.png: ", 0), 0u) << result.Failures[0];
        EXPECT_EQ(ReadFileBytes(a, 1 << 20), flat) << c.what;
        EXPECT_EQ(ReadFileBytes(b, 1 << 20), flat) << c.what;
        EXPECT_EQ(Listing(dir_ / "in"), (std::vector<std::string>{"a.bmp", "a.png", "b.png"})) << c.what;
        EXPECT_TRUE(Listing(dir_ / "out").empty()) << c.what;
    }
    // The old output must keep its single byte: the failed write may not empty or truncate it.
    EXPECT_EQ(ReadFileBytes(aBmp, 16), std::vector<uint8_t>{7});

    // A folder the user made read-only is not written, even by a process
    // that could: the run ends before anything is touched.
    fs::permissions(dir_ / "out", fs::perms::owner_read | fs::perms::owner_exec);
    // ADD_FAILURE records the error without leaving the test, so the folder is unlocked below in
    // either case.
    try {
        BatchTransform({a}, bmp, dir_ / "out");
        ADD_FAILURE() << "a read-only folder was written";
    } catch (const ZamoException& e) {
        EXPECT_EQ(std::string(e.what()), "The output folder is read-only: " + (dir_ / "out").string());
    }
    fs::permissions(dir_ / "out", fs::perms::owner_all);
    EXPECT_TRUE(Listing(dir_ / "out").empty());
    EXPECT_FALSE(fs::exists(dir_ / "in" / "_backup"));
}

// photo.jpg converted to PNG beside photo.png would replace that input
// before its own turn, whatever the order and the overwrite choice.
TEST_F(BatchFiles, AnOutputNeverReplacesAnotherInput) {
    // The JPEG comes first in the list, so without the check photo.png would be replaced before it
    // was read.
    const fs::path jpg =
        Put("in/photo.jpg", ImageCodecs::EncodeByExtension(std::vector<uint8_t>(8, 200), 2, 1, "jpg", nullptr));
    const fs::path png = Put("in/photo.png", Png(10));
    BatchTransformConfig c;
    c.OutputFormat = 1;
    c.OverwriteExisting = true;
    c.BackupOriginals = false;
    const auto r = BatchTransform({jpg, png}, c, dir_ / "in");
    ASSERT_EQ(r.Failures,
              std::vector<std::string>{"photo.jpg: Output would replace another selected file: " + png.string()});
    // The one success is photo.png itself, which is already a PNG in the right place.
    EXPECT_EQ(r.Succeeded, 1);
    EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(png).Rgba[0], 10) << "photo.png keeps its own pixels";
}

}  // namespace
// A read-only output folder stops a run only when the run would write into
// it: a run whose files are all missing, already as asked, refused by name or
// without their password goes through; one with a single file to write ends
// before anything is touched, whatever comes first in the list.
TEST_F(BatchFiles, AReadOnlyOutputFolderStopsOnlyARunThatWritesThere) {
    const fs::path locked = dir_ / "locked";
    const fs::path inside = Put("locked/inside.png", Png(10));
    const fs::path taken = Put("locked/outside.png", Png(20));  // outside.png's output, not to be replaced
    const fs::path outside = Put("in/outside.png", Png(30));
    const fs::path missing = dir_ / "in" / "missing.png";
    // None of these three configurations allows overwriting, so the clash with outside.png is
    // refused by name before the state of the folder matters. The fourth allows it, which turns
    // the same input into a real write.
    BatchTransformConfig asIs;  // no change: inside.png is its own output
    BatchTransformConfig sepia;
    sepia.Sepia = true;
    BatchTransformConfig sealed;
    sealed.OutputFormat = 11;
    BatchTransformConfig replacing = sepia;
    replacing.OverwriteExisting = true;
    // When refused is set, the run must end with an exception and the failures list is not used.
    struct Case {
        const char* what;
        std::vector<fs::path> files;
        BatchTransformConfig config;
        bool refused;
        std::vector<std::string> failures;
    };
    // In the last entry the missing file comes first. The run must still be refused as a whole, so
    // the decision can't wait until a write is reached.
    const std::vector<Case> cases{
        {"missing files", {missing}, sepia, false, {"missing.png: File not found."}},
        {"already as asked", {inside}, asIs, false, {}},
        {"outputs refused by name",
         {outside},
         sepia,
         false,
         {"outside.png: Output file already exists: " + taken.string()}},
        {"no password",
         {inside},
         sealed,
         false,
         {"inside.png: An encryption password is required for ZAMO encrypted output."}},
        {"an edit in place", {inside}, sepia, true, {}},
        {"a replacement after a file that writes nothing", {missing, outside}, replacing, true, {}},
    };
    // Taken once, before the folder is locked. No case may add or remove an entry, so the same
    // listing serves for all of them.
    const std::vector<std::string> before = Listing(dir_);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    for (const Case& c : cases) {
        try {
            const BatchOperationResult result = BatchTransform(c.files, c.config, locked);
            // EXPECT is used rather than ASSERT, so a failed case does not leave the test with the
            // folder still locked.
            EXPECT_FALSE(c.refused) << c.what;
            EXPECT_EQ(result.Failures, c.failures) << c.what;
            // Each file of a run that goes through must be counted, as succeeded or as failed,
            // with none dropped silently.
            EXPECT_EQ(result.Succeeded + result.Failed, static_cast<int32_t>(c.files.size())) << c.what;
        } catch (const ZamoException& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()), "The output folder is read-only: " + locked.string()) << c.what;
        }
        EXPECT_EQ(Listing(dir_), before) << c.what;
    }
    fs::permissions(locked, fs::perms::owner_all);
    // The listing compares names only, so the pixels are read to show that the contents were not
    // replaced either.
    EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(inside).Rgba[0], 10);
    EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(taken).Rgba[0], 20);
}

}  // namespace zamo

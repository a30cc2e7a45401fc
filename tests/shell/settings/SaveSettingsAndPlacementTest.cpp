/*
 * Covers two small settings files and the geometry behind one of them. Save settings are read with
 * a default for each missing key, and a file of the wrong type is moved aside with a notice.
 * Window placements are checked for validity, fitted to a screen's working area and applied
 * through an interface that FakeWindow implements, so no real window or display is needed. Sizes
 * are in logical units while positions and screen rectangles are in pixels, which is why scaling
 * appears in the expected numbers.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "shell/settings/SaveSettingsStorage.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/WindowPlacementService.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

// A missing file and one holding "null" both give the full defaults. In a partial file each absent
// key gets its own default, and the unknown key is ignored.
TEST(SaveSettingsStorageTest, MissingNullAndPartialFilesFallBackToDefaultsPerKey) {
    test::TempFolder folder;
    const auto path = folder.Path() / "save_settings.json";
    auto loaded = SaveSettingsStorage::Load(path);
    EXPECT_TRUE(loaded.BackupsEnabled && loaded.PermanentOriginalEnabled);
    EXPECT_EQ(loaded.MaxRingBackups, 2);
    EXPECT_EQ(loaded.BackupDirectory, "");
    test::WriteText(path, "null");
    EXPECT_EQ(SaveSettingsStorage::Load(path).MaxRingBackups, 2);
    test::WriteText(path, R"({"MaxRingBackups": 50, "Unknown": [1]})");
    loaded = SaveSettingsStorage::Load(path);
    EXPECT_EQ(loaded.MaxRingBackups, 50) << "limits belong to the backup step";
    EXPECT_TRUE(loaded.BackupsEnabled);
}

TEST(SaveSettingsStorageTest, SaveWritesTheFourKeysInOrderAndANullFolderRoundTrips) {
    test::TempFolder folder;
    // The "nested" folder does not exist yet, so this also requires Save to create parent folders.
    const auto path = folder.Path() / "nested" / "save_settings.json";
    SaveSettingsData settings;
    settings.MaxRingBackups = 5;
    // A null folder differs from the default empty string, and the difference has to survive the
    // file.
    settings.BackupDirectory = std::nullopt;
    SaveSettingsStorage::Save(settings, path);
    EXPECT_EQ(test::ReadText(path),
              "{\n  \"BackupsEnabled\": true,\n  \"PermanentOriginalEnabled\": true,\n  \"MaxRingBackups\": 5,\n"
              "  \"BackupDirectory\": null\n}");
    EXPECT_EQ(SaveSettingsStorage::Load(path).BackupDirectory, std::nullopt);
}

TEST(SaveSettingsStorageTest, AWronglyTypedFileIsKeptAsideAndASaveIntoAFileFails) {
    test::TempFolder folder;
    // Clears out notices left by earlier tests, so that the count below belongs to this one alone.
    SettingsRecovery::TakeNotices();
    const auto path = folder.Path() / "save_settings.json";
    test::WriteText(path, R"({"BackupsEnabled": "yes"})");
    EXPECT_TRUE(SaveSettingsStorage::Load(path).BackupsEnabled);
    const auto notices = SettingsRecovery::TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The rejected text is still on disk under the name in the notice, and the original path is
    // free. A later save therefore cannot overwrite what the user had.
    EXPECT_EQ(test::ReadText(folder.Path() / notices[0].KeptAs), R"({"BackupsEnabled": "yes"})");
    EXPECT_FALSE(std::filesystem::exists(path));

    test::WriteText(folder.Path() / "file", "x");
    // A regular file stands where a folder is needed, so the directory cannot be made and the
    // write must fail.
    EXPECT_THROW(SaveSettingsStorage::Save({}, folder.Path() / "file" / "save_settings.json"), IoError);
}

// A window on a set of screens, recording what placement does to it.
class FakeWindow final : public IPlacementWindow {
public:
    std::vector<ScreenInfo> screens;
    bool canSetPosition = true;
    double width = 0, height = 0, minWidth = 0, minHeight = 0;
    // Empty until SetPosition is called, which lets a test tell a window that was never moved from
    // one placed at 0, 0. The getters report 0 for both.
    std::optional<std::pair<int32_t, int32_t>> position;
    bool normal = false;

    std::vector<ScreenInfo> Screens() const override { return screens; }
    bool CanSetPosition() const override { return canSetPosition; }
    double ClientWidth() const override { return width; }
    double ClientHeight() const override { return height; }
    int32_t PositionX() const override { return position ? position->first : 0; }
    int32_t PositionY() const override { return position ? position->second : 0; }
    void SetNormalState() override { normal = true; }
    void SetMinimumSize(double w, double h) override { minWidth = w, minHeight = h; }
    void SetSize(double w, double h) override { width = w, height = h; }
    void SetPosition(int32_t x, int32_t y) override { position = {x, y}; }
};

ScreenInfo Screen(int32_t x, int32_t y, int32_t w, int32_t h, double scaling = 1, bool primary = false) {
    return {{x, y, w, h}, scaling, primary};
}

// With a margin of 12 pixels on each side, a 1440-wide window on a 1920 screen can start at 468 at
// most (1920 - 12 - 1440). Centring gives (1920 - 1440) / 2 = 240. At scaling 2, a 2560-pixel
// width leaves 2536 pixels, or 1268 logical units. In the last case the window spans 1500 to 2500,
// with 420 pixels on the first screen and 580 on the second, so it moves to 1920 + 12 = 1932.
TEST(WindowPlacementTest, APlacementIsFittedOntoTheScreenItOverlapsMost) {
    // A saved placement lists version, width, height, x and y in that order. The expected width
    // and height are logical, x and y are pixels.
    const struct {
        const char* name;
        WindowPlacementData saved;
        std::vector<ScreenInfo> screens;
        double width, height;
        int32_t x, y;
    } cases[] = {
        {"fits as it is", {1, 1440, 900, 100, 50}, {Screen(0, 0, 1920, 1080)}, 1440, 900, 100, 50},
        {"moved inside the margin", {1, 1440, 900, 1000, 50}, {Screen(0, 0, 1920, 1080)}, 1440, 900, 468, 50},
        {"20 pixels visible: centred on the primary",
         {1, 1440, 900, 1900, 50},
         {Screen(0, 0, 1920, 1080)},
         1440,
         900,
         240,
         90},
        {"shrunk by the margins", {1, 3000, 2000, 0, 0}, {Screen(0, 0, 1920, 1080)}, 1896, 1056, 12, 12},
        {"scaled screen", {1, 1440, 900, 0, 0}, {Screen(0, 0, 2560, 1440, 2)}, 1268, 708, 12, 12},
        {"the second screen is gone: the primary one",
         {1, 1200, 800, 2500, 100},
         {Screen(0, 0, 1920, 1080), Screen(-1920, 0, 1920, 1080, 1, true)},
         1200,
         800,
         -1560,
         140},
        {"the larger overlap wins",
         {1, 1000, 700, 1500, 100},
         {Screen(0, 0, 1920, 1080, 1, true), Screen(1920, 0, 1920, 1080)},
         1000,
         700,
         1932,
         100},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        window.screens = c.screens;
        ASSERT_TRUE(WindowPlacementService::Apply(window, c.saved)) << c.name;
        EXPECT_TRUE(window.normal);
        EXPECT_DOUBLE_EQ(window.width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(window.height, c.height) << c.name;
        ASSERT_TRUE(window.position) << c.name;
        EXPECT_EQ(window.position->first, c.x) << c.name;
        EXPECT_EQ(window.position->second, c.y) << c.name;
    }
}

// Size and minimum size are still set when positioning is impossible; just the position call is
// left out. The default size is limited to the screen less its margins: 1280 - 24 = 1256 and 720 -
// 24 = 696.
TEST(WindowPlacementTest, PositionIsLeftToTheCompositorWhereClientsCannotPlaceWindows) {
    FakeWindow window;
    window.screens = {Screen(0, 0, 1280, 720, 1, true)};
    window.canSetPosition = false;
    ASSERT_TRUE(WindowPlacementService::ApplyDefault(window));
    EXPECT_FALSE(window.position);
    EXPECT_DOUBLE_EQ(window.width, 1256);
    EXPECT_DOUBLE_EQ(window.height, 696);
    EXPECT_DOUBLE_EQ(window.minWidth, 960);
    EXPECT_DOUBLE_EQ(window.minHeight, 600);

    // 800 - 24 = 776 is below the usual minimum of 960. Keeping 960 would force the window to be
    // larger than the space it has.
    FakeWindow small;
    small.screens = {Screen(0, 0, 800, 500)};
    ASSERT_TRUE(WindowPlacementService::ApplyDefault(small));
    EXPECT_DOUBLE_EQ(small.minWidth, 776) << "the minimum shrinks on a small screen";
    EXPECT_DOUBLE_EQ(small.minHeight, 476);
    // Without any screen there is nothing to fit to, so both calls report false.
    FakeWindow none;
    EXPECT_FALSE(WindowPlacementService::ApplyDefault(none));
    EXPECT_FALSE(WindowPlacementService::Apply(none, {1, 1000, 700, 0, 0}));
}

TEST(WindowPlacementTest, ValidityMarginsAndTheWaylandSession) {
    // The smallest valid size is 960 by 600, inclusive, and 16385 is too tall. Position is not
    // judged here: an x of -5000 is valid, as fitting deals with it later.
    EXPECT_FALSE(WindowPlacementService::IsValid({1, 959, 900, 0, 0}));
    EXPECT_FALSE(WindowPlacementService::IsValid({2, 1440, 900, 0, 0}));
    EXPECT_FALSE(WindowPlacementService::IsValid({1, 1440, 16385, 0, 0}));
    EXPECT_TRUE(WindowPlacementService::IsValid({1, 960, 600, -5000, 0}));
    // Margins shrink on tiny areas so that something is left for the window: 9 on each side of 20
    // pixels leaves 2.
    const auto fitted = WindowPlacementService::FitToWorkingArea({1, 1000, 700, 0, 0}, {0, 0, 20, 20}, 1, false);
    EXPECT_EQ(fitted.X, 9) << "a 20-pixel area has 9-pixel margins";
    // The optional limit is in logical units, so it is multiplied by the scaling before it cuts
    // the area: 800 * 1.5 = 1200 and 600 * 1.5 = 900.
    EXPECT_EQ(WindowPlacementService::ConstrainWorkingArea({0, 0, 1920, 1080}, std::pair(800.0, 600.0), 1.5),
              (ScreenRect{0, 0, 1200, 900}));
    EXPECT_EQ(WindowPlacementService::ConstrainWorkingArea({0, 0, 1920, 1080}, std::nullopt, 1.5),
              (ScreenRect{0, 0, 1920, 1080}));

    test::FakeEnvironment environment;
    EXPECT_FALSE(WindowPlacementService::IsWaylandSession(environment));
    // A blank display name counts as unset. The session type is compared after trimming and
    // without regard to case.
    environment.Variables["WAYLAND_DISPLAY"] = " ";
    EXPECT_FALSE(WindowPlacementService::IsWaylandSession(environment));
    environment.Variables["XDG_SESSION_TYPE"] = " WAYLAND ";
    EXPECT_TRUE(WindowPlacementService::IsWaylandSession(environment));
}

// Validity is checked in both directions. An invalid placement is refused before any file is
// created, and a file with another version loads as nothing, the same result as no file.
TEST(WindowPlacementTest, SaveAndLoadKeepOnlyValidPlacements) {
    test::TempFolder folder;
    WindowPlacementService service(folder.Path() / "window_placement.json");
    EXPECT_EQ(service.Load(), std::nullopt);
    EXPECT_FALSE(service.Save({1, 959, 900, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "window_placement.json"));
    ASSERT_TRUE(service.Save({1, 1440.5, 900, -20, 40}));
    EXPECT_EQ(test::ReadText(folder.Path() / "window_placement.json"),
              "{\n  \"Version\": 1,\n  \"Width\": 1440.5,\n  \"Height\": 900,\n  \"X\": -20,\n  \"Y\": 40\n}");
    EXPECT_EQ(service.Load(), (WindowPlacementData{1, 1440.5, 900, -20, 40}));
    test::WriteText(folder.Path() / "window_placement.json", R"({"Version": 2, "Width": 1440, "Height": 900})");
    EXPECT_EQ(service.Load(), std::nullopt);
}

}  // namespace
}  // namespace zamo

/*
 * Checks the backups made just before a save replaces a file, and the dialog model that edits
 * their settings. The fixture's save helper backs up the target's current content and then writes
 * the new text, so each slot holds a version older than the target. One slot keeps the first
 * original, and a numbered ring holds recent versions with 1 as the newest. The tests trace short
 * version strings through these slots under different settings.
 */
#include <gtest/gtest.h>

#include "core/Files.h"
#include "shell/documents/SaveBackupService.h"
#include "shell/documents/SaveBackupSettingsDialogViewModel.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

class SaveBackupServiceTest : public ::testing::Test {
protected:
    // Overwrites the target with `next` the way a save does: backups first.
    void Save(const std::string& next, const SaveSettingsData& settings) {
        // The order matters: the backup copies what the target holds now, so writing first would
        // store the new text as its own backup.
        SaveBackupService::BackupBeforeOverwrite(target_, settings);
        WriteText(target_, next);
    }
    // Gives the slot path beside the target, for example "photo.png~1~" for the suffix "~1~".
    fs::path Slot(const std::string& suffix) const { return folder_.Path() / ("photo.png" + suffix); }

    test::TempFolder folder_;
    // Declared after the folder because members are initialised in declaration order and this one
    // uses the folder's path.
    fs::path target_ = folder_.Path() / "photo.png";
};

TEST_F(SaveBackupServiceTest, KeepsTheFirstOriginalAndRingsTheRecentVersionsNewestFirst) {
    WriteText(target_, "v0");
    const SaveSettingsData defaults;
    // The first save fills both the original slot and ring slot 1 with v0.
    Save("v1", defaults);
    EXPECT_EQ(ReadText(Slot("~orig~")), "v0");
    EXPECT_EQ(ReadText(Slot("~1~")), "v0");
    Save("v2", defaults);
    // This save moves v1 to slot 2 and puts v2 in slot 1. The default ring has two slots, so v0
    // drops out of it and survives only as the original.
    Save("v3", defaults);
    EXPECT_EQ(ReadText(Slot("~orig~")), "v0");
    EXPECT_EQ(ReadText(Slot("~1~")), "v2");
    EXPECT_EQ(ReadText(Slot("~2~")), "v1");
    EXPECT_FALSE(fs::exists(Slot("~3~")));
    EXPECT_EQ(ReadText(target_), "v3");
}

TEST_F(SaveBackupServiceTest, RingSizeComesFromTheSettingsClampedToNine) {
    struct Case {
        int32_t Stored;
        size_t Slots;
    };
    // Values are clamped to 0 through 9: -3 gives no ring slots and 12 gives nine. The original
    // slot comes first and adds one to the count.
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{2, 2}, Case{9, 9}, Case{12, 9}}) {
        SaveSettingsData settings;
        settings.MaxRingBackups = c.Stored;
        const auto paths = SaveBackupService::GetSlotPaths(target_, settings);
        ASSERT_EQ(paths.size(), c.Slots + 1) << c.Stored;
        EXPECT_EQ(paths.front(), Slot("~orig~"));
        if (c.Slots) {
            EXPECT_EQ(paths.back(), Slot("~" + std::to_string(c.Slots) + "~"));
        }
        settings.PermanentOriginalEnabled = false;
        EXPECT_EQ(SaveBackupService::GetSlotPaths(target_, settings).size(), c.Slots);
    }
}

TEST_F(SaveBackupServiceTest, DisabledBackupsTouchNothingAndAZeroRingOnlyKeepsTheOriginalOnce) {
    WriteText(target_, "v0");
    SaveSettingsData off;
    off.BackupsEnabled = false;
    off.BackupDirectory = "backups";
    Save("v1", off);
    // The single entry is the target itself, so not even the configured backup folder was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);

    SaveSettingsData zero;
    zero.MaxRingBackups = 0;
    // Backups were off for the earlier save, so v1 is the first content seen here and becomes the
    // original. The next save must not replace it with v2.
    Save("v2", zero);
    Save("v3", zero);
    EXPECT_EQ(ReadText(Slot("~orig~")), "v1");
    EXPECT_FALSE(fs::exists(Slot("~1~")));
}

TEST_F(SaveBackupServiceTest, SlotsAboveALoweredCountStayAndAGapClosesUpWithoutLosingABackup) {
    WriteText(target_, "v0");
    SaveSettingsData five;
    five.MaxRingBackups = 5;
    // Afterwards slots 1 to 5 hold v4, v3, v2, v1 and v0.
    for (const char* v : {"v1", "v2", "v3", "v4", "v5"}) Save(v, five);
    SaveSettingsData two;
    // With the default of two slots, v5 enters slot 1, v4 moves to slot 2 and v3 is dropped. Slots
    // 3 to 5 are outside the ring and keep v2, v1 and v0.
    Save("v6", two);
    EXPECT_EQ(ReadText(Slot("~1~")), "v5");
    EXPECT_EQ(ReadText(Slot("~2~")), "v4");
    EXPECT_EQ(ReadText(Slot("~3~")), "v2");
    EXPECT_EQ(ReadText(Slot("~5~")), "v0");

    // The user deleted the newest backup: the older one is kept, not dropped.
    fs::remove(Slot("~1~"));
    // Slot 1 is free, so v6 goes straight in and v4 need not move out of slot 2.
    Save("v7", two);
    EXPECT_EQ(ReadText(Slot("~1~")), "v6");
    EXPECT_EQ(ReadText(Slot("~2~")), "v4");
}

TEST_F(SaveBackupServiceTest, TheBackupFolderIsTheSettingOrTheFilesOwnFolder) {
    WriteText(target_, "v0");
    SaveSettingsData spaces;
    spaces.BackupDirectory = "   ";
    EXPECT_EQ(SaveBackupService::BackupFolder(target_, spaces), folder_.Path());
    // A bare file name has no parent folder, so the result is "." and not an empty path.
    EXPECT_EQ(SaveBackupService::BackupFolder("photo.png", spaces), fs::path("."));

    // A relative folder counts from the saved file, never from wherever the
    // process happens to run.
    SaveSettingsData relative;
    relative.BackupDirectory = "old/versions";
    Save("v1", relative);
    EXPECT_EQ(ReadText(folder_.Path() / "old/versions/photo.png~1~"), "v0");

    SaveSettingsData absolute;
    absolute.BackupDirectory = (folder_.Path() / "elsewhere").string();
    Save("v2", absolute);
    // The original is kept per backup folder: this one had none yet, so it receives v1 although v0
    // was the first version.
    EXPECT_EQ(ReadText(folder_.Path() / "elsewhere/photo.png~orig~"), "v1");
}

TEST_F(SaveBackupServiceTest, FailuresThrowAndLeaveTheTargetAlone) {
    // The target has not been written yet, so there is nothing to back up.
    EXPECT_THROW(SaveBackupService::BackupBeforeOverwrite(target_, SaveSettingsData{}), FileNotFoundError);

    WriteText(target_, "v0");
    // A plain file where the backup folder should be makes the backup fail before the target is
    // touched.
    WriteText(folder_.Path() / "blocker", "a file, not a folder");
    SaveSettingsData blocked;
    blocked.BackupDirectory = (folder_.Path() / "blocker").string();
    EXPECT_THROW(SaveBackupService::BackupBeforeOverwrite(target_, blocked), IoError);
    EXPECT_EQ(ReadText(target_), "v0");
}

TEST(SaveBackupSettingsDialogViewModelTest, SlotCountsOutsideTheListOpenAndAreWrittenAsTwo) {
    struct Case {
        int32_t Stored;
        int32_t Shown;
    };
    // The list starts at zero, so index and slot count are the same number. Unlike the service,
    // which clamps 12 to 9, the dialog shows 2 for anything outside the list.
    for (const Case& c : {Case{0, 0}, Case{9, 9}, Case{12, 2}, Case{-1, 2}}) {
        SaveSettingsData stored;
        stored.MaxRingBackups = c.Stored;
        const SaveBackupSettingsDialogViewModel model(stored);
        EXPECT_EQ(model.RingCountIndex, c.Shown) << c.Stored;
    }
    SaveBackupSettingsDialogViewModel model;
    model.BackupsEnabled = false;
    model.RingCountIndex = 42;
    // A missing folder is written to the settings as an empty string.
    model.BackupDirectory = std::nullopt;
    SaveSettingsData written;
    model.ApplyTo(written);
    EXPECT_FALSE(written.BackupsEnabled);
    EXPECT_EQ(written.MaxRingBackups, 2);
    EXPECT_EQ(written.BackupDirectory, "");
}

}  // namespace
}  // namespace zamo

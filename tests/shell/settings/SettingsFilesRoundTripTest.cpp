/*
 * Loads each kind of settings file from a fixture, saves it again and requires identical bytes,
 * then checks how a failing preference save is reported to the user. Three of the files go through
 * the settings store that is current in the process, the other two through paths in a temporary
 * folder. A fresh ScopedMemoryStore for each file keeps one round trip from seeing the data of
 * another.
 */
#include <functional>

#include <gtest/gtest.h>

#include "shell/main/MainViewModel.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/LayoutSettingsStorage.h"
#include "shell/settings/SaveSettingsStorage.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/settings/WindowPlacementService.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

std::string Fixture(const std::string& name) {
    return test::ReadText(std::string(ZAMO_TEST_DATA_DIR) + "/shell/" + name);
}

// Every settings file read and written again gives back the same bytes.
TEST(SettingsFilesRoundTripTest, EachFileReadAndWrittenAgainKeepsItsBytes) {
    // The function receives the fixture text and returns what was written. The store-backed ones
    // ignore the text, because the loop has already put it under their key.
    const struct {
        const char* fixture;
        std::function<std::string(const std::string&)> roundTrip;
    } files[] = {
        {"app_preferences.roundtrip.json",
         [](const std::string&) {
             AppPreferencesStorage::Save(AppPreferencesStorage::Load());
             return *SettingsStoreHost::Current()->Read(AppPreferencesStorage::SettingsKey);
         }},
        {"layout_settings.roundtrip.json",
         [](const std::string&) {
             LayoutSettingsStorage::Save(LayoutSettingsStorage::Load());
             return *SettingsStoreHost::Current()->Read(LayoutSettingsStorage::SettingsKey);
         }},
        {"ai_settings.roundtrip.json",
         [](const std::string&) {
             AiSettingsStorage::Save(AiSettingsStorage::Load());
             return *SettingsStoreHost::Current()->Read(AiSettingsStorage::SettingsKey);
         }},
        {"save_settings.roundtrip.json",
         [](const std::string& text) {
             test::TempFolder folder;
             test::WriteText(folder.Path() / "save_settings.json", text);
             // Written to a second file, so that the bytes compared come from Save and not from an
             // untouched input.
             SaveSettingsStorage::Save(SaveSettingsStorage::Load(folder.Path() / "save_settings.json"),
                                       folder.Path() / "again.json");
             return test::ReadText(folder.Path() / "again.json");
         }},
        {"window_placement.roundtrip.json",
         [](const std::string& text) {
             test::TempFolder folder;
             test::WriteText(folder.Path() / "in.json", text);
             // Two services with different paths serve the same purpose here. Load must return a
             // placement, as its result is dereferenced directly.
             WindowPlacementService(folder.Path() / "out.json")
                 .Save(*WindowPlacementService(folder.Path() / "in.json").Load());
             return test::ReadText(folder.Path() / "out.json");
         }},
    };
    // Matches the first three entries of the list above by index. A store-backed file added there
    // needs its key at the same position, ahead of the path-based ones.
    const std::string_view keys[] = {AppPreferencesStorage::SettingsKey, LayoutSettingsStorage::SettingsKey,
                                     AiSettingsStorage::SettingsKey};
    for (size_t i = 0; i < std::size(files); ++i) {
        test::ScopedMemoryStore scope;
        const std::string text = Fixture(files[i].fixture);
        if (i < std::size(keys)) scope.Store().Write(keys[i], text);
        EXPECT_EQ(files[i].roundTrip(text), text) << files[i].fixture;
        // A load that set the file aside would leave a notice, so an empty list shows that the
        // text was accepted as it stood.
        EXPECT_TRUE(SettingsRecovery::TakeNotices().empty()) << files[i].fixture;
    }
}

// A store whose writes all fail, as a folder that cannot be written is.
class RefusingStore final : public ISettingsStore {
public:
    bool IsPersistent() const override { return true; }
    std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
    bool Write(std::string_view, std::string_view) override { return false; }
    bool Delete(std::string_view) override { return false; }
};

TEST(SettingsFilesRoundTripTest, APreferenceSaveThatFailsIsReportedOnce) {
    test::ScopedMemoryStore scope;
    // Replaces the store before the view model is built, so everything the model does from its
    // construction on meets the refusing one.
    SettingsStoreHost::SetCurrent(std::make_shared<RefusingStore>());
    MainViewModel vm;
    int reports = 0;
    // Counts changes of the status message alone; other property names add 0.
    vm.PropertyChanged.Subscribe([&](std::string_view name) { reports += name == "StatusMessage"; });
    EXPECT_FALSE(vm.PreferencesFile().SaveAppPreferences());
    EXPECT_EQ(vm.StatusMessage(), "Preferences could not be saved; the settings file was left as it was.");
    // Changes the message away from the error, so a repeated report would be a real change and be
    // counted. The counter is reset afterwards, because this call may raise the event itself.
    vm.SetStatusMessage("Ready");
    reports = 0;
    EXPECT_FALSE(vm.PreferencesFile().SaveAppPreferences());
    EXPECT_EQ(reports, 0) << "a second failure in a row says nothing new";
}

}  // namespace
}  // namespace zamo

/*
 * Checks what loading and saving the panel layout do to stored values: widths and splits are
 * clamped, files without a version lose everything but their presets, and unknown panels or zones
 * are filtered out. Load and Save take no store argument and use the current one, so each test
 * that calls them first creates a ScopedMemoryStore and writes its JSON there.
 */
#include <gtest/gtest.h>

#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/LayoutSettingsStorage.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

namespace Storage = LayoutSettingsStorage;

// The scope must be alive here, since Load finds the text through the current store and not
// through a parameter.
LayoutSettingsData LoadFrom(test::ScopedMemoryStore& scope, const std::string& json) {
    scope.Store().Write(Storage::SettingsKey, json);
    return Storage::Load();
}

// PanelWidth is simply held between 140 and 900, so 0 becomes 140. A side column of zero or less
// takes the default of 280 instead, while 120 rises to 140. Splits stay between 0.05 and 0.95.
TEST(LayoutSettingsStorageTest, WidthsAndSplitsAreClampedWithTheirOwnRules) {
    test::ScopedMemoryStore scope;
    const struct {
        std::string members;
        double panel, left, right, leftSplit, rightSplit;
    } cases[] = {
        {R"("PanelWidth": 120, "LeftPanelWidth": 0, "RightPanelWidth": -5)", 140, 280, 280, 0.5, 0.5},
        {R"("PanelWidth": 1000, "LeftPanelWidth": 120, "RightPanelWidth": 1000)", 900, 140, 900, 0.5, 0.5},
        {R"("PanelWidth": 0, "LeftColumnSplit": 0, "RightColumnSplit": 1)", 140, 280, 280, 0.05, 0.95},
        {R"("PanelWidth": 333.5, "LeftColumnSplit": 0.3)", 333.5, 280, 280, 0.3, 0.5},
    };
    for (const auto& c : cases) {
        // The version is needed: without it the widths would be discarded before any clamping
        // could be seen.
        const auto layout = LoadFrom(scope, R"({"Version": 2, )" + c.members + "}");
        EXPECT_EQ(layout.PanelWidth, c.panel) << c.members;
        EXPECT_EQ(layout.LeftPanelWidth, c.left) << c.members;
        EXPECT_EQ(layout.RightPanelWidth, c.right) << c.members;
        EXPECT_EQ(layout.LeftColumnSplit, c.leftSplit) << c.members;
        EXPECT_EQ(layout.RightColumnSplit, c.rightSplit) << c.members;
    }
}

TEST(LayoutSettingsStorageTest, AnOldFileKeepsOnlyItsPresetsAndIsSavedAsVersionTwo) {
    test::ScopedMemoryStore scope;
    // No Version member marks the old form, so 500 and 0.2 give way to the defaults 280 and 0.5.
    const auto layout = LoadFrom(scope, R"({"PanelWidth": 500, "LeftColumnSplit": 0.2,
        "PanelZones": {"Layers": "RightTop"}, "WorkspacePresets": {"Mine": {"Layers": "Left1Top"}}})");
    EXPECT_EQ(layout.Version, 2);
    EXPECT_EQ(layout.PanelWidth, 280);
    EXPECT_EQ(layout.LeftColumnSplit, 0.5);
    EXPECT_TRUE(layout.PanelZones->Empty());
    ASSERT_EQ(layout.WorkspacePresets->Size(), 1u);
    ASSERT_TRUE(Storage::Save(layout));
    EXPECT_NE(scope.Store().Read(Storage::SettingsKey)->find("\"Version\": 2"), std::string::npos);
    EXPECT_EQ(Storage::Load().WorkspacePresets->Size(), 1u);

    // The inner store holds nothing under the key. Load then returns a plain default record,
    // recognisable by version 1 instead of 2.
    const auto missing = [] {
        test::ScopedMemoryStore empty;
        return Storage::Load();
    }();
    EXPECT_EQ(missing.Version, 1) << "no file: the unsanitised defaults";
}

TEST(LayoutSettingsStorageTest, ZonesAndPresetsKeepOnlyTheVocabulary) {
    // Names are case-sensitive, so "layers" is dropped as unknown, and a null zone is dropped as
    // well.
    StringMap zones{{"Layers", "RightBottom"}, {"layers", "RightTop"},    {"Navigator", "Floating"},
                    {"Paths", "Left2Top"},     {"Brushes", std::nullopt}, {"Slices", "Hidden"}};
    const auto cleaned = Storage::SanitizePanelZones(zones);
    // A floated panel keeps its place: "Floating" is a zone of its own.
    EXPECT_EQ(
        cleaned,
        (StringMap{{"Layers", "RightBottom"}, {"Navigator", "Floating"}, {"Paths", "Left2Top"}, {"Slices", "Hidden"}}));

    // The 65-character name, the preset without a known panel and the null one disappear. "
    // Default " is trimmed and takes the first of 32 places, which leaves 31 for "Preset 0" to
    // "Preset 30".
    NestedStringMap presets;
    presets.Set(std::string(65, 'p'), StringMap{{"Layers", "RightTop"}});
    presets.Set("Foreign", StringMap{{"Storyboard", "Left1Top"}});
    presets.Set("Null", std::nullopt);
    presets.Set(" Default ", StringMap{{"Layers", "Left1Top"}});
    for (int i = 0; i < 40; ++i) presets.Set("Preset " + std::to_string(i), StringMap{{"Color", "RightTop"}});
    const auto kept = Storage::SanitizeWorkspacePresets(presets);
    ASSERT_EQ(kept.Size(), 32u);
    EXPECT_EQ(kept.begin()->first, "Default") << "a preset named like a built-in one stays";
    EXPECT_TRUE(kept.Contains("Preset 30"));
    EXPECT_FALSE(kept.Contains("Preset 31"));
    EXPECT_EQ(Storage::BuiltInWorkspacePresets().Size(), 5u);
    EXPECT_EQ(std::next(Storage::BuiltInWorkspacePresets().begin(), 2)->first, "Photo Retouch");
}

}  // namespace
}  // namespace zamo

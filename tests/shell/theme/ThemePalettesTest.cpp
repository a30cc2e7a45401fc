/*
 * Checks the theme colours from the bottom up: preset lookup, the colour arithmetic, the palettes
 * derived from it, and the way a palette is published to the application's resources. The palette
 * tests walk one token table whose entries pair a key with a member of the box, so a single loop
 * reaches every colour of a preset. The last tests apply presets through the theme manager, which
 * works on a process-wide current resource set and raises an event; their fixture installs both
 * and takes them away again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "shell/theme/ApplicationResources.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/ThemePalettes.h"

namespace zamo {
namespace {

using namespace ThemePalettes;

ThemeColor Hex(uint32_t argb) { return ThemeColor::FromArgb(argb); }

TEST(ThemePresetsTest, LookupIsExactAndTableOrdered) {
    EXPECT_EQ(ThemePresets::FromKey(""), nullptr);
    EXPECT_EQ(ThemePresets::FromKey("Dark"), nullptr);
    // Ends the test on a missing preset, because the next line dereferences the result.
    ASSERT_NE(ThemePresets::FromKey("kde_darker"), nullptr);
    EXPECT_EQ(ThemePresets::FromKey("kde_darker")->Label, "KDE Deep");
    // Equal sizes are required first, since the loop uses one index for both lists.
    ASSERT_EQ(Boxes().size(), ThemePresets::All().size());
    for (size_t i = 0; i < Boxes().size(); ++i) {
        EXPECT_EQ(Boxes()[i].first, ThemePresets::All()[i]->Key);
        EXPECT_EQ(Boxes()[i].second.Preset, *ThemePresets::All()[i]);
    }
}

TEST(ThemePalettesTest, ColourRules) {
    // Alpha is ignored, 127.5 truncates, the amount is clamped.
    EXPECT_EQ(Blend(Hex(0x00000000), Hex(0xFFFFFFFF), 0.5), Hex(0xFF7F7F7F));
    // An amount of -1 is held to 0, which gives the first colour, and its alpha 0x10 comes back as
    // 0xFF.
    EXPECT_EQ(Blend(Hex(0x10203040), Hex(0xFFFFFFFF), -1), Hex(0xFF203040));
    EXPECT_EQ(Blend(Hex(0xFF203040), Hex(0x80A0B0C0), 2), Hex(0xFFA0B0C0));
    // 0.29 * 255 = 73.95 truncates to 73, 0.4 * 255 is 102, and 2 is held to 255.
    EXPECT_EQ(F(0.29, 0.4, 2), C(73, 102, 255));
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the highest
    // there is.
    EXPECT_DOUBLE_EQ(WcagContrast(C(0, 0, 0), C(255, 255, 255)), 21);
    // The ratio must not depend on which colour is passed first.
    EXPECT_DOUBLE_EQ(WcagContrast(C(10, 200, 30), C(90, 10, 10)), WcagContrast(C(90, 10, 10), C(10, 200, 30)));
    // Already enough contrast: unchanged, even though a blend would add more.
    EXPECT_EQ(EnsureContrastFloor(C(200, 200, 200), C(0, 0, 0), C(20, 20, 20), 4.5), C(200, 200, 200));
    // Nothing reaches 21 against mid grey: the pure target.
    EXPECT_EQ(EnsureContrastFloor(C(128, 128, 128), C(128, 128, 128), C(128, 128, 128), 21), C(255, 255, 255));
}

TEST(ThemePalettesTest, KdeNeutralFallsThroughToPureTargets) {
    const ThemeBox& box = *Find("kde_neutral");
    EXPECT_EQ(box.TextSecondary, C(0, 0, 0));
    EXPECT_EQ(box.MenuShortcut, C(0, 0, 0));
    EXPECT_EQ(box.BorderHigh, C(255, 255, 255));
}

// A few derived values worked out by hand from the seed tables.
TEST(ThemePalettesTest, DerivedValues) {
    const ThemeBox& classic = *Find("classic");
    EXPECT_EQ(classic.Selection, C(0x2E, 0x3A, 0x4F));
    EXPECT_EQ(classic.MenuBg, C_MenuBg);
    EXPECT_EQ(classic.PanelHeader, C(0x35, 0x35, 0x39));
    const ThemeBox& dark = *Find("dark");
    EXPECT_EQ(dark.PanelBorder, C(0x2E, 0x2E, 0x2E));
    EXPECT_EQ(dark.Selection, C(0x3A, 0x5E, 0x8F));
    // 39 + 216 * 0.075 = 55.2; 39 - 39 * 0.28 = 28.08.
    EXPECT_EQ(dark.BgElevated, C(55, 55, 55));
    EXPECT_EQ(dark.BgRecessed, C(28, 28, 28));
    const ThemeBox& breeze = *Find("breeze_dark");
    EXPECT_EQ(breeze.Accent, C(0x3D, 0xAE, 0xE9));
    EXPECT_EQ(breeze.AccentHover, C(0x1D, 0x99, 0xF3));
    // Halfway per channel: (49 + 77) / 2 = 63, (54 + 77) / 2 = 65.5 truncated to 65, and (59 + 77)
    // / 2 = 68. The expected value uses Blend itself, so it relies on the ColourRules test.
    EXPECT_EQ(breeze.BorderLow, Blend(C(0x31, 0x36, 0x3B), C(0x4D, 0x4D, 0x4D), 0.5));
    EXPECT_EQ(breeze.MenuHover, C(0x3D, 0xAE, 0xE9));
    const ThemeBox& studioLight = *Find("studio_light");
    EXPECT_EQ(studioLight.Danger, C(0xC8, 0x28, 0x28));
    EXPECT_EQ(studioLight.CheckerB, C(0xCC, 0xCC, 0xCC));
}

// Every preset gives all 47 tokens, distinct keys, brushes opaque except the
// transparent button background, and the style brushes of its variant.
TEST(ThemePalettesTest, EveryPresetHasACompleteTokenSet) {
    ASSERT_EQ(PaletteTokens().size(), 47u);
    std::set<std::string_view> keys;
    // insert reports false for a key that is already in the set, which catches duplicates.
    for (const PaletteToken& t : PaletteTokens()) EXPECT_TRUE(keys.insert(t.Key).second) << t.Key;
    for (const auto& [key, box] : Boxes()) {
        SCOPED_TRACE(key);
        for (const PaletteToken& t : PaletteTokens()) {
            // Member is a pointer to a member of ThemeBox, so the table entry picks the colour out
            // of whichever box is at hand.
            const ThemeColor c = box.*t.Member;
            if (t.Key == "ButtonBackgroundBrush")
                EXPECT_EQ(c, TransparentColor);
            else
                EXPECT_EQ(c.A, 255) << t.Key;
        }
        EXPECT_EQ(box.StyleSurface, StyleSurfaceColor(box.Preset.IsLight));
        EXPECT_EQ(box.StyleListSelected, C(0x7F, 0xA9, 0xDE));
        EXPECT_EQ(box.StyleText, box.Preset.IsLight ? C(0x1A, 0x1A, 0x1A) : C(0xE8, 0xE8, 0xE8));
        // Text stays readable on the panel.
        EXPECT_GT(WcagContrast(box.TextPrimary, box.BgPanel), 3.0);
    }
}

// Every token of every preset against a table worked out from the seed
// colours by an independent script (tests/data/theme/make_palettes.py).
TEST(ThemePalettesTest, MatchesTheIndependentlyComputedTable) {
    // The data folder is a macro that must be defined when the tests are built.
    std::ifstream in(std::string(ZAMO_TEST_DATA_DIR) + "/theme/palettes.txt");
    ASSERT_TRUE(in);
    std::string preset, token, hex;
    size_t lines = 0;
    // Each record is three words split by white space, so no field may contain a space. Reading
    // ends at the first incomplete record.
    while (in >> preset >> token >> hex) {
        ++lines;
        const ThemeBox* box = Find(preset);
        ASSERT_NE(box, nullptr) << preset;
        const PaletteToken* found = nullptr;
        for (const PaletteToken& t : PaletteTokens())
            if (t.Key == token) found = &t;
        ASSERT_NE(found, nullptr) << token;
        EXPECT_EQ((box->*found->Member).ToHex(), hex) << preset << " " << token;
    }
    // 17 presets times 47 tokens are 799 records. Without the count, a table cut short would pass
    // on the rows it still has.
    EXPECT_EQ(lines, 17u * 47u);
}

TEST(ApplicationResourcesTest, DefaultsBeforeAnyTheme) {
    // A fresh object, with no preset applied, must already hold a full dictionary for both
    // variants, so that a lookup made before the first theme finds its colour.
    ApplicationResources r;
    EXPECT_EQ(r.Find(ThemeVariant::Light, "accent"), Hex(0xFF2563D6));
    EXPECT_EQ(r.Find(ThemeVariant::Dark, "accent"), Hex(0xFF3884F0));
    for (ThemeVariant v : {ThemeVariant::Light, ThemeVariant::Dark}) {
        EXPECT_EQ(r.ThemeDictionary(v).size(), 47u);
        EXPECT_EQ(r.Find(v, "ButtonBackgroundBrush"), Hex(0x00FFFFFF));
        EXPECT_EQ(r.Find(v, "danger"), Hex(0xFFE74C3C));
    }
    for (std::string_view same : {"accent_green", "border_high", "checker_a", "checker_b", "style_list_selected"})
        EXPECT_EQ(r.Find(ThemeVariant::Light, same), r.Find(ThemeVariant::Dark, same)) << same;
    // An unknown key gives an empty optional and does not throw.
    EXPECT_EQ(r.Find("no_such_token"), std::nullopt);
    EXPECT_EQ(r.DensityPanelPadding(), (Thickness{4, 4, 4, 2}));
}

// Gives each test its own resources and a log of the preset keys announced, in order. The current
// resources and the event outlive a test, so whatever the constructor hooks up the destructor has
// to undo.
class ThemeManagerTest : public ::testing::Test {
protected:
    ThemeManagerTest() {
        ApplicationResources::SetCurrent(&resources_);
        sub_ = ThemeManager::ThemeChanged().Subscribe([this](const ThemePreset& p) { events_.push_back(p.Key); });
    }
    ~ThemeManagerTest() override {
        // The handler captures this fixture, so it must be gone before the members are destroyed.
        // The current pointer is cleared for the same reason, as it refers to resources_.
        ThemeManager::ThemeChanged().Unsubscribe(sub_);
        ApplicationResources::SetCurrent(nullptr);
    }
    ApplicationResources resources_;
    std::vector<std::string> events_;
    SubscriptionToken sub_;
};

TEST_F(ThemeManagerTest, LightPresetLeavesTheDarkDictionaryAlone) {
    int changes = 0;
    resources_.Changed.Subscribe([&] { ++changes; });
    ThemeManager::Apply(ThemePresets::KdeDark);
    // A copy, not a reference, so that it still shows the state before the light preset.
    const PaletteEntries darkAfterKde = resources_.ThemeDictionary(ThemeVariant::Dark);
    // Drops the notifications of the first preset; only those of ClassicLight are counted below.
    changes = 0;
    ThemeManager::Apply(ThemePresets::ClassicLight);
    EXPECT_EQ(resources_.RequestedThemeVariant(), ThemeVariant::Light);
    EXPECT_EQ(resources_.Find("accent"), Find("classic_light")->Accent);
    EXPECT_EQ(resources_.ThemeDictionary(ThemeVariant::Dark), darkAfterKde);
    // The dark colours can still be asked for by variant while the light one is active.
    EXPECT_EQ(resources_.Find(ThemeVariant::Dark, "bg_app"), Find("kde_dark")->BgApp);
    EXPECT_EQ(resources_.ThemeDictionary(ThemeVariant::Light).size(), 47u);
    EXPECT_EQ(ThemeManager::Current().Key, "classic_light");
    // One batch for the variant flip and one for the 47 tokens.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(events_, (std::vector<std::string>{"kde_dark", "classic_light"}));
}

TEST_F(ThemeManagerTest, NothingChangesWithoutResourcesOrPalette) {
    // The manager's current preset is shared by all tests, so a known one is applied before
    // checking that it stays.
    ThemeManager::Apply(ThemePresets::StudioDark);
    ApplicationResources::SetCurrent(nullptr);
    // With no current resources the call has no effect: Current() stays and no event is logged,
    // although ProLight has a palette.
    ThemeManager::Apply(ThemePresets::ProLight);
    ApplicationResources::SetCurrent(&resources_);
    // Here the resources are back, but no palette exists for the key. The light flag must not flip
    // the variant either.
    ThemeManager::Apply(ThemePreset{"made_up", "Made up", true});
    EXPECT_EQ(ThemeManager::Current().Key, "studio_dark");
    EXPECT_EQ(resources_.RequestedThemeVariant(), ThemeVariant::Dark);
    EXPECT_EQ(events_, std::vector<std::string>{"studio_dark"});
}

}  // namespace
}  // namespace zamo

/*
 * Checks that the density, typography and theme managers write their values into the current
 * ApplicationResources, and that the converters turn bound values into the weights, glyphs and
 * colours a view shows. The managers and the pointer to the current resources are shared by the
 * whole process, so the fixture registers its own resources and puts the defaults back after each
 * test. Some tests clear that pointer halfway to reach the fallbacks used when no resources exist.
 * Names, types and sizes that are not recognised must end in a defined default and not in an
 * error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/mvvm/ValueConverters.h"
#include "shell/settings/AppSettings.h"
#include "shell/theme/ApplicationResources.h"
#include "shell/theme/DensityManager.h"
#include "shell/theme/ThemeManager.h"
#include "shell/theme/TypographyManager.h"
#include "shell/tools/ToolConverters.h"

namespace zamo {
namespace {

class AppearanceManagersTest : public ::testing::Test {
protected:
    // The member is fully constructed before this body runs, so the pointer registered here names
    // a finished object.
    AppearanceManagersTest() { ApplicationResources::SetCurrent(&resources_); }
    ~AppearanceManagersTest() override {
        // Cleared first, while resources_ still exists: the resets below then move only the
        // managers' own current values, and no later code can reach the destroyed member through
        // the pointer.
        ApplicationResources::SetCurrent(nullptr);
        DensityManager::Apply(DensityManager::Comfortable);
        TypographyManager::Apply("System Default", 11, 11);
    }
    ApplicationResources resources_;
};

TEST_F(AppearanceManagersTest, DensityIsCompactOnlyForTheExactName) {
    DensityManager::Apply("Compact");
    EXPECT_EQ(DensityManager::CurrentDensity(), "Compact");
    EXPECT_EQ(resources_.DensityRowHeight(), 22);
    EXPECT_EQ(resources_.DensityRowPadding(), (Thickness{1, 2, 1, 2}));
    EXPECT_EQ(resources_.DensityButtonPadding(), (Thickness{4, 1, 4, 1}));
    EXPECT_EQ(resources_.DensityMenuPadding(), (Thickness{4, 2, 4, 2}));
    EXPECT_EQ(resources_.DensityPanelPadding(), (Thickness{3, 3, 3, 1}));
    for (std::string_view other : {"compact", "", "Dense"}) {
        // Compact is set again before each name, so Comfortable has to come from that name and
        // cannot be left over from the round before. The match is exact in case as well: "compact"
        // is not Compact.
        DensityManager::Apply("Compact");
        DensityManager::Apply(other);
        EXPECT_EQ(DensityManager::CurrentDensity(), "Comfortable") << other;
        EXPECT_EQ(resources_.DensityRowHeight(), 28);
        EXPECT_EQ(resources_.DensityPanelPadding(), (Thickness{4, 4, 4, 2}));
    }
}

TEST_F(AppearanceManagersTest, TypographyResolvesClampsAndWritesFourKeys) {
    int raised = 0;
    const auto sub = TypographyManager::TypographyChanged().Subscribe([&] { ++raised; });
    // Both sizes lie outside the range of 9 to 20: 25 comes down to 20 and 8 goes up to 9. The
    // menu has no size of its own and takes the UI size.
    TypographyManager::Apply("Monospace", 25, 8);
    EXPECT_EQ(resources_.UiFontFamily()->Source, AppSettings::MonospaceFontStack);
    EXPECT_EQ(resources_.UiFontFamily()->Families.front(), "JetBrains Mono");
    EXPECT_EQ(resources_.UiFontFamily()->Families.back(), "monospace");
    EXPECT_EQ(resources_.UiFontSize(), 20);
    EXPECT_EQ(resources_.PanelFontSize(), 9);
    EXPECT_EQ(resources_.MenuFontSize(), 20);
    EXPECT_EQ(raised, 1);

    // Family names are case-sensitive, so "serif" is unknown and falls back to the default. Sizes
    // inside the range are kept as given, without rounding to whole or half points.
    TypographyManager::Apply("serif", 9.5, 19.99);
    EXPECT_EQ(TypographyManager::CurrentFamilyKey(), "System Default");
    EXPECT_EQ(resources_.UiFontFamily(), AppSettings::UiFontFamily());
    EXPECT_EQ(resources_.UiFontSize(), 9.5);
    EXPECT_EQ(resources_.PanelFontSize(), 19.99);

    // No resources: the current values move, nothing is written or raised.
    ApplicationResources::SetCurrent(nullptr);
    TypographyManager::Apply("Serif", 12, 13);
    EXPECT_EQ(TypographyManager::CurrentFamilyKey(), "Serif");
    EXPECT_EQ(TypographyManager::CurrentUiFontSize(), 12);
    EXPECT_EQ(resources_.UiFontSize(), 9.5);
    // One for each Apply made while resources were registered; the third made none.
    EXPECT_EQ(raised, 2);
    // The event is static and outlives the test, while the handler refers to the local counter, so
    // it has to be removed before that counter goes away.
    TypographyManager::TypographyChanged().Unsubscribe(sub);
}

TEST(TypographyManagerTest, ClampSizeAndFamilies) {
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite become the default 11, so infinity does not end at the upper
    // bound of 20. The first entry spells out std::pair so that the plain braces after it can take
    // its type.
    for (auto [in, out] : {std::pair{std::nan(""), 11.0},
                           {inf, 11.0},
                           {-inf, 11.0},
                           {8.99, 9.0},
                           {20.01, 20.0},
                           {9.5, 9.5},
                           {19.99, 19.99}})
        EXPECT_EQ(TypographyManager::ClampSize(in), out) << in;
    // These compare pointers: an unknown name gives the very instance that the default name gives.
    EXPECT_EQ(AppSettings::ResolveFontFamily("System Default"), AppSettings::ResolveFontFamily("anything"));
    const auto a = AppSettings::ResolveFontFamily("Sans-serif"), b = AppSettings::ResolveFontFamily("Sans-serif");
    // Sans-serif builds a new object on each call, so two results differ as pointers and are equal
    // only in content, which is also that of the default stack.
    EXPECT_NE(a, b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a, *AppSettings::UiFontFamily());
    EXPECT_EQ(AppSettings::UiFontFamily()->Families,
              (std::vector<std::string>{"Inter", "-apple-system", "BlinkMacSystemFont", "Segoe UI", "Roboto",
                                        "Helvetica", "Arial", "sans-serif"}));
}

TEST_F(AppearanceManagersTest, BooleanAndColourConverters) {
    using namespace ValueConverters;
    const ConverterValue t = true, f = false, none{};
    EXPECT_EQ(ActiveWeight(t), 700);
    // A string is not converted to a bool, even if it reads "true": anything but a bool counts as
    // false. The empty value below is treated the same way.
    EXPECT_EQ(ActiveWeight(ConverterValue(std::string("true"))), 400);
    EXPECT_EQ(CollapseIcon(t), "◀");
    EXPECT_EQ(CollapseIcon(f), "▶");
    EXPECT_EQ(ExpandGlyph(t), "-");
    EXPECT_EQ(ExpandGlyph(none), "+");
    EXPECT_EQ(PinLabel(t), "Unpin");
    EXPECT_EQ(PinLabel(none), "Pin");
    EXPECT_EQ(ByteToBrush(ConverterValue(uint8_t(128))), ThemeColor::Rgb(128, 128, 128));
    // The type has to match exactly. The same 128 as a 32-bit integer is not taken for a byte and
    // gives black instead of mid grey.
    EXPECT_EQ(ByteToBrush(ConverterValue(int32_t(128))), ThemeColor::Rgb(0, 0, 0));
    EXPECT_EQ(ColorToBrush(ConverterValue(ThemeColor::FromArgb(0x80102030))), ThemeColor::FromArgb(0x80102030));
    // Only a ThemeColor passes through. Colour text is not parsed and gives transparent.
    EXPECT_EQ(ColorToBrush(ConverterValue(std::string("#FF0000"))), TransparentColor);
    EXPECT_EQ(BoolToAccentBrush(f), TransparentColor);
    ThemeManager::Apply(ThemePresets::ProDark);
    EXPECT_EQ(BoolToAccentBrush(t), ThemeColor::Rgb(0xE6, 0x95, 0x31));
    ApplicationResources::SetCurrent(nullptr);
    // With no resources there is no theme accent to look up, so a fixed colour takes its place.
    EXPECT_EQ(BoolToAccentBrush(t), ThemeColor::FromArgb(0xFF1E90FF));
}

TEST_F(AppearanceManagersTest, ToolButtonConverters) {
    using namespace ToolConverters;
    ThemeManager::Apply(ThemePresets::StudioLight);
    const ThemeColor bgActive = ThemeColor::Rgb(0xD4, 0xD4, 0xD4), text = ThemeColor::Rgb(0x1E, 0x1E, 0x1E);
    struct Case {
        std::optional<ToolKind> tool;
        std::optional<std::string_view> parameter;
        bool matches;
    };
    // The parameter is a comma-separated list of tool names, compared without regard to case.
    // Blanks count: " Brush" does not match Brush. A missing tool or a missing list never matches.
    for (const Case& c : std::initializer_list<Case>{{ToolKind::Brush, "Brush, Eraser", true},
                                                     {ToolKind::Eraser, "brush,ERASER", true},
                                                     {ToolKind::Brush, " Brush", false},
                                                     {ToolKind::Brush, "brush", true},
                                                     {ToolKind::Brush, "Pen, Eraser", false},
                                                     {std::nullopt, "Brush", false},
                                                     {ToolKind::Brush, std::nullopt, false}}) {
        SCOPED_TRACE(std::string(c.parameter.value_or("<none>")));
        EXPECT_EQ(ToolMatches(c.tool, c.parameter), c.matches);
        EXPECT_EQ(ToolActiveBrush(c.tool, c.parameter), c.matches ? bgActive : TransparentColor);
        // The text colour is the same in this theme whether the tool matches or not; only the
        // background marks the active button.
        EXPECT_EQ(ToolActiveForeground(c.tool, c.parameter), text);
    }
    ApplicationResources::SetCurrent(nullptr);
    // Without resources the converters use their constants, and there the foreground does depend
    // on the match.
    EXPECT_EQ(ToolActiveBrush(ToolKind::Brush, "Brush"), DefaultActiveBrush);
    EXPECT_EQ(ToolActiveForeground(ToolKind::Brush, "Brush"), ActiveForeground);
    EXPECT_EQ(ToolActiveForeground(ToolKind::Brush, "Pen"), DefaultInactiveForeground);
}

TEST(ValueConvertersTest, AiToolForeground) {
    using namespace ToolConverters;
    struct Case {
        std::optional<ToolKind> tool;
        std::optional<std::string_view> parameter;
        ThemeColor expected;
    };
    // A match with the current tool comes first, so SpotRemoval on its own button gets the active
    // brush and not pink. Otherwise the first entry that is recognised picks the colour:
    // "SmartPatch,SpotRemoval" gives blue, and blank or unknown entries are passed over. With no
    // tool the default is used, whatever the list says.
    for (const Case& c : std::initializer_list<Case>{{ToolKind::Brush, "SpotRemoval", PinkBrush},
                                                     {ToolKind::Brush, "SmartPatch,SpotRemoval", BlueBrush},
                                                     {ToolKind::Brush, " , nonsense, 34", PinkBrush},
                                                     {ToolKind::Brush, "Brush, Eraser", AiActiveBrush},
                                                     {ToolKind::SpotRemoval, "spotremoval", AiActiveBrush},
                                                     {ToolKind::Brush, "Pen, Eraser", AiDefaultBrush},
                                                     {ToolKind::Brush, std::nullopt, AiDefaultBrush},
                                                     {std::nullopt, "SpotRemoval", AiDefaultBrush}})
        EXPECT_EQ(AiToolForeground(c.tool, c.parameter), c.expected) << c.parameter.value_or("<none>");
}

}  // namespace
}  // namespace zamo
